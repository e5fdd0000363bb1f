// The memory that the work of a run needs (os.h's SizeWork), worked out
// once for every system; each system caps what it gives at its own most.
//
// Freestanding: this header needs no standard library.
#pragma once

#include <stdint.h>

#include "platform/os.h"

// What SizeWork was told last: sized is false before its first call.
struct WorkSize {
	bool sized;
	RecNo recs;
	unsigned recsize;
};

// The index's slots for recs records: at three quarters full (tally/
// index.h) they take every one, the two slots over making the room at
// least recs whatever the rounding. In 32 bits, as DOS divides, and as
// many as a number holds at the most.
inline uint32_t IndexSlotsFor(RecNo recs)
{
	uint32_t extra = recs / 3 + 2;
	return recs <= 0xFFFFFFFFu - extra ? recs + extra : 0xFFFFFFFFu;
}

// The blocks of blockbytes (at least one record) that recs records fill.
inline uint64_t BlocksFor(RecNo recs, unsigned recsize, unsigned blockbytes)
{
	uint64_t per = blockbytes / recsize;
	return (uint64_t{recs} + per - 1) / per;
}

// The ranking's work memory (tally/rank.cpp) for recs records: room for
// all of them and for the stretches its merges read and write beside
// them, so that a tally that fits is sorted in two runs in memory and
// one merge.
constexpr unsigned kStretchRoom = 2 * 256 + 16;

inline uint64_t WorkBytesFor(RecNo recs, unsigned recsize)
{
	return (uint64_t{recs} + recs / 3 + kStretchRoom) * recsize;
}
