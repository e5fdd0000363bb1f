// What stands at a path on Windows: whether an open file is the entry its
// path names, the name Windows keeps for it, whose link a reparse point
// is, and the directories on the way to it.
#include "platform/win32/calls.h"
#include "platform/win32/win.h"

#include "platform/os.h"

// The path of the open file h as Windows resolves it, into w (n units).
static bool FinalPath(HANDLE h, wchar_t* w, DWORD n)
{
	DWORD got = Calls().finalPath(h, w, n, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
	return got > 0 && got < n;
}

// The start of the last name in the n units at w.
static wchar_t* LastName(wchar_t* w, unsigned n)
{
	while (n > 0 && w[n - 1] != L'\\' && w[n - 1] != L'/')
		n--;
	return w + n;
}

bool Itself(HANDLE h, const WidePath& p)
{
	static wchar_t full[kWideMax + 1], dir[kWideMax + 1], file[kWideMax + 1];
	wchar_t* name;
	// The full path drops the trailing dots and spaces, as the open did;
	// the long one spells a short name as the final path does.
	DWORD n = GetFullPathNameW(p.w, kWideMax + 1, full, &name);
	if (n == 0 || n > kWideMax || name == nullptr || !FinalPath(h, file, kWideMax + 1))
		return false;
	DWORD m = Calls().longPath(full, full, kWideMax + 1);
	if (m > 0 && m <= kWideMax)
		n = m;
	name = LastName(full, n);
	if (*name == L'\0')
		return false;
	wchar_t saved = *name;
	*name = L'\0';
	HANDLE d = CreateFileW(full, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
		OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
	*name = saved;
	if (d == INVALID_HANDLE_VALUE)
		return false;
	bool ok = FinalPath(d, dir, kWideMax + 1);
	CloseHandle(d);
	if (!ok)
		return false;
	unsigned len = static_cast<unsigned>(lstrlenW(dir));
	if (len > 0 && dir[len - 1] != L'\\' && len < kWideMax)
		dir[len++] = L'\\';
	unsigned k = 0;
	for (; name[k] != L'\0' && len + k < kWideMax; k++)
		dir[len + k] = name[k];
	dir[len + k] = L'\0';
	return CompareStringOrdinal(dir, -1, file, -1, TRUE) == CSTR_EQUAL;
}

bool NameRefused(const wchar_t* w, unsigned n, NameRule refused)
{
	if (refused == nullptr)
		return false;
	unsigned at = n;
	while (at > 0 && w[at - 1] != L'\\' && w[at - 1] != L'/' && w[at - 1] != L':')
		at--;
	while (n > at && (w[n - 1] == L'.' || w[n - 1] == L' '))
		n--;
	Text name;
	AddWide(name, w + at, n - at);
	return refused(name);
}

DosCode FinalNameRefused(HANDLE h, NameRule refused)
{
	static wchar_t w[kWideMax + 1];
	// A volume without a drive letter has a final path all the same,
	// without its volume; the name is what counts.
	if (!FinalPath(h, w, kWideMax + 1)) {
		DWORD got = Calls().finalPath(h, w, kWideMax + 1, FILE_NAME_NORMALIZED | VOLUME_NAME_NONE);
		if (got == 0 || got > kWideMax) {
			DosCode e = LastCode();
			return e != 0 ? e : kDosAccessDenied;
		}
	}
	DWORD n = static_cast<DWORD>(lstrlenW(w));
	DWORD m = Calls().longPath(w, w, kWideMax + 1);
	if (m > 0 && m <= kWideMax)
		n = m;
	return NameRefused(w, n, refused) ? kDosAccessDenied : kDosOk;
}

DosCode LinkRule(HANDLE link)
{
	const WindowsCalls& c = Calls();
	// Wine gives every file the running account as its owner, whoever
	// owns it on the host: there no link is followed.
	if (c.wine())
		return kDosAccessDenied;
	DWORD tag;
	if (!c.tag(link, &tag)) {
		DosCode e = LastCode();
		return e != kDosOk ? e : kDosAccessDenied;
	}
	if (!IsReparseTagNameSurrogate(tag))
		return kDosOk;
	BYTE owner[SECURITY_MAX_SID_SIZE], self[SECURITY_MAX_SID_SIZE];
	if (!c.owner(link, owner, sizeof owner))
		return kDosAccessDenied;
	if (IsWellKnownSid(owner, WinLocalSystemSid) || IsWellKnownSid(owner, WinBuiltinAdministratorsSid))
		return kDosOk;
	return c.self(self, sizeof self) && EqualSid(owner, self) ? kDosOk : kDosAccessDenied;
}

// Where the names of the full path w (n units) start, past its root: a
// drive's ("C:\", "\\?\C:\") or a share's ("\\server\share\",
// "\\?\UNC\server\share\"); 0 for a path of Windows' own devices
// ("\\.\"), which have no directories to walk.
static unsigned PastRoot(const wchar_t* w, unsigned n)
{
	unsigned at = 0;
	if (n >= 4 && w[0] == L'\\' && w[1] == L'\\' && w[3] == L'\\') {
		if (w[2] == L'.')
			return 0;
		if (w[2] == L'?')
			at = 4;
	}
	if (n >= at + 3 && w[at + 1] == L':' && w[at + 2] == L'\\')
		return at + 3;
	if (at == 4 && CompareStringOrdinal(w + 4, 4, L"UNC\\", 4, TRUE) == CSTR_EQUAL)
		at = 8;
	else if (at == 0 && n >= 2 && w[0] == L'\\' && w[1] == L'\\')
		at = 2;
	else
		return 0;
	// The server's name and the share's.
	for (int names = 0; names < 2 && at < n; at++)
		if (w[at] == L'\\')
			names++;
	return at;
}

void CloseWay(Way* way)
{
	while (way->n > 0)
		CloseHandle(way->held[--way->n]);
}

// Wine shows a Unix link to a directory as a reparse point only to a look
// by its path; a handle of it is the directory it leads to.
static bool ReparsePoint(HANDLE h, const wchar_t* path)
{
	BY_HANDLE_FILE_INFORMATION fi;
	if (GetFileInformationByHandle(h, &fi) && (fi.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
		return true;
	DWORD a = GetFileAttributesW(path);
	return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

DosCode CheckWay(const WidePath& p, Way* way)
{
	static wchar_t full[kWideMax + 1];
	way->n = 0;
	DWORD n = GetFullPathNameW(p.w, kWideMax + 1, full, nullptr);
	if (n == 0 || n > kWideMax)
		return kDosPathNotFound;
	unsigned root = PastRoot(full, n);
	if (root == 0)
		return kDosOk;
	for (unsigned i = root; i < n; i++) {
		if (full[i] != L'\\')
			continue;
		full[i] = L'\0';
		HANDLE h = CreateFileW(full, FILE_READ_ATTRIBUTES | READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE,
			nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
		DosCode e = kDosOk;
		if (h == INVALID_HANDLE_VALUE)
			e = kDosOk;  // the open of the file says what is missing
		else if (way->n == kWayMax)
			e = kDosPathNotFound;
		else if (ReparsePoint(h, full))
			e = LinkRule(h);
		if (h != INVALID_HANDLE_VALUE && way->n < kWayMax)
			way->held[way->n++] = h;
		else if (h != INVALID_HANDLE_VALUE)
			CloseHandle(h);
		full[i] = L'\\';
		if (e != kDosOk || h == INVALID_HANDLE_VALUE)
			return e;
	}
	return kDosOk;
}
