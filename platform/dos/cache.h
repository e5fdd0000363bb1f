// The block cache of the record files: slots of equal size in one block
// of memory taken from DOS, shared by the open files; when it is full, a
// block that a file opened for reading has read through goes first, and
// otherwise the one used most recently (see Victim). Blocks past the end
// of the file on disk read as zero: anything written there since is held
// in a dirty slot, never only on disk.
#pragma once

#include <stdint.h>

#include "platform/dos/recstate.h"

// 22 slots of 4 KB: 88 KB, with the program's load about 150 KB, short of
// the 160 KB a board's machine may be asked to have free.
constexpr unsigned kSlots = 22;

// Takes the cache's memory from DOS on first use: 88 KB, or what DOS has
// when it has less. Returns 0, or 8 when DOS has no paragraph per slot.
int CacheInit();

// The size of a slot in bytes.
unsigned SlotBytes();

// The slot that holds block b of the open file fi, read in when needed.
// A slot that a window pins is never evicted.
int Fetch(int fi, uint32_t b);
uint16_t SlotSeg(int s);
void Pin(int s, int by);
void MarkSlot(int s);

// Writes the dirty slots of fi to the file in block order, so that a file
// extended by several blocks grows without holes. Returns 0 or the code
// of the first failure; the other slots are still tried.
int FlushSlots(int fi);

// Forgets the blocks of fi, which holds no writes.
void DropSlots(int fi);

bool HoldsWrites(int fi);

// The cache's memory in bytes, 0 before its first use.
uint32_t CacheBytes();
