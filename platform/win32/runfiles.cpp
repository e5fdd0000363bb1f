// The files a run has opened on Windows, by volume and file index
// (platform/hosted/runfiles.h), so that none of them is ever created over.
#include "platform/hosted/runfiles.h"
#include "platform/win32/win.h"

FileId IdOf(const BY_HANDLE_FILE_INFORMATION& fi)
{
	return {fi.dwVolumeSerialNumber, static_cast<uint64_t>(fi.nFileIndexHigh) << 32 | fi.nFileIndexLow};
}

void RememberFile(HANDLE h)
{
	BY_HANDLE_FILE_INFORMATION fi;
	if (GetFileInformationByHandle(h, &fi))
		RememberId(IdOf(fi));
}

bool IsRunFile(const BY_HANDLE_FILE_INFORMATION& fi)
{
	return KnownId(IdOf(fi));
}

// Asking for no access to the file's data, so that a file another run
// holds without sharing is looked at all the same.
bool IsRunFile(const WidePath& p)
{
	HANDLE h = CreateFileW(p.w, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
		OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
	if (h == INVALID_HANDLE_VALUE)
		return false;
	BY_HANDLE_FILE_INFORMATION fi;
	bool known = GetFileInformationByHandle(h, &fi) && IsRunFile(fi);
	CloseHandle(h);
	return known;
}
