// Block memory on Linux: the slots in the fixed memory (platform/posix/
// fixed.h), whose views are the slots themselves (platform/flat.h); and
// the work memory beside them. Their sizes are settings that
// tests change (platform/posix/recfile.h).
#include <algorithm>
#include <cstring>

#include "platform/blocks.h"
#include "platform/flat.h"
#include "platform/posix/fixed.h"
#include "platform/posix/rawfile.h"
#include "platform/posix/recfile.h"

// The work file's blocks hold a tally of 174,000 names; a file opened for
// reading is read through, and keeps to two blocks beside them.
static constexpr size_t kSlots = 40;
static constexpr size_t kReadSlots = 2;
static constexpr size_t kBlockBytes = 64 * 1024;
static size_t g_slots = kSlots;
static size_t g_bytes = kBlockBytes;


// The ranking's merges hold up to this much of the tally at a time: a
// tally of 100,000 names is sorted in few passes.
static constexpr size_t kWorkBytes = 256 * 1024;
// Before the fixed memory is mapped, as for a test of the ranking alone.
static uint8_t g_work[kWorkBytes];
static size_t g_workbytes = kWorkBytes;

void SetCacheShape(size_t slots, size_t blockbytes)
{
	g_slots = std::max<size_t>(slots, 2);
	g_bytes = blockbytes;
}

void DefaultCacheShape()
{
	SetCacheShape(kSlots, kBlockBytes);
}

void SetWorkBytes(size_t bytes)
{
	g_workbytes = std::clamp<size_t>(bytes, kWorkLeast, kWorkBytes);
}

void DefaultWorkBytes()
{
	g_workbytes = kWorkBytes;
}

uint8_t* WorkMemory(unsigned* bytes)
{
	*bytes = static_cast<unsigned>(g_workbytes);
	uint8_t* w = FixedWork();
	return w != nullptr ? w : g_work;
}

int TakeBlocks(unsigned least, bool idle, BlockShape* shape)
{
	unsigned slots = static_cast<unsigned>(std::min<size_t>(g_slots + kReadSlots, kSlotsMax));
	unsigned bytes = static_cast<unsigned>(std::max<size_t>(g_bytes, least));
	if (idle) {
		if (!MapFixed(size_t{slots} * bytes, kWorkBytes, IndexBytes())) {
			UseFlatBlocks(nullptr, {});
			return kDosNoMemory;
		}
		UseFlatBlocks(FixedBlocks(), {slots, bytes, kAnyViews});
	}
	*shape = FlatShape();
	return 0;
}
