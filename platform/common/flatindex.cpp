// Index memory on the systems that address their memory as it lies
// (platform/common/flatindex.h): the slots where the system gives them,
// as many as the sizing, the cap and a test's setting allow.
#include <stdint.h>

#include "platform/common/flatindex.h"
#include "platform/util/check.h"
#include "run/tuning.h"

// Before any sizing, 2^18 slots, 1 MiB: at three quarters full they take
// 196,608 names. Sized, a slot and a third for every record the tally can
// come to, up to 2^24 slots, 64 MiB, which take 12.5 million names; past
// them every new name is a scan of the records the index does not hold.
static constexpr size_t kIndexSlots = size_t{1} << 18;
static constexpr size_t kIndexCap = size_t{1} << 24;
static size_t g_set = 0;  // a test's setting; 0: the default
static size_t g_near = 0;  // a test's setting of the slots in memory; 0: all

static RecNo* g_index;
static uint32_t g_taken;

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

void SetNearIndexSlots(size_t n)
{
	g_near = n;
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

static size_t Want()
{
	const WorkSize& size = Sizing();
	if (!size.sized)
		return Setting(kIndexSlots);
	size_t sized = IndexSlotsFor(size.recs);
	if (sized > kIndexCap)
		sized = kIndexCap;
	size_t cap = Setting(kIndexCap);
	return sized < cap ? sized : cap;
}

uint32_t TakeIndex()
{
	g_taken = 0;
	size_t want = Want();
	if (want == 0)
		return 0;
	g_index = IndexMemory(want);
	if (g_index == nullptr)
		return 0;
	g_taken = static_cast<uint32_t>(want);
	return g_taken;
}

// Every slot lies in memory, but as a test sets it.
uint32_t NearIndexSlots()
{
	return g_near != 0 && g_near < g_taken ? static_cast<uint32_t>(g_near) : g_taken;
}

RecNo IndexSlot(uint32_t i)
{
	VX_ASSERT(i < g_taken, "os.h: a slot below the count of the last take");
	return g_index[i];
}

void SetIndexSlot(uint32_t i, RecNo v)
{
	VX_ASSERT(i < g_taken, "os.h: a slot below the count of the last take");
	g_index[i] = v;
}

void HintIndexSlot(uint32_t i)
{
	VX_ASSERT(i < g_taken, "os.h: a slot below the count of the last take");
	__builtin_prefetch(&g_index[i]);
}

bool HintsHelp()
{
	return true;
}
