#include "tests/win32/wine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <stdexcept>
#include <unistd.h>
#include <utility>

#include "tests/common/support.h"
#include "tools/hostsim.h"

// The named variable's program, or else the first of names on PATH, or
// else Debian's place for it: the wine64 package keeps its programs in
// /usr/lib/wine.
static std::string Tool(const char* var, const std::vector<std::string>& names)
{
	std::string found = FromEnv(var, OnPath(names, "/usr/lib/wine"));
	return found.empty() ? names[0] : found;
}

static std::string Wine()
{
	return Tool("WINE", {"wine64", "wine"});
}

// A start of Wine on args, its address space laid out the same every time
// (setarch -R, which its processes inherit): each new Windows process
// maps the shared user data at one fixed address, which a randomised
// layout now and then had taken already ("failed to map the shared user
// data: c0000018" in Wine's output), so that its start failed with
// ERROR_INTERNAL_ERROR (1359) and a case did not run.
static std::vector<std::string> StartOfWine(const std::vector<std::string>& args)
{
	std::vector<std::string> start = {"/usr/bin/setarch", "-R", Wine()};
	start.insert(start.end(), args.begin(), args.end());
	return start;
}

static std::string WineServer()
{
	return Tool("WINESERVER", {"wineserver"});
}

// A case ends in seconds; the unit tests, the longest, write their lines
// as they go. A session whose cases make or grow no file for 45 seconds
// has stopped.
constexpr Watch kWineWatch = {45, 900};

static std::string WindowsBuild()
{
	return FromEnv("VARNOXEL_WINDOWS_BUILD", WINDOWS_BUILD);
}

static std::string Prefix()
{
	return FromEnv("VARNOXEL_WINEPREFIX", WINE_PREFIX);
}

std::string WineSession::Program(const std::string& name)
{
	if (name == "wincase.exe" || name == "win32_tests.exe")
		return WindowsBuild() + "/tests/win32/" + name;
	return WindowsBuild() + "/" + name;
}

// Made at its first use: the adders are registered by other files'
// static initialisers.
static Sessions<WineSession>& Suite()
{
	static Sessions<WineSession> suite(1);
	return suite;
}

bool AddToWineSuite(WinAdder add)
{
	return Suite().Add(0, add);
}

WineSession* WineSuiteSession(std::string* failed)
{
	return Suite().Get(
		0, WineSession::Unavailable().empty(),
		[](size_t) { return std::make_unique<WineSession>(); }, failed);
}

std::string WineSession::Summary(size_t) const
{
	char line[80];
	snprintf(line, sizeof line, "Wine ran %zu cases in %.2f s, started %u times", Count(), seconds, starts);
	return line;
}

std::string WineSession::Unavailable()
{
	if (access(Wine().c_str(), X_OK) != 0)
		return "no wine64 at '" + Wine() + "' (install Debian's wine64, or set WINE)";
	for (const char* exe : {"varnoxel.exe", "wincase.exe", "win32_tests.exe"})
		if (!Exists(Program(exe)))
			return "no " + std::string(exe) + " in '" + WindowsBuild() +
			       "' (cmake --preset windows && cmake --build --preset windows, or set VARNOXEL_WINDOWS_BUILD)";
	return "";
}

std::string WineSession::WinPath(const std::string& host)
{
	std::string w = "Z:" + host;
	for (char& c : w)
		if (c == '/')
			c = '\\';
	return w;
}

// Wine's settings: its prefix, made once and kept in the build; no debug
// output; no offer to install Mono or Gecko while the prefix is made; and
// host file names in UTF-8.
static std::map<std::string, std::string> WineEnv()
{
	return {{"WINEPREFIX", Prefix()}, {"WINEDEBUG", "-all"}, {"WINEDLLOVERRIDES", "mscoree,mshtml="},
		{"HOME", FromEnv("HOME", "/root")},
		{"LANG", "C.UTF-8"}, {"PATH", FromEnv("PATH", "/usr/bin:/bin")}};
}

static std::string Quoted(const std::string& s)
{
	std::string q = "'";
	for (char c : s)
		q += c == '\'' ? std::string("'\\''") : std::string(1, c);
	return q + "'";
}

WineSession::WineSession() = default;

// The server, started for the session and kept up by -p, goes with it,
// and so does the full disk.
WineSession::~WineSession()
{
	if (mounted_) {
		Launch l;
		l.args = {"/bin/umount", Root() + "/FULL"};
		l.copies = false;
		Execute(l);
	}
	if (server_) {
		Launch l;
		l.args = {WineServer(), "-k"};
		l.env = WineEnv();
		Execute(l);
	}
}

std::string WineSession::FullDisk()
{
	if (!mounted_) {
		MakeDir(Root() + "/FULL");
		Launch l;
		l.args = {"/bin/mount", "-t", "tmpfs", "-o", "size=4k,mode=0777", "tmpfs", Root() + "/FULL"};
		l.copies = false;
		if (Execute(l).status != 0)
			return "";
		mounted_ = true;
		WriteFileBytes(Root() + "/FULL/FILL", std::string(4096, 'f'));
	}
	return "C:\\FULL";
}

size_t WineSession::Add(const WinCase& c)
{
	cases_.push_back(c);
	MakeCase(cases_.size() - 1);
	return cases_.size() - 1;
}

// A path that is Windows' already (C:\windows\system32\cmd.exe), not the
// host's.
static bool Windows(const std::string& path)
{
	return path.size() > 1 && path[1] == ':';
}

static std::string Handle(const std::string& dir, const std::string& name)
{
	return name == "-" ? "-" : WineSession::WinPath(dir + "/" + name);
}

void WineSession::Run()
{
	auto t0 = std::chrono::steady_clock::now();
	std::string l;
	for (size_t k = 0; k < cases_.size(); k++) {
		const WinCase& c = cases_[k];
		l += "RUN " + (Windows(c.program) ? c.program : WinPath(Program(c.program))) + "\n";
		for (const std::string& a : c.args)
			l += "ARG " + a + "\n";
		l += "CWD " + (c.cwd.empty() ? WinDir(k) : Windows(c.cwd) ? c.cwd
									  : WinPath(c.cwd)) +
		     "\n";
		l += "ENV VARNOXEL_DRIVE_C=" + WinPath(Root()) + "\n";
		for (const auto& e : c.env)
			l += "ENV " + e.first + "=" + e.second + "\n";
		l += "OUT " + Handle(Dir(k), c.out) + "\nERR " + Handle(Dir(k), c.err) + "\n";
		if (!c.pipe.empty())
			l += "PIPE " + c.pipe + "\n";
		if (c.hold)
			l += "HOLD\n";
		if (c.keep)
			l += "KEEP\n";
		l += "STATUS " + WinPath(Dir(k) + "/STATUS.TXT") + "\nGO\n";
	}
	// A server already up for the prefix is used as it is, and left up.
	Launch server;
	server.args = {"/bin/sh", "-c",
		"mkdir -p " + Quoted(Prefix()) + " && " + Quoted(WineServer()) + " -p </dev/null >/dev/null 2>&1"};
	server.env = WineEnv();
	server_ = Execute(server).status == 0;
	std::string list = s_ / "cases.txt";
	WriteFileBytes(list, l);
	// Wine's own output goes to a file: the processes it leaves beside its
	// server would hold a pipe open. It holds wincase's word on what it
	// could not do for a case, and Wine's own errors.
	std::string log = s_ / "wine.log";
	std::map<std::string, std::string> env = WineEnv();
	env["WINEDEBUG"] = "-all,err+all";
	std::vector<std::string> dirs;
	for (size_t k = 0; k < cases_.size(); k++)
		dirs.push_back(Dir(k));
	std::string files = FilesIn(dirs);
	starts++;
	Watched w = RunWatched(StartOfWine({WinPath(Program("wincase.exe")), WinPath(list)}), s_.dir, env, log, kWineWatch,
		[&] {
			std::string now = FilesIn(dirs);
			return now != files && (files = now, true);
		});
	seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
	std::string said = ReadFile(log);
	if (!said.empty())
		printf("Wine's output:\n%s", said.c_str());
	size_t stopped = FirstWithoutStatus(dirs);
	std::string in = stopped == dirs.size() ? "" : ", in case " + WinDir(stopped) + " (" + cases_[stopped].program + ")";
	if (!w.ended.empty())
		throw std::runtime_error("Wine stopped: " + w.ended + in + "; Wine's output:\n" + said);
	if (w.status != 0)
		throw std::runtime_error("wine wincase.exe exited " + std::to_string(w.status) + in + ": " + said);
	if (stopped != dirs.size())
		throw std::runtime_error("Wine ended without a status" + in + ": " + said);
	done_.assign(cases_.size(), WinOutcome());
	for (size_t k = 0; k < cases_.size(); k++) {
		const WinCase& c = cases_[k];
		done_[k] = Read(Dir(k), c.out == "-" ? "" : Dir(k) + "/" + c.out, c.err == "-" ? "" : Dir(k) + "/" + c.err);
	}
}

::Outcome WineSession::Direct(const std::vector<std::string>& args, const std::string& cwd, const std::string& out)
{
	Launch l;
	l.args = StartOfWine({WinPath(Program("varnoxel.exe"))});
	l.args.insert(l.args.end(), args.begin(), args.end());
	l.cwd = cwd;
	for (const auto& e : WineEnv())
		l.env[e.first] = e.second;
	l.stdout_file = out;
	l.close_stdin = true;
	starts++;
	return Execute(l);
}

::Outcome WineSession::Runner(const std::string& list, const std::string& out)
{
	Launch l;
	l.args = StartOfWine({WinPath(Program("wincase.exe")), WinPath(list)});
	for (const auto& e : WineEnv())
		l.env[e.first] = e.second;
	WriteFileBytes(out, "");
	l.stdout_file = out;
	l.close_stdin = true;
	starts++;
	return Execute(l);
}
