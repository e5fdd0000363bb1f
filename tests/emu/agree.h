// The cases that every emulator's program must give as the Linux program
// does: the same board, under DOSBox and under Wine as on Linux, gives
// the same standard output, console, status, bulletin and tally. One
// table for both (tests/emu/agree_table.cpp), each row marked with the systems
// it runs on, since a few cases are one system's own (DOS's memory, the
// paths that only Windows has). Each suite lays its rows in its session,
// runs the Linux program on the same files first, takes away what it
// left, and then holds its own program's run of each row, as a test of
// its own, to what the Linux program gave.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/board.h"
#include "tests/common/launch.h"
#include "tests/dos/dos_model.h"
#include "tests/emu/harness.h"

// The systems a row runs on beside Linux.
enum class On {
	kBoth,
	kDos,
	kWindows,
};

using Env = std::vector<std::pair<std::string, std::string>>;

// The arguments and the variables' values hold marks that each suite
// fills: %B the board's directory (C:\Bn for row n's case), %b the same in
// lower case, %D the case's directory as C: names it, %F a directory on a
// full disk; Windows' own: %P the board's directory without its drive, %K
// the case's directory's name, %Z the case's directory as Z: names it, %R
// the root of C: as Z: names it, %L a path of 300 characters.
struct Agree {
	std::string what;  // and, made a name, the test's
	On on = On::kBoth;
	Ends ends = {Reach::kDone, 0};	// how it ends, worked out from its board (DOS holds it to this too)
	std::vector<std::string> args;
	Env env;
	Board board = Sample();
	std::string home;  // the board's directory; empty: C:\Bn
	std::string bulletin;  // the bulletin file: in the case's directory, or from C:\ on
	std::string plant;  // a copy of the log by this name in the case's directory
	bool full = false;  // %F is wanted: where the suite has no full disk, the row is left out
	// DOS's own: the variables in a block that RUNCASE builds, the names as
	// written; the paragraphs DOS has beyond the load and the KB of
	// extended memory free (-1: all).
	bool built = false;
	int free = -1;
	int xms = -1;
	// What the Linux program gives, so that the systems agreeing on the
	// wrong thing does not pass: its status (-1: not held) and the start of
	// its standard output.
	int status = -1;
	std::string starts;
};

const std::vector<Agree>& AgreeTable();

// The rows that run on sys, by their place in the table.
std::vector<size_t> AgreeRows(On sys);

// A row's test name: its words run together, each begun in capitals.
std::string AgreeName(size_t row);

// A row laid in a session: its case, its board, and what the Linux
// program gave on the same files.
struct Laid {
	bool out = false;  // left out, and why
	std::string why;
	size_t k = 0;
	std::string where;  // the board's directory, as C: names it
	std::string log;  // the board's log
	std::vector<std::string> args;	// the arguments, filled
	Env env;  // the variables, filled
	Outcome want;  // the Linux program's
	std::string want_bulletin;
	std::string want_tally;
};

using Marks = std::vector<std::pair<std::string, std::string>>;

std::string Fill(std::string s, const Marks& marks);

// Lays row's board for case k of s, and fills its arguments and
// variables with marks.
Laid LayBoard(CaseSession& s, size_t k, const Agree& row, Marks marks);

// Runs the Linux program on the laid row's files in the case's directory
// (drive_z: with Wine's Z: as the host's root); what that leaves is taken
// away for the system's program to make again.
void RunOnLinux(CaseSession& s, const Agree& row, Laid& l, bool drive_z);

// The tally's name for the arguments: "VARNOXEL." and the node.
std::string TallyName(const std::vector<std::string>& args);

// The bytes of the file named name in any case in dir, or "" and false;
// taken, the file is removed too. The bulletin's name is in the case's
// directory, or a path from the root of C:.
bool Look(const std::string& dir, const std::string& name, std::string* bytes, bool take = false);
bool LookBulletin(const CaseSession& s, size_t k, const std::string& name, std::string* bytes,
	bool take = false);

// The system's run of the row against the Linux program's, and the Linux
// program's against what the row says it must give.
void ExpectAgrees(const CaseSession& s, const Agree& row, const Laid& l);
