// The knob that the benchmark turns on the lookup's inner loop
// (tally/kernels.cpp), and no run of the program does. Only the tests, the
// benchmark and tally/kernels.cpp include this header.
//
// Freestanding: this header needs no standard library.
#pragma once

#include "tally/kernels.h"

// Makes FindName run the form given, for the benchmark's check that every
// form makes the same tally; null gives the form chosen back. Read where a
// lookup scans, never once per name.
void UseFinder(Finder find);
