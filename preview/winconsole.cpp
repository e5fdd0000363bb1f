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

bool ShowOnConsole(const std::string& out, bool* ok)
{
	HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
	DWORD mode;
	if (h == INVALID_HANDLE_VALUE || h == nullptr || !GetConsoleMode(h, &mode))
		return false;
	SetConsoleMode(h, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
	*ok = true;
	if (out.empty())
		return true;
	int n = MultiByteToWideChar(CP_UTF8, 0, out.data(), static_cast<int>(out.size()), nullptr, 0);
	std::vector<wchar_t> w(static_cast<size_t>(n));
	MultiByteToWideChar(CP_UTF8, 0, out.data(), static_cast<int>(out.size()), w.data(), n);
	for (size_t at = 0; at < w.size();) {
		DWORD put;
		DWORD ask = static_cast<DWORD>(std::min<size_t>(w.size() - at, 8192));
		if (!WriteConsoleW(h, w.data() + at, ask, &put, nullptr) || put == 0) {
			*ok = false;
			break;
		}
		at += put;
	}
	return true;
}
