// The block cache of the record files, one for every system: a pool of
// slots in the system's block memory (platform/records/blocks.h), shared by the
// files open, each slot holding one block of one file, a whole number of
// its records. A file holds views of the blocks of its latest two
// accesses, so that a pointer into either stays good (os.h's PeekRecs);
// no other access takes their slots. Writes are held in the slots until a
// flush, a close, the eviction of their block, or the fatal stop.
//
// Shared rather than split between the files: DOS's memory is scarce and
// the work file needs every slot the log does not. The log needs two, and
// its policy keeps it to them (see Victim in cache.cpp).
#pragma once

#include <stdint.h>

#include "platform/os.h"
#include "platform/records/blocks.h"
#include "platform/records/raw.h"

// The record files open at once, at most: the configuration or the log,
// the tally, and room to spare, where the system's slots and views allow
// (two of each for every file).
constexpr unsigned kRecFiles = 4;

// The least slots and views the cache takes: two of each for each of the
// two files a run holds open at once, the log and the tally. Every
// system gives more (Linux and Windows four slots at the least and any
// number of views, DOS 22 slots and four views); a smaller shape is no
// memory for the cache (kDosNoMemory).
constexpr unsigned kLeastViews = 4;

// The blocks of a file in memory that its table holds (cache.cpp, rule 10):
// as many as the cache has slots, where the memory is addressed as it lies;
// none on DOS, whose views are copies.
#if defined(VARNOXEL_DOS)
constexpr unsigned kTableBlocks = 0;
#else
constexpr unsigned kTableBlocks = kSlotsMax;
#endif

struct View {
	bool bound;  // to slot, holding block
	bool changed;  // written since it was taken or last given back
	unsigned lo, hi;  // the bytes written then, from lo up to hi
	uint16_t slot;
	FileOff block;
	uint8_t* p;
};

// The states are zero when unused, so that their arrays need no
// constructor to run at the start.
struct RecState {
	bool open;
	bool reading;  // opened for reading
	int raw;  // the system's name for the file (platform/records/raw.h)
	FileCode filecode;  // names the file in a runtime error location
	unsigned recsize;
	unsigned blockrecs;
	unsigned blockbytes;
	FileOff pos;  // in bytes
	FileOff size;  // in bytes, writes held in the cache included
	FileOff ondisk;	 // bytes the file holds on disk
	FileOff recs;  // whole records in size
	FileOff seekmax;  // the last record whose position an offset holds
	uint32_t reads;	 // blocks read from the file since its open
	View views[2];
	uint8_t last;  // views[last] is the latest access's
	// In memory (rule 10): its blocks that slots hold are found in its
	// table, and a peek of one costs its address, a change a store.
	bool inmemory;
	uint32_t tablerecs;  // the records of the blocks the table can hold
	uint32_t near;	// the records a peek looks for there: 0 out of memory
	uint64_t per;  // below tablerecs, k / blockrecs is k * per >> shift
	unsigned shift;
	uint8_t** where;  // its table: where each block lies; null: in no slot
	uint8_t* dirty;	 // and its blocks' dirty bits
	uint32_t seen[2];  // the blocks of its latest two peeks, the latest first
	uint8_t* seenat[2];  // where they lie; null: none
	uint32_t endblock;  // the block of its end, after an append
	uint8_t* endat;	 // where it lies; null: none
};

// The state of file fi (below kRecFiles), the cache's own.
RecState& FileState(int fi);

// Readies the cache for a file of recsize-byte records; returns kDosOk or
// the code. Then BlockBytes is the most a block may hold, and FilesMax the
// files that may be open, two slots and two views for each.
DosCode ReadyCache(unsigned recsize);
unsigned BlockBytes();
unsigned FilesMax();

// File fi's view of its block b, which becomes the latest access; the view
// of the access before stays.
View& Access(int fi, FileOff b);

// Where record k of fi lies in memory when a slot holds its block and the
// system addresses its slots as they lie, else null; nothing else changes.
const uint8_t* Resident(int fi, RecNo k);

// Starts fi, just created, in memory where the system's memory allows
// (cache.cpp, rule 10).
void StartInMemory(int fi);

// The records of f that a peek may find in its table, once its records
// have changed: those of blocks the table can hold, while it is in memory.
inline void NearInMemory(RecState& f)
{
	if (f.inmemory)
		f.near = f.recs < f.tablerecs ? static_cast<uint32_t>(f.recs) : f.tablerecs;
}

// Record k of f, a file in memory, where it lies, and its block in *b,
// when a slot holds the block; else null, as for any file out of memory.
inline uint8_t* InMemoryAt(const RecState& f, RecNo k, uint32_t* b)
{
	if (k >= f.near)
		return nullptr;
	*b = static_cast<uint32_t>(static_cast<uint64_t>(k) * f.per >> f.shift);
	uint8_t* p = f.where[*b];
	return p != nullptr ? p + (k - *b * f.blockrecs) * f.recsize : nullptr;
}

// The latest peek's block, and the one before, which stays (os.h's
// PeekRecs).
inline void SeenInMemory(RecState& f, uint32_t b, uint8_t* at)
{
	if (f.seenat[0] == at)
		return;
	f.seen[1] = f.seen[0];
	f.seenat[1] = f.seenat[0];
	f.seen[0] = b;
	f.seenat[0] = at;
}

// Record k of f, a file in memory whose block a slot holds, where it
// lies, with *run as PeekRecs gives it, and the block noted as the latest
// peek's; null, and nothing changed, otherwise.
inline uint8_t* PeekInMemory(RecState& f, RecNo k, unsigned* run)
{
	uint32_t b;
	uint8_t* p = InMemoryAt(f, k, &b);
	if (p == nullptr)
		return nullptr;
	SeenInMemory(f, b, f.where[b]);
	unsigned left = f.blockrecs - static_cast<unsigned>(k - b * f.blockrecs);
	*run = left < f.recs - k ? left : static_cast<unsigned>(f.recs - k);
	return p;
}

// A change of the record at p, which the latest peek of f or the one
// before gave, marked by its block's bit in the table; false, and nothing
// marked, where f is not in memory or p lies in neither.
inline bool MarkInMemory(RecState& f, const uint8_t* p)
{
	for (unsigned j = 0; j < 2; j++) {
		uintptr_t at = reinterpret_cast<uintptr_t>(f.seenat[j]);
		if (at != 0 && reinterpret_cast<uintptr_t>(p) - at < f.blockbytes) {
			f.dirty[f.seen[j]] = 1;
			return true;
		}
	}
	return false;
}

// A change through v, to be written back.
void MarkView(View& v, unsigned from, unsigned n);

// Whether fi's blocks hold writes not yet in the file.
bool AnyDirty(int fi);

// Writes what fi holds to the file, in block order, so that a file
// extended by several blocks grows on disk without holes. Returns kDosOk,
// or the code of the first write that failed, where it stops.
DosCode FlushFile(int fi);

// Gives back fi's views and forgets its blocks, which hold no writes.
void DropFile(int fi);
