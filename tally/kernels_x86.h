// The x86-64 forms of the lookup, each exactly its portable form's equal;
// FindName runs the best of them that the processor has. Named here for
// the tests that hold each to the portable form.
#pragma once

#include <stdint.h>

#include "tally/kernels.h"

// SSE2, which every x86-64 processor has.
unsigned FindNameSse2(const uint8_t* p, unsigned run, const uint8_t* key);

// SSE4.1.
unsigned FindNameSse41(const uint8_t* p, unsigned run, const uint8_t* key);

// What the second form needs, and whether the processor has it.
struct Features {
	bool sse41;
};
Features CpuFeatures();

// The form for a processor with f.
Finder FinderFor(Features f);
