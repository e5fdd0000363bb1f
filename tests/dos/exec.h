// The DOS side's start of a child program (exec.S): int 21h function 4Bh
// with the parameter block DOS reads, laid out as DOS has it.
#pragma once

#include <stdint.h>

struct ExecBlock {
	uint16_t env;  // the environment's segment; 0: a copy of the parent's
	uint16_t tail_off, tail_seg;
	uint16_t fcb1_off, fcb1_seg;
	uint16_t fcb2_off, fcb2_seg;
} __attribute__((packed));

// Runs the program at path with block and waits for it; 0 or the DOS code.
extern "C" int DosExec(const char* path, ExecBlock* block);
