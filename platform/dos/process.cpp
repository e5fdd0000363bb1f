#include "platform/dos/blocks.h"
#include "platform/dos/dos.h"
#include "platform/dos/index.h"
#include "platform/dos/indexfile.h"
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
	DosHandlers();
	FillStandard();
	StartArgs();
}

static bool g_stopping;

// The index's scratch file is removed and both extended memory blocks go
// back to the driver, however the run ends; a file that DOS will not
// remove, or a block that the driver will not take back, stops a run that
// was not stopping already.
[[noreturn]] static void Exit(int code)
{
	uint16_t op;
	if (int e = DropIndexFile(&op))
		if (!g_stopping)
			Fatal(e, {kIndexFile, op});
	bool freed = FreeBlocks();
	freed = FreeIndex() && freed;
	if (!freed && !g_stopping)
		Fatal(kXmsFailed, {kXmsMemory, kOpClose});
	DosExit(code);
}

[[noreturn]] void ExitProcess(int status)
{
	Exit(status);
}

// The keys waiting in the BIOS's buffer, the break's own among them, read
// out (int 16h), so that the shell finds no break waiting and asks
// nothing.
static void DrainKeys()
{
	for (;;) {
		uint8_t none;
		asm volatile("movb $1, %%ah\n\tint $0x16\n\tsetz %0" : "=q"(none) : : "ax", "cc");
		if (none)
			return;
		asm volatile("xorb %%ah, %%ah\n\tint $0x16" : : : "ax", "cc");
	}
}

// A break ends the run as a failure does, as if the console had failed
// to be read; once the run is stopping, a break is let go.
extern "C" void BreakStop()
{
	if (g_stopping)
		return;
	DrainKeys();
	Fatal(kBroken, {kConsoleFile, kOpRead});
}

// A failure while the stop writes back (a move of extended memory) ends
// the write-back there; the line and the status are the first failure's.
[[noreturn]] void Fatal(int code, Where where)
{
	static int first;
	static Where at;
	if (!g_stopping) {
		g_stopping = true;
		first = code;
		at = where;
		WriteBackAll();
	}
	code = first;
	where = at;
	char line[40];
	unsigned n = FormatRuntimeError(line, code, where);
	// Standard output may be the very file that failed; nothing is left
	// to report that to, so the exit status carries the code alone.
	uint16_t put;
	if (!StandardClosed(kStdout))
		DosWrite(kStdout, line, static_cast<uint16_t>(n), &put);
	Exit(code);
}
