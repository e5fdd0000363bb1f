// The bulletin and the console on Windows. Standard output and standard
// error are written with WriteFile, byte for byte: no C runtime stands
// between, so nothing turns LF into CR LF or the board's bytes into
// another code page.
#include "platform/common/stop.h"
#include "platform/hosted/runfiles.h"
#include "platform/hosted/textout.h"
#include "platform/os.h"
#include "platform/util/stopnote.h"
#include "platform/win32/win.h"

// A standard handle that the parent left closed is no handle at all here.
static HANDLE Standard(DWORD which)
{
	HANDLE h = GetStdHandle(which);
	return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

// A stream's name ("x.bbs:alt", "download.dat::$DATA", the file itself
// on NTFS) is no name DOS takes.
TextHandle OpenText(const Text& dos, FileCode file, NameRule refused)
{
	static WidePath p;
	NameFile(file, dos.c, dos.len);
	Where where = {file, kOpCreate};
	if (DosCode e = ToWindows(dos, &p))
		Fatal(e, where);
	if (NamesStream(dos, p))
		Fatal(DosCodeOf(ERROR_INVALID_NAME), where);
	HANDLE h;
	if (DosCode e = OpenBulletin(p, refused, &h))
		Fatal(e, where);
	return reinterpret_cast<TextHandle>(h);
}

TextHandle StdoutText()
{
	return reinterpret_cast<TextHandle>(Standard(STD_OUTPUT_HANDLE));
}

TextHandle ConsoleText()
{
	return reinterpret_cast<TextHandle>(Standard(STD_ERROR_HANDLE));
}

void PutText(TextHandle th, const char* p, unsigned n, Where where)
{
	HANDLE h = reinterpret_cast<HANDLE>(th);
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

void CloseTextHandle(TextHandle h, Where where)
{
	if (!CloseHandle(reinterpret_cast<HANDLE>(h)))
		Fatal(LastCode(), where);
}

static bool g_withheld, g_withheld_console;

void WithholdStopLine()
{
	g_withheld = true;
}

void WithholdStopConsole()
{
	g_withheld_console = true;
}

static void WriteOut(HANDLE h, const char* s, unsigned n)
{
	DWORD w;
	while (h != nullptr && n > 0 && WriteFile(h, s, n, &w, nullptr) && w > 0) {
		s += w;
		n -= w;
	}
}

void StdoutWrite(const char* s, unsigned n)
{
	WriteOut(g_withheld ? nullptr : Standard(STD_OUTPUT_HANDLE), s, n);
}

void StopConsole(const char* s, unsigned n)
{
	WriteOut(g_withheld_console ? nullptr : Standard(STD_ERROR_HANDLE), s, n);
}
