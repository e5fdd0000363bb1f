// Block memory on DOS (platform/records/blocks.h): the cache's slots in one
// extended memory block through an XMS driver, or in one block of
// conventional memory from DOS (int 21h 48h), beyond the data segment
// either way, which no plain pointer reaches; their views are copies in
// the data segment; and os.h's work memory, in the data segment too.
#pragma once

#include <stdint.h>

// DOS moves a slot's bytes to and from a file through conventional memory,
// from offset 0 of a segment: the slot's own, or for a slot in extended
// memory a buffer of one slot's size.

// The segment that holds the first n bytes of slot s, for a write.
uint16_t StageForWrite(unsigned s, unsigned n);

// The segment that a read for slot s goes into; StoreRead then makes the n
// bytes read there the slot's.
uint16_t StageForRead(unsigned s);
void StoreRead(unsigned s, unsigned n);

// The memory taken in bytes, 0 before its first use.
uint32_t CacheBytes();

// Whether the slots lie in extended memory.
bool CacheInXms();

// Gives the extended memory block back to the driver, which keeps it from
// every other program until the machine restarts unless it is freed: on
// every way out of the program. False where the driver refused.
bool FreeBlocks();
