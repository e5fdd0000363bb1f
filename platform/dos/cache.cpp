#include "platform/dos/cache.h"

#include "platform/dos/dos.h"
#include "platform/os.h"

constexpr uint16_t kSlotParasMax = kBlockMax / 16;

struct Slot {
	bool used;	// holding block of the open file file
	bool dirty;
	uint8_t file;
	uint8_t pins;
	uint32_t block;
	uint32_t stamp;	// last use
};

static Slot g_slots[kSlots];
static uint16_t g_base;
static uint16_t g_paras;	// per slot
static uint32_t g_clock;

int CacheInit()
{
	if (g_paras != 0)
		return 0;
	uint16_t most;
	if (DosAlloc(kSlots * kSlotParasMax, &g_base, &most) == 0) {
		g_paras = kSlotParasMax;
		return 0;
	}
	uint16_t paras = most / kSlots;
	if (paras == 0 || DosAlloc(paras * kSlots, &g_base, &most) != 0)
		return kDosNoMemory;
	g_paras = paras;
	return 0;
}

unsigned SlotBytes()
{
	return g_paras * 16u;
}

uint32_t CacheBytes()
{
	return static_cast<uint32_t>(g_paras) * 16 * kSlots;
}

uint16_t SlotSeg(int s)
{
	return static_cast<uint16_t>(g_base + s * g_paras);
}

void Pin(int s, int by)
{
	g_slots[s].pins = static_cast<uint8_t>(g_slots[s].pins + by);
}

void MarkSlot(int s)
{
	g_slots[s].dirty = true;
}

static int Store(int s)
{
	Slot& sl = g_slots[s];
	RecState& f = g_rec[sl.file];
	uint32_t start = sl.block * f.blockbytes;
	uint32_t end = start + f.blockbytes;
	if (end > f.size)
		end = f.size;
	sl.dirty = false;
	if (end <= start)
		return 0;
	uint16_t n = static_cast<uint16_t>(end - start);
	uint16_t put;
	if (int e = DosWriteAt(f.handle, start, SlotSeg(s), 0, n, &put)) {
		sl.dirty = true;
		return e;
	}
	if (put < n) {
		sl.dirty = true;
		return kDosShortWrite;
	}
	if (end > f.ondisk)
		f.ondisk = end;
	return 0;
}

// Whether the used slot a goes before b. A block of a file opened for
// reading goes first: such a file is read through once, and its windows
// hold the blocks it is at. Then the one used most recently. Every lookup
// scans the tally from its first record, and every pass of the sort from
// the first too: for a tally larger than the cache, the blocks such a scan
// needs again first are the ones it read first, and the oldest of them,
// which eviction of the oldest would give up, is always the next one
// needed. So the cache keeps the file's first blocks, and a scan past them
// reads only what does not fit.
static bool Before(const Slot& a, const Slot& b)
{
	bool ra = g_rec[a.file].reading, rb = g_rec[b.file].reading;
	if (ra != rb)
		return ra;
	return a.stamp > b.stamp;
}

// A free slot, or else the unpinned one that goes first.
static int Victim()
{
	int v = -1;
	for (unsigned i = 0; i < kSlots; i++) {
		const Slot& s = g_slots[i];
		if (s.pins != 0)
			continue;
		if (!s.used)
			return static_cast<int>(i);
		if (v < 0 || Before(s, g_slots[v]))
			v = static_cast<int>(i);
	}
	return v;
}

static void Load(int s, int fi, uint32_t b)
{
	RecState& f = g_rec[fi];
	uint32_t start = b * f.blockbytes;
	uint16_t got = 0;
	if (start < f.ondisk) {
		uint32_t left = f.ondisk - start;
		uint16_t want = static_cast<uint16_t>(
		    left < f.blockbytes ? left : f.blockbytes);
		if (int e = DosReadAt(f.handle, start, SlotSeg(s), 0, want, &got))
			Fatal(e, {f.tag, kOpRead});
		f.reads++;
		// The file shrank under the run: what it held is gone.
		if (got < want)
			Fatal(kDosShortRead, {f.tag, kOpRead});
	}
	FarZero(SlotSeg(s), got, f.blockbytes - got);
}

int Fetch(int fi, uint32_t b)
{
	for (unsigned i = 0; i < kSlots; i++) {
		Slot& s = g_slots[i];
		if (s.used && s.file == fi && s.block == b) {
			s.stamp = ++g_clock;
			return static_cast<int>(i);
		}
	}
	int v = Victim();
	Slot& s = g_slots[v];
	if (s.used && s.dirty)
		if (int e = Store(v))
			Fatal(e, {g_rec[s.file].tag, kOpWrite});
	s.used = false;
	Load(v, fi, b);
	s.used = true;
	s.file = static_cast<uint8_t>(fi);
	s.block = b;
	s.dirty = false;
	s.stamp = ++g_clock;
	return v;
}

int FlushSlots(int fi)
{
	int first = 0;
	bool any = false;
	uint32_t done = 0;
	for (;;) {
		int next = -1;
		for (unsigned i = 0; i < kSlots; i++) {
			const Slot& s = g_slots[i];
			if (!s.used || s.file != fi || !s.dirty || (any && s.block <= done))
				continue;
			if (next < 0 || s.block < g_slots[next].block)
				next = static_cast<int>(i);
		}
		if (next < 0)
			return first;
		done = g_slots[next].block;
		any = true;
		int e = Store(next);
		if (first == 0)
			first = e;
	}
}

void DropSlots(int fi)
{
	for (unsigned i = 0; i < kSlots; i++)
		if (g_slots[i].used && g_slots[i].file == fi)
			g_slots[i] = {};
}

bool HoldsWrites(int fi)
{
	for (unsigned i = 0; i < kSlots; i++)
		if (g_slots[i].used && g_slots[i].file == fi && g_slots[i].dirty)
			return true;
	return false;
}
