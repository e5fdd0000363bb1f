// The knobs that tests and the benchmark turn on the memory of Linux and
// Windows, and no run of the program does: platform/hosted/sizing.cpp's,
// but for the index's slots in memory, platform/hosted/flatindex.cpp's.
// Only the tests, the benchmark and those two files include this header.
//
// Each setting is both the size before any sizing (os.h's SizeWork) and the
// cap on the size a sizing gives, so that a test sets a small cap and holds
// a run past it; the defaults are the program's own.
//
// Freestanding: this header needs no standard library.
#pragma once

#include <stddef.h>

// The cache shape of files opened from now on, once no record file is
// open: slots blocks of about blockbytes bytes each (at least one record,
// at least two slots) for a work file, beside the two of a file opened for
// reading.
void SetCacheShape(size_t slots, size_t blockbytes);
void DefaultCacheShape();

// The slots of index memory that takes from now on give (os.h's
// TakeIndex); 0 gives none.
void SetIndexSlots(size_t n);
void DefaultIndexSlots();

// How many of the slots a take gives count as lying in memory (os.h's
// NearIndexSlots), as on DOS, where the rest lie in a file; 0: all, the
// default.
void SetNearIndexSlots(size_t n);

// The size of the work memory (os.h's WorkMemory) from now on, within
// kWorkLeast and the cap.
void SetWorkBytes(size_t bytes);
void DefaultWorkBytes();

// Forgets the last sizing: the sizes are the settings' again.
void ForgetWorkSize();
