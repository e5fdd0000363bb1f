// The bulletin and the console on Windows. Standard output and standard
// error are written with WriteFile, byte for byte: no C runtime stands
// between, so nothing turns LF into CR LF or the board's bytes into
// another code page.
#include "platform/check.h"
#include "platform/win32/win.h"

namespace {

// Text is held and written in large pieces; the whole bulletin fits.
constexpr unsigned kBuffer = 16 * 1024;

struct WinText {
	HANDLE h;
	FileCode tag;
	bool owned;	// closed by CloseText; standard output is not
	unsigned held;
	char buf[kBuffer];
};

WinText g_text;

// A standard handle that the parent left closed is no handle at all here.
HANDLE Standard(DWORD which)
{
	HANDLE h = GetStdHandle(which);
	return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

void Put(HANDLE h, const char* p, unsigned n, Where where)
{
	if (h == nullptr)
		Fatal(kDosBadHandle, where);
	while (n > 0) {
		DWORD w;
		if (!WriteFile(h, p, n, &w, nullptr))
			Fatal(LastCode(), where);
		if (w == 0)
			Fatal(kDosShortWrite, where);
		p += w;
		n -= w;
	}
}

void Flush(WinText& t)
{
	if (t.held == 0)
		return;
	Put(t.h, t.buf, t.held, {t.tag, kOpWrite});
	t.held = 0;
}

}  // namespace

// A stream's name ("x.bbs:alt", "download.dat::$DATA", the file itself
// on NTFS) is no name DOS takes.
void CreateText(TextFile& tf, const Text& dos, FileCode tag, NameRule refused)
{
	static WidePath p;
	Where where = {tag, kOpCreate};
	if (DosCode e = ToWindows(dos, &p))
		Fatal(e, where);
	if (NamesStream(dos, p))
		Fatal(DosCodeOf(ERROR_INVALID_NAME), where);
	HANDLE h;
	if (DosCode e = OpenBulletin(p, refused, &h))
		Fatal(e, where);
	g_text.h = h;
	g_text.tag = tag;
	g_text.owned = true;
	g_text.held = 0;
	tf.id = 0;
}

void AttachStdout(TextFile& tf)
{
	g_text.h = Standard(STD_OUTPUT_HANDLE);
	g_text.tag = kStdoutFile;
	g_text.owned = false;
	g_text.held = 0;
	tf.id = 0;
}

void WriteText(TextFile& tf, const char* s, unsigned n)
{
	VX_ASSERT(tf.id == 0, "os.h: a text file created or attached, not closed");
	static_cast<void>(tf);
	WinText& t = g_text;
	if (t.held + n > kBuffer)
		Flush(t);
	if (n > kBuffer) {
		Put(t.h, s, n, {t.tag, kOpWrite});
		return;
	}
	__builtin_memcpy(t.buf + t.held, s, n);
	t.held += n;
}

void CloseText(TextFile& tf)
{
	VX_ASSERT(tf.id == 0, "os.h: a text file created or attached, not closed");
	WinText& t = g_text;
	Flush(t);
	if (t.owned && !CloseHandle(t.h))
		Fatal(LastCode(), {t.tag, kOpClose});
	t.h = nullptr;
	tf.id = -1;
}

void ConsoleWrite(const char* s, unsigned n)
{
	Put(Standard(STD_ERROR_HANDLE), s, n, {kConsoleFile, kOpWrite});
}

void ConsoleEnd()
{
	ConsoleWrite("\r\n", 2);
}

static bool g_quiet;

void QuietStdout()
{
	g_quiet = true;
}

void StdoutWrite(const char* s, unsigned n)
{
	HANDLE h = g_quiet ? nullptr : Standard(STD_OUTPUT_HANDLE);
	DWORD w;
	while (h != nullptr && n > 0 && WriteFile(h, s, n, &w, nullptr) && w > 0) {
		s += w;
		n -= w;
	}
}
