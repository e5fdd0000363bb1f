// The run's fixed memory in one mapping, made resident before the run uses
// it, so that the memory stays what it was at the start whatever the
// board. Touching it page by page costs milliseconds, more than a small
// board's whole run: the mapping is aligned to huge pages and advised for
// them, and the kernel fills it in one call, so that it is made resident,
// and at the exit freed, in a few large pages rather than a thousand small
// ones. A kernel that refuses either advice gives small pages, touched
// here one by one.
#include "platform/posix/fixed.h"

#include <cerrno>
#include <cstring>
#include <sys/mman.h>

// Older C libraries lack the name; the kernel refuses it where it lacks
// the call (EINVAL), and the pages are touched instead.
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

static constexpr size_t kHuge = size_t{2} << 20;
static constexpr size_t kPage = 4096;
static constexpr size_t kAlign = 64;	// each part starts on a line of the processor's cache

struct Layout {
	size_t blocks, work, index;
};

static uint8_t* g_base;
static size_t g_len;
static Layout g_at;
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

// len bytes aligned to a huge page where they fill one, or null. Under a
// tight limit on the address space the alignment's slack may not fit
// where the memory itself does: then the memory comes unaligned.
static uint8_t* MapAligned(size_t len)
{
	constexpr int kProt = PROT_READ | PROT_WRITE;
	constexpr int kFlags = MAP_PRIVATE | MAP_ANONYMOUS;
	if (len >= kHuge) {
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
	}
	void* m = mmap(nullptr, len, kProt, kFlags, -1, 0);
	return m == MAP_FAILED ? nullptr : static_cast<uint8_t*>(m);
}

// Resident and zero, or false when the system has not the memory.
static bool Populate(uint8_t* p, size_t len)
{
	madvise(p, len, MADV_HUGEPAGE);
	if (madvise(p, len, MADV_POPULATE_WRITE) == 0)
		return true;
	if (errno == ENOMEM || errno == EFAULT || errno == EHWPOISON)
		return false;
	memset(p, 0, len);
	return true;
}

static bool Map(const Layout& at)
{
	size_t len = Round(at.blocks, kAlign) + Round(at.work, kAlign) + at.index;
	// A tail short of a whole huge page would take small pages.
	len = Round(len, len >= kHuge ? kHuge : kPage);
	uint8_t* p = MapAligned(len);
	if (p == nullptr)
		return false;
	if (!Populate(p, len)) {
		munmap(p, len);
		return false;
	}
	g_base = p;
	g_len = len;
	g_at = at;
	g_fresh = true;
	return true;
}

bool MapFixed(size_t blocks, size_t work, size_t index)
{
	if (g_base != nullptr && g_at.blocks == blocks && g_at.work == work && g_at.index == index)
		return true;
	Unmap();
	return Map({blocks, work, index}) || Map({blocks, work, 0});
}

uint8_t* FixedBlocks()
{
	return g_base;
}

uint8_t* FixedWork()
{
	return g_base == nullptr ? nullptr : g_base + Round(g_at.blocks, kAlign);
}

uint8_t* FixedIndex(size_t bytes)
{
	if (g_base == nullptr || g_at.index == 0 || g_at.index != bytes)
		return nullptr;
	return g_base + Round(g_at.blocks, kAlign) + Round(g_at.work, kAlign);
}

bool FirstIndexTake()
{
	bool f = g_fresh;
	g_fresh = false;
	return f;
}
