// The memory that a run on Linux takes at its start and keeps: the cache's
// blocks, the ranking's work memory and the lookup's index, laid out in one
// mapping (platform/linux/memory.cpp). The mapping is address space for the
// caps on the three; the run sizes each from its work (platform/hosted/sizing.h),
// and only the memory it uses of them becomes resident.
#pragma once

#include <cstddef>
#include <cstdint>

// The bytes of the parts.
struct FixedParts {
	size_t blocks, work, index;
};

// Maps the memory anew for parts of the sizes most, all zero, or keeps it
// when it was mapped for them already; what it held before is gone. Where
// the system has not the address space, the parts are halved, each down
// to its size in least at the smallest, and then the index is left out
// (it takes memory of its own). Returns false, with nothing mapped, when
// there is no room even for least's blocks and work memory.
bool MapFixed(const FixedParts& most, const FixedParts& least);

// The parts' sizes as mapped, all 0 when nothing is.
const FixedParts& FixedSizes();

// The parts, null when the mapping has none of them or none so large.
uint8_t* FixedBlocks();
uint8_t* FixedWork();
uint8_t* FixedIndex(size_t bytes);

// Makes the first used bytes of part p come in huge pages, past its first
// huge page, where they fill several: fewer faults and fewer misses of the
// processor's page cache. A part used less keeps small pages, so that a
// small board stays small.
void UseFixed(uint8_t* p, size_t used);

// Whether the index part is still as mapped, never handed out: then it is
// zero already. The first call after a mapping answers true, later ones
// false.
bool FirstIndexTake();
