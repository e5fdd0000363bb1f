// How much memory a run takes on the systems that address their memory as
// it lies, Linux and Windows, written once (platform/hosted/sizing.cpp):
// the cache's blocks (platform/records/blocks.h's TakeBlocks), the work
// memory (os.h's WorkMemory) and the index memory
// (platform/hosted/flatindex.cpp), each before any sizing, from what the
// work needs (os.h's SizeWork) and at the most. Each system gives only how
// it takes the memory, in its blocks.cpp.
//
// Freestanding: this header needs no standard library.
#pragma once

#include <stddef.h>
#include <stdint.h>

// --- What each system gives ---

// With no record file open: address space for the cache's blocks, most
// bytes of it, else least; false where the system has not even least.
// What the blocks held before is gone.
bool ReserveBlocks(size_t most, size_t least);

// The bytes of the blocks' address space, 0 when there is none.
size_t BlocksReserved();

// The blocks' memory, its first bytes usable, or null where the system has
// not the memory for them. A file's blocks already there stay as they are.
uint8_t* CommitBlocks(size_t bytes);

// Work memory of want bytes, or fewer where the system's part for it is
// smaller (*got); null where the system has none for it.
uint8_t* TakeWork(size_t want, size_t* got);

// --- What the sizing gives the systems ---

// The work memory's and the index's bytes at the most, and before any
// sizing, as the settings leave them: the parts that a system takes beside
// the blocks (Linux maps all three at once).
size_t WorkCapBytes();
size_t WorkFirstBytes();
size_t IndexCapBytes();
size_t IndexFirstBytes();

// The index's slots that a take gives now (os.h's TakeIndex), before the
// system's memory has its say.
size_t IndexWantSlots();
