// The memory that a run on Windows takes from the system for the cache's
// blocks, the ranking's work memory and the index: each is address space
// reserved for its cap and committed as far as the sizing from the work
// (platform/hosted/sizing.h) needs.
#pragma once

#include <stddef.h>
#include <stdint.h>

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
