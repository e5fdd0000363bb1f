// FAKEDOS MODE ... PROGRAM [TAIL]: runs PROGRAM with TAIL behind an int
// 21h handler of its own, in front of DOS's, that raises once what a DOS
// kernel raises where DOSBox's never does, and ends with PROGRAM's exit
// status; the handler goes with it (tests/dos/fakedos.S). MODE:
//   CRIT AH D CODE  a critical error of a disk (int 24h) with the driver's
//                   error code CODE at the first call of int 21h function
//                   AH (hex) on drive D: by a path on D:, or for a close,
//                   read or write by the handle that an open or create
//                   there gave. The call fails with 5 after the handler's
//                   Fail, as DOS fails it, goes on after Ignore, and the
//                   program ends with 254 after Retry or Abort.
//   BREAK           a break (int 23h) at the close of the file that a
//                   create new (5Bh) made, as DOS takes one at a call
//                   with BREAK=ON.
#include <stdint.h>

#include "tests/dos/front.h"

extern "C" {
void FakeDosInstall(uint16_t mode, uint16_t func, uint16_t drive, uint16_t code);
void FakeDosRemove();
}

static uint16_t g_mode, g_func, g_drive, g_code;

int main(int, char**)
{
	char mode[8], word[8], prog[80];
	TailWord(mode, sizeof mode);
	g_mode = mode[0] == 'C' ? 1 : mode[0] == 'B' ? 2
						     : 0;
	if (g_mode == 1) {
		TailWord(word, sizeof word);
		g_func = static_cast<uint16_t>(WordNumber(word, 16));
		TailWord(word, sizeof word);
		g_drive = static_cast<uint16_t>(word[0] & 0xDF);
		TailWord(word, sizeof word);
		g_code = static_cast<uint16_t>(WordNumber(word, 10));
	}
	TailWord(prog, sizeof prog);
	if (g_mode == 0 || prog[0] == '\0')
		FrontFail("FAKEDOS", "usage: FAKEDOS CRIT AH D CODE|BREAK PROGRAM [TAIL]");
	RunRest(
		"FAKEDOS", prog, [] { FakeDosInstall(g_mode, g_func, g_drive, g_code); }, FakeDosRemove);
}
