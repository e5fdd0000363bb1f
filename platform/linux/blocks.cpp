// Block memory on Linux: the cache's blocks, the work memory and the index
// in the fixed memory (platform/linux/memory.h), mapped at once for their
// caps when the blocks are taken, with no record file open; how much of
// each a run takes is the sizing's (platform/hosted/sizing.h).
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/hosted/sizing.h"
#include "platform/linux/memory.h"

bool ReserveBlocks(size_t most, size_t least)
{
	return MapFixed({most, WorkCapBytes(), IndexCapBytes()}, {least, WorkFirstBytes(), IndexFirstBytes()});
}

size_t BlocksReserved()
{
	return FixedSizes().blocks;
}

uint8_t* CommitBlocks(size_t bytes)
{
	UseFixed(FixedBlocks(), bytes);
	return FixedBlocks();
}

uint8_t* TakeWork(size_t want, size_t* got)
{
	uint8_t* w = FixedWork();
	if (w == nullptr)
		return nullptr;
	*got = std::min(want, FixedSizes().work);
	UseFixed(w, *got);
	return w;
}
