// Files of fixed-size records.
//
// Positions and sizes count whole records (bytes divided by the record
// size, rounded down); the end of the file is reached when the byte
// position reaches the file's size in bytes. Every operation either does
// what it says or ends the run through the fatal stop, so callers never
// see an error.
//
// Records are served from a fixed-size cache of the file's blocks, each a
// whole number of records, so that a record operation costs memory speed
// rather than a system call. Writes are held in the cache until Flush,
// Close, or the eviction of their block; a file larger than the cache still
// works, just with more system calls. The cache's size does not depend on
// the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/fatal.h"

struct CacheSlot {
	uint64_t block = 0;
	uint64_t stamp = 0;	// last use, for eviction of the oldest
	bool used = false;
	bool dirty = false;
	uint8_t* data = nullptr;
};

struct RecFile {
	int fd = -1;
	uint16_t tag = 0;	// names the file in a runtime error location
	std::string path;	// the resolved Linux path
	size_t recsize = 1;
	size_t blockrecs = 1;	// records per cache block
	size_t blockbytes = 1;
	uint64_t pos = 0;	// in bytes
	uint64_t size = 0;	// in bytes, writes held in the cache included
	uint64_t ondisk = 0;	// bytes the file holds on disk
	uint64_t clock = 0;
	size_t nslots = 0;
	std::unique_ptr<uint8_t[]> mem;
	std::unique_ptr<CacheSlot[]> slots;
	CacheSlot* last = nullptr;	// the slot of the latest access
};

// The cache shape of files opened from now on: at most slots blocks of
// about blockbytes bytes each (at least one record, at least two slots).
void SetCacheShape(size_t slots, size_t blockbytes);

// Opens the existing regular file at DOS path dos for reading, without
// waiting should it be a pipe. A pipe or socket is refused with "seek
// error", a directory or a device with "access denied", as on DOS.
void OpenRec(RecFile& f, const std::string& dos, size_t recsize, uint16_t tag);

// Creates the work file at dos for reading and writing, empty, replacing
// any file of that name, private and locked (see CreateWorkFile).
void CreateRec(RecFile& f, const std::string& dos, size_t recsize, uint16_t tag);

uint64_t RecCount(const RecFile& f);
uint64_t RecPos(const RecFile& f);
bool RecEof(const RecFile& f);
void SeekRec(RecFile& f, uint64_t k);

// Reads n records at the position into buf and advances past them; fewer
// than n whole records before the end of the file is a short read.
void ReadRecs(RecFile& f, void* buf, size_t n);

// Writes n records from buf at the position and advances past them,
// extending the file where they pass its end.
void WriteRecs(RecFile& f, const void* buf, size_t n);

// Record k (k < RecCount) where it lies in the cache, and in *run the
// number of records from k to the end of its block or of the file. The
// pointer stays valid while at most one other block is brought in: the
// block of the access before always stays. A caller that changes records
// there calls MarkWritten with a pointer into them before the next access.
uint8_t* PeekRecs(RecFile& f, uint64_t k, uint64_t* run);
void MarkWritten(RecFile& f, const uint8_t* p);

// Writes every held write to the file.
void FlushRec(RecFile& f);

// Flushes and closes the file.
void CloseRec(RecFile& f);

// Writes back what the record files open now hold in their caches, as far
// as it goes, for the fatal stop; a failure is not reported.
void WriteBackAll();

// Deletes the file at the Linux path.
void EraseFile(const std::string& path, uint16_t tag);
