#include "tally/kernels.h"

#include "tally/tally.h"

// Bytes 0 to 12 of a record, the name with its length, as two overlapping
// words, so that a record is compared where it lies in two steps.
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

// Four records are looked at for each branch, on their first eight bytes;
// the rest of the key is looked at only where those agree.
unsigned FindNameScalar(const uint8_t* p, unsigned run, const uint8_t* key)
{
	constexpr unsigned R = kTallyRecordSize;
	uint64_t lo = Word(key), hi = Word(key + 5);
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

// Where the sort would swap record j with j + 1 and then carry the same
// record on to j + 2, the record being carried is held aside and each
// record it passes moves down by one; the carried record is put back
// where its run of swaps ends. A stretch that swaps nothing writes nothing.
bool PassRunScalar(uint8_t* dst, uint8_t* q, unsigned n, Carry& c)
{
	bool swapped = false;
	for (unsigned k = 0; k < n; k++, dst = q, q += kTallyRecordSize) {
		unsigned count = TallyCount(q);
		if (c.count > count) {
			__builtin_memcpy(dst, q, kTallyRecordSize);
			c.moved = swapped = true;
			continue;
		}
		if (c.moved)
			__builtin_memcpy(dst, c.rec, kTallyRecordSize);
		__builtin_memcpy(c.rec, q, kTallyRecordSize);
		c.count = count;
		c.moved = false;
	}
	return swapped;
}
