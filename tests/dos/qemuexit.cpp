// QEMUEXIT: the last program of a FreeDOS session (tests/dos/freedos.cpp).
// A byte V written to port F4h, where QEMU's isa-debug-exit device lies,
// ends QEMU with exit status (V << 1) | 1: 0 gives 1. Where no such device
// is, the write goes nowhere and the program just ends.
#include <stdint.h>

#include "platform/dos/services.h"

int main(int, char**)
{
	asm volatile("outb %%al, $0xf4"
		     :
		     : "a"(static_cast<uint8_t>(0)));
	DosExit(0);
}
