#include "platform/records/cache.h"

// Bits rather than bools: DOS keeps hundreds of these in its data segment.
struct Slot {
	FileOff block;
	uint32_t stamp;	// last use
	uint16_t next;	// 1 + the next slot of its chain (see Find); 0 ends it
	uint8_t file;
	uint8_t used : 1;	// holding block of file
	uint8_t dirty : 1;	// holding writes not yet in the file
	uint8_t held : 1;	// by a view
};

constexpr unsigned PowerOfTwoUpTo(unsigned n)
{
	unsigned p = 1;
	while (p * 2 <= n)
		p *= 2;
	return p;
}

// The slots in use, chained by their blocks' numbers: a run looks its
// blocks up far more often than it reads one, and on a cache of hundreds
// of slots a scan of them all for each lookup would cost more than the
// reads it saves. DOS keeps fewer chains than slots, for its data segment.
constexpr unsigned kChains = PowerOfTwoUpTo(kSlotsMax < kChainsMax ? kSlotsMax : kChainsMax);

RecState g_recs[kRecFiles];
static Slot g_slots[kSlotsMax];
static uint16_t g_chain[kChains];	// 1 + the first slot of each chain; 0: none
static BlockShape g_shape;
static uint32_t g_clock;

static unsigned Chain(unsigned fi, FileOff b)
{
	return (static_cast<unsigned>(b) + fi * 37u) % kChains;
}

static void Link(unsigned s)
{
	Slot& sl = g_slots[s];
	uint16_t& head = g_chain[Chain(sl.file, sl.block)];
	sl.next = head;
	head = static_cast<uint16_t>(s + 1);
}

static void Unlink(unsigned s)
{
	const Slot& sl = g_slots[s];
	uint16_t* at = &g_chain[Chain(sl.file, sl.block)];
	while (*at != s + 1)
		at = &g_slots[*at - 1].next;
	*at = sl.next;
}

// The slot that holds block b of fi, or -1.
static int Find(int fi, FileOff b)
{
	for (unsigned k = g_chain[Chain(static_cast<unsigned>(fi), b)]; k != 0; k = g_slots[k - 1].next) {
		const Slot& s = g_slots[k - 1];
		if (s.file == fi && s.block == b)
			return static_cast<int>(k - 1);
	}
	return -1;
}

const uint8_t* Resident(int fi, FileOff b)
{
	int s = Find(fi, b);
	return s < 0 ? nullptr : SlotWhere(static_cast<unsigned>(s));
}

int ReadyCache(unsigned recsize)
{
	bool idle = true;
	for (const RecState& f : g_recs)
		idle = idle && !f.open;
	if (int e = TakeBlocks(recsize, idle, &g_shape))
		return e;
	if (g_shape.slots > kSlotsMax)
		g_shape.slots = kSlotsMax;
	return 0;
}

unsigned BlockBytes()
{
	return g_shape.bytes;
}

unsigned FilesMax()
{
	unsigned n = g_shape.views / 2;
	return n < kRecFiles ? n : kRecFiles;
}

// The order of use matters, not the numbers: once a run has made four
// billion accesses, every slot counts as used as long ago.
static void Touch(unsigned s)
{
	if (++g_clock == 0) {
		for (Slot& sl : g_slots)
			sl.stamp = 0;
		g_clock = 1;
	}
	g_slots[s].stamp = g_clock;
}

static void Bind(View& v, unsigned s)
{
	v.bound = true;
	v.changed = false;
	v.lo = v.hi = 0;
	v.slot = static_cast<uint16_t>(s);
	v.block = g_slots[s].block;
	v.p = TakeView(s);
	g_slots[s].held = true;
}

static void Release(View& v)
{
	if (!v.bound)
		return;
	GiveView(v.slot, v.p, v.lo, v.hi - v.lo);
	g_slots[v.slot].held = false;
	v.bound = false;
}

// Copies the changes of fi's views into their slots, and keeps the views.
static void Sync(int fi)
{
	for (View& v : g_recs[fi].views) {
		if (!v.bound || !v.changed)
			continue;
		unsigned s = v.slot;
		Release(v);
		Bind(v, s);
	}
}

// A DOS view is copied back only as far as it was written: a lookup that
// raises one count in a block copies back one record, not the block.
void MarkView(View& v, unsigned from, unsigned n)
{
	if (!v.changed || from < v.lo)
		v.lo = from;
	if (!v.changed || from + n > v.hi)
		v.hi = from + n;
	v.changed = true;
	g_slots[v.slot].dirty = true;
}

static int Store(unsigned s)
{
	Slot& sl = g_slots[s];
	RecState& f = g_recs[sl.file];
	FileOff start = sl.block * f.blockbytes;
	FileOff end = start + f.blockbytes;
	if (end > f.size)
		end = f.size;
	if (end > start) {
		unsigned n = static_cast<unsigned>(end - start);
		unsigned put;
		if (int e = RawWriteBlock(f.raw, start, s, n, &put))
			return e;
		if (put < n)
			return kDosShortWrite;
		if (end > f.ondisk)
			f.ondisk = end;
	}
	sl.dirty = false;
	return 0;
}

// Bytes past the end of the file on disk are zero: anything written there
// since is held in a dirty slot, never only on disk.
static void Load(unsigned s, int fi, FileOff b)
{
	RecState& f = g_recs[fi];
	FileOff start = b * f.blockbytes;
	unsigned got = 0;
	if (start < f.ondisk) {
		FileOff left = f.ondisk - start;
		unsigned want = left < f.blockbytes ? static_cast<unsigned>(left) : f.blockbytes;
		if (int e = RawReadBlock(f.raw, start, s, want, &got))
			Fatal(e, {f.tag, kOpRead});
		f.reads++;
		// The file shrank under the run: what it held is gone.
		if (got < want)
			Fatal(kDosShortRead, {f.tag, kOpRead});
	}
	ZeroBlock(s, got, f.blockbytes - got);
}

// A block that a file opened for reading has read through, as a run reads
// its log, is not needed again.
static bool ReadThrough(const Slot& s)
{
	const RecState& f = g_recs[s.file];
	return f.reading && f.pos >= (s.block + 1) * f.blockbytes;
}

// With every slot held, which a cache of fewer than two slots a file comes
// to: the view of fi's access before goes, or else another file's.
static unsigned Reclaim(int fi)
{
	for (unsigned k = 0; k < kRecFiles; k++) {
		RecState& f = g_recs[(static_cast<unsigned>(fi) + k) % kRecFiles];
		for (View& v : f.views) {
			if (v.bound) {
				unsigned s = v.slot;
				Release(v);
				return s;
			}
		}
	}
	return 0;
}

// The slot to give up for a new block of fi. A block read through goes
// first, before a free slot, so that a file read through keeps to the two
// slots of its views and leaves the rest to the work file. Then a free
// slot. Then the block used most recently that no view holds: a lookup
// that the index cannot answer scans the tally, from its first record
// where there is no index, or from the last record the index took; for a
// tally larger than the cache, the blocks that such a scan needs again
// first are the ones it read first, and the least
// recently used of them, which plain LRU would give up, is always the next
// one needed. So the cache keeps the file's first blocks, and a scan past
// them costs a read per block that does not fit, no more.
static unsigned Victim(int fi)
{
	int free = -1, recent = -1;
	for (unsigned i = 0; i < g_shape.slots; i++) {
		const Slot& s = g_slots[i];
		if (!s.used) {
			if (free < 0)
				free = static_cast<int>(i);
			continue;
		}
		if (s.held)
			continue;
		if (ReadThrough(s))
			return i;
		if (recent < 0 || s.stamp > g_slots[recent].stamp)
			recent = static_cast<int>(i);
	}
	if (free >= 0)
		return static_cast<unsigned>(free);
	if (recent >= 0)
		return static_cast<unsigned>(recent);
	return Reclaim(fi);
}

// The slot that holds block b of fi, read in when needed.
static unsigned Fetch(int fi, FileOff b)
{
	int hit = Find(fi, b);
	if (hit >= 0) {
		Touch(static_cast<unsigned>(hit));
		return static_cast<unsigned>(hit);
	}
	unsigned v = Victim(fi);
	Slot& s = g_slots[v];
	if (s.used && s.dirty)
		if (int e = Store(v))
			Fatal(e, {g_recs[s.file].tag, kOpWrite});
	if (s.used)
		Unlink(v);
	s.used = false;
	Load(v, fi, b);
	s.used = true;
	s.dirty = false;
	s.file = static_cast<uint8_t>(fi);
	s.block = b;
	Link(v);
	Touch(v);
	return v;
}

View& Access(int fi, FileOff b)
{
	RecState& f = g_recs[fi];
	View* v = &f.views[f.last];
	if (v->bound && v->block == b) {
		Touch(v->slot);
		return *v;
	}
	f.last ^= 1;
	v = &f.views[f.last];
	if (v->bound && v->block == b) {
		Touch(v->slot);
		return *v;
	}
	Release(*v);
	Bind(*v, Fetch(fi, b));
	return *v;
}

bool Held(int fi)
{
	for (unsigned i = 0; i < g_shape.slots; i++)
		if (g_slots[i].used && g_slots[i].file == fi && g_slots[i].dirty)
			return true;
	return false;
}

int FlushFile(int fi)
{
	Sync(fi);
	for (;;) {
		int next = -1;
		for (unsigned i = 0; i < g_shape.slots; i++) {
			const Slot& s = g_slots[i];
			if (s.used && s.dirty && s.file == fi &&
			    (next < 0 || s.block < g_slots[next].block))
				next = static_cast<int>(i);
		}
		if (next < 0)
			return 0;
		if (int e = Store(static_cast<unsigned>(next)))
			return e;
	}
}

void DropFile(int fi)
{
	for (View& v : g_recs[fi].views)
		Release(v);
	for (unsigned i = 0; i < g_shape.slots; i++) {
		if (g_slots[i].used && g_slots[i].file == fi) {
			Unlink(i);
			g_slots[i] = {};
		}
	}
}

// As the system would on closing the files: the tally keeps what was
// counted.
void WriteBackAll()
{
	for (unsigned fi = 0; fi < kRecFiles; fi++)
		if (g_recs[fi].open)
			FlushFile(static_cast<int>(fi));
}
