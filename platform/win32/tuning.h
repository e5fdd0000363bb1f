// Record files on Windows: the hooks that tests use to shape the cache
// (platform/records/writeback.h), and the system's memory beneath it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/common/flatindex.h"
#include "platform/records/sizes.h"
#include "platform/records/writeback.h"

// The cache shape of files opened from now on, once no record file is
// open: slots blocks of about blockbytes bytes each (at least one record,
// at least two slots) for a work file, beside the two of a file opened for
// reading. The setting is both the shape before any sizing (os.h's
// SizeWork) and the cap on the shape a sizing gives.
void SetCacheShape(size_t slots, size_t blockbytes);
void DefaultCacheShape();

// Address space from the system, committed from its start as far as it is
// used: its pages are zero until they are first written.
struct Region {
	uint8_t* p;
	size_t reserved, committed;
};

// r reserved for bytes (kept when it is already), null when the system
// has not the space; and committed up to bytes from its start, false when
// the system has not the memory. Reserve(r, 0) gives it back.
uint8_t* Reserve(Region& r, size_t bytes);
bool Commit(Region& r, size_t bytes);
