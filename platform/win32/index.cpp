// Index memory on Windows (os.h): one region of slots, taken once and
// zeroed again at each later take; as on Linux, 2^18 slots, 1 MiB, which at
// three quarters full take more names than the cache holds.
#include "platform/os.h"
#include "platform/win32/recfile.h"

static constexpr uint32_t kIndexSlots = uint32_t{1} << 18;

static RecNo* g_index;
static uint32_t g_slots;

uint32_t TakeIndex()
{
	if (g_index != nullptr) {
		__builtin_memset(g_index, 0, size_t{g_slots} * sizeof(RecNo));
		return g_slots;
	}
	g_index = static_cast<RecNo*>(TakeMemory(size_t{kIndexSlots} * sizeof(RecNo)));
	g_slots = g_index != nullptr ? kIndexSlots : 0;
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
