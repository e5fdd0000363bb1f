// What the DOSBox, FreeDOS and Wine suites share: a session runs a batch
// of cases in one start of its machine, each in its own directory
// C:\CASES\Knnn below the session's drive C:, and reads back what each
// gave; test files add their cases through adders registered at start-up
// (static initialisers), and the first test that asks for a suite's
// sessions builds them all from those adders and runs them at once, each
// machine in a thread of its own. A suite's tests skip where its machine
// or its build is missing, and fail instead where the suite is required
// (VARNOXEL_REQUIRE_DOS=1 and the like).
#pragma once

#include <cstdio>
#include <exception>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/common/support.h"

// The environment's value of name, or fallback where it is unset or empty.
std::string FromEnv(const char* name, const std::string& fallback);

// The first of names found on PATH and then in extra (colon-separated
// directories), or empty.
std::string OnPath(const std::vector<std::string>& names, const std::string& extra = "");

// Whether the suite named by the variable var must run: var=1.
bool Required(const char* var);

// How long a machine may run: it is ended where it has shown no progress
// for stall seconds (its own signs of work: a screen not seen before, a
// disk's reads and writes, a case's files), or has run for ceiling
// seconds in all, a bound for a machine that loops while it seems to work.
// A slow machine that goes on working is never ended for its pace.
struct Watch {
	unsigned stall;
	unsigned ceiling;
};

// How a watched run ended: its exit status (128 + the signal), or why
// the watch ended it.
struct Watched {
	int status = -1;
	std::string ended;  // empty, or "no progress for 45 s" and the like
};

// Runs args (args[0] the program's path) in the directory cwd, with env
// (empty: this process's), its standard input empty and its output and
// error to the file log, in a process group of its own that the watch
// ends whole. Every tenth of a second progress() tells whether the
// machine has done something new since it was last asked.
Watched RunWatched(const std::vector<std::string>& args, const std::string& cwd,
	const std::map<std::string, std::string>& env, const std::string& log, const Watch& watch,
	const std::function<bool()>& progress);

// The names and sizes of the files in dirs, for a machine whose cases
// write the host's files as they run: a change is its progress.
std::string FilesIn(const std::vector<std::string>& dirs);

// The first of dirs that holds no status file of its case's runner
// (STATUS.TXT, not empty), or dirs.size(): for a machine that stopped,
// the case it stopped in.
size_t FirstWithoutStatus(const std::vector<std::string>& dirs);

// What every machine's case names: the program, the variables set for
// it, its working directory and its standard handles.
struct RunnerCase {
	std::string program;
	std::vector<std::pair<std::string, std::string>> env;
	std::string cwd;  // below the case's directory; empty: that one
	std::string out = "OUT.TXT";  // handle 1, in the case's directory, or "-": closed
	std::string err = "ERR.TXT";  // handle 2
};

// What a case gave: its runner's status line and the exit status it
// holds, and what its standard output and console got.
struct CaseOutcome {
	int status = -1;  // exit status; -1 when the program did not run
	std::string line;  // the runner's status line
	std::string out;  // what handle 1 got, when it went to a file of the case
	std::string err;  // what handle 2 got, likewise
};

class CaseSession {
public:
	// The case's directory on the host, and as the machine's C: names it.
	std::string Dir(size_t k) const;
	std::string DosDir(size_t k) const;

	// The host directory that is drive C:.
	std::string Root() const { return s_ / "C"; }

	// The host path of the DOS path dos on C: ("C:\\BBS\\CONFIG.1"), its
	// directories made, for a board's files.
	std::string OnHost(const std::string& dos) const;

	const CaseOutcome& Outcome(size_t k) const { return done_.at(k); }

	double seconds = 0;  // the machine's runs, wall-clock time

protected:
	CaseSession();
	// Makes the directory of the next case, k.
	void MakeCase(size_t k) const;
	// The outcome the runner left in dir: its status file STATUS.TXT, and
	// the host files out and err (empty: none).
	static CaseOutcome Read(const std::string& dir, const std::string& out, const std::string& err);

	Scratch s_;
	std::vector<CaseOutcome> done_;
};

// Skips the test with why where why is not empty, or fails it where the
// suite is required; true when the test is to go on.
bool Ready(const std::string& why, bool required);

// Fails the test where a machine failed (failed says how); true when it
// is to go on.
bool Ran(const std::string& failed);

// A suite's sessions of type S, slots of them: each slot's adders, and the
// sessions made, filled and run once, all at once. S has Count(), Run()
// and Summary(slot), the line that says how its run went.
template <class S>
class Sessions {
public:
	using Adder = void (*)(S& s);

	explicit Sessions(size_t slots)
	    : adders_(slots), made_(slots), why_(slots) {}

	bool Add(size_t slot, Adder add)
	{
		adders_.at(slot).push_back(add);
		return true;
	}

	// The session of slot, made by make for each slot the first time,
	// with every adder's cases, and run; a slot with no cases is not.
	// Null where none can run (available false); *failed says why a
	// machine failed.
	S* Get(size_t slot, bool available, const std::function<std::unique_ptr<S>(size_t)>& make,
		std::string* failed)
	{
		if (!ran_ && available) {
			ran_ = true;
			std::vector<std::thread> runs;
			for (size_t i = 0; i < made_.size(); i++) {
				made_[i] = make(i);
				for (Adder add : adders_[i])
					add(*made_[i]);
				if (made_[i]->Count() == 0)
					continue;
				runs.emplace_back([this, i] {
					try {
						made_[i]->Run();
					} catch (const std::exception& e) {
						why_[i] = e.what();
					}
				});
			}
			for (std::thread& t : runs)
				t.join();
			for (size_t i = 0; i < made_.size(); i++)
				printf("%s\n", made_[i]->Summary(i).c_str());
		}
		*failed = why_.at(slot);
		return made_.at(slot).get();
	}

	size_t Slots() const { return made_.size(); }
	const S* Made(size_t slot) const { return made_.at(slot).get(); }

private:
	std::vector<std::vector<Adder>> adders_;
	std::vector<std::unique_ptr<S>> made_;
	std::vector<std::string> why_;
	bool ran_ = false;
};

// Why none of the suite's sessions can run here, or empty: each suite's
// program defines it, for the suites' one main (tests/emu/main.cpp).
std::string SuiteUnavailable();
