// Index memory on Linux (os.h): one array of slots, its size a setting that
// tests change (platform/posix/recfile.h), in the fixed memory beside the
// cache's blocks (platform/posix/fixed.h) and resident from the start
// there, so that the memory stays what it was at the start, whatever the
// board. Where the fixed memory has no part of its size, as when the
// setting changed since the mapping, the index takes memory of its own.
#include <cstring>
#include <memory>
#include <new>

#include "platform/os.h"
#include "platform/posix/fixed.h"
#include "platform/posix/recfile.h"

// 2^18 slots, 1 MiB: at three quarters full they take 196,608 names, more
// than the cache holds; twice as many, less often in the processor's
// caches, made the lookup no faster.
static constexpr size_t kIndexSlots = size_t{1} << 18;
static size_t g_want = kIndexSlots;

static std::unique_ptr<RecNo[]> g_own;
static size_t g_ownslots;
static RecNo* g_index;
static uint32_t g_slots;

void SetIndexSlots(size_t n)
{
	g_want = n;
}

void DefaultIndexSlots()
{
	SetIndexSlots(kIndexSlots);
}

size_t IndexBytes()
{
	return g_want * sizeof(RecNo);
}

// Zeroed by the take, which makes all of it resident then.
static RecNo* Own()
{
	if (g_own == nullptr || g_ownslots != g_want) {
		g_own.reset();
		g_ownslots = 0;
		g_own.reset(new (std::nothrow) RecNo[g_want]);
		if (g_own == nullptr)
			return nullptr;
		g_ownslots = g_want;
	}
	memset(g_own.get(), 0, g_want * sizeof(RecNo));
	return g_own.get();
}

uint32_t TakeIndex()
{
	g_slots = 0;
	if (g_want == 0)
		return 0;
	if (uint8_t* part = FixedIndex(IndexBytes())) {
		g_own.reset();
		g_ownslots = 0;
		g_index = reinterpret_cast<RecNo*>(part);
		if (!FirstIndexTake())
			memset(g_index, 0, IndexBytes());
	} else {
		g_index = Own();
		if (g_index == nullptr)
			return 0;
	}
	g_slots = static_cast<uint32_t>(g_want);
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
