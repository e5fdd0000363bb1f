// End-to-end runs of the built program in a scratch directory: standard
// output, the console, the exit status and the files left behind: the data
// directory found through the host's configuration.
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "tests/common/support.h"
#include "tools/hostsim.h"
#include "tests/e2e/run.h"

namespace {

using namespace e2e;

// --- the data directory lookup ---

class Lookup : public Run {
protected:
	// A home with config.1 pointing at data/, which holds the log.
	void Board(const std::string& home, size_t configsize = 10000)
	{
		// Directories are made before the files in them. The configuration holds the path of
		// data/, so a run given no log argument reaches the log only through home. At 10,000 bytes
		// it has the smallest size that ConfigurationSizes finds accepted.
		MakeDir(s / home);
		MakeDir(s / "data");
		WriteFileBytes(s / home + "/config.1", ConfigFixture(s / "data", configsize));
		Log("data/download.dat", {"C:\\Z\\Z.ZIP"});
	}

	// Runs the program with env assigned over whatever environment Cmd gave the launch. The
	// default argument names neither a bulletin nor a log, so the bulletin goes to standard output
	// and the log has to be found through the host.
	Outcome GoEnv(std::map<std::string, std::string> env, std::vector<std::string> args = {"1"})
	{
		Launch l = Cmd(args);
		l.env = env;
		return Execute(l);
	}

	// The bulletin for Board's log: its single path C:\Z\Z.ZIP is listed under its last part, with
	// a count of 1, and the other rows stay empty.
	std::vector<std::string> ZRows()
	{
		std::vector<std::string> rows = EmptyRows();
		rows[0] = Row(1, "Z.ZIP", 1, nullptr, 0);
		return rows;
	}
};

// SYSTEM names a directory that is not there, so the run can succeed only if DESIRE is taken
// first.
TEST_F(Lookup, ThroughDesire)
{
	Board("home");
	Outcome o = GoEnv({{"DESIRE", s / "home"}, {"SYSTEM", s / "nowhere"}});
	EXPECT_EQ(o.status, 0) << o.out;
	EXPECT_EQ(AfterBanner(o.err), Complete(""));
	ExpectBulletin(o.out, ZRows());
	// A finished run leaves nothing of its own in the scratch directory.
	EXPECT_EQ(ListDir(s.dir), (std::vector<std::string>{"data", "home"}));
}

// A DESIRE that is set but empty counts the same as one not set: both runs go on to SYSTEM.
TEST_F(Lookup, ThroughSystemWhenDesireIsEmpty)
{
	Board("sys");
	Outcome o = GoEnv({{"DESIRE", ""}, {"SYSTEM", s / "sys"}});
	EXPECT_EQ(o.status, 0) << o.out;
	ExpectBulletin(o.out, ZRows());
	o = GoEnv({{"SYSTEM", s / "sys"}});
	EXPECT_EQ(o.status, 0) << o.out;
}

// The backslash has to be taken as a separator, though in a Linux file name it is an ordinary
// character.
TEST_F(Lookup, HomeEndingInABackslash)
{
	Board("home");
	Outcome o = GoEnv({{"DESIRE", s / "home\\"}});
	EXPECT_EQ(o.status, 0) << o.out;
}

TEST_F(Lookup, NoHostIsTheUsageStop)
{
	for (auto env : std::vector<std::map<std::string, std::string>>{{}, {{"DESIRE", ""}, {"SYSTEM", ""}}}) {
		Outcome o = GoEnv(env);
		EXPECT_EQ(o.status, 1);
		EXPECT_EQ(o.out, "");
		std::string want = "*** error : no DESIRE or SYSTEM environment set.\r\n" + kUsage;
		// The text is compared only as a prefix; the line count after it bounds what may follow.
		EXPECT_EQ(AfterBanner(o.err).substr(0, want.size()), want);
		EXPECT_EQ(Lines(AfterBanner(o.err)).size(), 3u);
		EXPECT_TRUE(ListDir(s.dir).empty());
	}
}

// A missing file in a directory that exists gives 2, a missing directory gives 3. The exit status
// is the runtime error's number; that line goes to standard output, the explanation to the
// console.
TEST_F(Lookup, MissingConfiguration)
{
	MakeDir(s / "home");
	Outcome o = GoEnv({{"DESIRE", s / "home"}});
	EXPECT_EQ(o.status, 2);
	EXPECT_EQ(o.out, "Runtime error 002 at 0001:0001.\r\n");
	EXPECT_EQ(AfterBanner(o.err), Stopped("", "node configuration", s / "home/config.1", "file not found"));
	o = GoEnv({{"DESIRE", s / "nohome"}});
	EXPECT_EQ(o.status, 3);
	EXPECT_EQ(o.out, "Runtime error 003 at 0001:0001.\r\n");
	EXPECT_EQ(AfterBanner(o.err), Stopped("", "node configuration", s / "nohome/config.1", "path not found"));
	EXPECT_EQ(ListDir(s.dir), (std::vector<std::string>{"home"}));
}

TEST_F(Lookup, ConfigurationSizes)
{
	Board("home", 9999);
	Outcome o = GoEnv({{"DESIRE", s / "home"}});
	EXPECT_EQ(o.status, 100);
	EXPECT_EQ(o.out, "Runtime error 100 at 0001:0003.\r\n");
	EXPECT_EQ(AfterBanner(o.err), Stopped("", "node configuration", s / "home/config.1",
					      "read short, the file is shorter than 10,000 bytes"));
	// Bytes past the 10,000th are no error, even where the size no longer fits 16 bits, as with
	// 70,000.
	for (size_t size : {10000, 10001, 70000}) {
		WriteFileBytes(s / "home/config.1", ConfigFixture(s / "data", size));
		o = GoEnv({{"DESIRE", s / "home"}});
		EXPECT_EQ(o.status, 0) << size;
	}
}

// The configuration itself is read whole, so the stop moves on to 0002:0001, the opening of the
// log. The root exists, hence 2 and not 3; the test relies on the machine having no such log in
// its root.
TEST_F(Lookup, EmptyDataDirectoryLooksAtTheRoot)
{
	MakeDir(s / "home");
	WriteFileBytes(s / "home/config.1", ConfigFixture("", 10000));
	Outcome o = GoEnv({{"DESIRE", s / "home"}});
	EXPECT_EQ(o.status, 2);
	EXPECT_EQ(o.out, "Runtime error 002 at 0002:0001.\r\n");
}

TEST_F(Lookup, UpperCaseFilesBehindADriveLetter)
{
	// A board kept under an emulator: C:\BBS holds CONFIG.1, and the
	// data directory C:\BBS\DATA holds DOWNLOAD.DAT.
	MakeDir(s / "c");
	MakeDir(s / "c/BBS");
	MakeDir(s / "c/BBS/DATA");
	WriteFileBytes(s / "c/BBS/CONFIG.1", ConfigFixture("C:\\BBS\\DATA", 10000));
	WriteFileBytes(s / "c/BBS/DATA/DOWNLOAD.DAT", LogBytes({"C:\\Z\\Z.ZIP"}));
	// Each spelling must lead to c/BBS: letter case, forward slashes with one at the end, and ".."
	// which stops at the drive's root. In the last, three steps up from BBS\DATA reach the root
	// after two, and BBS is then entered again.
	for (const char* home : {"C:\\BBS", "c:\\bbs", "C:/BBS/", "C:\\..\\..\\BBS", "C:\\BBS\\DATA\\..\\..\\..\\BBS"}) {
		Outcome o = GoEnv({{"DESIRE", home}, {"VARNOXEL_DRIVE_C", s / "c"}});
		EXPECT_EQ(o.status, 0) << home << o.out;
		ExpectBulletin(o.out, ZRows());
	}
	// The bulletin argument goes through the same drive mapping as the home.
	Outcome o = GoEnv({{"DESIRE", "C:\\BBS"}, {"VARNOXEL_DRIVE_C", s / "c"}},
		{"1", "C:\\BBS\\DATA\\bull.txt"});
	EXPECT_EQ(o.status, 0) << o.out;
	EXPECT_TRUE(Exists(s / "c/BBS/DATA/bull.txt"));
	// D: has no variable of its own, and C's does not stand in for it.
	o = GoEnv({{"DESIRE", "D:\\BBS"}, {"VARNOXEL_DRIVE_C", s / "c"}});
	EXPECT_EQ(o.status, 3);
	EXPECT_EQ(o.out, "Runtime error 003 at 0001:0001.\r\n");
}

TEST_F(Lookup, CreatingReplacesTheNameInAnotherCase)
{
	Log("dl", {"A"});
	WriteFileBytes(s / "BULL.TXT", "old");
	Outcome o = Go({"1", "bull.txt", "dl"});
	EXPECT_EQ(o.status, 0);
	// The existing file keeps its upper-case name and gets the new contents; no second file
	// appears beside it.
	EXPECT_EQ(ListDir(s.dir), (std::vector<std::string>{"BULL.TXT", "dl"}));
	EXPECT_EQ(Lines(ReadFile(s / "BULL.TXT")).size(), 19u);
}

// A drive letter with no separator after it names the drive's current
// directory, which Linux has not: what the shell leaves of an unquoted DOS
// path ("C:DESIRETEXTTOPDL.BBS") is "path not found" at its open or
// create, and nothing is made from the drive's root.
TEST_F(Lookup, DriveWithoutItsRootIsPathNotFound)
{
	MakeDir(s / "c");
	MakeDir(s / "c/DESIRE");
	MakeDir(s / "c/DESIRE/DATA");
	MakeDir(s / "c/DESIRE/TEXT");
	WriteFileBytes(s / "c/DESIRE/CONFIG.1", ConfigFixture("C:\\DESIRE\\DATA", 10000));
	WriteFileBytes(s / "c/DESIRE/DATA/DOWNLOAD.DAT", LogBytes({"C:\\Z\\Z.ZIP"}));
	WriteFileBytes(s / "c/DESIRE/TEXT/TOPDL.BBS", "old");
	// A plain Linux path, so that the cases with an empty DESIRE need no host and can fail only at
	// the bulletin.
	std::string log = s / "c/DESIRE/DATA/DOWNLOAD.DAT";
	struct {
		const char* desire;
		std::vector<std::string> args;
		// The address tells which file stopped the run: 0001 the configuration, 0002 the log, 0004
		// the bulletin.
		const char* line;
	} cases[] = {
		{"C:\\DESIRE", {"1", "C:DESIRETEXTTOPDL.BBS"}, "Runtime error 003 at 0004:0002.\r\n"},
		{"", {"1", "C:DESIRE\\TEXT\\TOPDL.BBS", log}, "Runtime error 003 at 0004:0002.\r\n"},
		{"", {"1", "c:", log}, "Runtime error 003 at 0004:0002.\r\n"},
		{"", {"1", "", "C:DESIREDATADOWNLOAD.DAT"}, "Runtime error 003 at 0002:0001.\r\n"},
		{"C:DESIRE", {"1", "C:\\DESIRE\\TEXT\\TOPDL.BBS"}, "Runtime error 003 at 0001:0001.\r\n"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.args[1] + " " + (c.args.size() > 2 ? c.args[2] : std::string(c.desire)));
		Outcome o = GoEnv({{"DESIRE", c.desire}, {"VARNOXEL_DRIVE_C", s / "c"}}, c.args);
		EXPECT_EQ(o.status, 3);
		EXPECT_EQ(o.out, c.line);
		// A path wrongly taken from the drive's root would show up here as a new name, such as
		// DESIRETEXTTOPDL.BBS.
		EXPECT_EQ(ListDir(s / "c"), (std::vector<std::string>{"DESIRE"}));
		EXPECT_EQ(ListDir(s / "c/DESIRE/TEXT"), (std::vector<std::string>{"TOPDL.BBS"}));
		EXPECT_EQ(ReadFile(s / "c/DESIRE/TEXT/TOPDL.BBS"), "old");
		// Clears what a stopped run may have left, so that each case starts alike; the result is
		// ignored because the file need not be there.
		remove((s / "varnoxel.1").c_str());
	}
	// Quoted, the path is the board's bulletin.
	Outcome o = GoEnv({{"DESIRE", "C:\\DESIRE"}, {"VARNOXEL_DRIVE_C", s / "c"}},
		{"1", "C:\\DESIRE\\TEXT\\TOPDL.BBS"});
	EXPECT_EQ(o.status, 0) << o.out;
	// The old one-line file is now a whole bulletin, so the stops above came from the missing
	// separators and not from the tree.
	EXPECT_EQ(Lines(ReadFile(s / "c/DESIRE/TEXT/TOPDL.BBS")).size(), 19u);
}

// The drive's variable is named with its letter in either case; the upper
// case is looked at first.
TEST_F(Lookup, DriveVariableInEitherCase)
{
	MakeDir(s / "c");
	MakeDir(s / "c/BBS");
	WriteFileBytes(s / "c/BBS/CONFIG.1", ConfigFixture("C:\\BBS", 10000));
	WriteFileBytes(s / "c/BBS/DOWNLOAD.DAT", LogBytes({"C:\\Z\\Z.ZIP"}));
	for (const char* home : {"C:\\BBS", "c:\\bbs"}) {
		Outcome o = GoEnv({{"DESIRE", home}, {"VARNOXEL_DRIVE_c", s / "c"}});
		EXPECT_EQ(o.status, 0) << home << o.out;
		ExpectBulletin(o.out, ZRows());
		// Were the lower-case variable looked at first, this run would stop with 3.
		o = GoEnv({{"DESIRE", home}, {"VARNOXEL_DRIVE_C", s / "c"}, {"VARNOXEL_DRIVE_c", s / "nowhere"}});
		EXPECT_EQ(o.status, 0) << home << o.out;
		// An empty upper-case variable is passed over, and the lower-case one is used.
		o = GoEnv({{"DESIRE", home}, {"VARNOXEL_DRIVE_C", ""}, {"VARNOXEL_DRIVE_c", s / "c"}});
		EXPECT_EQ(o.status, 0) << home << o.out;
		// An upper-case variable that is set decides even when its directory is missing: there is
		// no second try with the lower-case one.
		o = GoEnv({{"DESIRE", home}, {"VARNOXEL_DRIVE_C", s / "nowhere"}, {"VARNOXEL_DRIVE_c", s / "c"}});
		EXPECT_EQ(o.status, 3) << home << o.out;
	}
}

}  // namespace
