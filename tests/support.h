// Helpers for tests that run the built programs in a scratch directory.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "platform/util/text.h"
#include "tally/log.h"

struct Scratch {
	std::string dir;
	Scratch();
	~Scratch();
	std::string operator/(const std::string& name) const { return dir + "/" + name; }
};

struct Outcome {
	int status = -1;	// exit status, or 128 + signal
	long peak_kib = 0;	// peak resident size
	std::string out;
	std::string err;
};

struct Launch {
	std::vector<std::string> args;	// args[0] is the program
	std::string cwd;
	std::map<std::string, std::string> env;	// the whole environment
	std::string in;			// standard input
	bool close_stdin = false;
	bool close_stdout = false;
	bool close_stderr = false;
	std::string stdout_file;	// standard output on this file, when given
	std::string stderr_file;	// standard error on this file, when given
	bool append = false;		// those two opened to append (>>), not at their start (1<>)
	bool close_stdout_read = false;	// a reader that has gone: a broken pipe
	int nofile = -1;		// RLIMIT_NOFILE, when >= 0
	long long fsize = -1;		// RLIMIT_FSIZE in bytes, when >= 0
	long long as = -1;		// RLIMIT_AS in bytes, when >= 0
	unsigned timeout = 120;		// seconds before SIGALRM ends a run that hangs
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

// The CR LF lines of text; a last line without its end is kept too.
std::vector<std::string> Lines(const std::string& text);

// A name as its bulletin cell shows it: each byte below 32, byte 127 and
// every "@" as "?", every other byte as it is.
std::string ShownName(const std::string& name);

// A ranking row built independently of the program, with printf; a null
// name is an absent rank.
std::string Row(unsigned i, const char* a, unsigned ca, const char* b, unsigned cb);

// A whole bulletin around the ten ranking rows given: the frame, the art
// and the signature, written out here byte for byte.
std::string BulletinText(const std::vector<std::string>& rows);

// The ten ranking rows that the bulletin of log (its whole records) must
// hold, worked out with a map and a stable sort.
std::vector<std::string> ModelRows(const std::string& log);

// A node configuration file of size bytes whose data directory is datadir,
// made here with the layout's offsets written out (the length at 723, the
// text from 724), so that a wrong offset in the program is caught rather
// than shared. The host's own bytes around it are neither zero nor text.
std::string ConfigFixture(const std::string& datadir, size_t size);

// Makes at path a device node that works as /dev/full does, so that a
// test never writes to, creates or removes the machine's own: every
// write fails with "no space left on device". False where no such node
// can be made (it needs root) or opened (a file system mounted nodev).
bool MakeFullDevice(const std::string& path);

// A Unix socket bound at path, as a service of the machine would have one
// there; its descriptor, or -1 with errno set.
int BindSocket(const std::string& path);

// Runs fn in a child process with a mount namespace of its own: what fn
// mounts no other process sees, and it goes when the child ends. Returns
// fn's text; *made is false, and fn does not run, where no such namespace
// can be made here (it needs root, allowed to mount).
std::string InOwnMounts(const std::function<std::string()>& fn, bool* made);

std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
void MakeDir(const std::string& path);

// The runtime error line for code at file:op, written out here with printf.
std::string StopLine(int code, unsigned file, unsigned op);

// The console after its five banner lines, whatever they hold.
std::string AfterBanner(const std::string& console);

// The host path under root/C of a path from the root of an emulator's C:
// (C:\A\B.DAT), its directories made; anything else throws.
std::string UnderDriveC(const std::string& root, const std::string& dos);
std::vector<std::string> ListDir(const std::string& dir);

// Between the program's texts and the tests' strings.
Text ToText(const std::string& s);
std::string Str(const Text& t);
std::string Str(Span s);
Span ToSpan(const std::string& s);
