// What stands at a path on Windows: whether an open file is the entry its
// path names, and the name Windows keeps for it.
#include "platform/win32/win.h"

#include "platform/os.h"

// The path of the open file h as Windows resolves it, into w (n units).
static bool FinalPath(HANDLE h, wchar_t* w, DWORD n)
{
	DWORD got = GetFinalPathNameByHandleW(h, w, n, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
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
	DWORD m = GetLongPathNameW(full, full, kWideMax + 1);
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
		DWORD got = GetFinalPathNameByHandleW(h, w, kWideMax + 1, FILE_NAME_NORMALIZED | VOLUME_NAME_NONE);
		if (got == 0 || got > kWideMax) {
			DosCode e = LastCode();
			return e != 0 ? e : kDosAccessDenied;
		}
	}
	DWORD n = static_cast<DWORD>(lstrlenW(w));
	DWORD m = GetLongPathNameW(w, w, kWideMax + 1);
	if (m > 0 && m <= kWideMax)
		n = m;
	return NameRefused(w, n, refused) ? kDosAccessDenied : kDosOk;
}
