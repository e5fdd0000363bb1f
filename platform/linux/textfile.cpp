#include <cstring>
#include <new>
#include <string>
#include <unistd.h>

#include "platform/linux/create.h"
#include "platform/linux/path.h"
#include "platform/linux/sysio.h"
#include "platform/os.h"

namespace {

// Text is held and written in large pieces; the whole bulletin fits.
constexpr size_t kBuffer = 16 * 1024;

struct PosixText {
	int fd = -1;
	uint16_t tag = 0;
	bool owned = false;	// closed by CloseText; standard output is not
	std::string path;
	size_t held = 0;
	char buf[kBuffer];
};

// The bulletin, on a file or on standard output.
PosixText g_text;

void Flush(PosixText& t)
{
	if (t.held == 0)
		return;
	WriteFully(t.fd, t.buf, t.held, -1, {t.tag, kOpWrite}, t.path);
	t.held = 0;
}

}  // namespace

void CreateText(TextFile& tf, const Text& dos, uint16_t tag, NameRule refused)
{
	PosixText& t = g_text;
	try {
		t.path = Resolve(dos, {tag, kOpCreate});
	} catch (const std::bad_alloc&) {
		Fatal(kDosNoMemory, {tag, kOpCreate});
	}
	t.fd = CreateOutputFile(t.path, refused, {tag, kOpCreate});
	t.tag = tag;
	t.owned = true;
	t.held = 0;
	tf.id = 0;
}

void AttachStdout(TextFile& tf)
{
	PosixText& t = g_text;
	t.fd = STDOUT_FILENO;
	t.tag = kStdoutFile;
	t.owned = false;
	t.path.clear();
	t.held = 0;
	tf.id = 0;
}

void WriteText(TextFile&, const char* s, unsigned n)
{
	PosixText& t = g_text;
	if (t.held + n > kBuffer)
		Flush(t);
	if (n > kBuffer) {
		WriteFully(t.fd, s, n, -1, {t.tag, kOpWrite}, t.path);
		return;
	}
	memcpy(t.buf + t.held, s, n);
	t.held += n;
}

void CloseText(TextFile& tf)
{
	PosixText& t = g_text;
	Flush(t);
	if (t.owned)
		CloseFully(t.fd, {t.tag, kOpClose}, t.path);
	t.fd = -1;
	tf.id = -1;
}

void ConsoleWrite(const char* s, unsigned n)
{
	WriteFully(STDERR_FILENO, s, n, -1, {kConsoleFile, kOpWrite}, std::string());
}

void ConsoleEnd()
{
	ConsoleWrite("\r\n", 2);
}
