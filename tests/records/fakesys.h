// A system of the test's own below the record layer (platform/records/raw.h
// and platform/records/blocks.h), in the manner of a virtual file system:
// files in memory; block memory whose views are its slots, as on Linux, or
// copies given out a few at a time, as on DOS; os.h's work memory and index
// memory; each file's block reads and writes recorded, so that a test of
// the cache's policy says what was read; a fault at the Nth call of a kind,
// once or from then on; and a check of every rule of the seam that the
// layer must keep.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/records/raw.h"
#include "platform/util/where.h"

enum class Call {
	kOpen,
	kCreate,
	kSize,
	kRead,
	kWrite,
	kClose,
	kDelete,
};
constexpr int kCallKinds = 7;

struct FakeFile {
	std::string bytes;
	unsigned reads = 0;  // RawRead, into the program's own memory
	std::vector<FileOff> blockreads;  // the offsets of RawReadBlock, in turn
	std::vector<FileOff> blockwrites;  // and of RawWriteBlock
};

struct FakeMemory {
	unsigned slots;
	unsigned bytes;
	bool copying;  // views are copies, as DOS's
	unsigned views;	 // given out at once, when copying
	bool none = false;  // there is no memory to take
	unsigned work = 2048;  // bytes of work memory, filled with a mark at the start
	// Slots of index memory that a take gives, each take zeroing them as
	// the seam says; 0: none, and the lookup scans the tally.
	unsigned index = 0;
	// Files read where they lie (platform/records/raw.h's RawMap): each map
	// a copy of the file's bytes as they are when it is made, marked once
	// it is given back; the map numbered refuse (from 1) and every one
	// after it refused. Without maps, every map is refused.
	bool maps = false;
	long refuse = 0;
};

struct Fault {
	Call kind = Call::kOpen;
	long at = 0;  // the call of that kind that fails, from 1; 0: none
	bool persistent = false;  // and every one after it
	int code = 0;  // 0: a read or write that moves half its bytes
};

namespace fake {

// Starts afresh: no files, no calls, no fault, the memory given.
void Reset(const FakeMemory& memory);

std::map<std::string, FakeFile>& Files();
void SetFault(const Fault& f);
// How many calls of the kind the layer has made.
long Calls(Call kind);
// The file of the first call that failed, "" before one.
const std::string& FaultedFile();
// The slots the layer has loaded or zeroed.
const std::set<unsigned>& SlotsUsed();
// How many maps there have been, and how many are out now.
long Maps();
long MapsOut();
// How many index takes there have been, and the slots the last gave.
unsigned IndexTakes();
const std::vector<uint32_t>& IndexSlots();  // record numbers, os.h's RecNo
// Whatever the layer did against the seam's rules.
std::vector<std::string>& Misuses();

// What the fatal stop does after its write-back; without it, the stop
// ends the test's process.
void OnStop(std::function<void(int code, Where where)> f);

}  // namespace fake
