// The inner loop of the lookup, over tally records where they lie in one
// block of the file's cache. It has a portable form, and a machine may
// have faster ones that do exactly the same; FindName runs the form chosen
// (by tally/kernels_x86.cpp on x86-64, from what the processor has;
// otherwise by tally/kernels_plain.cpp, the portable form).
#pragma once

#include <stdint.h>

// The first 13 bytes of a record: the name's length and its twelve
// bytes, which are zero past the length. Two records hold the same name
// exactly when these are equal.
constexpr unsigned kTallyKey = 13;

// The index of the first of the run records at p whose key is key, or run
// when none is.
unsigned FindName(const uint8_t* p, unsigned run, const uint8_t* key);
unsigned FindNameScalar(const uint8_t* p, unsigned run, const uint8_t* key);

using Finder = unsigned (*)(const uint8_t* p, unsigned run, const uint8_t* key);

// The form this machine runs best, which FindName starts with.
Finder ChosenFinder();

// The form FindName runs now: the one chosen, unless the benchmark named
// another (tally/kernels_test_helper.h).
Finder RunningFinder();
