// The knobs that tests turn on the lookup's index (tally/index.cpp), and no
// run of the program does. Only the tests and tally/index.cpp include this
// header.
//
// Freestanding: this header needs no standard library.
#pragma once

#include <stdint.h>

#include "tally/index.h"

// Makes the lookup hash with hash, so that tests can make keys meet in one
// slot; HashKey is the lookup's own. Changed only between runs, while no
// tally is counted. Only a build of the lookup with VARNOXEL_TUNED_HASH has
// it, as the tests' does (tests/CMakeLists.txt): the programs hash with
// HashKey alone and check no knob in a lookup.
void UseKeyHash(KeyHash hash);

// Makes the index start with n of the slots its take gives (at least one),
// so that tests can make it grow through a few hundred names; 0 gives the
// lookup's own start back. Changed only between runs.
void FirstIndexSlots(uint32_t n);
