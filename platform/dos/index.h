// The DOS index memory's part in the split of conventional memory, and its
// way out (platform/dos/index.cpp).
#pragma once

#include <stdint.h>

// The most conventional memory the index takes: 16,384 slots of four
// bytes, 64 KB, one segment. At three quarters full they index 12,288
// names, a board of 10,000 with room to spare. The cache leaves this much
// beside its reserve where it can (platform/dos/blocks.cpp).
constexpr uint16_t kIndexParas = 4096;

// Whether the index lies in extended memory; whether its slots past
// conventional memory's lie in the scratch file.
bool IndexInXms();
bool IndexInFile();

// Gives the index's extended memory block back to the driver: on every
// way out of the program, as the cache's (platform/dos/blocks.h). False
// where the driver refused.
bool FreeIndex();
