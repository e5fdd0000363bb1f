// Block memory on Windows: one region of slots from VirtualAlloc, whose
// views are the slots themselves (platform/records/flatblocks.h); and the
// work memory beside it. As on Linux, each is address space reserved for its
// cap and committed as far as the sizing from the work (os.h's SizeWork)
// needs, so that only what the run uses of it is memory. The cache's shape
// is a setting that tests change (run/tuning.h).
#include <stddef.h>
#include <stdint.h>

#include "platform/os.h"
#include "platform/records/blocks.h"
#include "platform/records/flatblocks.h"
#include "platform/common/flatindex.h"
#include "platform/records/sizes.h"
#include "platform/win32/memory.h"
#include "platform/win32/win.h"
#include "run/tuning.h"

// As on Linux: before any sizing the work file's blocks hold a tally of
// 174,000 names; sized, a block for every 4,369 records the tally can come
// to, up to 2,048 of them, 128 MiB. A file opened for reading is read
// through, and keeps to two blocks beside them.
static constexpr size_t kSlots = 40;
static constexpr size_t kSlotsCap = 2048;
static constexpr size_t kReadSlots = 2;
static constexpr size_t kBlockBytes = 64 * 1024;
static_assert(kSlotsCap + kReadSlots <= kSlotsMax, "the cache keeps account of every slot");
static size_t g_slots;	// a test's setting, the cap and the size before any sizing; 0: none
static size_t g_bytes = kBlockBytes;

static Region g_blocks;
static unsigned g_blockbytes;  // of each slot of g_blocks

// As on Linux: the ranking's merges hold up to 256 KB of the tally before
// any sizing, and sized the whole of it, up to 60 MiB.
static constexpr size_t kWorkBytes = 256 * 1024;
static constexpr size_t kWorkCap = size_t{60} << 20;
static Region g_work;

static WorkSize g_size;

void SizeWork(RecNo recs, unsigned recsize)
{
	g_size = {true, recs, recsize};
}

const WorkSize& Sizing()
{
	return g_size;
}

uint8_t* WorkMemory(unsigned* bytes)
{
	size_t want = kWorkBytes;
	if (g_size.sized) {
		uint64_t need = WorkBytesFor(g_size.recs, g_size.recsize);
		want = need < kWorkBytes ? kWorkBytes : need > kWorkCap ? kWorkCap
									: static_cast<size_t>(need);
	}
	// The least is kept even where the system has no more.
	static uint8_t least[kWorkLeast];
	if (Reserve(g_work, kWorkCap) == nullptr || !Commit(g_work, want)) {
		*bytes = kWorkLeast;
		return least;
	}
	*bytes = static_cast<unsigned>(want);
	return g_work.p;
}

void SetCacheShape(size_t slots, size_t blockbytes)
{
	g_slots = slots < 2 ? 2 : slots;
	g_bytes = blockbytes;
}

void DefaultCacheShape()
{
	g_slots = 0;
	g_bytes = kBlockBytes;
}

// The work file's slots: as set, or as many as its records fill, up to
// the cap.
static size_t SlotsWant(unsigned bytes, size_t cap)
{
	if (!g_size.sized)
		return g_slots != 0 ? g_slots : kSlots;
	unsigned per = bytes > g_size.recsize ? bytes : g_size.recsize;
	uint64_t need = BlocksFor(g_size.recs, g_size.recsize, per);
	return need < 2 ? 2 : need > cap ? cap
					 : static_cast<size_t>(need);
}

DosCode TakeBlocks(unsigned least, bool idle, BlockShape* shape)
{
	size_t cap = g_slots != 0 ? g_slots : kSlotsCap;
	unsigned bytes = static_cast<unsigned>(g_bytes > least ? g_bytes : least);
	const BlockShape& now = FlatShape();
	if (idle) {
		if (bytes != g_blockbytes)
			Reserve(g_blocks, 0);
		g_blockbytes = bytes;
		// Where the cap's address space is not there, the shape before any
		// sizing's may be.
		size_t first = g_slots != 0 ? g_slots : kSlots;
		if (Reserve(g_blocks, (cap + kReadSlots) * bytes) == nullptr &&
			Reserve(g_blocks, (first + kReadSlots) * bytes) == nullptr) {
			UseFlatBlocks(nullptr, {});
			return kDosNoMemory;
		}
	} else {
		if (now.slots == 0)
			return kDosNoMemory;
		bytes = now.bytes;
	}
	size_t slots = SlotsWant(bytes, cap) + kReadSlots;
	size_t room = g_blocks.reserved / bytes;
	if (slots > room)
		slots = room;
	// Open files keep the slots they have.
	if (!idle && slots < now.slots)
		slots = now.slots;
	// Short of memory for the sizing's slots, the files keep theirs, and
	// an idle take falls back to the shape before any sizing.
	if (!Commit(g_blocks, slots * bytes)) {
		size_t first = (g_slots != 0 ? g_slots : kSlots) + kReadSlots;
		if (!idle)
			slots = now.slots;
		else if (first < slots && Commit(g_blocks, first * bytes))
			slots = first;
		else {
			UseFlatBlocks(nullptr, {});
			return kDosNoMemory;
		}
	}
	UseFlatBlocks(g_blocks.p, {static_cast<unsigned>(slots), bytes, kAnyViews});
	*shape = FlatShape();
	return kDosOk;
}
