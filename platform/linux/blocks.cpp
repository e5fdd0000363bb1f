// Block memory on Linux: the slots in the fixed memory (platform/linux/
// memory.h), whose views are the slots themselves
// (platform/records/flatblocks.h); and the work memory beside them. Both are
// sized from the work (os.h's SizeWork) up to their caps; the caps and the
// sizes before any sizing are settings that tests change (run/tuning.h).
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/common/flatindex.h"
#include "platform/linux/memory.h"
#include "platform/os.h"
#include "platform/records/blocks.h"
#include "platform/records/flatblocks.h"
#include "platform/records/sizes.h"
#include "run/tuning.h"

// Before any sizing, the work file's blocks hold a tally of 174,000 names;
// a file opened for reading is read through, and keeps to two blocks
// beside them. Sized, the work file takes a block for every 4,369 records
// it can come to, up to 2,048 of them: 128 MiB, a tally of 8.9 million
// names.
static constexpr size_t kSlots = 40;
static constexpr size_t kSlotsCap = 2048;
static constexpr size_t kReadSlots = 2;
static constexpr size_t kBlockBytes = 64 * 1024;
static_assert(kSlotsCap + kReadSlots <= kSlotsMax, "the cache keeps account of every slot");

// A setting of 0 slots is the default: kSlots before the sizing, up to
// kSlotsCap with it; a test's setting is both.
static size_t g_slots;
static size_t g_bytes = kBlockBytes;

// The ranking's merges hold up to this much of the tally at a time before
// any sizing: a tally of 100,000 names is sorted in few passes. Sized, the
// work memory holds the whole tally, up to 60 MiB: the cap on the three
// parts of the fixed memory is 128 + 60 + 64 MiB (the index's in
// platform/common/flatindex.cpp), which with the program itself stays
// under 256 MiB.
static constexpr size_t kWorkBytes = 256 * 1024;
static constexpr size_t kWorkCap = size_t{60} << 20;
// Before the fixed memory is mapped, as for a test of the ranking alone.
static uint8_t g_work[kWorkBytes];
static size_t g_workset;  // 0: the default

static WorkSize g_size;

void SizeWork(RecNo recs, unsigned recsize)
{
	g_size = {true, recs, recsize};
}

const WorkSize& Sizing()
{
	return g_size;
}

void ForgetWorkSize()
{
	g_size = {};
}

void SetCacheShape(size_t slots, size_t blockbytes)
{
	g_slots = std::max<size_t>(slots, 2);
	g_bytes = blockbytes;
}

void DefaultCacheShape()
{
	g_slots = 0;
	g_bytes = kBlockBytes;
}

void SetWorkBytes(size_t bytes)
{
	g_workset = std::clamp<size_t>(bytes, kWorkLeast, kWorkCap);
}

void DefaultWorkBytes()
{
	g_workset = 0;
}

static size_t WorkCap()
{
	return g_workset != 0 ? g_workset : kWorkCap;
}

static size_t WorkWant()
{
	if (!g_size.sized)
		return g_workset != 0 ? g_workset : kWorkBytes;
	uint64_t need = WorkBytesFor(g_size.recs, g_size.recsize);
	return static_cast<size_t>(std::clamp<uint64_t>(need, kWorkLeast, WorkCap()));
}

uint8_t* WorkMemory(unsigned* bytes)
{
	size_t want = WorkWant();
	uint8_t* w = FixedWork();
	if (w == nullptr) {
		*bytes = static_cast<unsigned>(std::min(want, kWorkBytes));
		return g_work;
	}
	*bytes = static_cast<unsigned>(std::min(want, FixedSizes().work));
	UseFixed(w, *bytes);
	return w;
}

// The work file's slots: as set, or as many as its records fill, up to
// the cap.
static size_t SlotsWant(unsigned bytes, size_t cap)
{
	if (!g_size.sized)
		return g_slots != 0 ? g_slots : kSlots;
	uint64_t need = BlocksFor(g_size.recs, g_size.recsize, std::max(bytes, g_size.recsize));
	return static_cast<size_t>(std::clamp<uint64_t>(need, 2, cap));
}

DosCode TakeBlocks(unsigned least, bool idle, BlockShape* shape)
{
	size_t cap = g_slots != 0 ? g_slots : kSlotsCap;
	unsigned bytes = static_cast<unsigned>(std::max<size_t>(g_bytes, least));
	if (idle) {
		size_t first = g_slots != 0 ? g_slots : kSlots;
		FixedParts most{(cap + kReadSlots) * bytes, WorkCap(), IndexCapBytes()};
		FixedParts floor{(first + kReadSlots) * bytes, std::min(most.work, kWorkBytes),
			std::min(most.index, IndexBytes())};
		if (!MapFixed(most, floor)) {
			UseFlatBlocks(nullptr, {});
			return kDosNoMemory;
		}
		bytes = static_cast<unsigned>(std::max<size_t>(g_bytes, least));
	}
	const BlockShape& now = FlatShape();
	if (!idle && now.slots == 0)
		return kDosNoMemory;
	if (!idle)
		bytes = now.bytes;
	size_t room = FixedSizes().blocks / bytes;
	size_t slots = std::min(SlotsWant(bytes, cap) + kReadSlots, room);
	// Open files keep the slots they have.
	if (!idle && slots < now.slots)
		slots = now.slots;
	UseFlatBlocks(FixedBlocks(), {static_cast<unsigned>(slots), bytes, kAnyViews});
	UseFixed(FixedBlocks(), slots * bytes);
	*shape = FlatShape();
	return kDosOk;
}
