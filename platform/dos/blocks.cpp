#include "platform/dos/blocks.h"

#include "platform/dos/services.h"
#include "platform/dos/index.h"
#include "platform/os.h"
#include "platform/records/blocks.h"
#include "platform/util/where.h"

// Slots of 4 KB, up to kSlotsMax of them. Four views: two for each
// of the two files a run has open at once; larger slots would make larger
// views, and the data segment has no room for them.
constexpr unsigned kSlotBytes = 4096;
constexpr uint16_t kSlotParas = kSlotBytes / 16;
constexpr unsigned kViews = 4;

// Conventional memory with room for fewer whole slots than this gives
// this many smaller ones: beside the two views of the log and the two of
// the tally, a cache of a few whole slots would hold little of the tally.
constexpr unsigned kFewSlots = 22;
constexpr uint16_t kFewParas = kFewSlots * kSlotParas;

// Conventional memory left free beyond the cache and the lookup's index.
// DOS itself takes none from it while the run goes: the files the run
// opens take handles in the PSP and entries in the tables that FILES=
// sets up at boot, and the run starts no program. What may ask DOS for
// memory is a resident program woken during the run (a network
// redirector, a communications driver, a pop-up); 64 KB is room for
// such a one and costs a large cache 16 of its slots.
constexpr uint16_t kReserveParas = 64 * 1024 / 16;

// The cache's slots beyond its kFewSlots come after the index
// (platform/dos/index.h) and its block's header paragraph: for a board
// larger than the cache, a lookup through the index reads one block at
// most, where one past a full index scans every record past it. So a
// machine of 500 KB free holds the cache, the whole index and the
// reserve; with less, the cache keeps its kFewSlots whole slots and the
// index takes what they leave, the reserve with it, as much as there is.
constexpr uint16_t kBesideParas = kReserveParas + kIndexParas + 1;

// Conventional memory never holds more slots than the cache keeps account
// of: 640 KB is 160 of them.
static_assert(kSlotsMax * kSlotBytes >= 640ul * 1024, "conventional memory holds more slots");

// The ranking's work memory: little enough for the data segment.
constexpr unsigned kWorkBytes = 2048;
static uint8_t g_work[kWorkBytes];

static uint16_t g_base;	 // the first slot's segment, or the buffer's
static uint16_t g_paras;  // per slot
static unsigned g_slots;
static uint16_t g_handle;  // the extended memory block's; 0: none
static uint8_t g_view[kViews][kSlotBytes];
static bool g_out[kViews];

// Extended memory where the driver has room for kFewSlots whole slots and
// more than the conventional memory that the cache would take, and
// conventional memory has room for the slot's buffer. Fewer slots would
// not do: a file's views of its two latest accesses each need a slot of
// their own, and the run has two files open.
static bool TakeExtended(uint16_t most, uint32_t conventional)
{
	if (most < kSlotParas || !XmsFound())
		return false;
	unsigned slots = XmsLargest() / (kSlotBytes / 1024);
	if (slots > kSlotsMax)
		slots = kSlotsMax;
	if (slots < kFewSlots || slots * kSlotBytes <= conventional)
		return false;
	uint16_t h = XmsAlloc(static_cast<uint16_t>(slots * (kSlotBytes / 1024)));
	if (h == 0)
		return false;
	// Taken from the block of most paragraphs, which holds it.
	DosAlloc(kSlotParas, &g_base, &most);
	g_handle = h;
	g_slots = slots;
	g_paras = kSlotParas;
	return true;
}

// As much memory as there is, up to the whole cache, but the reserve:
// whole slots while there are at least kFewSlots of them, else kFewSlots
// of as many paragraphs as DOS has, when it has at least one each.
static DosCode Take()
{
	uint16_t seg, most;
	DosAlloc(0xFFFF, &seg, &most);
	uint16_t paras = most;
	if (paras > kFewParas)
		paras = paras > kFewParas + kBesideParas ? paras - kBesideParas : kFewParas;
	unsigned slots = paras / kSlotParas;
	uint16_t per = kSlotParas;
	if (paras < kFewParas) {
		slots = kFewSlots;
		per = paras / kFewSlots;
	}
	if (TakeExtended(most, slots * per * 16ul))
		return kDosOk;
	if (per == 0 || DosAlloc(static_cast<uint16_t>(slots * per), &g_base, &most) != 0)
		return kDosNoMemory;
	g_slots = slots;
	g_paras = per;
	return kDosOk;
}

// Taken once, on first use, and kept for the run.
DosCode TakeBlocks(unsigned, bool, BlockShape* shape)
{
	if (g_paras == 0)
		if (DosCode e = Take())
			return e;
	*shape = {g_slots, g_paras * 16u, kViews};
	return kDosOk;
}

uint32_t CacheBytes()
{
	return static_cast<uint32_t>(g_paras) * 16 * g_slots;
}

bool CacheInXms()
{
	return g_handle != 0;
}

bool FreeBlocks()
{
	uint16_t h = g_handle;
	g_handle = 0;
	return h == 0 || XmsFree(h);
}

static uint16_t Seg(unsigned s)
{
	return static_cast<uint16_t>(g_base + s * g_paras);
}

// Copies n bytes between slot s and seg:off, into the slot or out of it.
// The driver moves whole words; a slot has room for the byte over.
static void Copy(bool in, unsigned s, uint16_t at, uint16_t seg, uint16_t off, unsigned n)
{
	if (g_handle == 0) {
		if (in)
			FarCopy(Seg(s), at, seg, off, n);
		else
			FarCopy(seg, off, Seg(s), at, n);
		return;
	}
	uint32_t far = static_cast<uint32_t>(s) * kSlotBytes + at, near = RealAddr(seg, off);
	n = (n + 1) & ~1u;
	if (in)
		XmsMove(g_handle, far, 0, near, n);
	else
		XmsMove(0, near, g_handle, far, n);
}

uint16_t StageForWrite(unsigned s, unsigned n)
{
	if (g_handle == 0)
		return Seg(s);
	Copy(false, s, 0, g_base, 0, n);
	return g_base;
}

uint16_t StageForRead(unsigned s)
{
	return g_handle == 0 ? Seg(s) : g_base;
}

void StoreRead(unsigned s, unsigned n)
{
	if (g_handle != 0 && n > 0)
		Copy(true, s, 0, g_base, 0, n);
}

void ZeroBlock(unsigned s, unsigned from, unsigned n)
{
	if (n == 0)
		return;
	FarZero(StageForWrite(s, kSlotBytes), static_cast<uint16_t>(from), n);
	StoreRead(s, kSlotBytes);
}

uint8_t* SlotWhere(unsigned)
{
	return nullptr;
}

uint8_t* TakeView(unsigned s)
{
	unsigned i = 0;
	while (g_out[i])
		i++;
	g_out[i] = true;
	Copy(false, s, 0, DataSeg(), Near(g_view[i]), g_paras * 16u);
	return g_view[i];
}

// The bytes written, from an even offset, since extended memory moves an
// even number of bytes.
void GiveView(unsigned s, uint8_t* view, unsigned from, unsigned n)
{
	if (n > 0) {
		unsigned at = from & ~1u;
		Copy(true, s, static_cast<uint16_t>(at), DataSeg(), static_cast<uint16_t>(Near(view) + at),
			from + n - at);
	}
	g_out[(view - g_view[0]) / kSlotBytes] = false;
}

uint8_t* WorkMemory(unsigned* bytes)
{
	*bytes = kWorkBytes;
	return g_work;
}
