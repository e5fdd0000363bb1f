#include <stdint.h>

#include "platform/common/stop.h"
#include "platform/dos/blocks.h"
#include "platform/dos/services.h"
#include "platform/dos/index.h"
#include "platform/dos/indexfile.h"
#include "platform/dos/start.h"
#include "platform/os.h"
#include "platform/records/raw.h"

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

// The index's scratch file is removed and both extended memory blocks go
// back to the driver, however the run ends; a file that DOS will not
// remove, or a block that the driver will not take back, stops a run that
// was not stopping already.
[[noreturn]] static void Exit(int code)
{
	RawFailure f = DropIndexFile();
	if (f.code != kDosOk && !Stopping())
		Fatal(f.code, {kIndexFile, f.op});
	bool freed = FreeBlocks();
	freed = FreeIndex() && freed;
	if (!freed && !Stopping())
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
		asm volatile("movb $1, %%ah\n\tint $0x16\n\tsetz %0"
			     : "=q"(none)
			     :
			     : "ax", "cc");
		if (none)
			return;
		asm volatile("xorb %%ah, %%ah\n\tint $0x16"
			     :
			     :
			     : "ax", "cc");
	}
}

// A break ends the run as a failure does, as if the console had failed
// to be read; once the run is stopping, a break is let go.
extern "C" void BreakStop()
{
	if (Stopping())
		return;
	DrainKeys();
	Fatal(kBroken, {kConsoleFile, kOpRead});
}

void StopConsole(const char* s, unsigned n)
{
	uint16_t put;
	if (!StandardClosed(kStderr))
		DosWrite(kStderr, s, static_cast<uint16_t>(n), &put);
}

void StopProcess(int code, const char* line, unsigned n)
{
	uint16_t put;
	if (!StandardClosed(kStdout))
		DosWrite(kStdout, line, static_cast<uint16_t>(n), &put);
	Exit(code);
}
