#include "tally/rank.h"

#include "tally/tally.h"

// A record about to be changed where it lies: the block that holds it is
// marked written once, whatever the number of records changed in it.
struct Target {
	uint8_t* first = nullptr;	// the run being passed, in one block
	uint8_t* end = nullptr;
	bool marked = false;	// the run's block is marked written
};

static void Put(Target& t, uint8_t* dst, const uint8_t* src)
{
	__builtin_memcpy(dst, src, kTallyRecordSize);
	if (dst < t.first || dst >= t.end) {
		// The last record of the run before, which may lie in any slot.
		MarkWritten(g_tally, dst);
	} else if (!t.marked) {
		MarkWritten(g_tally, dst);
		t.marked = true;
	}
}

// One pass of the bubble sort over records 0 to last. Where the sort would
// swap record j with j + 1 and then carry the same record on to j + 2, the
// record being carried is held aside and each record it passes moves down
// by one; the carried record is put back where its run of swaps ends. The
// file goes through the same states at each run's end as with a swap at
// every step, and a pass that swaps nothing writes nothing.
static void Pass(RecNo last)
{
	unsigned run;
	uint8_t* dst = PeekRecs(g_tally, 0, &run);
	uint8_t carry[kTallyRecordSize];
	__builtin_memcpy(carry, dst, kTallyRecordSize);
	unsigned cc = TallyCount(carry);
	bool held = false;	// the carried record has left its place
	Target t;
	RecNo j = 1;
	while (j <= last) {
		uint8_t* q = PeekRecs(g_tally, j, &run);
		t = {q, q + run * kTallyRecordSize, false};
		RecNo end = run <= last + 1 - j ? j + run : last + 1;
		for (; j < end; j++, q += kTallyRecordSize) {
			unsigned bc = TallyCount(q);
			if (cc > bc) {
				Put(t, dst, q);
				held = true;
			} else {
				if (held) {
					Put(t, dst, carry);
					held = false;
				}
				__builtin_memcpy(carry, q, kTallyRecordSize);
				cc = bc;
			}
			dst = q;
		}
	}
	if (held)
		Put(t, dst, carry);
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
