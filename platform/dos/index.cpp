// Index memory on DOS (os.h): slots of four bytes beyond the data segment,
// in one extended memory block through the XMS driver or in one block of
// conventional memory from DOS. Taken after the cache
// (platform/dos/blocks.cpp), which the run cannot do without, and only from
// what is left: with less, fewer slots; with none, none.
//
// Where both are there, extended memory when it gives more slots than
// conventional memory does. A slot there costs a call of the driver to
// move its four bytes, where one in conventional memory costs a far read;
// but a board that overflows the index costs a scan of every record past
// it for each of its lookups, far more than either, and the index is sized
// before the board is read. So the index is as large as memory allows:
// as many slots as the work needs (os.h's SizeWork), in extended memory,
// as much as the driver's largest block holds (kXmsKb before any sizing);
// in conventional memory, which holds at most 16,384, only where the
// driver has no room for more. Without a driver, a sized index whose slots pass
// conventional memory's keeps the rest in a scratch file
// (platform/dos/indexfile.h): the index uses only those in memory while
// they hold its names (NearIndexSlots), so that a board they hold pays
// nothing for the file but its zeros at the start.
#include "platform/dos/index.h"

#include "platform/util/check.h"
#include "platform/dos/services.h"
#include "platform/dos/indexfile.h"
#include "platform/os.h"

static_assert(kIndexParas * 16ul <= 0x10000, "one segment, so that a slot's offset is 16 bits");

// 1 MB of extended memory, in KB, before any sizing; sized, up to the
// most that one call of the driver's allocates.
constexpr uint16_t kXmsKb = 1024;
constexpr uint32_t kSlotsPerKb = 1024 / 4;
static uint16_t g_wantkb = kXmsKb;
static uint32_t g_want;	 // the sizing's slots, as many as that KB holds; 0: none

// The index's memory is taken once, at the run's first take; the sizing
// comes before it, once the log is open.
void SizeWork(const WorkNeeds& needs)
{
	uint32_t want = needs.indexslots, kb = want / kSlotsPerKb + 1;
	g_wantkb = static_cast<uint16_t>(kb < 0xFFFF ? kb : 0xFFFF);
	g_want = want < g_wantkb * kSlotsPerKb ? want : g_wantkb * kSlotsPerKb;
}

static uint16_t g_seg;	// the conventional block's
static uint16_t g_paras;
static uint16_t g_handle;  // the extended memory block's; 0: none
static uint32_t g_slots;
static uint32_t g_near;	 // those in memory, where the rest lie in the file
static bool g_taken;
static RecNo g_moved;  // a slot's bytes on their way to or from the driver

// The paragraphs of conventional memory the index would take: as many as
// the largest block DOS has, up to kIndexParas.
static uint16_t Conventional()
{
	uint16_t seg, most;
	DosAlloc(0xFFFF, &seg, &most);
	return most < kIndexParas ? most : kIndexParas;
}

// As many KB as the driver's largest block has, up to the sizing's, where that
// gives more slots than conventional memory.
static void TakeExtended(uint32_t conventional)
{
	if (!XmsFound())
		return;
	uint16_t kb = XmsLargest();
	if (kb > g_wantkb)
		kb = g_wantkb;
	if (kb * kSlotsPerKb <= conventional)
		return;
	uint16_t h = XmsAlloc(kb);
	if (h == 0)
		return;
	g_handle = h;
	g_slots = kb * kSlotsPerKb;
}

// The block zeroed from a few zero bytes, each move doubling what is zero.
static void ZeroExtended()
{
	static const uint8_t zero[64] = {};
	uint32_t bytes = g_slots * 4, done = sizeof zero;
	XmsMove(g_handle, 0, 0, RealAddr(DataSeg(), Near(zero)), done);
	while (done < bytes) {
		uint32_t n = bytes - done < done ? bytes - done : done;
		XmsMove(g_handle, done, g_handle, 0, n);
		done += n;
	}
}

// The zeros the file is filled from: the conventional block's, at most
// 32 KB at a time.
static uint16_t ZeroBytes()
{
	return g_paras < 0x800 ? static_cast<uint16_t>(g_paras * 16u) : 0x8000;
}

// The slots that the sizing wants past those of conventional memory, in
// the file, where DOS has room for it; true where it was made, zero.
static bool TakeFile()
{
	if (g_want <= g_slots || g_paras == 0)
		return false;
	FarZero(g_seg, 0, g_paras * 16u);
	if (!MakeIndexFile(g_want - g_slots, g_seg, ZeroBytes()))
		return false;
	g_near = g_slots;
	g_slots = g_want;
	return true;
}

// Taken once, on the first take, and kept for the run.
uint32_t TakeIndex()
{
	bool made = false;
	if (!g_taken) {
		g_taken = true;
		uint16_t paras = Conventional(), most;
		TakeExtended(paras * 4u);
		if (g_handle == 0 && paras > 0 && DosAlloc(paras, &g_seg, &most) == 0) {
			g_paras = paras;
			g_slots = paras * 4u;
			made = TakeFile();
		}
	}
	if (g_handle != 0) {
		ZeroExtended();
	} else {
		FarZero(g_seg, 0, g_paras * 16u);
		if (IndexFileMade() && !made)
			ZeroIndexFile(g_seg, ZeroBytes());
	}
	return g_slots;
}

uint32_t NearIndexSlots()
{
	return IndexFileMade() ? g_near : g_slots;
}

// Nothing on DOS brings memory nearer the processor.
void HintIndexSlot(uint32_t)
{
}

bool IndexInXms()
{
	return g_handle != 0;
}

bool IndexInFile()
{
	return IndexFileMade();
}

bool FreeIndex()
{
	uint16_t h = g_handle;
	g_handle = 0;
	return h == 0 || XmsFree(h);
}

// Slot i through FS, which the compiler never uses on its own.
static volatile RecNo __seg_fs* Slot(uint32_t i)
{
	asm volatile("movw %0, %%fs"
		     :
		     : "r"(g_seg));
	return reinterpret_cast<volatile RecNo __seg_fs*>(static_cast<uintptr_t>(static_cast<uint16_t>(i * 4)));
}

RecNo IndexSlot(uint32_t i)
{
	VX_ASSERT(i < g_slots, "os.h: a slot below the count of the last take");
	if (g_handle == 0)
		return i < g_paras * 4u ? *Slot(i) : FileSlot(i - g_paras * 4u);
	XmsMove(0, RealAddr(DataSeg(), Near(&g_moved)), g_handle, i * 4, 4);
	return g_moved;
}

void SetIndexSlot(uint32_t i, RecNo v)
{
	VX_ASSERT(i < g_slots, "os.h: a slot below the count of the last take");
	if (g_handle == 0) {
		if (i < g_paras * 4u)
			*Slot(i) = v;
		else
			SetFileSlot(i - g_paras * 4u, v);
		return;
	}
	g_moved = v;
	XmsMove(g_handle, i * 4, 0, RealAddr(DataSeg(), Near(&g_moved)), 4);
}
