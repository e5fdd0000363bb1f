// The state of an open record file. Its blocks live in the far cache
// (platform/dos/cache.h); the records a caller reads, writes or peeks at are
// served from two near windows, copies of the blocks of the latest two
// accesses, because the program reaches only its own data segment
// through a plain pointer. A window keeps its far block from being
// evicted and is copied back into it, when written, before another block
// takes its place and before the file is flushed.
#pragma once

#include <stdint.h>

constexpr unsigned kRecFiles = 2;
constexpr unsigned kBlockMax = 4096;

struct Window {
	int8_t slot = -1;	// the far block it copies; -1: none
	bool dirty = false;
	uint32_t block = 0;
	uint8_t data[kBlockMax];
};

struct RecState {
	bool open = false;
	uint16_t handle = 0;
	uint16_t tag = 0;	// names the file in a runtime error location
	unsigned recsize = 1;
	unsigned blockrecs = 1;
	unsigned blockbytes = 1;
	uint32_t pos = 0;	// in bytes
	uint32_t size = 0;	// in bytes, writes held in the cache included
	uint32_t ondisk = 0;	// bytes the file holds on disk
	Window win[2];
	uint8_t last = 0;	// the window of the latest access
};

extern RecState g_rec[kRecFiles];

// Writes back what the open record files hold, as far as it goes: the
// fatal stop's last service, so failures are not reported.
void FlushAllRecs();
