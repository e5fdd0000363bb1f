// The x86-64 forms of the lookup and the sort, each exactly its portable
// form's equal; FindName and PassRun run the best of them that the
// processor has. Named here for the tests that hold each to the portable
// form.
#pragma once

#include "tally/kernels.h"

// SSE2, which every x86-64 processor has.
unsigned FindNameSse2(const uint8_t* p, unsigned run, const uint8_t* key);
bool PassRunSse2(uint8_t* dst, uint8_t* q, unsigned n, Carry& c);

// SSE4.1 for the lookup; AVX2 for the sort.
unsigned FindNameSse41(const uint8_t* p, unsigned run, const uint8_t* key);
bool PassRunAvx2(uint8_t* dst, uint8_t* q, unsigned n, Carry& c);

// What the second forms need, and whether the processor has it.
struct Features {
	bool sse41;
	bool avx2;	// with the system saving the AVX registers
};
Features CpuFeatures();

// The forms for a processor with f.
Finder FinderFor(Features f);
Passer PasserFor(Features f);
