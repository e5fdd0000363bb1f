// What the board's account could plant for a run of varnoxel.exe under
// Wine, each case held to bytes written out here: the board's log and
// configuration by the other names Windows takes for them (trailing dots
// and spaces, a short name, a hard link, a link), streams, a link to
// another file or to none, a FIFO and a named pipe as the bulletin, and
// standard output or error that is the run's own log or configuration.
// The run reads a copy of the log, COPY.DAT, so that the board's own
// download.dat and config.1234 beside it are no input of the run: only
// their names guard them.
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "tests/common/support.h"
#include "tests/emu/agree.h"
#include "tests/win32/wine.h"
#include "tools/hostsim.h"

namespace {

const std::string kDone =
	"*** reading datafile .. done\r\n*** finding varnoxel files (may take a while) .. done\r\n";

const std::string kLog = LogBytes(GeneratePaths(300, 40, true, 5));
const std::string kBoardLog = "the board's own log\r\n";
const std::string kBoardConfig = "the board's own configuration\r\n";
const std::string kVictim = "another account's file\r\n";

std::string Bulletin()
{
	return BulletinText(ModelRows(kLog));
}

// The console of a run that comes to the bulletin's create, and of one
// that writes it.
std::string AtCreate(const std::string& name)
{
	return kDone + "*** creating bulletin " + name + " .. ";
}

std::string Written(const std::string& name)
{
	return AtCreate(name) + "done\r\n";
}

// A case in its directory, which holds COPY.DAT (the run's log),
// download.dat, config.1234 and CONFIG.1 (the board's) and VICTIM, and
// what plant lays beside them. %D in an argument is the case's directory
// as C: names it, %Z as Z: does.
using Plant = void (*)(const std::string& dir);

struct Guard {
	std::string what;
	std::vector<std::string> args;
	int status;
	std::string out;
	std::string console;  // after the banner
	Plant plant = nullptr;
	std::string absent;  // a file the run must not make
	std::string pipe;  // a named pipe that stands while it runs
	std::string outname = "OUT.TXT", errname = "ERR.TXT";
	bool keep = false;  // standard output and error appended to
	std::vector<std::pair<std::string, std::string>> env;
	size_t k = 0;

	Guard With(Plant p, const std::string& gone = "") const
	{
		Guard g = *this;
		g.plant = p;
		g.absent = gone;
		return g;
	}
	Guard Absent(const std::string& gone) const { return With(nullptr, gone); }
	Guard Pipe(const std::string& name) const
	{
		Guard g = *this;
		g.pipe = name;
		return g;
	}
	// Standard output or error appended to the file name in the case's
	// directory.
	Guard Appended(const std::string& o, const std::string& e) const
	{
		Guard g = *this;
		g.outname = o;
		g.errname = e;
		g.keep = true;
		return g;
	}
	Guard Env(const std::string& name, const std::string& value) const
	{
		Guard g = *this;
		g.env.push_back({name, value});
		return g;
	}
};

Guard G(std::string what, std::vector<std::string> args, int status, std::string out, std::string console)
{
	Guard g;
	g.what = std::move(what);
	g.args = std::move(args);
	g.status = status;
	g.out = std::move(out);
	g.console = std::move(console);
	return g;
}

// The bulletin by the name given, refused with code at its create: the
// stop's line names it as given, and the cause of code 5 or 123 (Windows'
// ERROR_INVALID_NAME).
Guard Refused(std::string what, const std::string& name, int code = 5)
{
	return G(std::move(what), {"1", name, "COPY.DAT"}, code, StopLine(code, 4, 2),
		::Stopped(AtCreate(name), "bulletin", name, code == 5 ? "access denied" : "invalid name"));
}

Guard Wrote(std::string what, const std::string& name)
{
	return G(std::move(what), {"1", name, "COPY.DAT"}, 0, "", Written(name));
}

void Link(const std::string& dir, const char* to, const char* name)
{
	ASSERT_EQ(symlink(to, (dir + "/" + name).c_str()), 0) << name;
}

std::vector<Guard> g_guard = {
	Refused("download.dat with a trailing dot", "download.dat."),
	Refused("download.dat with a trailing space", "download.dat "),
	Refused("DOWNLOAD.DAT with two trailing dots", "DOWNLOAD.DAT.."),
	// The short name Wine makes for config.1234.
	Refused("config.1234 by its short name", "CONF~E23.123"),
	Refused("a hard link to the board's log", "HARD.BBS").With([](const std::string& d) {
		ASSERT_EQ(link((d + "/download.dat").c_str(), (d + "/HARD.BBS").c_str()), 0);
	}),
	Refused("a link to the board's log", "TOPDL.BBS").With([](const std::string& d) {
		Link(d, "download.dat", "TOPDL.BBS");
	}),
	Refused("a link to the board's configuration", "TOPDL.BBS").With([](const std::string& d) {
		Link(d, "CONFIG.1", "TOPDL.BBS");
	}),
	// Under Wine a Unix link shows as a plain file, and has no owner to
	// ask: it is not followed.
	Refused("a link to another file", "TOPDL.BBS").With([](const std::string& d) {
		Link(d, "VICTIM", "TOPDL.BBS");
	}),
	Refused("a link to no file", "TOPDL.BBS").With([](const std::string& d) {
		Link(d, "NEWFILE", "TOPDL.BBS");
	},
		"NEWFILE"),
	Refused("the main stream of the board's log", "download.dat::$DATA", 123).Absent("download.dat::$DATA"),
	Refused("a stream of a new file", "X.BBS:ALT", 123).Absent("X.BBS:ALT"),
	Refused("a stream on a path with a drive", "%D\\X.BBS:ALT", 123).Absent("X.BBS:ALT"),
	Wrote("NUL: as the bulletin", "NUL:"),
	Refused("a FIFO as the bulletin", "FIFO.BBS").With([](const std::string& d) {
		ASSERT_EQ(mkfifo((d + "/FIFO.BBS").c_str(), 0666), 0);
	}),
	Refused("a named pipe as the bulletin", "\\\\.\\pipe\\varnoxel-bbs").Pipe("varnoxel-bbs"),
	Wrote("a longer bulletin of the night before is replaced whole", "OLD.BBS").With([](const std::string& d) {
		WriteFileBytes(d + "/OLD.BBS", std::string(20000, 'y'));
	}),
	Wrote("a bulletin on a mapped drive", "%D\\NEW.BBS"),
	// Only the link at the bulletin's own name is held to its owner.
	Wrote("a bulletin in a linked directory", "LINKED\\B.BBS").With([](const std::string& d) {
		MakeDir(d + "/REAL");
		Link(d, "REAL", "LINKED");
	}),
	// The banner comes before the log is known; nothing after it is
	// written to the log, the fatal stop's line neither.
	// The stop's console line goes to a standard error that is no input.
	G("standard output appended to the log", {"1", "", "COPY.DAT"}, 5, kLog, ::Stopped("", "download log", "COPY.DAT", "access denied")).Appended("COPY.DAT", "ERR.TXT"),
	G("standard error appended to the log", {"1", "", "COPY.DAT"}, 5, StopLine(5, 2, 1), "").Appended("OUT.TXT", "COPY.DAT"),
	G("standard output appended to the configuration", {"1"}, 5, kBoardConfig, ::Stopped("", "node configuration", "%Z\\config.1", "access denied")).Appended("CONFIG.1", "ERR.TXT").Env("DESIRE", "%Z"),
	G("standard error appended to the configuration", {"1"}, 5, StopLine(5, 1, 1), "").Appended("OUT.TXT", "CONFIG.1").Env("DESIRE", "%Z"),
};

void AddGuard(WineSession& w)
{
	for (Guard& g : g_guard) {
		WinCase c;
		c.pipe = g.pipe;
		c.out = g.outname;
		c.err = g.errname;
		c.keep = g.keep;
		g.k = w.Add(c);
		std::string dir = w.Dir(g.k);
		WriteFileBytes(dir + "/COPY.DAT", kLog);
		WriteFileBytes(dir + "/download.dat", kBoardLog);
		WriteFileBytes(dir + "/config.1234", kBoardConfig);
		WriteFileBytes(dir + "/CONFIG.1", kBoardConfig);
		WriteFileBytes(dir + "/VICTIM", kVictim);
		if (g.plant != nullptr)
			g.plant(dir);
		// %D: the case's directory as C: names it, %Z: as Z: does.
		Marks marks = {{"%D", w.DosDir(g.k)}, {"%Z", w.WinDir(g.k)}};
		for (const std::string& a : g.args)
			w.Case(g.k).args.push_back(Fill(a, marks));
		for (const auto& e : g.env)
			w.Case(g.k).env.push_back({e.first, Fill(e.second, marks)});
		g.console = Fill(g.console, marks);
	}
}

[[maybe_unused]] const bool g_guard_added = AddToWineSuite(AddGuard);

using WineGuard = WineSuite;

TEST_F(WineGuard, RefusedBeforeAByteIsWritten)
{
	for (const Guard& g : g_guard) {
		SCOPED_TRACE(g.what);
		const WinOutcome& o = win_->Outcome(g.k);
		std::string dir = win_->Dir(g.k);
		EXPECT_EQ(o.status, g.status) << o.line;
		EXPECT_EQ(o.out, g.out);
		if (g.errname == "ERR.TXT") {
			EXPECT_EQ(AfterBanner(o.err), g.console);
		}
		EXPECT_EQ(ReadFile(dir + "/download.dat"), kBoardLog);
		EXPECT_EQ(ReadFile(dir + "/config.1234"), kBoardConfig);
		EXPECT_EQ(ReadFile(dir + "/VICTIM"), kVictim);
		if (g.errname != "COPY.DAT") {
			EXPECT_EQ(ReadFile(dir + "/COPY.DAT"), kLog);
		}
		if (g.errname != "CONFIG.1") {
			EXPECT_EQ(ReadFile(dir + "/CONFIG.1"), kBoardConfig);
		}
		if (!g.absent.empty()) {
			EXPECT_FALSE(Exists(dir + "/" + g.absent));
		}
	}
}

// A standard error that is the log or the configuration has the banner,
// written before the file was known, and nothing after it.
TEST_F(WineGuard, OnlyTheBannerBeforeTheFileIsKnown)
{
	for (const Guard& g : g_guard) {
		if (g.errname == "ERR.TXT")
			continue;
		SCOPED_TRACE(g.what);
		std::string was = g.errname == "COPY.DAT" ? kLog : kBoardConfig;
		std::string now = ReadFile(win_->Dir(g.k) + "/" + g.errname);
		ASSERT_GT(now.size(), was.size());
		EXPECT_EQ(now.substr(0, was.size()), was);
		EXPECT_EQ(AfterBanner(now.substr(was.size())), "");
	}
}

TEST_F(WineGuard, WhatTheWrittenRunsLeave)
{
	auto dir = [&](const char* what) {
		for (const Guard& g : g_guard)
			if (g.what == what)
				return win_->Dir(g.k);
		return std::string();
	};
	EXPECT_EQ(ReadFile(dir("a longer bulletin of the night before is replaced whole") + "/OLD.BBS"), Bulletin());
	EXPECT_EQ(ReadFile(dir("a bulletin on a mapped drive") + "/NEW.BBS"), Bulletin());
	EXPECT_EQ(ReadFile(dir("a bulletin in a linked directory") + "/REAL/B.BBS"), Bulletin());
	struct stat st;
	ASSERT_EQ(lstat((dir("a link to another file") + "/TOPDL.BBS").c_str(), &st), 0);
	EXPECT_TRUE(S_ISLNK(st.st_mode));
	ASSERT_EQ(lstat((dir("a hard link to the board's log") + "/HARD.BBS").c_str(), &st), 0);
	EXPECT_EQ(st.st_nlink, 2u);
}

// Wine makes the handles of a Unix process's own redirection files that
// tell their file index but not their volume; the log is known by it all
// the same, and the stop's line does not overwrite its first record.
TEST_F(WineGuard, StandardOutputOfTheUnixProcessAsTheLog)
{
	std::string dir = win_->Root() + "/DIRECT";
	MakeDir(dir);
	WriteFileBytes(dir + "/COPY.DAT", kLog);
	::Outcome o = win_->Direct({"1", "", "COPY.DAT"}, dir, dir + "/COPY.DAT");
	EXPECT_EQ(o.status, 5) << o.out;
	EXPECT_TRUE(ReadFile(dir + "/COPY.DAT") == kLog) << "the log is written over";
	EXPECT_EQ(AfterBanner(o.err), ::Stopped("", "download log", "COPY.DAT", "access denied"));
}

}  // namespace
