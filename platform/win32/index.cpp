// Index memory on Windows (platform/hosted/flatindex.h): one region of
// slots, reserved once for the cap and committed as far as each take
// needs, zero where it was never used and zeroed again where it was.
#include <stddef.h>

#include "platform/hosted/flatindex.h"
#include "platform/hosted/sizing.h"
#include "platform/os.h"
#include "platform/win32/memory.h"

static Region g_region;
static size_t g_used;  // bytes that a take gave before: not zero now

RecNo* IndexMemory(size_t want)
{
	size_t bytes = want * sizeof(RecNo);
	if (Reserve(g_region, IndexCapBytes()) == nullptr || !Commit(g_region, bytes))
		return nullptr;
	__builtin_memset(g_region.p, 0, g_used < bytes ? g_used : bytes);
	g_used = bytes;
	return reinterpret_cast<RecNo*>(g_region.p);
}
