// Record files on Linux: the hooks that tests use to shape the cache and the
// index memory and the work memory of the ranking, and to look into the
// cache (platform/records/writeback.h).
#pragma once

#include <cstddef>

#include "platform/common/flatindex.h"
#include "platform/records/writeback.h"

// Each setting here is both the size before any sizing (os.h's SizeWork)
// and the cap on the size a sizing gives, so that a test sets a small cap
// and holds a run past it; the defaults are the program's own.

// The cache shape of files opened from now on, once no record file is
// open: slots blocks of about blockbytes bytes each (at least one record,
// at least two slots) for a work file, beside the two of a file opened for
// reading.
void SetCacheShape(size_t slots, size_t blockbytes);
void DefaultCacheShape();

// The slots of index memory: SetIndexSlots (platform/common/flatindex.h).

// The size of the work memory (os.h's WorkMemory) from now on, within
// kWorkLeast and what the system has.
void SetWorkBytes(size_t bytes);
void DefaultWorkBytes();

// Forgets the last sizing: the sizes are the settings' again.
void ForgetWorkSize();
