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

// Where block b of fi lies in memory when a slot holds it and the system
// addresses its slots as they lie, else null; nothing else changes.
const uint8_t* Resident(int fi, FileOff b);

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
