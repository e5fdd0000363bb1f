// Block memory on Windows: one region of slots from VirtualAlloc, whose
// views are the slots themselves (platform/flat.h); and the work memory
// beside it. The cache's shape is a setting that tests change
// (platform/win32/recfile.h).
#include "platform/blocks.h"
#include "platform/flat.h"
#include "platform/win32/recfile.h"
#include "platform/win32/win.h"

// As on Linux: the work file's blocks hold a tally of 100,000 names and
// more; a file opened for reading is read through, and keeps to two
// blocks beside them.
static constexpr size_t kSlots = 40;
static constexpr size_t kReadSlots = 2;
static constexpr size_t kBlockBytes = 64 * 1024;
static size_t g_slots = kSlots;
static size_t g_bytes = kBlockBytes;

static uint8_t* g_mem;

// As on Linux: the ranking's merges hold up to this much of the tally at a
// time.
static constexpr unsigned kWorkBytes = 256 * 1024;
static uint8_t g_work[kWorkBytes];

uint8_t* WorkMemory(unsigned* bytes)
{
	*bytes = kWorkBytes;
	return g_work;
}

void SetCacheShape(size_t slots, size_t blockbytes)
{
	g_slots = slots < 2 ? 2 : slots;
	g_bytes = blockbytes;
}

void DefaultCacheShape()
{
	SetCacheShape(kSlots, kBlockBytes);
}

// Memory that the system commits a page at a time as it is first
// touched, zero to start with; null when it has none.
void* TakeMemory(size_t bytes)
{
	return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void GiveMemory(void* p)
{
	if (p != nullptr)
		VirtualFree(p, 0, MEM_RELEASE);
}

int TakeBlocks(unsigned least, bool idle, BlockShape* shape)
{
	size_t want = g_slots + kReadSlots;
	unsigned slots = static_cast<unsigned>(want < kSlotsMax ? want : kSlotsMax);
	unsigned bytes = static_cast<unsigned>(g_bytes > least ? g_bytes : least);
	const BlockShape& now = FlatShape();
	if (idle && (g_mem == nullptr || slots != now.slots || bytes != now.bytes)) {
		GiveMemory(g_mem);
		g_mem = static_cast<uint8_t*>(TakeMemory(size_t{slots} * bytes));
		UseFlatBlocks(g_mem, {slots, bytes, kAnyViews});
		if (g_mem == nullptr)
			return kDosNoMemory;
	}
	*shape = FlatShape();
	return 0;
}
