#include "tally/rank.h"

#include <stdint.h>

#include "platform/os.h"
#include "platform/util/check.h"
#include "tally/tally.h"

// The sort reads and writes stretches of records between the file and the
// work memory, and looks at records where they lie only one at a time, so
// that no pointer has to outlive a peek of another block.

constexpr unsigned kRecBytes = kTallyRecordSize;

struct Work {
	RecFile* file;	// the tally sorted
	uint8_t* p;
	unsigned recs;	// records it holds
	unsigned side;	// records a buffered merge holds of its first side
	unsigned stretch;  // records it reads of the second side at a time, and writes
	unsigned half;	// records of a run sorted in memory, half of it
};

static Work g_work;

// Out of line, these three: on DOS a copy of a call into the record layer
// costs more code than a call of them does.
__attribute__((noinline)) static unsigned CountAt(RecNo k)
{
	unsigned run;
	return TallyCount(PeekRecs(*g_work.file, k, &run));
}

__attribute__((noinline)) static void Get(RecNo k, uint8_t* buf, unsigned n)
{
	SeekRec(*g_work.file, k);
	ReadRecs(*g_work.file, buf, n);
}

__attribute__((noinline)) static void Put(RecNo k, const uint8_t* buf, unsigned n)
{
	SeekRec(*g_work.file, k);
	WriteRecs(*g_work.file, buf, n);
}

static bool InOrder(RecNo n)
{
	unsigned last = 0;
	for (RecNo k = 0; k < n;) {
		unsigned run;
		const uint8_t* p = PeekRecs(*g_work.file, k, &run);
		for (unsigned i = 0; i < run; i++, p += kRecBytes) {
			unsigned c = TallyCount(p);
			if (c < last)
				return false;
			last = c;
		}
		k += run;
	}
	return true;
}

static void Swap(uint8_t* a, uint8_t* b)
{
	uint8_t t[kRecBytes];
	__builtin_memcpy(t, a, kRecBytes);
	__builtin_memcpy(a, b, kRecBytes);
	__builtin_memcpy(b, t, kRecBytes);
}

// How many of the n records from k have each value of their counts' low
// byte and of their high byte, read where they lie; false when their
// counts stand in order already.
static bool CountValues(RecNo k, unsigned n, unsigned* low, unsigned* high)
{
	__builtin_memset(low, 0, 256 * sizeof *low);
	__builtin_memset(high, 0, 256 * sizeof *high);
	unsigned last = 0;
	bool sorted = true;
	for (RecNo end = k + n; k < end;) {
		unsigned run;
		const uint8_t* p = PeekRecs(*g_work.file, k, &run);
		if (run > end - k)
			run = end - k;
		for (unsigned i = 0; i < run; i++, p += kRecBytes) {
			unsigned c = TallyCount(p);
			sorted = sorted && c >= last;
			last = c;
			low[c & 0xFF]++;
			high[c >> 8]++;
		}
		k += run;
	}
	return !sorted;
}

// Turns the counts of one byte's values among the n records (CountValues)
// into each value's first place; false where one value has them all, so
// that the byte orders nothing.
static bool FirstPlaces(unsigned* first, unsigned n)
{
	unsigned sum = 0;
	for (unsigned v = 0; v < 256; v++) {
		unsigned c = first[v];
		if (c == n)
			return false;
		first[v] = sum;
		sum += c;
	}
	return true;
}

// One pass of a stable sort by byte at of the counts (kTallyCount, the low
// byte, or the high one after it): each of the n records at from goes to
// the next place of its value in to, so that records of one value keep
// their order.
static void Distribute(const uint8_t* from, unsigned n, unsigned at, unsigned* first, uint8_t* to)
{
	for (unsigned i = 0; i < n; i++, from += kRecBytes)
		__builtin_memcpy(to + first[from[at]]++ * kRecBytes, from, kRecBytes);
}

// The same pass over the n records from k, read where they lie.
static void DistributeFromFile(RecNo k, unsigned n, unsigned at, unsigned* first, uint8_t* to)
{
	for (RecNo end = k + n; k < end;) {
		unsigned run;
		const uint8_t* p = PeekRecs(*g_work.file, k, &run);
		if (run > end - k)
			run = end - k;
		Distribute(p, run, at, first, to);
		k += run;
	}
}

// Sorts the n records from k (at most half the work memory's) in memory,
// by the counts' low byte and then by their high byte, each pass from the
// records where they lie or from one half of the work memory into the
// other, and only by a byte whose values differ: counts below 256 take one
// pass, and half the memory. The file's merges then start from runs as
// long as the memory allows and pass over the file a few times, not a
// dozen. Writes the records back only where they were out of order.
static void SortRun(RecNo k, unsigned n)
{
	VX_ASSERT(n <= g_work.half, "rank.cpp: a run sorted in memory fills half of it at the most");
	unsigned low[256], high[256];
	if (!CountValues(k, n, low, high))
		return;
	bool bylow = FirstPlaces(low, n), byhigh = FirstPlaces(high, n);
	uint8_t* a = g_work.p;
	uint8_t* b = a + g_work.half * kRecBytes;
	if (bylow && byhigh) {
		DistributeFromFile(k, n, kTallyCount, low, a);
		Distribute(a, n, kTallyCount + 1, high, b);
		Put(k, b, n);
		return;
	}
	DistributeFromFile(k, n, bylow ? kTallyCount : kTallyCount + 1, bylow ? low : high, a);
	Put(k, a, n);
}

// Merges records lo to mid - 1, which the work memory holds, with mid to
// hi - 1, read a stretch at a time: a record of the second side goes first
// only when its count is lower, so that equal counts keep their order. The
// merged records are written a stretch at a time too, and never pass what
// has been read of the second side; what is left of it once the first is
// used up is in place.
static void Buffered(RecNo lo, RecNo mid, RecNo hi)
{
	unsigned c = g_work.stretch;
	uint8_t* held = g_work.p;
	uint8_t* in = held + g_work.side * kRecBytes;
	uint8_t* out = in + c * kRecBytes;
	unsigned n = mid - lo, i = 0, got = 0, took = 0, put = 0;
	VX_ASSERT(lo < mid && mid < hi && n <= g_work.side, "rank.cpp: a buffered merge holds its first side in the work memory");
	VX_ASSERT(c > 0 && g_work.side + 2 * c <= g_work.recs,
		"rank.cpp: the stretches it reads and writes lie in the work memory beside the first side");
	Get(lo, held, n);
	while (i < n && (took < got || mid < hi)) {
		if (took == got) {
			got = hi - mid < c ? hi - mid : c;
			Get(mid, in, got);
			mid += got;
			took = 0;
		}
		const uint8_t* h = held + i * kRecBytes;
		const uint8_t* t = in + took * kRecBytes;
		bool second = TallyCount(t) < TallyCount(h);
		__builtin_memcpy(out + put * kRecBytes, second ? t : h, kRecBytes);
		if (second)
			took++;
		else
			i++;
		if (++put == c) {
			VX_ASSERT(lo + put <= mid - (got - took), "rank.cpp: a merged record goes over one already read");
			Put(lo, out, put);
			lo += put;
			put = 0;
		}
	}
	VX_ASSERT(lo + put + (n - i) == mid - (got - took), "rank.cpp: what is left of the second side lies in place");
	Put(lo, out, put);
	Put(lo + put, held + i * kRecBytes, n - i);
}

// Reverses the order of the n records at recs.
static void Flip(uint8_t* recs, unsigned n)
{
	for (uint8_t *a = recs, *b = recs + (n - 1) * kRecBytes; a < b; a += kRecBytes, b -= kRecBytes)
		Swap(a, b);
}

// Reverses records lo to hi - 1, swapping stretches of them from the ends
// inwards, each as large as half the work memory holds.
static void Reverse(RecNo lo, RecNo hi)
{
	uint8_t* a = g_work.p;
	uint8_t* b = a + g_work.half * kRecBytes;
	while (hi - lo > 1) {
		RecNo pairs = (hi - lo) / 2;
		unsigned n = pairs < g_work.half ? static_cast<unsigned>(pairs) : g_work.half;
		Get(lo, a, n);
		Get(hi - n, b, n);
		Flip(a, n);
		Flip(b, n);
		Put(lo, b, n);
		Put(hi - n, a, n);
		lo += n;
		hi -= n;
	}
}

// Merges the sorted records lo to mid - 1 with the sorted mid to hi - 1,
// stably. Where the first side does not fit the work memory, the merge is
// split as SymMerge splits it (Kim and Kutzner): a binary search finds the
// records on either side of mid that a rotation puts in place about the
// middle, which leaves two merges of half the records each.
static void Merge(RecNo lo, RecNo mid, RecNo hi)
{
	VX_ASSERT(lo < mid && mid < hi && hi <= RecCount(*g_work.file), "rank.cpp: a merge of two runs of the file, neither empty");
	if (CountAt(mid - 1) <= CountAt(mid))
		return;
	if (mid - lo <= g_work.side) {
		Buffered(lo, mid, hi);
		return;
	}
	RecNo half = lo + (hi - lo) / 2;
	RecNo start = lo, end = mid;
	if (mid > half) {
		start = mid - (hi - half);
		end = half;
	}
	// Record c's mirror about the middle is half - 1 + (mid - c).
	while (start < end) {
		RecNo c = start + (end - start) / 2;
		if (CountAt(half - 1 + (mid - c)) >= CountAt(c))
			start = c + 1;
		else
			end = c;
	}
	end = half + (mid - start);
	VX_ASSERT(lo <= start && start <= mid && start <= half && mid <= end && half <= end && end <= hi,
		"rank.cpp: the rotation lies about the middle, within the merge");
	if (start < mid && mid < end) {
		Reverse(start, mid);
		Reverse(mid, end);
		Reverse(start, end);
	}
	if (lo < start && start < half)
		Merge(lo, start, half);
	if (half < end && end < hi)
		Merge(half, end, hi);
}

void SortTally()
{
	g_work.file = &TallyFile();
	RecNo n = RecCount(*g_work.file);
	if (n < 2 || InOrder(n))
		return;
	unsigned bytes;
	g_work.p = WorkMemory(&bytes);
	g_work.recs = bytes / kRecBytes;
	// The stretches of a buffered merge cost it a little of its first
	// side and save it two calls of the record layer for each record.
	g_work.stretch = g_work.recs / 8 < kSortStretch ? g_work.recs / 8 : kSortStretch;
	g_work.side = g_work.recs - 2 * g_work.stretch;
	g_work.half = g_work.side / 2;
	VX_ASSERT(g_work.half > 0, "rank.cpp: the least work memory holds a run of a record");
	unsigned run = g_work.half;
	for (RecNo k = 0; k < n;) {
		unsigned c = n - k < run ? n - k : run;
		SortRun(k, c);
		k += c;
	}
	// Runs of w records merged in pairs, w doubling until one run is all n.
	for (RecNo w = run; w < n; w = (w > n / 2) ? n : 2 * w) {
		for (RecNo lo = 0; n - lo > w;) {
			RecNo mid = lo + w;
			RecNo hi = n - mid > w ? mid + w : n;
			Merge(lo, mid, hi);
			lo = hi;
		}
	}
}

RankedEntry RankEntry(unsigned r)
{
	RankedEntry e;
	RecFile& t = TallyFile();
	RecNo n = RecCount(t);
	if (n < r) {
		__builtin_memset(e.name, ' ', kTallyNameMax);
		e.count = 0;
		e.listed = false;
		return e;
	}
	TallyRecord copy;
	SeekRec(t, n - r);
	ReadRecs(t, copy.b, 1);
	uint8_t* rec = copy.b;
	while (rec[kTallyNameLen] < kTallyNameMax)
		rec[kTallyName + rec[kTallyNameLen]++] = ' ';
	__builtin_memcpy(e.name, rec + kTallyName, kTallyNameMax);
	e.count = TallyCount(rec);
	e.listed = true;
	return e;
}
