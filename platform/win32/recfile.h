// Record files on Windows: the system's memory beneath the cache and the
// index (what tests look into is platform/records.h, the knobs that shape
// the cache run/tuning.h).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/records.h"
#include "platform/sizes.h"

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

// What os.h's SizeWork was told last.
const WorkSize& Sizing();
