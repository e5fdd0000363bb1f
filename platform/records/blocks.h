// Block memory: where the record layer's cache keeps its blocks, slots of
// one size that each system provides. The layer reaches a slot's bytes
// through a view, which it takes and gives back. Where the program
// addresses its memory as it lies (Linux, Windows) a view is the slot
// itself, and the layer may also read and write a slot where it lies, as
// it does for a file in memory (platform/records/cache.cpp, rule 10). DOS
// keeps the slots in memory beyond the program's data segment, which no
// plain pointer reaches: a view there is a copy in the data segment, whose
// changed bytes are copied back into the slot when it is given back.
//
// Freestanding: this header needs no standard library.
#pragma once

#include <stdint.h>

#include "platform/util/where.h"

struct BlockShape {
	unsigned slots;
	unsigned bytes;	 // in each slot
	unsigned views;	 // how many the system gives out at once
};

// A memory whose views are its slots gives out any number of them.
constexpr unsigned kAnyViews = ~0u;

// The most slots the cache keeps account of. On DOS, 1,104 slots of 4 KB
// (platform/dos/blocks.cpp): 4.3 MB of extended memory, which holds the
// tally of 300,000 names and the log's two blocks, and whose account (12
// bytes a slot, and 512 chains of two bytes) still fits the data segment;
// elsewhere the cap on a work file's slots and the two of a file read
// through (platform/hosted/sizing.cpp).
#if defined(VARNOXEL_DOS)
constexpr unsigned kSlotsMax = 1104;
constexpr unsigned kChainsMax = 512;
#else
constexpr unsigned kSlotsMax = 2050;
constexpr unsigned kChainsMax = 2048;
#endif

// Readies the memory for blocks of at least least bytes and sets *shape, at
// least one slot of at least one byte. Idle, with no record file open, the
// system may take its memory anew, for the shape its settings and the
// sizing (os.h's SizeWork) give now; otherwise the memory and what it
// holds stay, and only more slots may come, as a sizing gives them.
// Returns kDosOk, or kDosNoMemory when the system has no memory for it.
DosCode TakeBlocks(unsigned least, bool idle, BlockShape* shape);

// Zeroes n bytes of slot s from offset from.
void ZeroBlock(unsigned s, unsigned from, unsigned n);

// A view of slot s. The layer takes at most one view of a slot at a time,
// and reads and writes the slot's bytes only through it, and raw writes
// from the slot only while its view holds no change not given back.
uint8_t* TakeView(unsigned s);

// Where slot s lies, where the memory is addressed as it lies (its views
// are its slots, kAnyViews); else null. Its bytes stay there while the
// memory does (until a take anew, with no record file open).
uint8_t* SlotWhere(unsigned s);

// Gives back the view of slot s, of which the n bytes from from were
// written (n = 0: none); a copying view needs to copy back only those.
void GiveView(unsigned s, uint8_t* view, unsigned from, unsigned n);
