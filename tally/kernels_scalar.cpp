#include "tally/kernels.h"

#include <stdint.h>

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
