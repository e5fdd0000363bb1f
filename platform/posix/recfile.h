// Record files on Linux: the state behind a RecFile, and the hooks that
// tests use to shape and look into the cache.
//
// Records are served from a fixed-size cache of the file's blocks, each a
// whole number of records, so that a record operation costs memory speed
// rather than a system call. Writes are held in the cache until a flush,
// a close, the eviction of their block, or the fatal stop; a file larger
// than the cache still works, with more system calls. The cache's size
// does not depend on the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/os.h"

struct CacheSlot {
	uint64_t block = 0;
	uint64_t stamp = 0;	// last use, for eviction of the oldest
	bool used = false;
	bool dirty = false;
	uint8_t* data = nullptr;
};

struct PosixFile {
	int fd = -1;
	uint16_t tag = 0;	// names the file in a runtime error location
	std::string path;	// the resolved Linux path
	size_t recsize = 1;
	size_t blockrecs = 1;	// records per cache block
	size_t blockbytes = 1;
	uint64_t pos = 0;	// in bytes
	uint64_t size = 0;	// in bytes, writes held in the cache included
	uint64_t recs = 0;	// whole records in size
	uint64_t ondisk = 0;	// bytes the file holds on disk
	uint64_t clock = 0;
	uint64_t reads = 0;	// blocks brought in from the file
	size_t nslots = 0;
	std::unique_ptr<uint8_t[]> mem;
	std::unique_ptr<CacheSlot[]> slots;
	CacheSlot* last = nullptr;	// the slot of the latest access
};

// The cache shape of files opened from now on: at most slots blocks of
// about blockbytes bytes each (at least one record, at least two slots)
// for a work file; a file opened for reading takes two blocks of that size.
void SetCacheShape(size_t slots, size_t blockbytes);
void DefaultCacheShape();

// True when f's cache holds writes not yet on disk.
bool HoldsWrites(RecFile& f);

// How many blocks f has brought in from the file.
uint64_t BlocksRead(RecFile& f);

// Writes back what the record files open now hold in their caches, as far
// as it goes, for the fatal stop; a failure is not reported.
void WriteBackAll();
