// Address space on Windows (platform/win32/memory.h), from VirtualAlloc.
#include "platform/win32/memory.h"
#include "platform/win32/win.h"

uint8_t* Reserve(Region& r, size_t bytes)
{
	if (r.p != nullptr && r.reserved == bytes)
		return r.p;
	if (r.p != nullptr)
		VirtualFree(r.p, 0, MEM_RELEASE);
	r = {};
	r.p = static_cast<uint8_t*>(VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_READWRITE));
	if (r.p != nullptr)
		r.reserved = bytes;
	return r.p;
}

// Pages that the system zeroes as they are first touched.
bool Commit(Region& r, size_t bytes)
{
	if (bytes <= r.committed)
		return true;
	if (bytes > r.reserved || VirtualAlloc(r.p, bytes, MEM_COMMIT, PAGE_READWRITE) == nullptr)
		return false;
	r.committed = bytes;
	return true;
}
