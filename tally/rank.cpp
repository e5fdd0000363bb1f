#include "tally/rank.h"

#include "tally/kernels.h"
#include "tally/tally.h"

// One pass of the bubble sort over records 0 to last, a stretch of
// records at a time where they lie in the cache, the block of each
// stretch marked written where the pass changed it.
static void Pass(RecNo last)
{
	unsigned run;
	uint8_t* dst = PeekRecs(g_tally, 0, &run);
	Carry c;
	__builtin_memcpy(c.rec, dst, kTallyRecordSize);
	c.count = TallyCount(dst);
	c.moved = false;
	for (RecNo j = 1; j <= last;) {
		uint8_t* q = PeekRecs(g_tally, j, &run);
		unsigned n = run <= last + 1 - j ? run : last + 1 - j;
		if (PassRun(dst, q, n, c)) {
			MarkWritten(g_tally, dst);
			MarkWritten(g_tally, q);
		}
		dst = q + (n - 1) * kTallyRecordSize;
		j += n;
	}
	if (c.moved) {
		__builtin_memcpy(dst, c.rec, kTallyRecordSize);
		MarkWritten(g_tally, dst);
	}
}

void SortTally()
{
	RecNo n = RecCount(g_tally);
	for (RecNo i = n < 2 ? 0 : n - 1; i > 0; i--)
		Pass(i);
}

RankedEntry RankEntry(unsigned r)
{
	RankedEntry e;
	RecNo n = RecCount(g_tally);
	if (n < r) {
		__builtin_memset(e.cell, ' ', kTallyNameMax);
		e.len = kTallyNameMax;
		e.count = 0;
		return e;
	}
	SeekRec(g_tally, n - r);
	ReadRecs(g_tally, g_tallyrec.b, 1);
	uint8_t* rec = g_tallyrec.b;
	while (rec[kTallyNameLen] < kTallyNameMax)
		rec[kTallyName + rec[kTallyNameLen]++] = ' ';
	__builtin_memcpy(e.cell, "@X07", 4);
	__builtin_memcpy(e.cell + 4, rec + kTallyName, kTallyNameMax);
	__builtin_memcpy(e.cell + 16, "@X03", 4);
	e.len = kCellMax;
	e.count = TallyCount(rec);
	return e;
}
