// The process on Windows: its start and its end.
#include "platform/common/stop.h"
#include "platform/os.h"
#include "platform/win32/args.h"
#include "platform/win32/win.h"

// No dialog box stops a run that nobody watches: a drive without a disk
// is an error like any other.
void StartProcess(int, char**)
{
	SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
	KeepArgs();
}

void ExitProcess(int status)
{
	::ExitProcess(static_cast<UINT>(status));
}

void StopProcess(int code, const char* line, unsigned n)
{
	StdoutWrite(line, n);
	::ExitProcess(static_cast<UINT>(code));
}
