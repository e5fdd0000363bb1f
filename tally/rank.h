// Ranking: the tally file sorted by count, in place, and its ranks.
#pragma once

#include <stdint.h>

#include "platform/os.h"
#include "tally/tally.h"

// Sorts the tally file into ascending order of count, records of equal
// count keeping their first-met order: the order a bubble sort of the file
// gives. Runs as long as half the work memory holds are sorted there by
// their counts' bytes, low then high (a stable counting sort of each byte
// whose values differ), and written back where they were out of order;
// then runs twice as long are merged in place on the file, pass after
// pass: with the first of the pair in the work memory where it fits, else
// split by rotations into merges that do. A tally already in order is read
// through and not written.
void SortTally();

// The most records that a buffered merge reads and writes at a time.
constexpr unsigned kSortStretch = 256;

// The bytes of work memory (os.h's WorkMemory) in which SortTally sorts a
// tally of recs records in two runs and one merge (tally/tally.h's
// SizeTally asks the system for them): room for the records, beside the
// two stretches of a buffered merge, each an eighth of the work memory (a
// third more than the records) and kSortStretch records at the most, with
// a few over for the rounding. In 32 bits, as DOS divides, and as many
// bytes as a number holds at the most.
constexpr unsigned kStretchRoom = 2 * kSortStretch + 16;

constexpr uint32_t WorkBytesFor(RecNo recs)
{
	constexpr uint32_t kRecsMost = 0xFFFFFFFFu / kTallyRecordSize;
	return (recs <= (kRecsMost - kStretchRoom) / 4 * 3 ? recs + recs / 3 + kStretchRoom : kRecsMost) *
	       kTallyRecordSize;
}

// A rank of the sorted tally: its name as the tally holds it, every byte
// as it was read from the log, padded with blanks to twelve. Making it fit
// for a caller's screen is the bulletin's work (bulletin/bulletin.h).
struct RankedEntry {
	char name[kTallyNameMax];
	unsigned count;	 // 0 for a rank past the last record
	bool listed;  // false for a rank past the last record
};

// Rank r (from 1) of the sorted tally: the record at n - r, so rank 1 is
// the last record. The padding is made in a copy, never in the file.
RankedEntry RankEntry(unsigned r);
