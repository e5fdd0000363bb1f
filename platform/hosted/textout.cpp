// os.h's text output for the systems that write through handles of their
// own (platform/hosted/textout.h): Linux and Windows. DOS, short of memory,
// keeps smaller buffers of its own.
#include "platform/hosted/textout.h"

#include "platform/util/check.h"
#include "platform/util/stopnote.h"

namespace {

// Text is held and written in large pieces; the whole bulletin fits.
constexpr unsigned kBuffer = 16 * 1024;

struct HeldText {
	TextHandle h;
	FileCode file;
	bool owned;  // closed by CloseText; standard output is not
	unsigned held;
	char buf[kBuffer];
};

// The bulletin, on a file or on standard output.
HeldText g_text;

void Flush(HeldText& t)
{
	if (t.held == 0)
		return;
	PutText(t.h, t.buf, t.held, {t.file, kOpWrite});
	t.held = 0;
}

}  // namespace

void CreateText(TextFile& tf, const Text& path, FileCode file, NameRule refused)
{
	HeldText& t = g_text;
	t.h = OpenText(path, file, refused);
	t.file = file;
	t.owned = true;
	t.held = 0;
	tf.id = 0;
}

void AttachStdout(TextFile& tf)
{
	HeldText& t = g_text;
	t.h = StdoutText();
	t.file = kStdoutFile;
	t.owned = false;
	t.held = 0;
	tf.id = 0;
}

void WriteText(TextFile& tf, const char* s, unsigned n)
{
	VX_ASSERT(tf.id == 0, "os.h: a text file created or attached, not closed");
	static_cast<void>(tf);
	HeldText& t = g_text;
	if (t.held + n > kBuffer)
		Flush(t);
	if (n > kBuffer) {
		PutText(t.h, s, n, {t.file, kOpWrite});
		return;
	}
	__builtin_memcpy(t.buf + t.held, s, n);
	t.held += n;
}

void CloseText(TextFile& tf)
{
	VX_ASSERT(tf.id == 0, "os.h: a text file created or attached, not closed");
	HeldText& t = g_text;
	Flush(t);
	if (t.owned)
		CloseTextHandle(t.h, {t.file, kOpClose});
	tf.id = -1;
}

void ConsoleWrite(const char* s, unsigned n)
{
	NoteConsole(s, n);
	PutText(ConsoleText(), s, n, {kConsoleFile, kOpWrite});
}

void ConsoleEnd()
{
	ConsoleWrite("\r\n", 2);
}
