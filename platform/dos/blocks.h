// Block memory on DOS (platform/blocks.h): the cache's slots in one block
// of memory taken from DOS (int 21h 48h) beyond the data segment, which no
// plain pointer reaches, and their views, copies in the data segment; and
// os.h's work memory, in the data segment too.
#pragma once

#include <stdint.h>

// The segment of slot s.
uint16_t SlotSeg(unsigned s);

// The memory taken in bytes, 0 before its first use.
uint32_t CacheBytes();
