#include "platform/win32/win.h"

int DosCode(DWORD e)
{
	switch (e) {
	case ERROR_DISK_FULL:
	case ERROR_HANDLE_DISK_FULL:
		return kDosShortWrite;
	case ERROR_OUTOFMEMORY:
		return kDosNoMemory;
	default:
		return static_cast<int>(e);
	}
}

int LastCode()
{
	return DosCode(GetLastError());
}
