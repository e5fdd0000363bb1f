// The memory's sizing on Linux and Windows (platform/hosted/sizing.h): the
// sizes before any sizing, the caps, the test's settings
// (platform/hosted/sizing_test_helper.h), and the take of the cache's blocks
// and of the work memory over what each system gives.
#include "platform/hosted/sizing.h"

#include "platform/hosted/flatblocks.h"
#include "platform/hosted/sizing_test_helper.h"
#include "platform/os.h"
#include "platform/records/blocks.h"

// The work file's blocks: 40 of 64 KiB before any sizing, 2.5 MiB, which
// hold a tally of 174,000 names; sized, as many as its records fill, up to
// 2,048, 128 MiB, a tally of 8.9 million names. A file opened for reading
// is read through, and keeps to two blocks beside them.
constexpr size_t kSlots = 40;
constexpr size_t kSlotsCap = 2048;
constexpr size_t kReadSlots = 2;
constexpr unsigned kBlockBytes = 64 * 1024;
static_assert(kSlotsCap + kReadSlots <= kSlotsMax, "the cache keeps account of every slot");

// The work memory: 256 KiB before any sizing, in which the ranking sorts a
// tally of 100,000 names in few passes; sized, as the work needs, up to
// 60 MiB.
constexpr size_t kWorkBytes = 256 * 1024;
constexpr size_t kWorkCap = size_t{60} << 20;

// The index: 2^18 slots before any sizing, 1 MiB; sized, as the work
// needs, up to 2^24 slots, 64 MiB.
constexpr size_t kIndexSlots = size_t{1} << 18;
constexpr size_t kIndexCap = size_t{1} << 24;

// The three caps together, with the program itself, stay under 256 MiB.
static_assert((kSlotsCap + kReadSlots) * kBlockBytes + kWorkCap + kIndexCap * sizeof(RecNo) < size_t{253} << 20,
	"the memory's caps");

template <typename T>
static T Least(T a, T b)
{
	return a < b ? a : b;
}

template <typename T>
static T Within(T v, T lo, T hi)
{
	return v < lo ? lo : v > hi ? hi
				    : v;
}

static bool g_sized;
static WorkNeeds g_needs;

// A test's settings, each both the size before any sizing and the cap:
// 0 is the program's own.
static size_t g_slots;
static unsigned g_bytes = kBlockBytes;
static size_t g_workset;
static size_t g_indexset;  // ~0: an index of none

void SizeWork(const WorkNeeds& needs)
{
	g_sized = true;
	g_needs = needs;
}

void ForgetWorkSize()
{
	g_sized = false;
}

void SetCacheShape(size_t slots, size_t blockbytes)
{
	g_slots = slots < 2 ? 2 : slots;
	g_bytes = static_cast<unsigned>(blockbytes);
}

void DefaultCacheShape()
{
	g_slots = 0;
	g_bytes = kBlockBytes;
}

void SetWorkBytes(size_t bytes)
{
	g_workset = Within<size_t>(bytes, kWorkLeast, kWorkCap);
}

void DefaultWorkBytes()
{
	g_workset = 0;
}

void SetIndexSlots(size_t n)
{
	g_indexset = n != 0 ? n : ~size_t{0};
}

void DefaultIndexSlots()
{
	g_indexset = 0;
}

// --- The cache's blocks ---

// The work file's slots before any sizing, and at the most, with the read
// file's beside them.
static size_t FirstSlots()
{
	return (g_slots != 0 ? g_slots : kSlots) + kReadSlots;
}

static size_t MostSlots()
{
	return (g_slots != 0 ? g_slots : kSlotsCap) + kReadSlots;
}

// As set, or as many as the work file's records fill in blocks of bytes,
// at least two, up to the cap; with the read file's.
static size_t SlotsWant(unsigned bytes)
{
	if (!g_sized)
		return FirstSlots();
	unsigned recsize = g_needs.recsize != 0 ? g_needs.recsize : 1;
	uint64_t per = (bytes > recsize ? bytes : recsize) / recsize;
	uint64_t blocks = (uint64_t{g_needs.recs} + per - 1) / per;
	return static_cast<size_t>(Within<uint64_t>(blocks, 2, MostSlots() - kReadSlots)) + kReadSlots;
}

// Idle, the memory is taken anew for the shape the settings and the sizing
// give now; with files open, they keep their blocks and their bytes (cache
// rule 8), and only more slots may come.
DosCode TakeBlocks(unsigned least, bool idle, BlockShape* shape)
{
	const BlockShape now = FlatShape();
	if (!idle && now.slots == 0)
		return kDosNoMemory;
	unsigned bytes = idle ? (g_bytes > least ? g_bytes : least) : now.bytes;
	if (idle && !ReserveBlocks(MostSlots() * bytes, FirstSlots() * bytes)) {
		UseFlatBlocks(nullptr, {});
		return kDosNoMemory;
	}
	size_t slots = Least(SlotsWant(bytes), BlocksReserved() / bytes);
	if (!idle && slots < now.slots)
		slots = now.slots;
	uint8_t* at = CommitBlocks(slots * bytes);
	// Short of memory for the sizing's slots, the files keep theirs, and an
	// idle take falls back to the shape before any sizing.
	if (at == nullptr) {
		slots = idle ? Least(FirstSlots(), slots) : now.slots;
		at = CommitBlocks(slots * bytes);
	}
	if (at == nullptr) {
		UseFlatBlocks(nullptr, {});
		return kDosNoMemory;
	}
	UseFlatBlocks(at, {static_cast<unsigned>(slots), bytes, kAnyViews});
	*shape = FlatShape();
	return kDosOk;
}

// --- The work memory ---

size_t WorkCapBytes()
{
	return g_workset != 0 ? g_workset : kWorkCap;
}

size_t WorkFirstBytes()
{
	return g_workset != 0 ? g_workset : kWorkBytes;
}

uint8_t* WorkMemory(unsigned* bytes)
{
	size_t want = g_sized ? Within<size_t>(g_needs.workbytes, kWorkLeast, WorkCapBytes()) : WorkFirstBytes();
	size_t got;
	if (uint8_t* w = TakeWork(want, &got)) {
		*bytes = static_cast<unsigned>(got);
		return w;
	}
	// Where the system has none for it, as before Linux's memory is mapped
	// for a test of the ranking alone: the program's own.
	static uint8_t own[kWorkBytes];
	*bytes = static_cast<unsigned>(Least(want, kWorkBytes));
	return own;
}

// --- The index ---

static size_t IndexSetting(size_t fallback)
{
	if (g_indexset == ~size_t{0})
		return 0;
	return g_indexset != 0 ? g_indexset : fallback;
}

size_t IndexCapBytes()
{
	return IndexSetting(kIndexCap) * sizeof(RecNo);
}

size_t IndexFirstBytes()
{
	return IndexSetting(kIndexSlots) * sizeof(RecNo);
}

size_t IndexWantSlots()
{
	if (!g_sized)
		return IndexSetting(kIndexSlots);
	return Least<size_t>(Least<size_t>(g_needs.indexslots, kIndexCap), IndexSetting(kIndexCap));
}
