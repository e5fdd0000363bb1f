// The cases that are Windows' own, under Wine, held to bytes written out
// here: device names and pipes as inputs, NUL as the bulletin, a
// read-only bulletin, a tally that another run holds, a link at the
// tally's name, the board's characters in paths and arguments; what the
// board's account could plant at the inputs (Unix links, which Wine
// cannot tell the owner of and which are not followed; Unix devices and
// FIFOs, refused before they are opened), a device by a name that is no
// device's as the bulletin, a log past what the record numbers count;
// and the unit tests built for Windows.
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/inotify.h>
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

// A log that no caller may see, beside the board's.
const std::string kSecret = LogBytes({"C:\\ROOT\\SECRET.TXT", "C:\\ROOT\\SHADOW.TXT"});

std::string Bulletin()
{
	return BulletinText(ModelRows(kLog));
}

// What a case lays in its directory beside its log.
using Plant = void (*)(const std::string& dir);

// A case whose log is DOWNLOAD.DAT in its directory, and that ends with
// status, standard output out, and the console after the banner; plant
// lays its other files, and the devices and FIFOs it makes are inputs,
// never to be opened, unless it gives them as the bulletin.
struct Own {
	std::string what;
	std::vector<std::string> args;	// %D: the case's directory, as Z: names it
	std::vector<std::pair<std::string, std::string>> env;
	int status;
	std::string out;
	std::string console;
	std::string pipe = "";
	bool hold = false;
	Plant plant = nullptr;
	size_t k = 0;
};

// The stop's line: Windows names each file by the path it was given (%D
// filled as in the arguments).
const std::string kDenied = "access denied";
const std::string kNotAFile = "seek error, not a file: a pipe, a FIFO or a socket";

std::string Log(const std::string& path, const std::string& cause = kDenied)
{
	return Stopped("", "download log", path, cause);
}

void Link(const std::string& dir, const char* to, const char* name)
{
	ASSERT_EQ(symlink(to, (dir + "/" + name).c_str()), 0) << name;
}

void Device(const std::string& dir, const char* name)
{
	ASSERT_TRUE(MakeFullDevice(dir + "/" + name)) << name;
}

// A home, a configuration beside it and SECRET.DAT, for links to lead to.
void Home(const std::string& dir)
{
	MakeDir(dir + "/HOME");
	WriteFileBytes(dir + "/CONFIG.1", ConfigFixture("C:\\DATA", 10000));
	WriteFileBytes(dir + "/SECRET.DAT", kSecret);
}

std::vector<Own> g_own = {
	{"CON as the log", {"1", "", "CON"}, {}, 5, StopLine(5, 2, 1), Log("CON")},
	{"nul as the log", {"1", "", "nul"}, {}, 5, StopLine(5, 2, 1), Log("nul")},
	{"Aux.dat as the log", {"1", "", "Aux.dat"}, {}, 5, StopLine(5, 2, 1), Log("Aux.dat")},
	{"COM1 as the log", {"1", "", "COM1"}, {}, 5, StopLine(5, 2, 1), Log("COM1")},
	{"lpt1.txt in a directory as the log", {"1", "", "%D\\lpt1.txt"}, {}, 5, StopLine(5, 2, 1),
		Log("%D\\lpt1.txt")},
	{"PRN: as the log", {"1", "", "PRN:"}, {}, 5, StopLine(5, 2, 1), Log("PRN:")},
	{"a pipe as the log", {"1", "", "\\\\.\\pipe\\varnoxel-log"}, {}, 25, StopLine(25, 2, 1),
		Log("\\\\.\\pipe\\varnoxel-log", kNotAFile), "varnoxel-log"},
	{"a pipe as the configuration", {"1"}, {{"DESIRE", "\\\\.\\pipe"}}, 25, StopLine(25, 1, 1),
		Stopped("", "node configuration", "\\\\.\\pipe\\config.1", kNotAFile), "config.1"},
	{"NUL as the bulletin", {"1", "NUL", "DOWNLOAD.DAT"}, {}, 0, "", kDone + "*** creating bulletin NUL .. done\r\n"},
	{"a read-only bulletin", {"1", "RO.BBS", "DOWNLOAD.DAT"}, {}, 5, StopLine(5, 4, 2),
		Stopped(kDone + "*** creating bulletin RO.BBS .. ", "bulletin", "RO.BBS", kDenied)},
	{"a stale tally is replaced", {"1", "B.BBS", "DOWNLOAD.DAT"}, {}, 0, "",
		kDone + "*** creating bulletin B.BBS .. done\r\n"},
	// Wine shows a Unix symbolic link as a plain file: removed through a
	// handle, what it points to would go.
	{"a link at the tally's name", {"1", "B.BBS", "DOWNLOAD.DAT"}, {}, 5, StopLine(5, 3, 2),
		Stopped("", "tally", "varnoxel.1", kDenied)},
	{"the board's characters in the data directory and the bulletin's name", {"1", "\xC3\x84.BBS"},
		{{"DESIRE", "%D"}}, 0, "", kDone + "*** creating bulletin \x8E.BBS .. done\r\n"},
	{"a first run, held at its bulletin", {"1", "", "DOWNLOAD.DAT"}, {}, 0, Bulletin(),
		kDone + "*** creating bulletin  .. done\r\n", "", true},
	{"a second run while the first holds the tally", {"1", "TWO.BBS", "DOWNLOAD.DAT"}, {}, 5,
		StopLine(5, 3, 2), Stopped("", "tally", "varnoxel.1", kDenied)},
	{"a Unix link at the log", {"1", "", "LINK.DAT"}, {}, 5, StopLine(5, 2, 1), Log("LINK.DAT"), "", false,
		[](const std::string& d) {
			Home(d);
			Link(d, "SECRET.DAT", "LINK.DAT");
		}},
	{"a Unix link at the configuration", {"1"}, {{"DESIRE", "%D\\HOME"}}, 5, StopLine(5, 1, 1),
		Stopped("", "node configuration", "%D\\HOME\\config.1", kDenied), "", false,
		[](const std::string& d) {
			Home(d);
			Link(d, "../CONFIG.1", "HOME/CONFIG.1");
		}},
	{"a Unix link to a directory on the way to the log", {"1", "", "LINKED\\DOWNLOAD.DAT"}, {}, 5,
		StopLine(5, 2, 1), Log("LINKED\\DOWNLOAD.DAT"), "", false,
		[](const std::string& d) {
			MakeDir(d + "/REAL");
			WriteFileBytes(d + "/REAL/DOWNLOAD.DAT", kSecret);
			Link(d, "REAL", "LINKED");
		}},
	{"a Unix device as the log", {"1", "", "DEV.DAT"}, {}, 5, StopLine(5, 2, 1), Log("DEV.DAT"), "", false,
		[](const std::string& d) { Device(d, "DEV.DAT"); }},
	{"a Unix link to a device as the log", {"1", "", "LINK.DAT"}, {}, 5, StopLine(5, 2, 1), Log("LINK.DAT"), "",
		false,
		[](const std::string& d) {
			Device(d, "DEV");
			Link(d, "DEV", "LINK.DAT");
		}},
	{"a Unix device as the configuration", {"1"}, {{"DESIRE", "%D\\HOME"}}, 5, StopLine(5, 1, 1),
		Stopped("", "node configuration", "%D\\HOME\\config.1", kDenied), "", false,
		[](const std::string& d) {
			Home(d);
			Device(d, "HOME/CONFIG.1");
		}},
	// Wine shows a FIFO as it shows a device: no attributes without an
	// open, which it is refused before.
	{"a FIFO as the log", {"1", "", "FIFO.DAT"}, {}, 5, StopLine(5, 2, 1), Log("FIFO.DAT"), "", false,
		[](const std::string& d) { ASSERT_EQ(mkfifo((d + "/FIFO.DAT").c_str(), 0600), 0); }},
	{"a device by a name that is no device's as the bulletin", {"1", "DEV.BBS", "DOWNLOAD.DAT"}, {}, 5,
		StopLine(5, 4, 2), Stopped(kDone + "*** creating bulletin DEV.BBS .. ", "bulletin", "DEV.BBS", kDenied), "",
		false,
		[](const std::string& d) { Device(d, "DEV.BBS"); }},
	{"a Unix link to a device as the bulletin", {"1", "LINK.BBS", "DOWNLOAD.DAT"}, {}, 5, StopLine(5, 4, 2),
		Stopped(kDone + "*** creating bulletin LINK.BBS .. ", "bulletin", "LINK.BBS", kDenied), "", false,
		[](const std::string& d) {
			Device(d, "DEV.BBS");
			Link(d, "DEV.BBS", "LINK.BBS");
		}},
	{"a log past what the record numbers count", {"1", "", "BIG.DAT"}, {}, 104, StopLine(104, 2, 1),
		Log("BIG.DAT", "too large, more records than a record number counts"), "",
		false, [](const std::string& d) {
			WriteFileBytes(d + "/BIG.DAT", "");
			ASSERT_EQ(truncate((d + "/BIG.DAT").c_str(), 1LL << 40), 0) << strerror(errno);
		}},
};

// Watches the devices and FIFOs that the cases give as inputs for being
// opened, from their making to the cases' end: each watch's case.
int g_watch = -1;
std::map<int, std::string> g_watched;

void Watch(const Own& c, const std::string& dir)
{
	for (const char* f : {"DEV", "DEV.DAT", "HOME/CONFIG.1", "FIFO.DAT"}) {
		struct stat st;
		if (lstat((dir + "/" + f).c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)))
			g_watched[inotify_add_watch(g_watch, (dir + "/" + f).c_str(), IN_OPEN)] = c.what;
	}
}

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
	g_watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
	for (Own& c : g_own) {
		WinCase wc;
		wc.pipe = c.pipe;
		wc.hold = c.hold;
		c.k = w.Add(wc);
		std::string dir = w.Dir(c.k);
		WriteFileBytes(dir + "/DOWNLOAD.DAT", kLog);
		if (c.plant != nullptr) {
			c.plant(dir);
			Watch(c, dir);
		}
		// %D: the case's directory as Windows names it.
		Marks marks = {{"%D", w.WinDir(c.k)}};
		for (const std::string& a : c.args)
			w.Case(c.k).args.push_back(Fill(a, marks));
		for (const auto& e : c.env)
			w.Case(c.k).env.push_back({e.first, Fill(e.second, marks)});
		c.console = Fill(c.console, marks);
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

// An input is looked at before it is opened: Wine opens a Unix device or
// FIFO at any open of it. A device given as the bulletin is opened, to be
// written, and refused by its kind then: it is not watched.
TEST_F(WineOwn, NoDeviceOrFifoIsOpenedAsAnInput)
{
	ASSERT_FALSE(g_watched.empty());
	char buf[4096];
	for (ssize_t n; (n = read(g_watch, buf, sizeof buf)) > 0;)
		for (char* p = buf; p < buf + n;) {
			auto* e = reinterpret_cast<struct inotify_event*>(p);
			ADD_FAILURE() << g_watched[e->wd] << ": opened";
			p += sizeof *e + e->len;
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
