// The calls of Windows that the checks of an open file make to know what
// it is: whose link a reparse point is, and the name Windows keeps for the
// file. One table, which a test replaces: Wine shows no reparse point, no
// owner but the running account and no short name in a final path, so
// the rules that rest on them are tested with calls of the test's own
// (tests/win32/calls_test.cpp).
#pragma once

#include "platform/win32/win.h"

typedef DWORD FinalPathCall(HANDLE h, wchar_t* w, DWORD n, DWORD flags);
typedef DWORD LongPathCall(const wchar_t* from, wchar_t* to, DWORD n);

struct WindowsCalls {
	// Whether the program runs under Wine, which gives every file the
	// running account as its owner, whoever owns it on the host.
	bool (*wine)();
	// The reparse tag of h, a reparse point opened as itself.
	bool (*tag)(HANDLE h, DWORD* tag);
	// The owner of the file h into sid (n bytes), and the running
	// account's.
	bool (*owner)(HANDLE h, PSID sid, DWORD n);
	bool (*self)(PSID sid, DWORD n);
	// GetFinalPathNameByHandleW and GetLongPathNameW, as Windows has them.
	FinalPathCall* finalPath;
	LongPathCall* longPath;
};

// The calls in use: Windows' own, unless a test gave others.
const WindowsCalls& Calls();

// Makes the checks use calls, or Windows' own again for null; a test's
// knob, changed between its cases.
void UseWindowsCalls(const WindowsCalls* calls);
