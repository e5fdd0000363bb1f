// The run's fixed memory in one mapping of address space, the caps on the
// cache's blocks, the work memory and the index: no page of it is resident
// until the run uses it, so that a small board takes little memory and a
// large one what its work needs, up to the caps and never past them. The
// kernel zeroes each page as it is first touched.
#include "platform/linux/memory.h"

#include <sys/mman.h>

static constexpr size_t kHuge = size_t{2} << 20;
static constexpr size_t kPage = 4096;

static uint8_t* g_base;
static size_t g_len;
static FixedParts g_at;
static bool g_fresh;

static size_t Round(size_t n, size_t to)
{
	return (n + to - 1) / to * to;
}

static void Unmap()
{
	if (g_base != nullptr)
		munmap(g_base, g_len);
	g_base = nullptr;
	g_len = 0;
	g_at = {};
}

// Each part starts on a huge page, so that what one uses never makes
// another's memory resident.
static size_t WorkAt(const FixedParts& at)
{
	return Round(at.blocks, kHuge);
}

static size_t IndexAt(const FixedParts& at)
{
	return WorkAt(at) + Round(at.work, kHuge);
}

// len bytes aligned to a huge page, or null. Under a tight limit on the
// address space the alignment's slack may not fit where the memory itself
// does: then the memory comes unaligned.
static uint8_t* MapAligned(size_t len)
{
	constexpr int kProt = PROT_READ | PROT_WRITE;
	constexpr int kFlags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;
	void* m = mmap(nullptr, len + kHuge, kProt, kFlags, -1, 0);
	if (m != MAP_FAILED) {
		uintptr_t raw = reinterpret_cast<uintptr_t>(m);
		uintptr_t at = Round(raw, kHuge);
		if (at > raw)
			munmap(m, at - raw);
		if (raw + kHuge > at)
			munmap(reinterpret_cast<void*>(at + len), raw + kHuge - at);
		return reinterpret_cast<uint8_t*>(at);
	}
	m = mmap(nullptr, len, kProt, kFlags, -1, 0);
	return m == MAP_FAILED ? nullptr : static_cast<uint8_t*>(m);
}

static bool Map(const FixedParts& at)
{
	size_t len = Round(IndexAt(at) + at.index, kPage);
	uint8_t* p = MapAligned(len);
	if (p == nullptr)
		return false;
	g_base = p;
	g_len = len;
	g_at = at;
	g_fresh = true;
	return true;
}

static size_t Half(size_t n, size_t least)
{
	return n / 2 > least ? n / 2 : least;
}

bool MapFixed(const FixedParts& most, const FixedParts& least)
{
	if (g_base != nullptr && g_at.blocks == most.blocks && g_at.work == most.work && g_at.index == most.index)
		return true;
	Unmap();
	FixedParts at = most;
	for (;;) {
		if (Map(at))
			return true;
		if (at.blocks == least.blocks && at.work == least.work && at.index == least.index)
			break;
		at = {Half(at.blocks, least.blocks), Half(at.work, least.work), Half(at.index, least.index)};
	}
	return Map({least.blocks, least.work, 0});
}

const FixedParts& FixedSizes()
{
	return g_at;
}

uint8_t* FixedBlocks()
{
	return g_base;
}

uint8_t* FixedWork()
{
	return g_base == nullptr ? nullptr : g_base + WorkAt(g_at);
}

uint8_t* FixedIndex(size_t bytes)
{
	if (g_base == nullptr || g_at.index == 0 || g_at.index < bytes)
		return nullptr;
	return g_base + IndexAt(g_at);
}

// Past the part's first huge page only: what a small board uses, the
// log's two blocks and the first of the tally's and of the index, stays
// in small pages, which a few names leave mostly untouched. A kernel that
// refuses the advice gives small pages throughout, which serve as well
// but for the faults.
void UseFixed(uint8_t* p, size_t used)
{
	if (p != nullptr && used >= 2 * kHuge)
		madvise(p + kHuge, (used - kHuge) / kHuge * kHuge, MADV_HUGEPAGE);
}

bool FirstIndexTake()
{
	bool f = g_fresh;
	g_fresh = false;
	return f;
}
