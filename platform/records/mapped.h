// Files read where the system maps them (platform/records/raw.h's RawMap),
// for the record layer's peeks (os.h's PeekRecs) of a file opened for
// reading, as the run peeks its log: its blocks are mapped rather than
// copied into the cache, two at a time as the cache's views hold two, the
// latest peek's and the one before, a third block's map giving up the
// older. Its reads (ReadRecs) go through the cache as any file's do.
// Where the system maps nothing, or refuses a map, the cache serves the
// peeks too, from then on.
#pragma once

#include <stdint.h>

#include "platform/os.h"

// Record k of fi, a file opened for reading, below its records, where the
// map of its block puts it, with *run as PeekRecs gives it; null where the
// file is not mapped. A block is mapped when a peek first reaches it; then
// the file must still hold it, or the run stops with a short read (100).
uint8_t* PeekMapped(int fi, RecNo k, unsigned* run);

// At the end of fi, a file opened for reading: where any of its blocks
// was mapped, the file must still hold what it held at its open, or the
// run stops with a short read, so that no record that a shrink left
// zeroes in a map is taken for one of the file's.
void EndMapped(int fi);

// Gives back fi's maps, at its close.
void DropMapped(int fi);
