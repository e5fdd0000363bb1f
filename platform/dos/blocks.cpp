#include "platform/dos/blocks.h"

#include "platform/blocks.h"
#include "platform/dos/dos.h"
#include "platform/os.h"
#include "platform/where.h"

// kSlotsMax slots of 4 KB: 88 KB, with the program's load about 150 KB,
// short of the 160 KB a board's machine may be asked to have free. Four
// views: two for each of the two files a run has open at once.
constexpr unsigned kSlotBytesMax = 4096;
constexpr uint16_t kSlotParasMax = kSlotBytesMax / 16;
constexpr unsigned kViews = 4;

// The ranking's work memory: little enough for the data segment, and for
// the program and its whole cache to fit in 160 KB.
constexpr unsigned kWorkBytes = 2048;
static uint8_t g_work[kWorkBytes];

static uint16_t g_base;
static uint16_t g_paras;	// per slot
static uint8_t g_view[kViews][kSlotBytesMax];
static bool g_out[kViews];

// The whole cache, or as many paragraphs a slot as DOS has, when it has
// at least one.
static int Take()
{
	uint16_t most;
	if (DosAlloc(kSlotsMax * kSlotParasMax, &g_base, &most) == 0) {
		g_paras = kSlotParasMax;
		return 0;
	}
	uint16_t paras = static_cast<uint16_t>(most / kSlotsMax);
	if (paras == 0 || DosAlloc(static_cast<uint16_t>(paras * kSlotsMax), &g_base, &most) != 0)
		return kDosNoMemory;
	g_paras = paras;
	return 0;
}

// Taken once, on first use, and kept for the run.
int TakeBlocks(unsigned, bool, BlockShape* shape)
{
	if (g_paras == 0)
		if (int e = Take())
			return e;
	*shape = {kSlotsMax, g_paras * 16u, kViews};
	return 0;
}

uint32_t CacheBytes()
{
	return static_cast<uint32_t>(g_paras) * 16 * kSlotsMax;
}

uint16_t SlotSeg(unsigned s)
{
	return static_cast<uint16_t>(g_base + s * g_paras);
}

void ZeroBlock(unsigned s, unsigned from, unsigned n)
{
	FarZero(SlotSeg(s), static_cast<uint16_t>(from), n);
}

uint8_t* TakeView(unsigned s)
{
	unsigned i = 0;
	while (g_out[i])
		i++;
	g_out[i] = true;
	FarGet(g_view[i], SlotSeg(s), 0, g_paras * 16u);
	return g_view[i];
}

void GiveView(unsigned s, uint8_t* view, bool changed)
{
	if (changed)
		FarPut(SlotSeg(s), 0, view, g_paras * 16u);
	g_out[(view - g_view[0]) / kSlotBytesMax] = false;
}

uint8_t* WorkMemory(unsigned* bytes)
{
	*bytes = kWorkBytes;
	return g_work;
}
