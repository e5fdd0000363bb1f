// The knobs that the tests and the benchmark turn, and no run of the
// program does, in one header, so that the headers a run is built from
// declare only what it uses. Each knob is the program's own until a test
// or the benchmark sets it; a run reads them where it takes its memory or
// starts its lookup, never once per name.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "tally/index.h"
#include "tally/kernels.h"

// --- The lookup (tally/index.cpp, tally/kernels.cpp), on every system ---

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

// Makes FindName run the form given, for the benchmark's check that every
// form makes the same tally; null gives the form chosen back.
void UseFinder(Finder find);

// --- Memory (platform/linux, platform/win32, platform/common) ---
//
// Each setting is both the size before any sizing (os.h's SizeWork) and
// the cap on the size a sizing gives, so that a test sets a small cap and
// holds a run past it; the defaults are the program's own.

// The cache shape of files opened from now on, once no record file is
// open: slots blocks of about blockbytes bytes each (at least one record,
// at least two slots) for a work file, beside the two of a file opened for
// reading. Linux and Windows.
void SetCacheShape(size_t slots, size_t blockbytes);
void DefaultCacheShape();

// The slots of index memory that takes from now on give (os.h's
// TakeIndex); 0 gives none. Linux and Windows.
void SetIndexSlots(size_t n);
void DefaultIndexSlots();

// How many of the slots a take gives count as lying in memory (os.h's
// NearIndexSlots), as on DOS, where the rest lie in a file; 0: all, the
// default. Linux and Windows.
void SetNearIndexSlots(size_t n);

// The size of the work memory (os.h's WorkMemory) from now on, within
// kWorkLeast and what the system has. Linux.
void SetWorkBytes(size_t bytes);
void DefaultWorkBytes();

// Forgets the last sizing: the sizes are the settings' again. Linux.
void ForgetWorkSize();

// Every knob above back to the program's own, and the last sizing
// forgotten, for a test's start and end: the Linux tests' (tests/common/tuning.cpp).
void ResetTuning();
