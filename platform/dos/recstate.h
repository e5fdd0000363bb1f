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

// The states are zero when unused, so that their arrays need no
// constructor to run at the start.
struct Window {
	bool bound;	// to the far block slot, which it copies
	bool dirty;
	uint8_t slot;
	uint32_t block;
	uint8_t data[kBlockMax];
};

struct RecState {
	bool open;
	bool reading;	// opened for reading: read through, once
	uint16_t handle;
	uint16_t tag;	// names the file in a runtime error location
	unsigned recsize;
	unsigned blockrecs;
	unsigned blockbytes;
	uint32_t pos;	// in bytes
	uint32_t size;	// in bytes, writes held in the cache included
	uint32_t ondisk;	// bytes the file holds on disk
	uint32_t reads;	// blocks read from the disk since the open
	Window win[2];
	uint8_t last;	// the window of the latest access
};

extern RecState g_rec[kRecFiles];

struct RecFile;

// The blocks of f read from the disk since it was opened.
uint32_t BlocksRead(RecFile& f);

// Writes back what the open record files hold, as far as it goes: the
// fatal stop's last service, so failures are not reported.
void FlushAllRecs();
