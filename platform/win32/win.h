// What the Windows files share: the Win32 API without what the program
// does not use, paths from the board's code page 437 to the UTF-16 that
// the API takes, and Windows' error codes as the run reports them.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/hosted/runfiles.h"
#include "platform/os.h"
#include "platform/records/raw.h"

// A Windows path: a drive's mapped directory and the board's path after it.
// Windows' paths without the long form stop short of 260 characters; a
// longer one than this gets Windows' own "file name too long".
constexpr unsigned kWideMax = 2048;

struct WidePath {
	wchar_t w[kWideMax + 1];  // NUL-terminated
	unsigned len;
};

// The DOS code for Windows' error e. Windows numbers its errors as DOS
// did, and they pass through as they are, but for what the run reports
// as its own: a full disk is a write that stored less (101), and Windows'
// other word for no memory is 8.
DosCode DosCodeOf(DWORD e);

// The DOS code for the last error of the calling thread.
DosCode LastCode();

// Sets *out to the Windows path for the DOS path dos and returns 0, or
// returns "path not found" (3) for a path that lost characters to the
// 255-character limit, holds a NUL byte, or names the current directory of
// a drive that VARNOXEL_DRIVE_ maps, or 206 for one longer than kWideMax.
DosCode ToWindows(const Text& dos, WidePath* out);

// Whether the last name of the path is one of Windows' device names (CON,
// NUL, AUX, PRN, COM1, LPT1 and the rest), with any extension and in any
// case: Windows opens the device for it, wherever the path says.
bool DeviceName(const WidePath& p);

// Appends the UTF-16 text at w (n units) to t, each character as its
// code page 437 byte; one that the code page lacks becomes "?", which no
// Windows file name holds, so that it never names another file.
void AddWide(Text& t, const wchar_t* w, unsigned n);

// The files a run has opened, by volume and file index
// (platform/hosted/runfiles.h), so that no file it reads or works in is
// created over, whatever the spelling of its path.
FileId IdOf(const BY_HANDLE_FILE_INFORMATION& fi);
void RememberFile(HANDLE h);
bool IsRunFile(const WidePath& p);
bool IsRunFile(const BY_HANDLE_FILE_INFORMATION& fi);

// Whether h is the entry that the path p names, rather than what a link
// there points to: its final path is its directory's final path and the
// name p gives, spelled as Windows keeps it (trailing dots and spaces
// gone, a short name long). A system may show a link as a plain file
// (Wine does a Unix symbolic link).
bool Itself(HANDLE h, const WidePath& p);

// Whether refused refuses the last name of the n units at w as Windows
// takes it, without trailing dots and spaces; a null rule refuses none.
bool NameRefused(const wchar_t* w, unsigned n, NameRule refused);

// 5 (access denied) when refused refuses the name Windows keeps for the
// open file h, its final path's last name spelled long; 0 when not, or the
// code of a failure to learn it.
DosCode FinalNameRefused(HANDLE h, NameRule refused);

// Whether the DOS path names a stream of a file: a colon past the drive's
// (after "\\?\" or "\\.\" too), where Windows would take the part after
// it for a stream of the file before it; a device name's own colon at the
// end (p is the path as Windows has it) is no stream.
bool NamesStream(const Text& dos, const WidePath& p);

// The rule for a link, a reparse point that h holds opened as itself
// (FILE_FLAG_OPEN_REPARSE_POINT): 0 where it is followed, 5 (access
// denied) where not, or the code of a failure to learn which. A symbolic
// link or junction (a name surrogate) is followed only where its owner is
// this account, the Administrators or the system: what Linux's
// protected_symlinks asks of a link; another account's would have the run
// read or write wherever that account chose, with the run's rights.
// Other reparse points stand for the file itself (a cloud drive's
// placeholder, a deduplicated file) and are followed. Under Wine no link
// is followed (platform/win32/calls.h).
DosCode LinkRule(HANDLE link);

// The directories on the way to the path p, below its root, each held
// open without delete sharing, so that none is swapped for a link before
// the file at p is opened and CloseWay lets them go.
constexpr unsigned kWayMax = 64;
struct Way {
	HANDLE held[kWayMax];
	unsigned n;
};

// Opens each directory on the way to p as itself and holds it in *way: a
// reparse point there follows LinkRule; a way of more than kWayMax
// directories is "path not found". A directory that is missing ends the
// walk, and the file's open says so. Returns 0 or the DOS code; *way is
// held either way, for CloseWay.
DosCode CheckWay(const WidePath& p, Way* way);
void CloseWay(Way* way);

// Opens the bulletin at p for writing, emptied (platform/win32/create.cpp),
// into *h, or returns the DOS code: nothing at p is changed before every
// check has passed.
DosCode OpenBulletin(const WidePath& p, NameRule refused, HANDLE* h);

// Writes to standard output as far as it goes, for the fatal stop, which
// has nothing left to report a failure to; nothing after WithholdStopLine
// (platform/hosted/runfiles.h), and the stop's console line nothing after
// WithholdStopConsole.
void StdoutWrite(const char* s, unsigned n);

// Creates the work file at p, empty, for this run alone (no sharing), and
// never through what stands at its name: a stale file, a link or a
// junction there is removed itself, and the new file made only where no
// entry is. A file another run holds, a directory, and a file this
// account may not remove are refused ("access denied"). Returns 0 or the
// DOS code.
DosCode CreateWorkFile(const WidePath& p, HANDLE* h);
