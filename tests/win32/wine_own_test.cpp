// The cases that are Windows' own, under Wine, held to bytes written out
// here: device names and pipes as inputs, NUL as the bulletin, a
// read-only bulletin, a tally that another run holds, a link at the
// tally's name, the board's characters in paths and arguments; and the
// unit tests built for Windows.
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

const std::string kLog = LogBytes(GeneratePaths(600, 70, true, 11));

std::string Bulletin()
{
	return BulletinText(ModelRows(kLog));
}

// A case whose log is DOWNLOAD.DAT in its directory, and that ends with
// status, standard output out, and the console after the banner.
struct Own {
	std::string what;
	std::vector<std::string> args;	// %D: the case's directory, as Z: names it
	std::vector<std::pair<std::string, std::string>> env;
	int status;
	std::string out;
	std::string console;
	std::string pipe = "";
	bool hold = false;
	size_t k = 0;
};

std::vector<Own> g_own = {
	{"CON as the log", {"1", "", "CON"}, {}, 5, StopLine(5, 2, 1), ""},
	{"nul as the log", {"1", "", "nul"}, {}, 5, StopLine(5, 2, 1), ""},
	{"Aux.dat as the log", {"1", "", "Aux.dat"}, {}, 5, StopLine(5, 2, 1), ""},
	{"COM1 as the log", {"1", "", "COM1"}, {}, 5, StopLine(5, 2, 1), ""},
	{"lpt1.txt in a directory as the log", {"1", "", "%D\\lpt1.txt"}, {}, 5, StopLine(5, 2, 1), ""},
	{"PRN: as the log", {"1", "", "PRN:"}, {}, 5, StopLine(5, 2, 1), ""},
	{"a pipe as the log", {"1", "", "\\\\.\\pipe\\varnoxel-log"}, {}, 25, StopLine(25, 2, 1), "", "varnoxel-log"},
	{"a pipe as the configuration", {"1"}, {{"DESIRE", "\\\\.\\pipe"}}, 25, StopLine(25, 1, 1), "", "config.1"},
	{"NUL as the bulletin", {"1", "NUL", "DOWNLOAD.DAT"}, {}, 0, "", kDone + "*** creating bulletin NUL .. done\r\n"},
	{"a read-only bulletin", {"1", "RO.BBS", "DOWNLOAD.DAT"}, {}, 5, StopLine(5, 4, 2),
		kDone + "*** creating bulletin RO.BBS .. "},
	{"a stale tally is replaced", {"1", "B.BBS", "DOWNLOAD.DAT"}, {}, 0, "",
		kDone + "*** creating bulletin B.BBS .. done\r\n"},
	// Wine shows a Unix symbolic link as a plain file: removed through a
	// handle, what it points to would go.
	{"a link at the tally's name", {"1", "B.BBS", "DOWNLOAD.DAT"}, {}, 5, StopLine(5, 3, 2), ""},
	{"the board's characters in the data directory and the bulletin's name", {"1", "\xC3\x84.BBS"},
		{{"DESIRE", "%D"}}, 0, "", kDone + "*** creating bulletin \x8E.BBS .. done\r\n"},
	{"a first run, held at its bulletin", {"1", "", "DOWNLOAD.DAT"}, {}, 0, Bulletin(),
		kDone + "*** creating bulletin  .. done\r\n", "", true},
	{"a second run while the first holds the tally", {"1", "TWO.BBS", "DOWNLOAD.DAT"}, {}, 5,
		StopLine(5, 3, 2), ""},
};

Own* Find(const std::string& what)
{
	for (Own& c : g_own)
		if (c.what == what)
			return &c;
	return nullptr;
}

size_t g_unit;

void AddOwn(WineSession& w)
{
	for (Own& c : g_own) {
		WinCase wc;
		wc.pipe = c.pipe;
		wc.hold = c.hold;
		c.k = w.Add(wc);
		std::string dir = w.Dir(c.k);
		WriteFileBytes(dir + "/DOWNLOAD.DAT", kLog);
		// %D: the case's directory as Windows names it.
		Marks marks = {{"%D", w.WinDir(c.k)}};
		for (const std::string& a : c.args)
			w.Case(c.k).args.push_back(Fill(a, marks));
		for (const auto& e : c.env)
			w.Case(c.k).env.push_back({e.first, Fill(e.second, marks)});
	}
	// In the held run's directory, where its tally is.
	w.Case(Find("a second run while the first holds the tally")->k).cwd = w.Dir(Find("a first run, held at its bulletin")->k);
	std::string ro = w.Dir(Find("a read-only bulletin")->k) + "/RO.BBS";
	WriteFileBytes(ro, "yesterday's\r\n");
	chmod(ro.c_str(), 0444);
	WriteFileBytes(w.Dir(Find("a stale tally is replaced")->k) + "/VARNOXEL.1", std::string(45, 's'));
	std::string link = w.Dir(Find("a link at the tally's name")->k);
	WriteFileBytes(link + "/VICTIM", "kept\r\n");
	symlink("VICTIM", (link + "/varnoxel.1").c_str());
	// The data directory \x8ERGER in code page 437 is ÄRGER on the host.
	Own& cp = *Find("the board's characters in the data directory and the bulletin's name");
	std::string home = w.Dir(cp.k);
	WriteFileBytes(home + "/CONFIG.1", ConfigFixture(w.WinDir(cp.k) + "\\\x8ERGER", 10000));
	MakeDir(home + "/\xC3\x84RGER");
	WriteFileBytes(home + "/\xC3\x84RGER/DOWNLOAD.DAT", kLog);
	WinCase unit;
	unit.program = "win32_tests.exe";
	unit.args = {"--gtest_brief=1"};
	g_unit = w.Add(unit);
}

[[maybe_unused]] const bool g_own_added = AddToWineSuite(AddOwn);

using WineOwn = WineSuite;

TEST_F(WineOwn, AsWindowsGivesIt)
{
	for (const Own& c : g_own) {
		SCOPED_TRACE(c.what);
		const WinOutcome& o = win_->Outcome(c.k);
		EXPECT_EQ(o.status, c.status) << o.line;
		EXPECT_EQ(o.out, c.out);
		EXPECT_EQ(AfterBanner(o.err), c.console);
		EXPECT_EQ(ReadFile(win_->Dir(c.k) + "/DOWNLOAD.DAT"), kLog);
	}
}

TEST_F(WineOwn, WhatTheRunsLeave)
{
	std::string d;
	d = win_->Dir(Find("a read-only bulletin")->k);
	EXPECT_EQ(ReadFile(d + "/RO.BBS"), "yesterday's\r\n");
	d = win_->Dir(Find("a stale tally is replaced")->k);
	EXPECT_FALSE(Exists(d + "/VARNOXEL.1"));
	EXPECT_EQ(ReadFile(d + "/B.BBS"), Bulletin());
	d = win_->Dir(Find("a link at the tally's name")->k);
	EXPECT_EQ(ReadFile(d + "/VICTIM"), "kept\r\n");
	char target[64] = {};
	EXPECT_GT(readlink((d + "/varnoxel.1").c_str(), target, sizeof target - 1), 0);
	EXPECT_STREQ(target, "VICTIM");
	EXPECT_FALSE(Exists(d + "/B.BBS"));
	d = win_->Dir(Find("the board's characters in the data directory and the bulletin's name")->k);
	EXPECT_EQ(ReadFile(d + "/\xC3\x84.BBS"), Bulletin());
	d = win_->Dir(Find("a first run, held at its bulletin")->k);
	EXPECT_FALSE(Exists(d + "/varnoxel.1"));
	EXPECT_FALSE(Exists(d + "/TWO.BBS"));
	for (const char* what : {"CON as the log", "a pipe as the log", "a pipe as the configuration"})
		EXPECT_EQ(ListDir(win_->Dir(Find(what)->k)).size(), 4u) << what << ": DOWNLOAD.DAT, OUT, ERR, STATUS";
}

TEST_F(WineOwn, UnitTestsBuiltForWindows)
{
	const WinOutcome& o = win_->Outcome(g_unit);
	EXPECT_EQ(o.status, 0) << o.out << o.err;
	EXPECT_NE(o.out.find("PASSED"), std::string::npos) << o.out;
}

}  // namespace
