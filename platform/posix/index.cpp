// Index memory on Linux (os.h): one array of slots in the fixed memory
// beside the cache's blocks (platform/posix/fixed.h), sized from the work
// (os.h's SizeWork) up to a cap; its size before any sizing and its cap
// are a setting that tests change (platform/posix/recfile.h). Where the
// fixed memory has no part so large, as when the setting grew since the
// mapping, the index takes memory of its own.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/os.h"
#include "platform/posix/fixed.h"
#include "platform/posix/recfile.h"
#include "platform/sizes.h"

// Before any sizing, 2^18 slots, 1 MiB: at three quarters full they take
// 196,608 names. Sized, a slot and a third for every record the tally can
// come to, up to 2^24 slots, 64 MiB, which take 12.5 million names; past
// them every new name is a scan of the records the index does not hold.
static constexpr size_t kIndexSlots = size_t{1} << 18;
static constexpr size_t kIndexCap = size_t{1} << 24;
static size_t g_set = 0;	// a test's setting; 0: the default
static size_t g_sized = 0;	// the sizing's want; 0: none
static bool g_hassize = false;

static std::unique_ptr<RecNo[]> g_own;
static size_t g_ownslots;
static RecNo* g_index;
static uint32_t g_slots;

void SetIndexSlots(size_t n)
{
	g_set = n;
	// 0 slots is a setting too: an index of none.
	if (n == 0)
		g_set = ~size_t{0};
}

void DefaultIndexSlots()
{
	g_set = 0;
}

static size_t Setting(size_t fallback)
{
	if (g_set == ~size_t{0})
		return 0;
	return g_set != 0 ? g_set : fallback;
}

size_t IndexBytes()
{
	return Setting(kIndexSlots) * sizeof(RecNo);
}

size_t IndexCapBytes()
{
	return Setting(kIndexCap) * sizeof(RecNo);
}

void SizeIndex(const WorkSize& size)
{
	g_hassize = size.sized;
	g_sized = static_cast<size_t>(std::min<uint64_t>(IndexSlotsFor(size.recs), kIndexCap));
}

static size_t Want()
{
	if (!g_hassize)
		return Setting(kIndexSlots);
	return std::min(g_sized, Setting(kIndexCap));
}

// Zeroed by the take, which makes all of it resident then.
static RecNo* Own(size_t want)
{
	if (g_own == nullptr || g_ownslots != want) {
		g_own.reset();
		g_ownslots = 0;
		g_own.reset(new (std::nothrow) RecNo[want]);
		if (g_own == nullptr)
			return nullptr;
		g_ownslots = want;
	}
	memset(g_own.get(), 0, want * sizeof(RecNo));
	return g_own.get();
}

uint32_t TakeIndex()
{
	g_slots = 0;
	size_t want = Want();
	if (want == 0)
		return 0;
	size_t bytes = want * sizeof(RecNo);
	if (uint8_t* part = FixedIndex(bytes)) {
		g_own.reset();
		g_ownslots = 0;
		g_index = reinterpret_cast<RecNo*>(part);
		UseFixed(part, bytes);
		if (!FirstIndexTake())
			memset(g_index, 0, bytes);
	} else {
		g_index = Own(want);
		if (g_index == nullptr)
			return 0;
	}
	g_slots = static_cast<uint32_t>(want);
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

void HintIndexSlot(uint32_t i)
{
	__builtin_prefetch(&g_index[i]);
}

bool HintsHelp()
{
	return true;
}
