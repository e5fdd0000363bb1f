// What a run of the program must give, worked out from its board and its
// command line rather than taken from a program: the model that the
// DOSBox suite holds VARNOXEL.EXE to beside the Linux program.
#pragma once

#include <string>

// How far a run gets, and so what it shows and leaves: each stage is past
// the one before.
enum class Reach {
	kAsked,	 // the usage or the version asked for: on standard output alone
	kUsage,	 // the usage stop
	kNoHost,  // the usage stop for want of DESIRE and SYSTEM
	kOpening,  // a stop before the reading: no tally made
	kReading,  // a stop while the log is read: the tally as counted
	kBulletin,  // a stop at the bulletin: the tally sorted
	kDone,
};

// How a case ends: how far it gets, its status, and for a fatal stop
// the file and the operation its line names.
struct Ends {
	Reach reach;
	int status;
	unsigned file = 0, op = 0;
};

// The console's first two phase lines, done.
inline const std::string kDoneLines =
	"*** reading datafile .. done\r\n*** finding varnoxel files (may take a while) .. done\r\n";

// The tally that a run leaves of the whole records of log: a record for
// each name in the order first met, the name cut to twelve characters and
// zero after its length, the count little-endian and held at 65,535;
// sorted by count once the ranking has run, ties in the order first met.
std::string ModelTally(const std::string& log, bool sorted);

// The console after the banner of a run that gets as far as reach, its
// bulletin argument outbull; for the usage stop of a node given that is no
// node, its reason before the usage.
std::string ModelConsole(Reach reach, const std::string& outbull, const std::string& node = "");

// The cache takes 88 KB (5632 paragraphs) from DOS, in one block behind
// the program's own, which its block's header paragraph precedes; the
// lookup's index takes what is left after it.
constexpr int kWholeCache = 5632 + 1;

// The cache that the DOS program takes, worked out from the memory it is
// given: its slots, the bytes of each, and whether they lie in extended
// memory.
struct CacheShape {
	unsigned slots = 0;
	unsigned bytes = 0;
	bool xms = false;

	unsigned long Total() const { return static_cast<unsigned long>(slots) * bytes; }
};

// The largest free block of conventional memory, in paragraphs, holds
// para; an XMS driver has xmskb KB free in its largest block, or there is
// none (-1). Conventional memory gives slots of 4 KB, as many as fit once
// 64 KB are left free and 64 KB and a paragraph for the index, up to 1,104,
// while that leaves 22 or more; below that, 22 slots of 4 KB while there
// are 88 KB, and else 22 of as many paragraphs each as there are.
// Extended memory gives 1,104 slots of 4 KB or as many as it has room for,
// where that is 22 or more and more than conventional memory gives, and
// conventional memory holds a slot's buffer. No slot of a paragraph: no
// cache.
CacheShape ModelCache(unsigned paras, long xmskb);

// The lookup's index that the DOS program takes after its cache, from the
// same memory: its slots of four bytes, and whether they lie in extended
// memory.
struct IndexShape {
	unsigned long slots = 0;
	bool xms = false;
};

// Conventional memory gives a slot for every four bytes of what the cache
// leaves of the block, past the header paragraph of the block that it
// leaves, up to 16,384 slots (64 KB); extended memory a slot for every
// four bytes of what the cache leaves of the driver's block, up to 2^18
// (1 MB), where that is more slots than conventional memory gives.
IndexShape ModelIndex(unsigned paras, long xmskb);
