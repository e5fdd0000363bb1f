// Index memory on Linux (os.h): one array of slots, its size a setting that
// tests change (platform/posix/recfile.h), zeroed at each take, which makes
// all of it resident then: the memory stays what it was at the start,
// whatever the board.
#include <cstring>
#include <memory>
#include <new>

#include "platform/os.h"
#include "platform/posix/recfile.h"

// 2^19 slots, 2 MiB: at three quarters full they hold 393,216 names,
// more than the cache does.
static constexpr size_t kIndexSlots = size_t{1} << 19;
static size_t g_want = kIndexSlots;

static std::unique_ptr<RecNo[]> g_index;
static uint32_t g_slots;

void SetIndexSlots(size_t n)
{
	g_want = n;
}

void DefaultIndexSlots()
{
	SetIndexSlots(kIndexSlots);
}

uint32_t TakeIndex()
{
	if (g_index == nullptr || g_slots != g_want) {
		g_index.reset();
		g_slots = 0;
		g_index.reset(new (std::nothrow) RecNo[g_want]);
		if (g_index == nullptr)
			return 0;
		g_slots = static_cast<uint32_t>(g_want);
	}
	memset(g_index.get(), 0, size_t{g_slots} * sizeof(RecNo));
	return g_slots;
}

RecNo IndexSlot(uint32_t i)
{
	return g_index[i];
}

void SetIndexSlot(uint32_t i, RecNo v)
{
	g_index[i] = v;
}
