#include "tally/index.h"

#include "platform/util/check.h"
#include "tally/index_test_helper.h"
#include "tally/kernels.h"
#include "tally/tally.h"

// The slots the index starts with, where the take gave more: a board of
// fewer names than they take keeps its index in the processor's caches, as
// dense as it would be in an index sized for its names alone.
constexpr uint32_t kFirstSlots = uint32_t{1} << 18;

static RecFile* g_file;	 // the tally the index covers
// A slot holds the record's number plus one in its low bits
// (tally/index.h), and above them 8 bits of the key's hash, the tag: a
// probe that meets another name's slot tells it by the tag, without
// reading that name's record, but one time in 256.
constexpr unsigned kNumberBits = kIndexNumberBits;
constexpr RecNo kNumberMask = (RecNo{1} << kNumberBits) - 1;

static uint32_t g_first = kFirstSlots;
static uint32_t g_taken;  // the slots of the take
static uint32_t g_slots;  // the first of them, that the index uses now
static uint32_t g_room;	 // the records it takes: three quarters of the slots
static uint32_t g_used;

void StartIndex(RecFile& tally)
{
	g_file = &tally;
	g_taken = TakeIndex();
	if (g_taken > kIndexSlotsMost)
		g_taken = kIndexSlotsMost;
	g_slots = g_taken < g_first ? g_taken : g_first;
	// Slots past those in memory only once these are full (Grow).
	uint32_t near = NearIndexSlots();
	if (near != 0 && near < g_slots)
		g_slots = near;
	g_room = IndexRoom(g_slots);
	g_used = 0;
}

void FirstIndexSlots(uint32_t n)
{
	g_first = n != 0 ? n : kFirstSlots;
}

RecNo IndexedRecs()
{
	return g_used;
}

// Where a register holds eight bytes, the key as two words that overlap
// (bytes 0 to 7 and 5 to 12), each multiplied by a constant of its own,
// then a mix that carries every bit into the high half, which is the hash.
// Elsewhere, as on DOS, whose registers hold four, four bytes at a time,
// each word mixed in by a multiply and a shift, then a mix that carries
// every bit into the high bits.
uint32_t HashKey(const uint8_t* key)
{
	if constexpr (sizeof(uintptr_t) >= 8) {
		static_assert(kTallyKey == 13, "two words of eight cover the key");
		uint64_t a, b;
		__builtin_memcpy(&a, key, 8);
		__builtin_memcpy(&b, key + 5, 8);
		uint64_t h = a * 0x9E3779B97F4A7C15u ^ b * 0xC2B2AE3D27D4EB4Fu;
		h ^= h >> 31;
		h *= 0x94D049BB133111EBu;
		h ^= h >> 29;
		return static_cast<uint32_t>(h >> 32);
	}
	constexpr unsigned kWords = kTallyKey / 4;
	static_assert(kWords * 4 + 1 == kTallyKey, "three words and a byte");
	uint32_t h = key[kTallyKey - 1];
	for (unsigned i = 0; i < kWords * 4; i += 4) {
		uint32_t w;
		__builtin_memcpy(&w, key + i, 4);
		h = (h ^ w) * 0x9E3779B1u;
		h ^= h >> 15;
	}
	h *= 0x85EBCA6Bu;
	h ^= h >> 13;
	h *= 0xC2B2AE35u;
	return h ^ h >> 16;
}

// The tests' hash, where the build has it (tally/index_test_helper.h); the programs'
// lookup calls HashKey as itself, inlined, and checks nothing.
#if defined(VARNOXEL_TUNED_HASH)
static KeyHash g_hash = HashKey;

void UseKeyHash(KeyHash hash)
{
	g_hash = hash;
}

static uint32_t Hash(const uint8_t* key)
{
	return g_hash == HashKey ? HashKey(key) : g_hash(key);
}
#else
static uint32_t Hash(const uint8_t* key)
{
	return HashKey(key);
}
#endif

uint32_t LookupHash(const uint8_t* key)
{
	return Hash(key);
}

// The hash scaled to the slots, with a multiply rather than a division:
// its high bits choose the slot, its low bits make the tag.
static uint32_t Home(uint32_t h)
{
	return static_cast<uint32_t>(static_cast<uint64_t>(h) * g_slots >> 32);
}

static RecNo Tag(uint32_t h)
{
	return (h & 0xFF) << kNumberBits;
}

static uint32_t Next(uint32_t i)
{
	return i + 1 < g_slots ? i + 1 : 0;
}

// The probe and the record layer's answer from memory in one piece of code
// where the optimiser sees the whole program (os.h's PeekRecs, IndexSlot):
// every lookup makes them.
__attribute__((flatten)) static uint8_t* Indexed(const uint8_t* key, uint32_t h)
{
	// Nothing to probe, in an index of no slots too.
	if (g_used == 0)
		return nullptr;
	RecNo tag = Tag(h);
	for (uint32_t i = Home(h);; i = Next(i)) {
		RecNo v = IndexSlot(i);
		if (v == 0)
			return nullptr;
		if ((v & ~kNumberMask) != tag)
			continue;
		unsigned run;
		uint8_t* r = PeekRecs(*g_file, (v & kNumberMask) - 1, &run);
		if (__builtin_memcmp(r, key, kTallyKey) == 0)
			return r;
	}
}

void HintSlot(uint32_t h)
{
	if (g_used != 0)
		HintIndexSlot(Home(h));
}

// The record of the first slot of the probe whose tag is the key's: the
// key's own record but one time in 256, wherever in the probe's first few
// slots it lies, which are in the slot's cache line or the next.
constexpr unsigned kHintProbe = 8;

__attribute__((flatten)) void HintRecord(uint32_t h)
{
	if (g_used == 0)
		return;
	RecNo tag = Tag(h);
	uint32_t i = Home(h);
	for (unsigned n = 0; n < kHintProbe; n++, i = Next(i)) {
		RecNo v = IndexSlot(i);
		if (v == 0)
			return;
		if ((v & ~kNumberMask) == tag) {
			HintRec(*g_file, (v & kNumberMask) - 1);
			return;
		}
	}
}

uint8_t* FindRecord(const uint8_t* key, uint32_t h)
{
	if (uint8_t* r = Indexed(key, h))
		return r;
	RecNo n = RecCount(*g_file);
	for (RecNo k = g_used; k < n;) {
		unsigned run;
		uint8_t* p = PeekRecs(*g_file, k, &run);
		unsigned i = FindName(p, run, key);
		if (i < run)
			return p + i * kTallyRecordSize;
		k += run;
	}
	return nullptr;
}

static void Insert(uint32_t h, RecNo k)
{
	VX_ASSERT(k < g_room && k < kNumberMask, "index.cpp: a record the index has room for, its number beside the tag");
	uint32_t i = Home(h);
	while (IndexSlot(i) != 0)
		i = Next(i);
	SetIndexSlot(i, (k + 1) | Tag(h));
}

// A full index takes twice its slots, up to all that the take gave, and
// every record it held again from its key in the tally: a few passes over
// the records, each half as long as the one after it; growing by more
// would leave a large board's index sparser, and less of it in the
// processor's caches. The slot
// of the record a few ahead is hinted, as the reading does
// (tally/tally.h), so that the passes' waits on memory overlap.
constexpr unsigned kGrowth = 2;
constexpr unsigned kGrowAhead = 8;

static bool Grow()
{
	if (g_slots == g_taken)
		return false;
	uint32_t old = g_slots;
	g_slots = g_taken / kGrowth >= old ? kGrowth * old : g_taken;
	g_room = IndexRoom(g_slots);
	VX_ASSERT(g_used >= IndexRoom(old) && old < g_slots && g_slots <= g_taken && g_taken <= kIndexSlotsMost,
		"index.cpp: a full index grows within its take");
	for (uint32_t i = 0; i < old; i++)
		SetIndexSlot(i, 0);
	for (RecNo k = 0; k < g_used;) {
		unsigned run;
		const uint8_t* p = PeekRecs(*g_file, k, &run);
		for (unsigned j = 0; j < run && k < g_used; j++, k++, p += kTallyRecordSize) {
			if (j + kGrowAhead < run)
				HintIndexSlot(Home(Hash(p + kGrowAhead * kTallyRecordSize)));
			Insert(Hash(p), k);
		}
	}
	return true;
}

void IndexRecord(uint32_t h, RecNo k)
{
	if (k != g_used)
		return;
	// Slots few enough that twice them take no more names grow again.
	while (g_used >= g_room)
		if (!Grow())
			return;
	Insert(h, k);
	g_used++;
}
