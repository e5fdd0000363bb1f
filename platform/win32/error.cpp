#include "platform/win32/win.h"

#include "platform/util/where.h"

DosCode DosCodeOf(DWORD e)
{
	switch (e) {
	case ERROR_DISK_FULL:
	case ERROR_HANDLE_DISK_FULL:
		return kDosShortWrite;
	case ERROR_OUTOFMEMORY:
		return kDosNoMemory;
	default:
		return static_cast<DosCode>(e);
	}
}

// Call it before another API call overwrites the error.
DosCode LastCode()
{
	return DosCodeOf(GetLastError());
}
