// Index memory on DOS (os.h): slots of four bytes in one block of memory
// from DOS beyond the data segment, reached a slot at a time through its
// segment. Taken after the cache (platform/dos/blocks.cpp), which the run
// cannot do without, and only from what DOS has left: with less, fewer
// slots; with none, none.
#include "platform/dos/dos.h"
#include "platform/os.h"

// 8,192 slots, 32 KB: at three quarters full they index 6,144 names, about
// as many as the cache holds.
constexpr uint16_t kIndexParas = 2048;
static_assert(kIndexParas * 16u < 0x10000, "one segment, so that a slot's offset is 16 bits");

static uint16_t g_seg;
static uint16_t g_paras;

// Taken once, on the first take, and kept for the run: the whole index, or
// as much of it as DOS has left.
uint32_t TakeIndex()
{
	if (g_paras == 0) {
		uint16_t most;
		if (DosAlloc(kIndexParas, &g_seg, &most) != 0 && DosAlloc(most, &g_seg, &most) != 0)
			most = 0;
		g_paras = most;
	}
	FarZero(g_seg, 0, g_paras * 16u);
	return g_paras * 4u;
}

// Slot i through FS, which the compiler never uses on its own.
static volatile RecNo __seg_fs* Slot(uint32_t i)
{
	asm volatile("movw %0, %%fs" : : "r"(g_seg));
	return reinterpret_cast<volatile RecNo __seg_fs*>(static_cast<uintptr_t>(static_cast<uint16_t>(i * 4)));
}

RecNo IndexSlot(uint32_t i)
{
	return *Slot(i);
}

void SetIndexSlot(uint32_t i, RecNo v)
{
	*Slot(i) = v;
}
