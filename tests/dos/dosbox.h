// DOS programs of the DOS build run on a DOS machine, headless: every case
// of a session in one run of the machine, each through RUNCASE.EXE, which
// gives its standard output, its console (handle 2) and its exact exit
// status. Every .EXE of the DOS build is copied to C:\. The machine is
// DOSBox, or FreeDOS's kernel booted in QEMU (tests/dos/freedos.h): the cases,
// their files and their outcomes are the same for both.
//
// The session's scratch directory is drive C: (for FreeDOS, the contents
// of a hard disk image made from it before the boot and read back after). Each case has its own
// directory C:\CASES\Knnn, which is also its working directory unless the
// case names one below it; tests lay out the case's files there (Dir)
// before Run.
#pragma once

#include <cstddef>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "tests/emu/harness.h"

// Keys typed through QEMU's monitor, once, when the screen shows text on
// a line of its case's own (below the line that the session's batch shows
// as the case starts, CaseLine): sendkey's names, blank-separated
// ("ctrl-c").
struct ScreenKeys {
	std::string text;
	std::string keys;
};

struct DosCase : RunnerCase {
	DosCase() { program = "PROBE.EXE"; }  // of the DOS build, run from the root of C:
	std::string tail;  // its command tail
	// The strings of an environment block that RUNCASE builds and gives
	// the program instead of a copy of its own, the names as they stand
	// ("desire=C:\\BBS"), as a program that builds its own block leaves
	// them; empty: none.
	std::vector<std::string> block;
	int free = -1;	// paragraphs left free beyond the load; -1: all
	int xms = -1;  // KB of extended memory left free; -1: all
	// Shell lines that the session's batch runs in the case's directory
	// instead of RUNCASE, as a sysop's batch would (CALL of a batch file,
	// a change of drive); the session returns to C: after them. The
	// outcome then has no status.
	std::vector<std::string> shell;
	std::vector<ScreenKeys> keys;  // FreeDOS: typed while the case runs
};

// The line that a FreeDOS session's batch shows as its case k starts: the
// screen's lines below it are that case's.
std::string CaseLine(size_t k);

// The machine of a session.
enum class DosMachine {
	kDosBox,
	kFreeDos,
};

// What a FreeDOS session's machine has beside its boot floppy A: and its
// hard disk C: (tests/dos/freedos.cpp).
enum class FloppyB {
	kReadOnly,  // B:, a write-protected floppy, an empty FAT12 disk
	kEmpty,	 // B:, a drive with no disk in it
	kNone,	// no second drive: B: is DOS's second name for A:
};

struct FreeDosSetup {
	FloppyB b = FloppyB::kReadOnly;
	bool himem = true;  // HimemX, an XMS 3.0 driver, loaded from CONFIG.SYS
	bool brk = false;  // BREAK=ON: DOS checks for a break at most calls
	std::vector<std::string> readonly;  // DOS paths on C: given the read-only attribute
	std::vector<std::string> bfiles;  // host files copied onto the write-protected floppy B:
	// A second hard disk, D:, holding this host file alone, whose sector
	// bad sectors into the file fails every read; empty: none. (QEMU's
	// floppy reads a failed sector as zeros; its IDE disk reports it.)
	std::string dfile;
	unsigned bad = 0;
	// A boot is ended when its machine has not moved for stall seconds:
	// a case at work changes much of its memory, or its screen, one that
	// waits for a key or retries a call for ever does not
	// (tests/dos/freedos.cpp).
	Watch watch = {45, 900};
};

using DosOutcome = CaseOutcome;

class DosSession : public CaseSession {
public:
	// Why no session can run here (no dosbox, no DOS build; for FreeDOS,
	// no qemu-system-i386, mtools or FreeDOS files), or empty.
	static std::string Unavailable(DosMachine m = DosMachine::kDosBox);

	// A DOSBox session on a machine with an XMS driver, as DOSBox has by
	// default, or without one.
	explicit DosSession(bool xms = true);
	// A FreeDOS session.
	explicit DosSession(const FreeDosSetup& setup);

	size_t Add(const DosCase& c);
	DosCase& Case(size_t k) { return cases_.at(k); }
	size_t Count() const { return cases_.size(); }

	// A drive of its own holding a floppy with one cluster (1 KB) free,
	// or as many as asked, whose first write past them stores less than
	// it was given; returns its letter and colon. One cluster stays free
	// because DOSBox 0.74 lets an empty file's first write succeed on a
	// disk with none.
	std::string FullDisk(unsigned free_clusters = 1);

	// A drive of its own that is the host directory dir; returns its
	// letter and colon.
	std::string Mount(const std::string& dir);

	// A FreeDOS session's machine, to change before Run.
	FreeDosSetup& Setup() { return setup_; }

	// Runs every case; throws when the machine fails or hangs.
	void Run();
	// How the run went, for the session of the suite's slot given.
	std::string Summary(size_t slot) const;

	std::string screen;  // FreeDOS: the text screen at the end

private:
	void RunDosBox();
	void RunFreeDos();
	// Each case's working directory on the host, where its runner leaves
	// its status and its handles' files.
	std::vector<std::string> CaseDirs() const;
	std::string SoFar(size_t k, const std::string& dir) const;
	std::string Stopped(const std::vector<std::string>& dirs) const;
	void UnreadableDisk(std::vector<std::string>& args);

	bool xms_;
	DosMachine machine_ = DosMachine::kDosBox;
	FreeDosSetup setup_;
	std::vector<DosCase> cases_;
	std::vector<std::string> disks_;  // imgmount lines
	char drive_ = 'D';
};

// The suite's two sessions: on a machine with an XMS driver, and on one
// without (tests/emu/harness.h), so that the whole suite takes two DOSBox
// runs. Null when no session can run here; *failed says when DOSBox
// failed.
using DosAdder = void (*)(DosSession& box);
bool AddToSuite(DosAdder add, bool xms = true);
DosSession* SuiteSession(std::string* failed, bool xms = true);

// The tests of the suite's sessions: skipped where no session can run,
// unless VARNOXEL_REQUIRE_DOS=1, and failed where DOSBox failed.
class DosSuite : public ::testing::Test {
protected:
	DosSession* box_ = nullptr;  // the session with an XMS driver
	DosSession* plain_ = nullptr;  // and the one without

	void SetUp() override
	{
		if (!Ready(DosSession::Unavailable(), Required("VARNOXEL_REQUIRE_DOS")))
			return;
		std::string failed, plain;
		box_ = SuiteSession(&failed);
		plain_ = SuiteSession(&plain, false);
		Ran(failed + plain);
	}
};

// The paragraphs DOS gives the .EXE of the DOS build named exe to load
// it, from its header: its PSP, its image and the minimum it asks for.
unsigned LoadParagraphs(const std::string& exe);
