// Running the built programs from a test: a scratch directory of the
// test's own, a launch with the standard handles, limits and environment
// the test gives, and what the run gave back.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

struct Scratch {
	std::string dir;
	Scratch();
	~Scratch();
	std::string operator/(const std::string& name) const { return dir + "/" + name; }
};

struct Outcome {
	int status = -1;  // exit status, or 128 + signal
	long peak_kib = 0;  // peak resident size
	std::string out;
	std::string err;
};

struct Launch {
	std::vector<std::string> args;	// args[0] is the program
	std::string cwd;
	std::map<std::string, std::string> env;	 // the whole environment
	std::string in;	 // standard input
	bool close_stdin = false;
	bool close_stdout = false;
	bool close_stderr = false;
	std::string stdout_file;  // standard output on this file, when given
	std::string stderr_file;  // standard error on this file, when given
	bool append = false;  // those two opened to append (>>), not at their start (1<>)
	bool close_stdout_read = false;	 // a reader that has gone: a broken pipe
	int nofile = -1;  // RLIMIT_NOFILE, when >= 0
	long long fsize = -1;  // RLIMIT_FSIZE in bytes, when >= 0
	long long as = -1;  // RLIMIT_AS in bytes, when >= 0
	unsigned timeout = 120;	 // seconds before SIGALRM ends a run that hangs
	// In a mount namespace of the run's own where the machine's paths are
	// copies (tests/common/devices.h), as every program under test runs;
	// false only for a command of the test's own whose mount the test
	// itself must see.
	bool copies = true;
};

// A list of arguments or of the environment as execve takes it: the
// strings, and pointers to them ended by a null, good while the list
// lasts. Made before a fork, so that the child only passes it on.
struct ExecList {
	std::vector<std::string> strings;
	std::vector<char*> ptrs;
	explicit ExecList(std::vector<std::string> all);
	// The environment's NAME=value strings.
	explicit ExecList(const std::map<std::string, std::string>& env);
	ExecList(const ExecList&) = delete;
	ExecList& operator=(const ExecList&) = delete;
	char** data() { return ptrs.data(); }
	char* operator[](size_t i) const { return ptrs[i]; }
	size_t size() const { return ptrs.size(); }  // the null at the end counted
};

// A launch of args (args[0] the program) in the directory cwd.
Launch InDir(const std::string& cwd, std::vector<std::string> args);

Outcome Execute(const Launch& l);

// The command that Execute runs each program in ("" for none): the
// emulator of a cross build, or VARNOXEL_EMULATOR where set.
const char* Emulator();

// args as Execute runs them from the directory cwd: in the emulator, if
// any, from the first word that names a program for the tests' processor.
std::vector<std::string> EmulatedArgs(const std::vector<std::string>& args, const std::string& cwd);
