// Ranking: the tally file sorted by count, in place, and its ranks.
#pragma once

#include "tally/tally.h"

// Sorts the tally file into ascending order of count, records of equal
// count keeping their first-met order: the order a bubble sort of the file
// gives, by a merge sort in place on the file, with work memory of a fixed
// size. A tally already in order is read through and not written.
void SortTally();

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
