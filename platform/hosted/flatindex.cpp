// Index memory on the systems that address their memory as it lies
// (platform/hosted/flatindex.h): the slots where the system gives them,
// as many as the sizing allows (platform/hosted/sizing.h).
#include "platform/hosted/flatindex.h"

#include <stddef.h>
#include <stdint.h>

#include "platform/hosted/sizing.h"
#include "platform/hosted/sizing_test_helper.h"
#include "platform/util/check.h"

static size_t g_near = 0;  // a test's setting of the slots in memory; 0: all

static RecNo* g_index;
static uint32_t g_taken;

void SetNearIndexSlots(size_t n)
{
	g_near = n;
}

uint32_t TakeIndex()
{
	g_taken = 0;
	size_t want = IndexWantSlots();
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
