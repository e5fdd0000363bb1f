// The files a run has opened on Windows, by volume and file index
// (win.h), so that none of them is ever created over.
#include "platform/records/raw.h"
#include "platform/win32/win.h"

namespace {

struct Id {
	DWORD volume, high, low;
};

Id g_ids[kRunFiles];
unsigned g_count;

bool Identify(HANDLE h, Id* id)
{
	BY_HANDLE_FILE_INFORMATION fi;
	if (!GetFileInformationByHandle(h, &fi))
		return false;
	*id = {fi.dwVolumeSerialNumber, fi.nFileIndexHigh, fi.nFileIndexLow};
	return true;
}

}  // namespace

void RememberFile(HANDLE h)
{
	if (g_count < kRunFiles && Identify(h, &g_ids[g_count]))
		g_count++;
}

bool IsRunFile(const BY_HANDLE_FILE_INFORMATION& fi)
{
	for (unsigned i = 0; i < g_count; i++)
		if (g_ids[i].volume == fi.dwVolumeSerialNumber && g_ids[i].high == fi.nFileIndexHigh &&
		    g_ids[i].low == fi.nFileIndexLow)
			return true;
	return false;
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
