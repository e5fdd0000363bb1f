#include "preview/winconsole.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <vector>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

void BinaryStdio()
{
	_setmode(_fileno(stdin), _O_BINARY);
	_setmode(_fileno(stdout), _O_BINARY);
}

// The console's mode before the preview changed it, given back on every
// way out: the end of the writing, and a Ctrl+C, Ctrl+Break or a closed
// window in the middle of it.
static HANDLE g_console;
static DWORD g_mode;

static BOOL WINAPI GiveModeBack(DWORD)
{
	SetConsoleMode(g_console, g_mode);
	return FALSE;
}

static bool WriteWide(HANDLE h, const std::string& out)
{
	int n = MultiByteToWideChar(CP_UTF8, 0, out.data(), static_cast<int>(out.size()), nullptr, 0);
	std::vector<wchar_t> w(static_cast<size_t>(n));
	MultiByteToWideChar(CP_UTF8, 0, out.data(), static_cast<int>(out.size()), w.data(), n);
	for (size_t at = 0; at < w.size();) {
		DWORD put;
		DWORD ask = static_cast<DWORD>(std::min<size_t>(w.size() - at, 8192));
		if (!WriteConsoleW(h, w.data() + at, ask, &put, nullptr) || put == 0)
			return false;
		at += put;
	}
	return true;
}

bool ShowOnConsole(const std::string& out, bool* ok)
{
	HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
	DWORD mode;
	if (h == INVALID_HANDLE_VALUE || h == nullptr || !GetConsoleMode(h, &mode))
		return false;
	g_console = h;
	g_mode = mode;
	SetConsoleCtrlHandler(GiveModeBack, TRUE);
	SetConsoleMode(h, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
	*ok = out.empty() || WriteWide(h, out);
	SetConsoleMode(h, mode);
	SetConsoleCtrlHandler(GiveModeBack, FALSE);
	return true;
}
