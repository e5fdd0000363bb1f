// What a run of the program must give, worked out from its board and its
// command line rather than taken from a program: the model that the
// DOSBox suite holds VARNOXEL.EXE to beside the Linux program.
#pragma once

#include <string>

// How far a run gets, and so what it shows and leaves: each stage is past
// the one before.
enum class Reach {
	kUsage,		// the usage stop
	kNoHost,	// the usage stop for want of DESIRE and SYSTEM
	kOpening,	// a stop before the reading: no tally made
	kReading,	// a stop while the log is read: the tally as counted
	kBulletin,	// a stop at the bulletin: the tally sorted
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
// bulletin argument outbull.
std::string ModelConsole(Reach reach, const std::string& outbull);
