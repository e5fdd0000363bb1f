#include "platform/dos/blocks.h"
#include "platform/dos/dos.h"
#include "platform/dos/index.h"
#include "platform/dos/start.h"
#include "platform/os.h"
#include "platform/records.h"

static bool g_closed[kStderr + 1];

bool StandardClosed(uint16_t h)
{
	return h <= kStderr && g_closed[h];
}

static void FillStandard()
{
	for (uint16_t h = 0; h <= kStderr; h++) {
		bool dev;
		if (DosIsDevice(h, &dev) != kDosBadHandle)
			continue;
		g_closed[h] = true;
		uint16_t got;
		if (DosOpen("NUL", &got) == 0 && got != h)
			DosClose(got);
	}
}

void StartProcess(int, char**)
{
	FillStandard();
	StartArgs();
}

[[noreturn]] static void Exit(int code)
{
	FreeBlocks();
	FreeIndex();
	DosExit(code);
}

[[noreturn]] void ExitProcess(int status)
{
	Exit(status);
}

[[noreturn]] void Fatal(int code, Where where)
{
	static bool stopping;
	if (!stopping) {
		stopping = true;
		WriteBackAll();
	}
	char line[40];
	unsigned n = FormatRuntimeError(line, code, where);
	// Standard output may be the very file that failed; nothing is left
	// to report that to, so the exit status carries the code alone.
	uint16_t put;
	if (!StandardClosed(kStdout))
		DosWrite(kStdout, line, static_cast<uint16_t>(n), &put);
	Exit(code);
}
