// Index memory on Linux (os.h): one array of slots, its size a setting that
// tests change (platform/posix/recfile.h), zeroed at each take, which makes
// all of it resident then: the memory stays what it was at the start,
// whatever the board.
#include <cstring>
#include <memory>
#include <new>

#include "platform/os.h"
#include "platform/posix/recfile.h"

// 2^18 slots, 1 MiB: at three quarters full they take 196,608 names, more
// than the cache holds; twice as many, less often in the processor's
// caches, made the lookup no faster.
static constexpr size_t kIndexSlots = size_t{1} << 18;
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
