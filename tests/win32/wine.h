// Programs of the Windows build run under Wine: every case of a session
// through wincase.exe (tests/win32/wincase.cpp), which gives each its
// command line, working directory, environment and standard handles and
// writes its exact exit status, so that a whole batch of cases takes one
// start of Wine (Direct starts one of its own, for a case that needs the
// handles Wine makes of a Unix process's own). One Wine server stays up
// for the session.
//
// Each case has its own directory, CASES/Knnn under the session's root,
// which the programs see as drive C: (VARNOXEL_DRIVE_C), and which is its
// working directory. Tests lay out a case's files there before Run.
#pragma once

#include <cstddef>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/launch.h"
#include "tests/emu/harness.h"

struct WinCase : RunnerCase {
	// Of the Windows build, or a Windows path (C:\windows\system32\cmd.exe).
	WinCase() { program = "varnoxel.exe"; }
	std::vector<std::string> args;	// UTF-8; the environment beside VARNOXEL_DRIVE_C
	// cwd: the working directory on the host, or a Windows path; empty: the case's.
	std::string pipe;  // a named pipe \\.\pipe\<pipe> stands while it runs
	bool hold = false;  // standard output a pipe read once the next case has run
	bool keep = false;  // out and err not emptied, written at their end (>>)
};

using WinOutcome = CaseOutcome;

class WineSession : public CaseSession {
public:
	// Why no session can run here (no Wine, no Windows build), or empty.
	static std::string Unavailable();

	WineSession();
	~WineSession();

	size_t Add(const WinCase& c);
	WinCase& Case(size_t k) { return cases_.at(k); }
	size_t Count() const { return cases_.size(); }

	// The case's directory as Windows names it.
	std::string WinDir(size_t k) const { return WinPath(Dir(k)); }

	// A host path as Windows under Wine names it, on its drive Z:.
	static std::string WinPath(const std::string& host);

	// A directory on a disk that has no room left, as C: names it, made
	// once for the session: a file system of one page in memory, mounted
	// and filled. Empty where no file system can be mounted here (it
	// needs root).
	std::string FullDisk();

	// A program of the Windows build, by its place in the build.
	static std::string Program(const std::string& name);

	// Runs every case; throws when Wine fails.
	void Run();
	// How the run went, the server's start included.
	std::string Summary(size_t slot) const;

	// Runs varnoxel.exe with args in the host directory cwd by a start of
	// Wine of its own, its standard output the host file out opened for
	// writing at its start (as the shell's 1<> does), its standard error
	// taken: the handles Wine makes of a Unix process's own.
	::Outcome Direct(const std::vector<std::string>& args, const std::string& cwd, const std::string& out);

	// Runs wincase.exe on the list at the host path list by a start of
	// Wine of its own, its standard output to the host file out: its exit
	// status, and what it said on its standard error.
	::Outcome Runner(const std::string& list, const std::string& out);

	unsigned starts = 0;  // how many times Wine started

private:
	std::vector<WinCase> cases_;
	bool server_ = false;
	bool mounted_ = false;
};

// The suite's one session, built from every adder the test files
// register and run once (tests/emu/harness.h).
using WinAdder = void (*)(WineSession& w);
bool AddToWineSuite(WinAdder add);
WineSession* WineSuiteSession(std::string* failed);

// The tests of the suite's session: skipped where none can run, unless
// VARNOXEL_REQUIRE_WINDOWS=1, and failed where Wine failed.
class WineSuite : public ::testing::Test {
protected:
	WineSession* win_ = nullptr;

	void SetUp() override
	{
		if (!Ready(WineSession::Unavailable(), Required("VARNOXEL_REQUIRE_WINDOWS")))
			return;
		std::string failed;
		win_ = WineSuiteSession(&failed);
		Ran(failed);
	}
};
