// FAKEXMS MODE N PROGRAM [TAIL]: runs PROGRAM with TAIL under a fake XMS
// driver of its own, in front of the real one, and ends with PROGRAM's
// exit status; the driver goes with it. The fake refuses moves of odd
// length (A7h), as a driver that keeps to XMS 3.0 does and DOSBox's does
// not, and fails what MODE says, passing everything else to the real
// driver:
//   MOVE N  the Nth move from the start (0: none)
//   FREE N  the Nth free from the start (0: every free), said to fail
//           once the real driver has done it
// It is found as any driver is, through int 2Fh 4310h (tests/dos/fakexms.S).
#include <stdint.h>

#include "platform/dos/services.h"
#include "tests/dos/front.h"

extern "C" {
void FakeInstall(uint32_t real, uint16_t fail_move, uint16_t fail_free);
void FakeRemove();
}

static uint32_t g_real;
static uint16_t g_move, g_free;

int main(int, char**)
{
	char mode[8], num[8], prog[80];
	TailWord(mode, sizeof mode);
	TailWord(num, sizeof num);
	TailWord(prog, sizeof prog);
	uint16_t n = static_cast<uint16_t>(WordNumber(num, 10));
	bool free = mode[0] == 'F';
	if (prog[0] == '\0' || (!free && mode[0] != 'M'))
		FrontFail("FAKEXMS", "usage: FAKEXMS MOVE|FREE N PROGRAM [TAIL]");
	g_real = XmsEntry();
	if (g_real == 0)
		FrontFail("FAKEXMS", "no XMS driver to stand in front of");
	g_move = free ? 0 : n;
	g_free = !free ? 0 : n != 0 ? n
				    : 0xFFFF;
	RunRest(
		"FAKEXMS", prog, [] { FakeInstall(g_real, g_move, g_free); }, FakeRemove);
}
