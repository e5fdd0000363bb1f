// Block memory on Windows: the cache's blocks and the work memory, each a
// region of address space from VirtualAlloc reserved for its cap and
// committed as far as the sizing (platform/hosted/sizing.h) needs, so that
// only what the run uses of it is memory.
#include <stddef.h>
#include <stdint.h>

#include "platform/hosted/sizing.h"
#include "platform/win32/memory.h"

static Region g_blocks;
static Region g_work;

// Where the cap's address space is not there, the shape before any
// sizing's may be.
bool ReserveBlocks(size_t most, size_t least)
{
	return Reserve(g_blocks, most) != nullptr || Reserve(g_blocks, least) != nullptr;
}

size_t BlocksReserved()
{
	return g_blocks.reserved;
}

uint8_t* CommitBlocks(size_t bytes)
{
	return Commit(g_blocks, bytes) ? g_blocks.p : nullptr;
}

uint8_t* TakeWork(size_t want, size_t* got)
{
	if (Reserve(g_work, WorkCapBytes()) == nullptr || !Commit(g_work, want))
		return nullptr;
	*got = want;
	return g_work.p;
}
