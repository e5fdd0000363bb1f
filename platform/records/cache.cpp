// The block cache's rules. Every function here keeps them, and the checked
// builds assert them (platform/util/check.h) where they are at stake, citing
// them by number; a change that breaks one breaks the pointers that
// PeekRecs gives out, or writes a block over another's bytes.
//
//  1. A slot below the shape's count is used or free. A used slot holds
//     block `block` of file `file`, which is open, and lies on the chain of
//     that file and block; a free slot lies on no chain. No two used slots
//     hold the same block of the same file.
//  2. A dirty slot is used. A used slot that is not dirty holds what the
//     file holds on disk for its block, and zeroes past the file's end on
//     disk (its ondisk): a write past there lives in a dirty slot only. A
//     slot of a file in memory is dirty by its own bit or by its block's
//     in the file's table (rule 10).
//  3. A bound view pins its slot (the slot's pinned bit), and the slot holds
//     the view's block; no slot is pinned by two views, and a slot that no
//     view pins has its pinned bit clear.
//  4. A changed view is bound, its slot is dirty, and the bytes it changed
//     lie from lo up to hi, within its file's block.
//  5. No access takes a pinned slot: the view of a file's latest access
//     stays until that file's next access, and the view of the access before
//     it stays too. So every open file has two slots and two views of its
//     own: a shape of fewer than kLeastViews slots or views is refused at
//     the cache's start (ReadyCache), and a file opens only while the
//     files open, it with them, have two of each (FilesMax). An access then
//     always finds a slot that no view pins (Victim).
//  6. A file's size counts the writes held for it: ondisk <= size, recs is
//     size / recsize, and a block is blockrecs whole records, blockbytes =
//     blockrecs * recsize bytes, no more than a slot holds.
//  7. Stamps order the uses: no used slot's stamp is past the clock.
//  8. While a record file is open the shape only grows: the slots never
//     fewer, each the same bytes, so that no open file's block moves.
//  9. A file's blocks are forgotten (DropFile) only once they hold no
//     writes: its flush has stored them all.
// 10. A file in memory, one created where the views are the slots while
//     no other file is in memory, keeps a table of its blocks: entry b is
//     where block b lies while a slot holds it, and null while none does,
//     and every block of it that a slot holds is in the table. A peek
//     there takes no view, and a
//     change there sets the block's dirty bit in the table, which a
//     flush, a close and a file's leaving memory move into the slot's own
//     (Settle) before any slot of the file is stored or dropped.
// 11. No slot of a file in memory is given up: before an access takes a
//     slot that holds a block still wanted (none is free, none read
//     through), and before a block past the table comes in, every file
//     leaves memory for good. Its table is emptied, and its views take
//     the blocks of its latest two peeks, so that their pointers stay
//     good from then on by rule 5.
#include "platform/records/cache.h"

#include "platform/records/blocks.h"
#include "platform/util/check.h"

// Bits rather than bools: DOS keeps hundreds of these in its data segment.
struct Slot {
	FileOff block;
	uint32_t stamp;	 // last use
	uint16_t next;	// 1 + the next slot of its chain (see Find); 0 ends it
	uint8_t file;
	uint8_t used : 1;  // holding block of file
	uint8_t dirty : 1;  // holding writes not yet in the file
	uint8_t pinned : 1;  // by a view, which no access may take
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

static RecState g_recs[kRecFiles];
static Slot g_slots[kSlotsMax];
static uint16_t g_chain[kChains];  // 1 + the first slot of each chain; 0: none
static BlockShape g_shape;
static uint32_t g_clock;
static unsigned g_inuse;  // used slots

// The table of the file in memory (rule 10), one at a time: a run has one
// work file, and the program's image stays small; none on DOS.
constexpr unsigned kTableRoom = kTableBlocks != 0 ? kTableBlocks : 1;
struct BlockTable {
	uint8_t* where[kTableRoom];
	uint8_t dirty[kTableRoom];
};
static BlockTable g_table;
static unsigned g_inmemory;  // files in memory: 0 or 1

static bool InMemory(const RecState& f)
{
	return kTableBlocks != 0 && f.inmemory;
}

RecState& FileState(int fi)
{
	return g_recs[fi];
}

static unsigned Chain(unsigned fi, FileOff b)
{
	return (static_cast<unsigned>(b) + fi * 37u) % kChains;
}

static void Link(unsigned s)
{
	Slot& sl = g_slots[s];
	VX_ASSERT(sl.used && g_recs[sl.file].open, "cache rule 1");
	uint16_t& head = g_chain[Chain(sl.file, sl.block)];
	sl.next = head;
	head = static_cast<uint16_t>(s + 1);
}

static void Unlink(unsigned s)
{
	const Slot& sl = g_slots[s];
	uint16_t* at = &g_chain[Chain(sl.file, sl.block)];
	while (*at != s + 1) {
		VX_ASSERT(*at != 0, "cache rule 1: a used slot lies on its chain");
		at = &g_slots[*at - 1].next;
	}
	*at = sl.next;
}

// The slot that holds block b of fi, or -1.
static int Find(int fi, FileOff b)
{
	for (unsigned k = g_chain[Chain(static_cast<unsigned>(fi), b)]; k != 0; k = g_slots[k - 1].next) {
		const Slot& s = g_slots[k - 1];
		if (s.file == fi && s.block == b) {
			VX_ASSERT(s.used, "cache rule 1: a free slot lies on no chain");
			return static_cast<int>(k - 1);
		}
	}
	return -1;
}

// The rules walked (below): the file that an access answered from its
// views, the used slots after an access that read a block in, and the
// whole cache after a flush, a drop and a take of the memory.
#if defined(VARNOXEL_CHECKS)
static void CheckAccess(int fi, FileOff b);
static void CheckSlots();
static void CheckMemory();
static void CheckCache();
#else
static void CheckAccess(int, FileOff)
{
}
static void CheckSlots()
{
}
static void CheckCache()
{
}
#endif

const uint8_t* Resident(int fi, RecNo k)
{
	const RecState& f = g_recs[fi];
	FileOff b = k / f.blockrecs;
	int s = Find(fi, b);
	if (s < 0)
		return nullptr;
	const uint8_t* p = SlotWhere(static_cast<unsigned>(s));
	return p != nullptr ? p + (k - b * f.blockrecs) * f.recsize : nullptr;
}

// The table's dirty bits of fi's blocks moved into their slots (rule 10).
static void Settle(int fi)
{
	if (!InMemory(g_recs[fi]))
		return;
	BlockTable& t = g_table;
	for (unsigned i = 0; i < g_shape.slots; i++) {
		Slot& s = g_slots[i];
		if (s.used && s.file == fi && t.dirty[s.block]) {
			s.dirty = true;
			t.dirty[s.block] = 0;
		}
	}
}

// A file created where the views are the slots starts in memory, with
// the multiply that finds a record's block: for k below 2^30, k * per >>
// shift is k / blockrecs when shift is 32 more than blockrecs's bits and
// per is 2^shift / blockrecs rounded up past it.
void StartInMemory(int fi)
{
	RecState& f = g_recs[fi];
	if (kTableBlocks == 0 || g_inmemory != 0 || g_shape.views != kAnyViews || SlotWhere(0) == nullptr ||
		f.blockrecs >= 1u << 24)
		return;
	unsigned bits = 0;
	while (f.blockrecs >> bits != 0)
		bits++;
	f.shift = 32 + bits;
	f.per = (uint64_t{1} << f.shift) / f.blockrecs + 1;
	uint64_t recs = static_cast<uint64_t>(kTableBlocks) * f.blockrecs;
	f.tablerecs = static_cast<uint32_t>(recs < 1u << 30 ? recs : 1u << 30);
	f.where = g_table.where;
	f.dirty = g_table.dirty;
	f.inmemory = true;
	NearInMemory(f);
	g_inmemory++;
}

static void EmptyTable(int fi)
{
	RecState& f = g_recs[fi];
	if (!InMemory(f))
		return;
	Settle(fi);
	__builtin_memset(&g_table, 0, sizeof g_table);
	f.inmemory = false;
	f.near = 0;
	f.seenat[0] = f.seenat[1] = f.endat = nullptr;
	g_inmemory--;
}

DosCode ReadyCache(unsigned recsize)
{
	bool idle = true;
	for (const RecState& f : g_recs)
		idle = idle && !f.open;
	BlockShape was = g_shape;
	if (DosCode e = TakeBlocks(recsize, idle, &g_shape))
		return e;
	if (g_shape.slots > kSlotsMax)
		g_shape.slots = kSlotsMax;
	VX_ASSERT(idle || (g_shape.slots >= was.slots && g_shape.bytes == was.bytes), "cache rule 8");
	if (g_shape.slots < kLeastViews || g_shape.views < kLeastViews)
		return kDosNoMemory;
	CheckCache();
	return kDosOk;
}

unsigned BlockBytes()
{
	return g_shape.bytes;
}

// Two views of each file open, each in a slot of its own (cache rule 5).
unsigned FilesMax()
{
	unsigned n = (g_shape.slots < g_shape.views ? g_shape.slots : g_shape.views) / 2;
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
	VX_ASSERT(g_slots[s].used, "cache rule 7: only a used slot is stamped");
}

static void Bind(View& v, unsigned s)
{
	VX_ASSERT(!v.bound, "cache rule 3: a view holds one slot");
	VX_ASSERT(g_slots[s].used && !g_slots[s].pinned, "cache rule 3: no slot is pinned by two views");
	v.bound = true;
	v.changed = false;
	v.lo = v.hi = 0;
	v.slot = static_cast<uint16_t>(s);
	v.block = g_slots[s].block;
	v.p = TakeView(s);
	g_slots[s].pinned = true;
}

static void Release(View& v)
{
	if (!v.bound)
		return;
	VX_ASSERT(g_slots[v.slot].pinned && g_slots[v.slot].block == v.block, "cache rule 3");
	VX_ASSERT(!v.changed || g_slots[v.slot].dirty, "cache rule 4: a changed view's slot is dirty");
	GiveView(v.slot, v.p, v.lo, v.hi - v.lo);
	g_slots[v.slot].pinned = false;
	v.bound = false;
	v.changed = false;
}

// Copies the changes of fi's views into their slots, and keeps the views.
static void CopyBackViews(int fi)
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
	VX_ASSERT(v.bound && from + n <= g_recs[g_slots[v.slot].file].blockbytes, "cache rule 4");
	if (!v.changed || from < v.lo)
		v.lo = from;
	if (!v.changed || from + n > v.hi)
		v.hi = from + n;
	v.changed = true;
	g_slots[v.slot].dirty = true;
}

static DosCode Store(unsigned s)
{
	Slot& sl = g_slots[s];
	RecState& f = g_recs[sl.file];
	VX_ASSERT(sl.used && sl.dirty && f.open, "cache rule 2");
	FileOff start = sl.block * f.blockbytes;
	FileOff end = start + f.blockbytes;
	if (end > f.size)
		end = f.size;
	if (end > start) {
		unsigned n = static_cast<unsigned>(end - start);
		unsigned put;
		if (DosCode e = RawWriteBlock(f.raw, start, s, n, &put))
			return e;
		if (put < n)
			return kDosShortWrite;
		if (end > f.ondisk)
			f.ondisk = end;
	}
	VX_ASSERT(f.ondisk <= f.size, "cache rule 6");
	sl.dirty = false;
	return kDosOk;
}

// Bytes past the end of the file on disk are zero: anything written there
// since is held in a dirty slot, never only on disk.
static void Load(unsigned s, int fi, FileOff b)
{
	RecState& f = g_recs[fi];
	VX_ASSERT(!g_slots[s].used && !g_slots[s].pinned, "cache rule 5: a block is read into a slot no view pins");
	FileOff start = b * f.blockbytes;
	unsigned got = 0;
	if (start < f.ondisk) {
		FileOff left = f.ondisk - start;
		unsigned want = left < f.blockbytes ? static_cast<unsigned>(left) : f.blockbytes;
		if (DosCode e = RawReadBlock(f.raw, start, s, want, &got))
			Fatal(e, {f.filecode, kOpRead});
		f.reads++;
		// The file shrank under the run: what it held is gone.
		if (got < want)
			Fatal(kDosShortRead, {f.filecode, kOpRead});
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

// The slot to give up for a new block. A block read through goes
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
static unsigned Victim()
{
	int free = -1, recent = -1;
	for (unsigned i = 0; i < g_shape.slots; i++) {
		const Slot& s = g_slots[i];
		if (!s.used) {
			if (free < 0)
				free = static_cast<int>(i);
			continue;
		}
		if (s.pinned)
			continue;
		if (ReadThrough(s))
			return i;
		if (recent < 0 || s.stamp > g_slots[recent].stamp)
			recent = static_cast<int>(i);
	}
	VX_ASSERT(free >= 0 || recent >= 0, "cache rule 5: a slot that no view pins is there");
	return static_cast<unsigned>(free >= 0 ? free : recent);
}

// The slot that holds block b of fi, read in when needed.
static unsigned Fetch(int fi, FileOff b)
{
	int hit = Find(fi, b);
	if (hit >= 0) {
		Touch(static_cast<unsigned>(hit));
		return static_cast<unsigned>(hit);
	}
	unsigned v = Victim();
	Slot& s = g_slots[v];
	VX_ASSERT(v < g_shape.slots && !s.pinned, "cache rule 5");
	VX_ASSERT(!s.dirty || s.used, "cache rule 2");
	if (s.used && s.dirty)
		if (DosCode e = Store(v))
			Fatal(e, {g_recs[s.file].filecode, kOpWrite});
	VX_ASSERT(!s.used || !InMemory(g_recs[s.file]), "cache rule 11: no slot of a file in memory is given up");
	if (s.used) {
		Unlink(v);
		g_inuse--;
	}
	s.used = false;
	Load(v, fi, b);
	s.used = true;
	g_inuse++;
	s.dirty = false;
	s.file = static_cast<uint8_t>(fi);
	s.block = b;
	Link(v);
	Touch(v);
	if (InMemory(g_recs[fi]))
		g_recs[fi].where[b] = SlotWhere(v);
	return v;
}

// Whether an access of block b of fi would take a slot that holds a
// block still wanted, or a place past fi's table: then every file leaves
// memory first (rule 11).
static bool Crowded(int fi, FileOff b)
{
	if (InMemory(g_recs[fi]) && b >= kTableBlocks)
		return true;
	if (g_inuse < g_shape.slots || Find(fi, b) >= 0)
		return false;
	for (unsigned i = 0; i < g_shape.slots; i++)
		if (!g_slots[i].pinned && ReadThrough(g_slots[i]))
			return false;
	return true;
}

// Every file in memory leaves it, its views taking the blocks of its
// latest two peeks, the latest last, which slots still hold.
static void LeaveMemory()
{
	for (unsigned fi = 0; fi < kRecFiles; fi++) {
		RecState& f = g_recs[fi];
		if (!InMemory(f))
			continue;
		FileOff seen[2] = {f.seen[0], f.seen[1]};
		bool was[2] = {f.seenat[0] != nullptr, f.seenat[1] != nullptr};
		EmptyTable(static_cast<int>(fi));
		for (unsigned j = 2; j-- > 0;)
			if (was[j])
				Access(static_cast<int>(fi), seen[j]);
	}
}

View& Access(int fi, FileOff b)
{
	RecState& f = g_recs[fi];
	View* v = &f.views[f.last];
	if (v->bound && v->block == b) {
		Touch(v->slot);
		CheckAccess(fi, b);
		return *v;
	}
	v = &f.views[f.last ^ 1];
	if (v->bound && v->block == b) {
		f.last ^= 1;
		Touch(v->slot);
		CheckAccess(fi, b);
		return *v;
	}
	if (kTableBlocks != 0 && g_inmemory != 0 && Crowded(fi, b)) {
		LeaveMemory();
		return Access(fi, b);
	}
	f.last ^= 1;
	Release(*v);
	Bind(*v, Fetch(fi, b));
	VX_ASSERT(!f.views[f.last ^ 1].bound || f.views[f.last ^ 1].slot != v->slot, "cache rule 3");
	CheckAccess(fi, b);
	CheckSlots();
	return *v;
}

bool AnyDirty(int fi)
{
	Settle(fi);
	for (unsigned i = 0; i < g_shape.slots; i++)
		if (g_slots[i].used && g_slots[i].file == fi && g_slots[i].dirty)
			return true;
	return false;
}

DosCode FlushFile(int fi)
{
	Settle(fi);
	CopyBackViews(fi);
	for (;;) {
		int next = -1;
		for (unsigned i = 0; i < g_shape.slots; i++) {
			const Slot& s = g_slots[i];
			if (s.used && s.dirty && s.file == fi &&
				(next < 0 || s.block < g_slots[next].block))
				next = static_cast<int>(i);
		}
		if (next < 0) {
			CheckCache();
			return kDosOk;
		}
		if (DosCode e = Store(static_cast<unsigned>(next)))
			return e;
	}
}

void DropFile(int fi)
{
	EmptyTable(fi);
	for (View& v : g_recs[fi].views)
		Release(v);
	for (unsigned i = 0; i < g_shape.slots; i++) {
		if (g_slots[i].used && g_slots[i].file == fi) {
			VX_ASSERT(!g_slots[i].dirty, "cache rule 9");
			Unlink(i);
			g_slots[i] = {};
			g_inuse--;
		}
	}
	CheckCache();
}

// As the system would on closing the files: the tally keeps what was
// counted.
void WriteBackAll()
{
	for (unsigned fi = 0; fi < kRecFiles; fi++)
		if (g_recs[fi].open)
			FlushFile(static_cast<int>(fi));
}

#if defined(VARNOXEL_CHECKS)
// --- The rules walked, in the checked builds alone ---
//
// As SQLite's pager asserts its whole state (assert_pager_state), the
// checked builds walk the numbered rules: a file's state and its views after
// every access, every used slot after an access that reads a block in, and
// besides every slot and chain after every flush, drop and take of the
// memory. An access that its views answer costs no walk of the slots, so
// that the lookups of a checked test on a cache of thousands of slots stay
// fast; the bytes a slot holds (rule 2) are left to the tests.

// Rules 3 to 7 for open file fi and its views.
static void CheckFile(unsigned fi)
{
	const RecState& f = g_recs[fi];
	VX_ASSERT(f.ondisk <= f.size && f.recs == f.size / f.recsize, "cache rule 6: a file's size counts its held writes");
	VX_ASSERT(f.blockbytes == f.blockrecs * f.recsize && f.blockbytes <= g_shape.bytes,
		"cache rule 6: a block is whole records, no more than a slot holds");
	for (const View& v : f.views) {
		VX_ASSERT(v.bound || !v.changed, "cache rule 4: a changed view is bound");
		if (!v.bound)
			continue;
		const Slot& s = g_slots[v.slot];
		VX_ASSERT(v.slot < g_shape.slots && s.used && s.pinned && s.file == fi && s.block == v.block,
			"cache rule 3: a bound view pins the slot that holds its block");
		VX_ASSERT(!v.changed || (s.dirty && v.lo <= v.hi && v.hi <= f.blockbytes),
			"cache rule 4: a changed view's bytes lie within its block, in a dirty slot");
		VX_ASSERT(s.stamp <= g_clock, "cache rule 7: no used slot's stamp is past the clock");
	}
	VX_ASSERT(!f.views[0].bound || !f.views[1].bound || f.views[0].slot != f.views[1].slot,
		"cache rule 3: no slot is pinned by two views");
}

static void CheckAccess(int fi, FileOff b)
{
	const RecState& f = g_recs[fi];
	VX_ASSERT(f.open && f.views[f.last].bound && f.views[f.last].block == b,
		"cache rule 5: the view of a file's latest access holds its block");
	CheckFile(static_cast<unsigned>(fi));
}

// Rules 1, 2, 3 and 7 for every slot of the shape, and 3 to 7 for every
// open file.
static void CheckSlots()
{
	unsigned pinned = 0, bound = 0;
	for (unsigned i = 0; i < g_shape.slots; i++) {
		const Slot& s = g_slots[i];
		if (!s.used) {
			VX_ASSERT(!s.dirty && !s.pinned && s.next == 0, "cache rules 1 to 3: a free slot lies on no chain, holds no writes and no view");
			continue;
		}
		pinned += s.pinned;
		VX_ASSERT(s.file < kRecFiles && g_recs[s.file].open, "cache rule 1: a used slot holds a block of an open file");
		VX_ASSERT(Find(s.file, s.block) == static_cast<int>(i),
			"cache rule 1: a used slot lies on the chain of its block, which no other slot holds");
		VX_ASSERT(s.next == 0 || g_slots[s.next - 1].used, "cache rule 1: a chain holds used slots only");
		VX_ASSERT(s.stamp <= g_clock, "cache rule 7: no used slot's stamp is past the clock");
	}
	for (unsigned fi = 0; fi < kRecFiles; fi++) {
		const RecState& f = g_recs[fi];
		if (!f.open) {
			VX_ASSERT(!f.views[0].bound && !f.views[1].bound, "cache rule 3: a file not open holds no view");
			continue;
		}
		CheckFile(fi);
		bound += f.views[0].bound + f.views[1].bound;
	}
	VX_ASSERT(pinned == bound, "cache rule 3: a slot that no view holds has its pinned bit clear");
	CheckMemory();
}

// Rules 10 and 11 for the file in memory, if one is: every block of it
// that a slot holds in its table where the slot lies, no other block
// there, the records its peeks look for there as its size gives them, and
// the slots in use counted.
static void CheckMemory()
{
	unsigned used = 0, inmemory = 0;
	for (unsigned i = 0; i < g_shape.slots; i++)
		used += g_slots[i].used;
	VX_ASSERT(used == g_inuse, "cache rule 11: the slots in use are counted");
	for (unsigned fi = 0; fi < kRecFiles; fi++) {
		const RecState& f = g_recs[fi];
		if (!InMemory(f))
			continue;
		inmemory++;
		unsigned held = 0, entries = 0;
		for (unsigned i = 0; i < g_shape.slots; i++) {
			const Slot& s = g_slots[i];
			if (!s.used || s.file != fi)
				continue;
			held++;
			VX_ASSERT(s.block < kTableBlocks && f.where[s.block] == SlotWhere(i),
				"cache rule 10: every block of a file in memory that a slot holds is in its table");
		}
		for (unsigned b = 0; b < kTableBlocks; b++)
			entries += f.where[b] != nullptr;
		VX_ASSERT(entries == held, "cache rule 10: a table holds no block that no slot holds");
		VX_ASSERT(f.near == (f.recs < f.tablerecs ? f.recs : f.tablerecs),
			"cache rule 10: a peek looks in the table for the file's records");
	}
	VX_ASSERT(inmemory == g_inmemory && inmemory <= 1, "cache rule 10: one file in memory at the most");
}

// Besides, rule 1 for the slots past the shape and every chain, and rule 8
// against the shape that the last walk saw while a file was open.
static void CheckCache()
{
	CheckSlots();
	unsigned used = 0, chained = 0;
	bool open = false;
	for (unsigned i = 0; i < kSlotsMax; i++) {
		VX_ASSERT(i < g_shape.slots || !g_slots[i].used, "cache rule 1: a slot past the shape's count is free");
		used += g_slots[i].used;
	}
	for (unsigned c = 0; c < kChains; c++) {
		for (unsigned k = g_chain[c]; k != 0 && chained <= used; k = g_slots[k - 1].next) {
			const Slot& s = g_slots[k - 1];
			VX_ASSERT(k - 1 < g_shape.slots && s.used && Chain(s.file, s.block) == c,
				"cache rule 1: a chain holds used slots of its own blocks");
			chained++;
		}
	}
	VX_ASSERT(chained == used, "cache rule 1: every used slot lies on one chain, and no free one");
	for (const RecState& f : g_recs)
		open = open || f.open;
	static BlockShape seen;
	static bool wasopen;
	VX_ASSERT(!open || !wasopen || (g_shape.slots >= seen.slots && g_shape.bytes == seen.bytes),
		"cache rule 8: while a record file is open the shape only grows");
	seen = g_shape;
	wasopen = open;
}
#endif
