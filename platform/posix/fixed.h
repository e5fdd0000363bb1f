// The memory that a run on Linux takes at its start and keeps: the cache's
// blocks, the ranking's work memory and the lookup's index, laid out in one
// mapping (platform/posix/fixed.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

// Maps the memory anew for parts of these sizes, all zero, or keeps it
// when it has them already; what it held before is gone. Where there is
// no room for the index beside the rest, the mapping leaves it out and
// the index takes memory of its own. Returns false, with nothing mapped,
// when there is no memory for the blocks and the work memory.
bool MapFixed(size_t blocks, size_t work, size_t index);

// The parts, null when the mapping has none of them or none of that size.
uint8_t* FixedBlocks();
uint8_t* FixedWork();
uint8_t* FixedIndex(size_t bytes);

// The bytes of the index that its setting gives now (platform/posix/index.cpp).
size_t IndexBytes();

// Whether the index part is still as mapped, never handed out: then it is
// zero already. The first call after a mapping answers true, later ones
// false.
bool FirstIndexTake();
