#include "tally/tally.h"

RecFile g_tally;
TallyRecord g_tallyrec;

Span TallyName(const uint8_t* r)
{
	unsigned n = r[kTallyNameLen];
	return {r + kTallyName, n < kTallyNameMax ? n : kTallyNameMax};
}

void SetTallyRecord(uint8_t* r, Span name, unsigned n)
{
	unsigned len = name.n < kTallyNameMax ? name.n : kTallyNameMax;
	__builtin_memset(r, 0, kTallyRecordSize);
	r[kTallyNameLen] = static_cast<uint8_t>(len);
	__builtin_memcpy(r + kTallyName, name.p, len);
	SetTallyCount(r, n);
}

void CreateTally(const Text& node)
{
	Text path;
	SetText(path, "varnoxel.", 9);
	AddText(path, node);
	CreateRec(g_tally, path, kTallyRecordSize, kTallyFile);
}

// Bytes 0 to 12 of a record, the name with its length, as two overlapping
// words, so that a lookup compares a record where it lies in two steps.
static uint64_t Word(const uint8_t* p)
{
	uint64_t w;
	__builtin_memcpy(&w, p, 8);
	return w;
}

static bool Same(const uint8_t* r, uint64_t lo, uint64_t hi)
{
	return Word(r) == lo && Word(r + 5) == hi;
}

// The index within run of the first of the records at p that holds the
// name whose words are lo and hi, or run when none does. Four records are
// looked at for each branch: the lookup is the run's inner loop.
static unsigned Find(const uint8_t* p, unsigned run, uint64_t lo, uint64_t hi)
{
	constexpr unsigned R = kTallyRecordSize;
	unsigned i = 0;
	for (; i + 4 <= run; i += 4, p += 4 * R) {
		int hits = (Word(p) == lo) + (Word(p + R) == lo) +
		    (Word(p + 2 * R) == lo) + (Word(p + 3 * R) == lo);
		if (hits == 0)
			continue;
		for (unsigned k = 0; k < 4; k++)
			if (Same(p + k * R, lo, hi))
				return i + k;
	}
	for (; i < run; i++, p += R)
		if (Same(p, lo, hi))
			return i;
	return run;
}

void CountDownload(Span name)
{
	uint8_t want[kTallyRecordSize];
	SetTallyRecord(want, name, 1);
	uint64_t lo = Word(want), hi = Word(want + 5);
	RecNo n = RecCount(g_tally);
	for (RecNo k = 0; k < n;) {
		unsigned run;
		const uint8_t* p = PeekRecs(g_tally, k, &run);
		unsigned i = Find(p, run, lo, hi);
		if (i == run) {
			k += run;
			continue;
		}
		SeekRec(g_tally, k + i);
		ReadRecs(g_tally, g_tallyrec.b, 1);
		unsigned c = TallyCount(g_tallyrec.b);
		if (c < kTallyCountMax)
			SetTallyCount(g_tallyrec.b, c + 1);
		SeekRec(g_tally, RecPos(g_tally) - 1);
		WriteRecs(g_tally, g_tallyrec.b, 1);
		return;
	}
	SeekRec(g_tally, n);
	__builtin_memcpy(g_tallyrec.b, want, kTallyRecordSize);
	WriteRecs(g_tally, g_tallyrec.b, 1);
}

void FlushTally()
{
	FlushRec(g_tally);
}

void CloseTally()
{
	CloseRec(g_tally);
}

void DeleteTally()
{
	EraseRec(g_tally);
}
