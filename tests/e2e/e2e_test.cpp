// End-to-end runs of the built program in a scratch directory: standard
// output, the console, the exit status and the files left behind.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include "tests/common/support.h"
#include "tools/hostsim.h"

namespace {

const std::string kDone = "done\r\n";
const std::string kReading = "*** reading datafile .. ";
const std::string kFinding = "*** finding varnoxel files (may take a while) .. ";
const std::string kUsage =
    "*** syntax : varnoxel.exe <node> [outbull] [download.dat+path]\r\n"
    "*** signoff: ";

std::string Creating(const std::string& target)
{
	return "*** creating bulletin " + target + " .. ";
}

std::string Complete(const std::string& target)
{
	return kReading + kDone + kFinding + kDone + Creating(target) + kDone;
}

const std::string kLine5 =
    "@X01-@X03\\@X01-----------------@X07 ----/@X01 -----------------------------------@X07 ----/ @X01---------@X03/@X01-";
const std::string kLine6 = "@X03  \\";
const std::string kLine17 = "@X03" + std::string(76, ' ') + "\\";
const std::string kLine18 = "@X01-@X03/@X01" + std::string(75, '-') + "@X03\\@X01-";

class Run : public ::testing::Test {
protected:
	Scratch s;

	Launch Cmd(std::vector<std::string> args)
	{
		args.insert(args.begin(), VARNOXEL_BIN);
		return InDir(s.dir, args);
	}

	Outcome Go(std::vector<std::string> args)
	{
		return Execute(Cmd(args));
	}

	void Log(const std::string& name, const std::vector<std::string>& paths)
	{
		WriteFileBytes(s / name, LogBytes(paths));
	}

	// Checks a complete bulletin: 19 lines with CR LF, the frame, and the
	// ranking rows given.
	void ExpectBulletin(const std::string& text, const std::vector<std::string>& rows)
	{
		ASSERT_GE(text.size(), 2u);
		EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
		std::vector<std::string> l = Lines(text);
		ASSERT_EQ(l.size(), 19u) << text;
		EXPECT_EQ(l[0].substr(0, 9), "@CLS@@X07");
		EXPECT_EQ(l[0].size(), 9u + 78u);
		EXPECT_EQ(l[1].size(), 78u);
		EXPECT_EQ(l[2].size(), 78u);
		EXPECT_EQ(l[3].size(), 78u + 5u);
		EXPECT_EQ(l[3].substr(78), "@X03/");
		EXPECT_EQ(l[4], kLine5);
		EXPECT_EQ(l[5], kLine6);
		for (size_t i = 0; i < 10; i++)
			EXPECT_EQ(l[6 + i], rows.at(i)) << "ranking row " << i + 1;
		EXPECT_EQ(l[16], kLine17);
		EXPECT_EQ(l[17], kLine18);
		EXPECT_EQ(l[18].substr(0, 13), "@X03/@X05    ");
		EXPECT_EQ(l[18].substr(l[18].size() - 4), "@X07");
		EXPECT_EQ(text.find("\r\n\r\n"), std::string::npos);
	}

	std::vector<std::string> EmptyRows()
	{
		std::vector<std::string> rows;
		for (unsigned i = 1; i <= 10; i++)
			rows.push_back(Row(i, nullptr, 0, nullptr, 0));
		return rows;
	}
};

std::vector<std::string> Repeat(const std::string& path, int n)
{
	return std::vector<std::string>(static_cast<size_t>(n), path);
}

TEST_F(Run, CompleteRunToFile)
{
	// FOO.ZIP 42, BAR.ARJ 7 and the same file in two directories: 3.
	std::vector<std::string> paths;
	for (int i = 0; i < 42; i++) {
		paths.push_back("C:\\FILES\\GAMES\\FOO.ZIP");
		if (i < 7)
			paths.push_back("C:\\FILES\\UTIL\\BAR.ARJ");
		if (i < 3)
			paths.push_back(i % 2 ? "D:\\A\\DUP.TXT" : "E:\\B\\DUP.TXT");
	}
	Log("download.dat", paths);
	Outcome o = Go({"1", "out.bbs", "download.dat"});
	EXPECT_EQ(o.status, 0) << o.out << o.err;
	EXPECT_EQ(o.out, "");
	EXPECT_EQ(AfterBanner(o.err), Complete("out.bbs"));
	std::vector<std::string> rows = EmptyRows();
	rows[0] = Row(1, "FOO.ZIP", 42, nullptr, 0);
	rows[1] = Row(2, "BAR.ARJ", 7, nullptr, 0);
	rows[2] = Row(3, "DUP.TXT", 3, nullptr, 0);
	ExpectBulletin(ReadFile(s / "out.bbs"), rows);
	EXPECT_EQ(ListDir(s.dir), (std::vector<std::string>{"download.dat", "out.bbs"}));
}

// The whole bulletin, byte for byte, art and signature included.
TEST_F(Run, BulletinBytes)
{
	std::vector<std::string> paths;
	for (int i = 0; i < 3; i++)
		paths.push_back("C:\\FILES\\GAMES\\FOO.ZIP");
	paths.push_back("C:\\UTIL\\ABCDEFGH.ARJ");
	Log("dl", paths);
	Outcome o = Go({"1", "", "dl"});
	ASSERT_EQ(o.status, 0) << o.out;
	EXPECT_EQ(o.out, BulletinText({
		"   @X05 1@X02.@X03 -  @X07FOO.ZIP     @X03   -@X05    3@X03 gets.@X05     11@X02.@X03 -                 -@X05    0@X03 gets.",
		"   @X05 2@X02.@X03 -  @X07ABCDEFGH.ARJ@X03   -@X05    1@X03 gets.@X05     12@X02.@X03 -                 -@X05    0@X03 gets.",
		"   @X05 3@X02.@X03 -                 -@X05    0@X03 gets.@X05     13@X02.@X03 -                 -@X05    0@X03 gets.",
		"   @X05 4@X02.@X03 -                 -@X05    0@X03 gets.@X05     14@X02.@X03 -                 -@X05    0@X03 gets.",
		"   @X05 5@X02.@X03 -                 -@X05    0@X03 gets.@X05     15@X02.@X03 -                 -@X05    0@X03 gets.",
		"   @X05 6@X02.@X03 -                 -@X05    0@X03 gets.@X05     16@X02.@X03 -                 -@X05    0@X03 gets.",
		"   @X05 7@X02.@X03 -                 -@X05    0@X03 gets.@X05     17@X02.@X03 -                 -@X05    0@X03 gets.",
		"   @X05 8@X02.@X03 -                 -@X05    0@X03 gets.@X05     18@X02.@X03 -                 -@X05    0@X03 gets.",
		"   @X05 9@X02.@X03 -                 -@X05    0@X03 gets.@X05     19@X02.@X03 -                 -@X05    0@X03 gets.",
		"   @X0510@X02.@X03 -                 -@X05    0@X03 gets.@X05     20@X02.@X03 -                 -@X05    0@X03 gets.",
	}));
}

TEST_F(Run, RowLengths)
{
	std::vector<std::string> paths;
	for (int f = 0; f < 15; f++)
		for (int i = 0; i <= f; i++)
			paths.push_back("C:\\F\\NAME" + std::to_string(f) + ".ZIP");
	Log("download.dat", paths);
	Outcome o = Go({"1", "out.bbs", "download.dat"});
	ASSERT_EQ(o.status, 0) << o.out << o.err;
	std::vector<std::string> l = Lines(ReadFile(s / "out.bbs"));
	ASSERT_EQ(l.size(), 19u);
	for (size_t i = 0; i < 10; i++)
		EXPECT_EQ(l[6 + i].size(), i < 5 ? 132u : 124u) << l[6 + i];
	EXPECT_EQ(l[6], Row(1, "NAME14.ZIP", 15, "NAME4.ZIP", 5));
	EXPECT_EQ(l[10], Row(5, "NAME10.ZIP", 11, "NAME0.ZIP", 1));
	EXPECT_EQ(l[11], Row(6, "NAME9.ZIP", 10, nullptr, 0));
}

TEST_F(Run, CompleteRunToStandardOutput)
{
	Log("dl.dat", {"C:\\X\\ONE.ZIP", "C:\\X\\TWO.ZIP", "C:\\Y\\TWO.ZIP"});
	Outcome o = Go({"7", "", "dl.dat"});
	EXPECT_EQ(o.status, 0) << o.err;
	EXPECT_EQ(AfterBanner(o.err), Complete(""));
	EXPECT_NE(AfterBanner(o.err).find("*** creating bulletin  .. "), std::string::npos);
	std::vector<std::string> rows = EmptyRows();
	rows[0] = Row(1, "TWO.ZIP", 2, nullptr, 0);
	rows[1] = Row(2, "ONE.ZIP", 1, nullptr, 0);
	ExpectBulletin(o.out, rows);
	EXPECT_EQ(ListDir(s.dir), (std::vector<std::string>{"dl.dat"}));
}

// Logs whose ranking shows in the rows given, by their place among the
// bulletin's nineteen lines, each its own test.
struct Ranks {
	const char* name;
	std::function<std::string()> log;
	std::vector<std::pair<size_t, std::string>> rows;
};

std::string LogOf(const std::vector<std::vector<std::string>>& runs)
{
	std::vector<std::string> paths;
	for (const std::vector<std::string>& r : runs)
		paths.insert(paths.end(), r.begin(), r.end());
	return LogBytes(paths);
}

const std::vector<Ranks> kRanks = {
	{"TiesGoToTheLaterFirstDownload", [] { return LogOf({Repeat("A", 5), Repeat("B", 9), Repeat("C", 9)}); },
	    {{6, Row(1, "C", 9, nullptr, 0)}, {7, Row(2, "B", 9, nullptr, 0)}, {8, Row(3, "A", 5, nullptr, 0)}}},
	{"MoreThanTwentyFilesShowsTheTopTwenty",
	    [] {
		    std::vector<std::vector<std::string>> runs;
		    for (int f = 1; f <= 30; f++)
			    runs.push_back(Repeat("F" + std::to_string(f), f));
		    return LogOf(runs);
	    },
	    {{6, Row(1, "F30", 30, "F20", 20)}, {15, Row(10, "F21", 21, "F11", 11)}}},
	{"NamesAreCaseSensitiveAndTheEmptyNameCounts",
	    [] { return LogBytes({"C:\\A\\FILE.ZIP", "C:\\A\\file.zip", "C:\\A\\file.zip", "C:\\A\\", "", "C:README.TXT"}); },
	    {{6, Row(1, "", 2, nullptr, 0)}, {7, Row(2, "file.zip", 2, nullptr, 0)},
	        {8, Row(3, "C:README.TXT", 1, nullptr, 0)}, {9, Row(4, "FILE.ZIP", 1, nullptr, 0)}}},
	{"LongNamesCountInOneRecord",
	    [] { return LogOf({Repeat("C:\\LONG\\ABCDEFGHIJKLMNOP.ZIP", 3), {"C:\\LONG\\ABCDEFGHIJKLxyz"}}); },
	    {{6, Row(1, "ABCDEFGHIJKL", 4, nullptr, 0)}, {7, Row(2, nullptr, 0, nullptr, 0)}}},
	// Length 255 with a path whose last 150 bytes end in a backslash name.
	{"DamagedLengthByteReadsTheRecordOnly",
	    [] { return RawLogRecord(255, std::string(140, 'x') + "\\EVIL.ZIP!") + LogRecordBytes("C:\\OK.ZIP"); },
	    {{6, Row(1, "OK.ZIP", 1, nullptr, 0)}, {7, Row(2, "EVIL.ZIP!", 1, nullptr, 0)}}},
};

class RunRanks : public Run, public ::testing::WithParamInterface<size_t> {};

TEST_P(RunRanks, ShowsTheRows)
{
	const Ranks& c = kRanks.at(GetParam());
	WriteFileBytes(s / "dl", c.log());
	Outcome o = Go({"1", "", "dl"});
	ASSERT_EQ(o.status, 0) << o.out;
	std::vector<std::string> l = Lines(o.out);
	ASSERT_EQ(l.size(), 19u);
	for (const auto& r : c.rows)
		EXPECT_EQ(l.at(r.first), r.second) << "line " << r.first + 1;
}

INSTANTIATE_TEST_SUITE_P(Ranks, RunRanks, ::testing::Range<size_t>(0, kRanks.size()),
    [](const ::testing::TestParamInfo<size_t>& i) { return std::string(kRanks.at(i.param).name); });

TEST_F(Run, EmptyLogCompletesWithEveryRankAbsent)
{
	WriteFileBytes(s / "dl", "");
	Outcome o = Go({"1", "b.txt", "dl"});
	EXPECT_EQ(o.status, 0);
	EXPECT_EQ(AfterBanner(o.err), Complete("b.txt"));
	ExpectBulletin(ReadFile(s / "b.txt"), EmptyRows());
}

// Uploads named with host codes and terminal controls: each cell shows
// them marked, the bulletin keeps its 19 lines, and the tally that a run
// stopped at the bulletin leaves holds every name as the log gave it.
TEST_F(Run, NamesWithCodesAndControlsAreMarked)
{
	Log("dl", {"C:\\UP\\@CLS@.ZIP", "C:\\UP\\A\r\nNO CARRIER", "C:\\UP\\@X00@X00.ZIP",
	    "C:\\UP\\@CLS@.ZIP", "C:\\UP\\@X00@X00.ZIP", "C:\\UP\\@CLS@.ZIP",
	    "C:\\UP\\\x1b[2J\x07\x08\x7f\x82"});
	Outcome o = Go({"1", "", "dl"});
	ASSERT_EQ(o.status, 0) << o.out;
	std::vector<std::string> rows;
	for (unsigned i = 1; i <= 10; i++)
		rows.push_back(Row(i, nullptr, 0, nullptr, 0));
	rows[0] = "   @X05 1@X02.@X03 -  @X07?CLS?.ZIP   @X03   -@X05    3@X03 gets."
		  "@X05     11@X02.@X03 -                 -@X05    0@X03 gets.";
	rows[1] = "   @X05 2@X02.@X03 -  @X07?X00?X00.ZIP@X03   -@X05    2@X03 gets."
		  "@X05     12@X02.@X03 -                 -@X05    0@X03 gets.";
	rows[2] = "   @X05 3@X02.@X03 -  @X07?[2J???\x82    @X03   -@X05    1@X03 gets."
		  "@X05     13@X02.@X03 -                 -@X05    0@X03 gets.";
	rows[3] = "   @X05 4@X02.@X03 -  @X07A??NO CARRIE@X03   -@X05    1@X03 gets."
		  "@X05     14@X02.@X03 -                 -@X05    0@X03 gets.";
	ExpectBulletin(o.out, rows);
	EXPECT_EQ(o.out, BulletinText(rows));
	EXPECT_EQ(Lines(o.out).size(), 19u);
	EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\r'), 19);
	EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 19);
	// Stopped at the bulletin, the run leaves the sorted tally, names raw.
	o = Go({"1", "nodir\\out.bbs", "dl"});
	ASSERT_EQ(o.status, 3) << o.out;
	EXPECT_EQ(ReadFile(s / "varnoxel.1"),
	    std::string("\x0c" "A\r\nNO CARRIE" "\x01\0"
			"\x08" "\x1b[2J\x07\x08\x7f\x82\0\0\0\0" "\x01\0"
			"\x0c" "@X00@X00.ZIP" "\x02\0"
			"\x09" "@CLS@.ZIP\0\0\0" "\x03\0",
		60));
}

TEST_F(Run, ExistingBulletinAndTallyAreReplaced)
{
	WriteFileBytes(s / "out.bbs", std::string(10000, 'z'));
	WriteFileBytes(s / "varnoxel.1", std::string(15 * 3, '\x01'));
	Log("dl", {"A.ZIP"});
	Outcome o = Go({"1", "out.bbs", "dl"});
	ASSERT_EQ(o.status, 0);
	std::vector<std::string> rows = EmptyRows();
	rows[0] = Row(1, "A.ZIP", 1, nullptr, 0);
	ExpectBulletin(ReadFile(s / "out.bbs"), rows);
	EXPECT_FALSE(Exists(s / "varnoxel.1"));
}

TEST_F(Run, CountsStopAtTheirLimit)
{
	std::string one = LogRecordBytes("C:\\HOT.ZIP");
	std::string log;
	log.reserve(one.size() * 65537);
	for (int i = 0; i < 65537; i++)
		log += one;
	log += LogRecordBytes("C:\\COLD.ZIP");
	WriteFileBytes(s / "dl", log);
	Outcome o = Go({"1", "", "dl"});
	ASSERT_EQ(o.status, 0);
	std::vector<std::string> l = Lines(o.out);
	ASSERT_EQ(l.size(), 19u);
	EXPECT_EQ(l[6], Row(1, "HOT.ZIP", 65535, nullptr, 0));
	EXPECT_EQ(l[7], Row(2, "COLD.ZIP", 1, nullptr, 0));
}

// --- the command line ---

TEST_F(Run, NoArgumentsIsTheUsageStop)
{
	Outcome o = Go({});
	EXPECT_EQ(o.status, 1);
	EXPECT_EQ(o.out, "");
	std::string rest = AfterBanner(o.err);
	EXPECT_EQ(rest.substr(0, kUsage.size()), kUsage);
	EXPECT_EQ(Lines(rest).size(), 2u);
	EXPECT_EQ(rest.substr(rest.size() - 2), "\r\n");
	EXPECT_TRUE(ListDir(s.dir).empty());
}

// The banner, byte for byte: a box 76 characters wide round the title and
// version, then a blank line.
TEST_F(Run, BannerBytes)
{
	auto boxed = [](const std::string& text) {
		return "|  " + text + std::string(72 - text.size(), ' ') + "|\r\n";
	};
	std::string banner = "." + std::string(74, '-') + ".\r\n" +
	    boxed("varnoxel 1.0  -  the top twenty downloads bulletin for your board") +
	    boxed("reads download.dat, counts every file, ranks them, writes the screen") +
	    "`" + std::string(74, '-') + "'\r\n" + "\r\n";
	Outcome o = Go({});
	EXPECT_EQ(o.err.substr(0, banner.size()), banner);
	Log("dl", {"A"});
	o = Go({"1", "", "dl"});
	EXPECT_EQ(o.err, banner + Complete(""));
}

TEST_F(Run, InvalidNodesAreTheUsageStop)
{
	for (const char* node : {"abc", "1x", "+", "$", "", "2147483648", "$100000000", "$a00000000",
	         "1 ", "\t1"}) {
		WriteFileBytes(s / "dl", "");
		Outcome o = Go({node, "out", "dl"});
		EXPECT_EQ(o.status, 1) << "node '" << node << "'";
		std::string rest = AfterBanner(o.err);
		EXPECT_EQ(rest.substr(0, kUsage.size()), kUsage) << node;
		EXPECT_EQ(o.out, "");
		EXPECT_EQ(ListDir(s.dir), (std::vector<std::string>{"dl"})) << node;
	}
}

TEST_F(Run, NodeTextNamesTheTallyVerbatim)
{
	// A partial record stops the run after the tally is made, so it stays.
	for (const char* node : {"$1F", "-3", "+007", " 12"}) {
		WriteFileBytes(s / "dl", LogRecordBytes("C:\\A.ZIP") + "xx");
		Outcome o = Go({node, "", "dl"});
		EXPECT_EQ(o.status, 100) << node;
		std::string tally = s / (std::string("varnoxel.") + node);
		EXPECT_TRUE(Exists(tally)) << node;
		remove(tally.c_str());
	}
}

TEST_F(Run, TheHostIsNotConsultedWithALogPath)
{
	// A home that does not exist: reading its configuration would stop
	// the run.
	Log("dl", {"A"});
	Launch l = Cmd({"1", "", "dl"});
	l.env = {{"DESIRE", s / "nohome"}, {"SYSTEM", s / "nosys"}};
	Outcome o = Execute(l);
	EXPECT_EQ(o.status, 0) << o.out;
	EXPECT_EQ(AfterBanner(o.err), Complete(""));
}

// --- the data directory lookup ---

class Lookup : public Run {
protected:
	// A home with config.1 pointing at data/, which holds the log.
	void Board(const std::string& home, size_t configsize = 10000)
	{
		MakeDir(s / home);
		MakeDir(s / "data");
		WriteFileBytes(s / home + "/config.1", ConfigFixture(s / "data", configsize));
		Log("data/download.dat", {"C:\\Z\\Z.ZIP"});
	}

	Outcome GoEnv(std::map<std::string, std::string> env, std::vector<std::string> args = {"1"})
	{
		Launch l = Cmd(args);
		l.env = env;
		return Execute(l);
	}

	std::vector<std::string> ZRows()
	{
		std::vector<std::string> rows = EmptyRows();
		rows[0] = Row(1, "Z.ZIP", 1, nullptr, 0);
		return rows;
	}
};

TEST_F(Lookup, ThroughDesire)
{
	Board("home");
	Outcome o = GoEnv({{"DESIRE", s / "home"}, {"SYSTEM", s / "nowhere"}});
	EXPECT_EQ(o.status, 0) << o.out;
	EXPECT_EQ(AfterBanner(o.err), Complete(""));
	ExpectBulletin(o.out, ZRows());
	EXPECT_EQ(ListDir(s.dir), (std::vector<std::string>{"data", "home"}));
}

TEST_F(Lookup, ThroughSystemWhenDesireIsEmpty)
{
	Board("sys");
	Outcome o = GoEnv({{"DESIRE", ""}, {"SYSTEM", s / "sys"}});
	EXPECT_EQ(o.status, 0) << o.out;
	ExpectBulletin(o.out, ZRows());
	o = GoEnv({{"SYSTEM", s / "sys"}});
	EXPECT_EQ(o.status, 0) << o.out;
}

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
		EXPECT_EQ(AfterBanner(o.err).substr(0, want.size()), want);
		EXPECT_EQ(Lines(AfterBanner(o.err)).size(), 3u);
		EXPECT_TRUE(ListDir(s.dir).empty());
	}
}

TEST_F(Lookup, MissingConfiguration)
{
	MakeDir(s / "home");
	Outcome o = GoEnv({{"DESIRE", s / "home"}});
	EXPECT_EQ(o.status, 2);
	EXPECT_EQ(o.out, "Runtime error 002 at 0001:0001.\r\n");
	EXPECT_EQ(AfterBanner(o.err), "");
	o = GoEnv({{"DESIRE", s / "nohome"}});
	EXPECT_EQ(o.status, 3);
	EXPECT_EQ(o.out, "Runtime error 003 at 0001:0001.\r\n");
	EXPECT_EQ(ListDir(s.dir), (std::vector<std::string>{"home"}));
}

TEST_F(Lookup, ConfigurationSizes)
{
	Board("home", 9999);
	Outcome o = GoEnv({{"DESIRE", s / "home"}});
	EXPECT_EQ(o.status, 100);
	EXPECT_EQ(o.out, "Runtime error 100 at 0001:0003.\r\n");
	EXPECT_EQ(AfterBanner(o.err), "");
	for (size_t size : {10000, 10001, 70000}) {
		WriteFileBytes(s / "home/config.1", ConfigFixture(s / "data", size));
		o = GoEnv({{"DESIRE", s / "home"}});
		EXPECT_EQ(o.status, 0) << size;
	}
}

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
	for (const char* home : {"C:\\BBS", "c:\\bbs", "C:/BBS/", "C:\\..\\..\\BBS", "C:\\BBS\\DATA\\..\\..\\..\\BBS"}) {
		Outcome o = GoEnv({{"DESIRE", home}, {"VARNOXEL_DRIVE_C", s / "c"}});
		EXPECT_EQ(o.status, 0) << home << o.out;
		ExpectBulletin(o.out, ZRows());
	}
	Outcome o = GoEnv({{"DESIRE", "C:\\BBS"}, {"VARNOXEL_DRIVE_C", s / "c"}},
	    {"1", "C:\\BBS\\DATA\\bull.txt"});
	EXPECT_EQ(o.status, 0) << o.out;
	EXPECT_TRUE(Exists(s / "c/BBS/DATA/bull.txt"));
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
	std::string log = s / "c/DESIRE/DATA/DOWNLOAD.DAT";
	struct {
		const char* desire;
		std::vector<std::string> args;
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
		EXPECT_EQ(ListDir(s / "c"), (std::vector<std::string>{"DESIRE"}));
		EXPECT_EQ(ListDir(s / "c/DESIRE/TEXT"), (std::vector<std::string>{"TOPDL.BBS"}));
		EXPECT_EQ(ReadFile(s / "c/DESIRE/TEXT/TOPDL.BBS"), "old");
		remove((s / "varnoxel.1").c_str());
	}
	// Quoted, the path is the board's bulletin.
	Outcome o = GoEnv({{"DESIRE", "C:\\DESIRE"}, {"VARNOXEL_DRIVE_C", s / "c"}},
	    {"1", "C:\\DESIRE\\TEXT\\TOPDL.BBS"});
	EXPECT_EQ(o.status, 0) << o.out;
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
		o = GoEnv({{"DESIRE", home}, {"VARNOXEL_DRIVE_C", s / "c"}, {"VARNOXEL_DRIVE_c", s / "nowhere"}});
		EXPECT_EQ(o.status, 0) << home << o.out;
		o = GoEnv({{"DESIRE", home}, {"VARNOXEL_DRIVE_C", ""}, {"VARNOXEL_DRIVE_c", s / "c"}});
		EXPECT_EQ(o.status, 0) << home << o.out;
		o = GoEnv({{"DESIRE", home}, {"VARNOXEL_DRIVE_C", s / "nowhere"}, {"VARNOXEL_DRIVE_c", s / "c"}});
		EXPECT_EQ(o.status, 3) << home << o.out;
	}
}

// --- the fatal stops ---

// The stops a run's handles, limits and log give, each its own test: the
// status, standard output and the console after the banner where the row
// gives them, and what the run leaves. Each run's log is "dl", of one
// name, unless the row lays its own.
struct Stop {
	const char* name;
	std::vector<std::string> args;
	std::function<void(Launch&)> how;	// the run's handles and limits; null: as they are
	int status;
	std::optional<std::string> out;		// standard output; none: not looked at
	std::optional<std::string> console;	// after the banner; none: not looked at
	std::function<void(const Scratch&)> left;	// what the run leaves, checked; null: not looked at
	std::function<void(const Scratch&)> lay;	// the files before the run; null: dl
};

const std::string kToTheBulletin = kReading + kDone + kFinding + kDone;

std::vector<std::string> Names(int n)
{
	std::vector<std::string> paths;
	for (int i = 0; i < n; i++)
		paths.push_back("N" + std::to_string(i));
	return paths;
}

const std::vector<Stop> kStops = {
	{"MissingLog", {"1", "", "nothere.dat"}, nullptr, 2, "Runtime error 002 at 0002:0001.\r\n", "",
	    [](const Scratch& s) { EXPECT_TRUE(ListDir(s.dir).empty()); }, [](const Scratch&) {}},
	{"LogInAMissingDirectory", {"1", "", "nodir\\download.dat"}, nullptr, 3, "Runtime error 003 at 0002:0001.\r\n",
	    std::nullopt, [](const Scratch& s) { EXPECT_TRUE(ListDir(s.dir).empty()); }, [](const Scratch&) {}},
	{"LogIsADirectory", {"1", "", "dl"}, nullptr, 5, "Runtime error 005 at 0002:0001.\r\n", std::nullopt, nullptr,
	    [](const Scratch& s) { MakeDir(s / "dl"); }},
	// The tally stays behind with every whole record counted.
	{"PartialRecordAfterTheWholeOnes", {"1", "out", "dl"}, nullptr, 100, "Runtime error 100 at 0002:0003.\r\n",
	    kReading,
	    [](const Scratch& s) {
		    EXPECT_FALSE(Exists(s / "out"));
		    EXPECT_EQ(ReadFile(s / "varnoxel.1"),
		        std::string("\x05" "A.ZIP\0\0\0\0\0\0\0" "\x02\0" "\x05" "B.ZIP\0\0\0\0\0\0\0" "\x01\0", 30));
	    },
	    [](const Scratch& s) {
		    WriteFileBytes(s / "dl", LogBytes({"A.ZIP", "B.ZIP", "A.ZIP"}) + std::string(100, 'q'));
	    }},
	// Both descriptors are filled before any file is opened, so the tally
	// cannot take the place of standard output and receive the bulletin.
	{"ClosedStandardInputAndOutput", {"1", "", "dl"},
	    [](Launch& l) {
		    l.close_stdin = true;
		    l.close_stdout = true;
	    },
	    6, std::nullopt, kToTheBulletin + Creating(""),
	    [](const Scratch& s) {
		    EXPECT_EQ(ReadFile(s / "varnoxel.1"), std::string("\x01" "A" "\0\0\0\0\0\0\0\0\0\0\0" "\x01\0", 15));
	    },
	    nullptr},
	// The console is gone: the first banner line fails, and standard
	// output says so.
	{"ClosedStandardError", {"1", "out", "dl"}, [](Launch& l) { l.close_stderr = true; }, 6,
	    "Runtime error 006 at 0005:0004.\r\n", std::nullopt,
	    [](const Scratch& s) { EXPECT_EQ(ListDir(s.dir), (std::vector<std::string>{"dl"})); }, nullptr},
	{"BulletinPastTheFileSizeLimit", {"1", "out", "dl"}, [](Launch& l) { l.fsize = 1000; }, 101,
	    "Runtime error 101 at 0004:0004.\r\n", std::nullopt,
	    [](const Scratch& s) { EXPECT_EQ(ReadFile(s / "out").size(), 1000u); }, nullptr},
	// The log of 100 names can be read within 151 bytes a name, and the
	// tally (1,500 bytes) fits; not in 700.
	{"TallyWithinTheFileSizeLimit", {"1", "out", "dl"}, [](Launch& l) { l.fsize = 151 * 100; }, 0, std::nullopt,
	    std::nullopt, nullptr, [](const Scratch& s) { WriteFileBytes(s / "dl", LogBytes(Names(100))); }},
	{"TallyPastTheFileSizeLimit", {"1", "out", "dl"}, [](Launch& l) { l.fsize = 700; }, 101,
	    "Runtime error 101 at 0003:0004.\r\n", kReading, nullptr,
	    [](const Scratch& s) { WriteFileBytes(s / "dl", LogBytes(Names(100))); }},
	// With four descriptors the log takes the last; with five, the log is
	// closed before the bulletin is made.
	{"TooManyOpenFiles", {"1", "out", "dl"}, [](Launch& l) { l.nofile = 4; }, 4,
	    "Runtime error 004 at 0003:0002.\r\n", "", nullptr, nullptr},
	{"OneFileMoreIsEnough", {"1", "out", "dl"}, [](Launch& l) { l.nofile = 5; }, 0, std::nullopt, std::nullopt,
	    nullptr, nullptr},
	// Standard output is not needed, and the descriptor it left free is
	// not taken by a file of the run.
	{"ClosedStandardOutputWithABulletinFile", {"1", "out", "dl"}, [](Launch& l) { l.close_stdout = true; }, 0,
	    std::nullopt, std::nullopt, [](const Scratch& s) { EXPECT_EQ(Lines(ReadFile(s / "out")).size(), 19u); },
	    nullptr},
};

class RunStop : public Run, public ::testing::WithParamInterface<size_t> {};

TEST_P(RunStop, EndsAsTheRowSays)
{
	const Stop& c = kStops.at(GetParam());
	if (c.lay != nullptr)
		c.lay(s);
	else
		Log("dl", {"A"});
	Launch l = Cmd(c.args);
	if (c.how != nullptr)
		c.how(l);
	Outcome o = Execute(l);
	EXPECT_EQ(o.status, c.status) << o.out << o.err;
	if (c.out) {
		EXPECT_EQ(o.out, *c.out);
	}
	if (c.console) {
		EXPECT_EQ(AfterBanner(o.err), *c.console);
	}
	if (c.how != nullptr && l.close_stderr) {
		EXPECT_EQ(o.err, "");
	}
	if (c.left != nullptr)
		c.left(s);
}

INSTANTIATE_TEST_SUITE_P(Stops, RunStop, ::testing::Range<size_t>(0, kStops.size()),
    [](const ::testing::TestParamInfo<size_t>& i) { return std::string(kStops.at(i.param).name); });

// The bulletin phase stops where the bulletin cannot be made or written;
// the tally stays behind.
TEST_F(Run, BulletinThatCannotBeWritten)
{
	MakeDir(s / "sub");
	// A full device of the test's own, where every write fails.
	bool device = MakeFullDevice(s / "full");
	struct {
		const char* target;
		int status;
		const char* line;
	} cases[] = {
		{"nodir\\out.bbs", 3, "Runtime error 003 at 0004:0002.\r\n"},
		{"sub", 5, "Runtime error 005 at 0004:0002.\r\n"},
		{"sub\\", 5, "Runtime error 005 at 0004:0002.\r\n"},
		{"full", 101, "Runtime error 101 at 0004:0004.\r\n"},
		{"Q:\\OUT.BBS", 3, "Runtime error 003 at 0004:0002.\r\n"},
	};
	for (const auto& c : cases) {
		if (c.status == 101 && !device)
			continue;
		Log("dl", {"A"});
		Outcome o = Go({"1", c.target, "dl"});
		EXPECT_EQ(o.status, c.status) << c.target;
		EXPECT_EQ(o.out, c.line) << c.target;
		EXPECT_EQ(AfterBanner(o.err), kReading + kDone + kFinding + kDone + Creating(c.target));
		EXPECT_TRUE(Exists(s / "varnoxel.1")) << c.target;
		remove((s / "varnoxel.1").c_str());
	}
	if (!device)
		GTEST_SKIP() << "no device node can be made here (it needs root): "
		    "a bulletin on a full device was not checked";
}

// A bulletin named like the board's own log or a node configuration is
// refused at its create, before the file is touched, whatever the run
// read: arguments in the wrong order ("varnoxel 1 download.dat topdl.new")
// would write the bulletin over the board's log.
TEST_F(Run, BulletinNamedLikeTheBoardsFiles)
{
	MakeDir(s / "data");
	MakeDir(s / "home");
	std::string log = LogBytes({"C:\\A\\DOOM.ZIP", "C:\\A\\DOOM.ZIP"});
	WriteFileBytes(s / "data/download.dat", log);
	WriteFileBytes(s / "home/CONFIG.1", "board's");
	WriteFileBytes(s / "home/config.$1F", "board's");
	WriteFileBytes(s / "topdl.new", "");
	MakeDir(s / "config.1");
	struct {
		std::string target;
		bool refused;
	} cases[] = {
		{s / "data/download.dat", true},
		{s / "data/DOWNLOAD.DAT", true},
		{"data\\Download.Dat", true},
		{s / "home/config.1", true},
		{s / "home/CONFIG.$1F", true},
		{"home/config.-3", true},
		{"home/Config.+007", true},
		{"C:\\HOME\\CONFIG.1", true},
		{"C:download.dat", true},
		{"home/CONFIG.BBS", false},
		{"home/config.1x", false},
		{"home/config.", false},
		{"data/download.dat.new", false},
		{"data/xdownload.dat", false},
		{"config.1/download.dat.bbs", false},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.target);
		Launch l = Cmd({"1", c.target, s / "topdl.new"});
		l.env = {{"VARNOXEL_DRIVE_C", s.dir}};
		Outcome o = Execute(l);
		EXPECT_EQ(ReadFile(s / "data/download.dat"), log);
		EXPECT_EQ(ReadFile(s / "home/CONFIG.1"), "board's");
		EXPECT_EQ(ReadFile(s / "home/config.$1F"), "board's");
		if (!c.refused) {
			EXPECT_EQ(o.status, 0) << o.out;
			continue;
		}
		EXPECT_EQ(o.status, 5);
		EXPECT_EQ(o.out, "Runtime error 005 at 0004:0002.\r\n");
		EXPECT_EQ(AfterBanner(o.err), kReading + kDone + kFinding + kDone + Creating(c.target));
		EXPECT_EQ(ListDir(s / "data"), (std::vector<std::string>{"download.dat"}));
		EXPECT_EQ(ListDir(s / "home"), (std::vector<std::string>{"CONFIG.1", "config.$1F"}));
	}
}

// Standard output that takes no bulletin: the bulletin phase stops, with
// the status of the failure.
TEST_F(Run, StandardOutputThatFails)
{
	bool device = MakeFullDevice(s / "full");
	struct {
		bool Launch::*how;	// none: on a full device
		int status;
	} cases[] = {
		{nullptr, 101},
		{&Launch::close_stdout, 6},
		{&Launch::close_stdout_read, 29},	// a reader that has gone: a broken pipe
	};
	for (const auto& c : cases) {
		if (c.how == nullptr && !device)
			continue;
		Log("dl", {"A"});
		Launch l = Cmd({"1", "", "dl"});
		if (c.how != nullptr)
			l.*c.how = true;
		else
			l.stdout_file = s / "full";
		Outcome o = Execute(l);
		EXPECT_EQ(o.status, c.status);
		EXPECT_EQ(AfterBanner(o.err), kReading + kDone + kFinding + kDone + Creating(""));
	}
	if (!device)
		GTEST_SKIP() << "no device node can be made here (it needs root): "
		    "standard output on a full device was not checked";
}

// Real "access denied": files of root's that another user may not read or
// write. Permission bits do not stop root, so the run drops to nobody. It
// runs a copy of the program in the scratch directory: the build's own may
// lie where nobody cannot reach it (a checkout under /root, or under a
// directory of mode 0700).
TEST_F(Run, AccessDenied)
{
	if (geteuid() != 0 || !Exists("/usr/bin/setpriv"))
		GTEST_SKIP() << "needs root and setpriv, for a second account: access denied on "
		    "another account's log, tally and bulletin was not checked";
	ASSERT_EQ(chmod(s.dir.c_str(), 0777), 0);
	MakeDir(s / "bin");
	const std::string program = s / "bin/varnoxel";
	WriteFileBytes(program, ReadFile(VARNOXEL_BIN));
	ASSERT_EQ(chmod(program.c_str(), 0755), 0);
	ASSERT_EQ(chmod((s / "bin").c_str(), 0755), 0);
	Log("dl", {"A"});
	Log("locked", {"A"});
	ASSERT_EQ(chmod((s / "locked").c_str(), 0600), 0);
	WriteFileBytes(s / "ro.bbs", "old");
	ASSERT_EQ(chmod((s / "ro.bbs").c_str(), 0444), 0);
	struct {
		std::vector<std::string> args;
		const char* pre;	// the tally file that stands before the run
		int status;
		const char* line;
	} cases[] = {
		{{"1", "out", "locked"}, nullptr, 5, "Runtime error 005 at 0002:0001.\r\n"},
		{{"1", "out", "dl"}, "varnoxel.1", 5, "Runtime error 005 at 0003:0002.\r\n"},
		{{"1", "ro.bbs", "dl"}, nullptr, 5, "Runtime error 005 at 0004:0002.\r\n"},
	};
	for (const auto& c : cases) {
		remove((s / "varnoxel.1").c_str());
		if (c.pre != nullptr) {
			WriteFileBytes(s / c.pre, "");
			ASSERT_EQ(chmod((s / c.pre).c_str(), 0444), 0);
		}
		Launch l = Cmd({});
		l.args = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", program};
		l.args.insert(l.args.end(), c.args.begin(), c.args.end());
		Outcome o = Execute(l);
		EXPECT_EQ(o.status, c.status) << c.args[2] << o.err;
		EXPECT_EQ(o.out, c.line);
	}
	EXPECT_EQ(ReadFile(s / "ro.bbs"), "old");
}

TEST_F(Run, TwoNodesShareADirectory)
{
	std::vector<std::string> paths;
	for (int i = 0; i < 3000; i++)
		paths.push_back("F" + std::to_string(i % 700));
	Log("dl", paths);
	Launch a = Cmd({"1", "one", "dl"});
	Launch b = Cmd({"2", "two", "dl"});
	Outcome oa, ob;
	std::thread t([&] { oa = Execute(a); });
	ob = Execute(b);
	t.join();
	EXPECT_EQ(oa.status, 0);
	EXPECT_EQ(ob.status, 0);
	std::string want = BulletinText(ModelRows(LogBytes(paths)));
	EXPECT_EQ(ReadFile(s / "one"), want);
	EXPECT_EQ(ReadFile(s / "two"), want);
	EXPECT_EQ(ListDir(s.dir), (std::vector<std::string>{"dl", "one", "two"}));
}

}  // namespace
