#include <cstring>
#include <new>
#include <string>
#include <unistd.h>

#include "platform/os.h"
#include "platform/posix/create.h"
#include "platform/posix/path.h"
#include "platform/posix/sysio.h"

namespace {

// Text is held and written in large pieces; the whole bulletin fits.
constexpr size_t kBuffer = 16 * 1024;

struct PosixText {
	int fd = -1;
	uint16_t tag = 0;
	bool owned = false;	// closed by CloseText; standard output is not
	bool cut = false;	// a regular file, cut to what was written
	uint64_t written = 0;	// bytes stored from the file's start
	std::string path;
	size_t held = 0;
	char buf[kBuffer];
};

// The bulletin, on a file or on standard output.
PosixText g_text;

// Every byte stored is counted before a failure stops the run, so that
// the stop cuts the file after the last of them.
void Store(PosixText& t, const char* s, size_t n)
{
	size_t put;
	int e = WriteAll(t.fd, s, n, -1, t.path, &put);
	t.written += put;
	if (e != 0)
		Fatal(e, {t.tag, kOpWrite});
	if (put < n)
		Fatal(kDosShortWrite, {t.tag, kOpWrite});
}

void Flush(PosixText& t)
{
	if (t.held == 0)
		return;
	Store(t, t.buf, t.held);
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
	bool regular;
	t.fd = CreateOutputFile(t.path, refused, {tag, kOpCreate}, &regular);
	t.tag = tag;
	t.owned = true;
	t.cut = regular;
	t.written = 0;
	t.held = 0;
	tf.id = 0;
}

void AttachStdout(TextFile& tf)
{
	PosixText& t = g_text;
	t.fd = STDOUT_FILENO;
	t.tag = kStdoutFile;
	t.owned = false;
	t.cut = false;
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
		Store(t, s, n);
		return;
	}
	memcpy(t.buf + t.held, s, n);
	t.held += n;
}

void CloseText(TextFile& tf)
{
	PosixText& t = g_text;
	Flush(t);
	if (t.cut) {
		if (int e = CutFile(t.fd, t.written, t.path))
			Fatal(e, {t.tag, kOpClose});
		t.cut = false;
	}
	if (t.owned)
		CloseFully(t.fd, {t.tag, kOpClose}, t.path);
	t.fd = -1;
	tf.id = -1;
}

void CutTextForStop()
{
	PosixText& t = g_text;
	if (t.fd >= 0 && t.cut)
		CutFile(t.fd, t.written, t.path);
}

void ConsoleWrite(const char* s, unsigned n)
{
	WriteFully(STDERR_FILENO, s, n, -1, {kConsoleFile, kOpWrite}, std::string());
}

void ConsoleEnd()
{
	ConsoleWrite("\r\n", 2);
}
