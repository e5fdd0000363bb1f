// Index memory on Windows (os.h): one region of slots, reserved once for
// the cap and committed as far as each take needs, zero where it was never
// used and zeroed again where it was; as on Linux, 2^18 slots before any
// sizing, and sized a slot and a third for every record the tally can come
// to, up to 2^24 slots, 64 MiB, which take 12.5 million names.
#include "platform/os.h"
#include "platform/sizes.h"
#include "platform/win32/recfile.h"

static constexpr uint32_t kIndexSlots = uint32_t{1} << 18;
static constexpr uint32_t kIndexCap = uint32_t{1} << 24;

static Region g_region;
static RecNo* g_index;
static size_t g_used;	// bytes that a take gave before: not zero now

uint32_t TakeIndex()
{
	uint32_t want = kIndexSlots;
	if (Sizing().sized) {
		uint32_t need = IndexSlotsFor(Sizing().recs);
		want = need < kIndexCap ? need : kIndexCap;
	}
	size_t bytes = size_t{want} * sizeof(RecNo);
	if (Reserve(g_region, size_t{kIndexCap} * sizeof(RecNo)) == nullptr || !Commit(g_region, bytes))
		return 0;
	g_index = reinterpret_cast<RecNo*>(g_region.p);
	__builtin_memset(g_index, 0, g_used < bytes ? g_used : bytes);
	g_used = bytes;
	return want;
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
