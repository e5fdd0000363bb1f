// Index memory on Linux (platform/hosted/flatindex.h): the index's part of
// the fixed memory beside the cache's blocks (platform/linux/memory.h).
// Where the fixed memory has no part so large, as when the setting grew
// since the mapping, the index takes memory of its own.
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "platform/hosted/flatindex.h"
#include "platform/linux/memory.h"
#include "platform/os.h"

static std::unique_ptr<RecNo[]> g_own;
static size_t g_ownslots;

// Zeroed by the take, which makes all of it resident then.
static RecNo* Own(size_t want)
{
	if (g_own == nullptr || g_ownslots != want) {
		g_own.reset();
		g_ownslots = 0;
		g_own.reset(new (std::nothrow) RecNo[want]);
		if (g_own == nullptr)
			return nullptr;
		g_ownslots = want;
	}
	memset(g_own.get(), 0, want * sizeof(RecNo));
	return g_own.get();
}

RecNo* IndexMemory(size_t want)
{
	size_t bytes = want * sizeof(RecNo);
	uint8_t* part = FixedIndex(bytes);
	if (part == nullptr)
		return Own(want);
	g_own.reset();
	g_ownslots = 0;
	UseFixed(part, bytes);
	if (!FirstIndexTake())
		memset(part, 0, bytes);
	return reinterpret_cast<RecNo*>(part);
}
