// End-to-end runs of the built program in a scratch directory: standard
// output, the console, the exit status and the files left behind: whole runs, the
// ranking, the bulletin's bytes and the command line.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/support.h"
#include "tools/hostsim.h"
#include "tests/e2e/run.h"

namespace {

using namespace e2e;

TEST_F(Run, CompleteRunToFile)
{
	// FOO.ZIP 42, BAR.ARJ 7 and the same file in two directories: 3.
	std::vector<std::string> paths;
	// The rounds 0, 1 and 2 put DUP.TXT under E:, D: and E:, so its count reaches 3 only if the
	// directory is dropped before names are compared. The three names are also interleaved, so a
	// download often has to find a record other than the last one counted.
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
	// An exact listing, not a search for out.bbs: a run that completes must have removed its
	// tally, varnoxel.1.
	EXPECT_EQ(ListDir(s.dir), (std::vector<std::string>{"download.dat", "out.bbs"}));
}

// The whole bulletin, byte for byte, art and signature included.
TEST_F(Run, BulletinBytes)
{
	// The rows are spelled out here rather than built with Row, so a wrong layout in that helper
	// cannot hide a wrong bulletin. ABCDEFGH.ARJ fills the twelve-character cell to its end,
	// FOO.ZIP is padded to it, and the ranks from 3 on show the empty cell.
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
	// NAMEf is downloaded f + 1 times, which gives fifteen distinct counts and so no ties: NAME14
	// leads with 15 and NAME0 is last with 1.
	for (int f = 0; f < 15; f++)
		for (int i = 0; i <= f; i++)
			paths.push_back("C:\\F\\NAME" + std::to_string(f) + ".ZIP");
	Log("download.dat", paths);
	Outcome o = Go({"1", "out.bbs", "download.dat"});
	ASSERT_EQ(o.status, 0) << o.out << o.err;
	std::vector<std::string> l = Lines(ReadFile(s / "out.bbs"));
	ASSERT_EQ(l.size(), 19u);
	// Ranks start at index 6, and each row pairs rank i + 1 with rank i + 11. Fifteen names fill
	// the right cell in the first five rows only. A filled cell carries two colour codes of four
	// bytes that an empty one lacks, hence 132 bytes against 124, though both look equally wide on
	// the screen.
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
	// The bulletin argument is printed between "bulletin" and "..", so an empty one leaves two
	// blanks side by side.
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
	// Becomes the last part of the test's name, so it must be unique in kRanks and hold only
	// characters that GoogleTest allows there.
	const char* name;
	// A function, so that the log's bytes are made when the test runs, not when the table is set
	// up.
	std::function<std::string()> log;
	// Line index from 0 and the whole line expected there: 6 is the row of ranks 1 and 11, 15 that
	// of ranks 10 and 20.
	std::vector<std::pair<size_t, std::string>> rows;
};

// Joins the runs in the order given. That order matters to the expected rows, since equal counts
// are ranked by first download.
std::string LogOf(const std::vector<std::vector<std::string>>& runs)
{
	std::vector<std::string> paths;
	for (const std::vector<std::string>& r : runs)
		paths.insert(paths.end(), r.begin(), r.end());
	return LogBytes(paths);
}

// Equal counts put the name first met later ahead. In the case-sensitivity log, "C:\A\" and ""
// both give the empty name, which therefore has 2 like file.zip and, met after it, takes rank 1.
// C:README.TXT has no backslash, so the drive stays in its name. The two long names agree in their
// first twelve characters and add up to 3 + 1 = 4.
const std::vector<Ranks> kRanks = {
	{"TiesGoToTheLaterFirstDownload", [] { return LogOf({Repeat("A", 5), Repeat("B", 9), Repeat("C", 9)}); },
		{{6, Row(1, "C", 9, nullptr, 0)}, {7, Row(2, "B", 9, nullptr, 0)}, {8, Row(3, "A", 5, nullptr, 0)}}},
	{"MoreThanTwentyFilesShowsTheTopTwenty",
		[] {
			std::vector<std::vector<std::string>> runs;
			// Fn is met n times, so the top twenty are F30 down to F11, and F10 to F1 must not
			// appear.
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

// The parameter is an index into kRanks, which also yields the test's name.
class RunRanks : public Run, public ::testing::WithParamInterface<size_t> {};

TEST_P(RunRanks, ShowsTheRows)
{
	const Ranks& c = kRanks.at(GetParam());
	WriteFileBytes(s / "dl", c.log());
	Outcome o = Go({"1", "", "dl"});
	ASSERT_EQ(o.status, 0) << o.out;
	std::vector<std::string> l = Lines(o.out);
	// Fatal, because the loop below indexes the lines.
	ASSERT_EQ(l.size(), 19u);
	for (const auto& r : c.rows)
		EXPECT_EQ(l.at(r.first), r.second) << "line " << r.first + 1;
}

// The range excludes its end, so it covers the table exactly and a row added to kRanks becomes a
// test without a change here.
INSTANTIATE_TEST_SUITE_P(Ranks, RunRanks, ::testing::Range<size_t>(0, kRanks.size()),
	[](const ::testing::TestParamInfo<size_t>& i) { return std::string(kRanks.at(i.param).name); });

// A log without records is no error: the run still ranks, writes its bulletin and exits with 0.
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
	// The counts are 3, 2, 1 and 1. The name with the escape sequence is met after the one with CR
	// LF, so it takes rank 3 of the two that tie. Byte 82h is no control and is expected
	// unchanged.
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
	// A CR or LF let through from the second name would make these counts 20.
	EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\r'), 19);
	EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 19);
	// Stopped at the bulletin, the run leaves the sorted tally, names raw.
	o = Go({"1", "nodir\\out.bbs", "dl"});
	ASSERT_EQ(o.status, 3) << o.out;
	// Records of 15 bytes: length, twelve name bytes, count with its low byte first. They lie in
	// ascending order of count, so rank 1 is the last. The explicit 60 is needed because the text
	// holds NULs, and the literals are split so that a hex escape does not swallow the letter
	// after it: "\x0c" followed by "A" would otherwise be one escape.
	EXPECT_EQ(ReadFile(s / "varnoxel.1"),
		std::string("\x0c"
			    "A\r\nNO CARRIE"
			    "\x01\0"
			    "\x08"
			    "\x1b[2J\x07\x08\x7f\x82\0\0\0\0"
			    "\x01\0"
			    "\x0c"
			    "@X00@X00.ZIP"
			    "\x02\0"
			    "\x09"
			    "@CLS@.ZIP\0\0\0"
			    "\x03\0",
			60));
}

TEST_F(Run, ExistingBulletinAndTallyAreReplaced)
{
	// Both old files hold content that would show if it were kept: a tail of z after the new
	// bulletin, or three more records in the ranking.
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
	// Two more than a 16-bit count can hold. A count that wrapped would end at 65537 - 65536 = 1
	// and tie with COLD.ZIP, which, met later, would then take rank 1.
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
	// Only the start is compared, as more text may follow it; the checks below hold the rest to
	// two lines, ended by CR LF.
	EXPECT_EQ(rest.substr(0, kUsage.size()), kUsage);
	EXPECT_EQ(Lines(rest).size(), 2u);
	EXPECT_EQ(rest.substr(rest.size() - 2), "\r\n");
	EXPECT_TRUE(ListDir(s.dir).empty());
}

// The usage and the version, asked for: on standard output, status 0, no
// banner, and nothing made or read; only as the first argument, where no
// node can stand.
TEST_F(Run, HelpAndVersion)
{
	const std::string help =
		"varnoxel 1.0  -  the top twenty downloads bulletin for your board\r\n"
		"syntax : varnoxel.exe <node> [outbull] [download.dat+path]\r\n"
		"  <node>               the board's node: digits, or $ and hex digits\r\n"
		"  [outbull]            the bulletin to write; none or \"\": standard output\r\n"
		"  [download.dat+path]  the download log; none or \"\": download.dat in the\r\n"
		"                       data directory of config.<node> in DESIRE or SYSTEM\r\n"
		"  -h, --help, /?       this text;  --version: the version\r\n";
	struct {
		std::vector<std::string> args;
		std::string out;
	} cases[] = {
		{{"--help"}, help},
		{{"-h"}, help},
		{{"/?"}, help},
		{{"--help", "out.bbs", "dl"}, help},
		{{"--version"}, "varnoxel 1.0\r\n"},
		{{"--version", "out.bbs"}, "varnoxel 1.0\r\n"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.args[0]);
		Outcome o = Go(c.args);
		EXPECT_EQ(o.status, 0);
		EXPECT_EQ(o.out, c.out);
		EXPECT_EQ(o.err, "");
		EXPECT_TRUE(ListDir(s.dir).empty());
	}
	// Anywhere else, or in another spelling, they are what they would be
	// there: a bulletin's name, or no node.
	for (const char* node : {"-H", "--HELP", "--version=1", "-help", "help"}) {
		SCOPED_TRACE(node);
		Outcome o = Go({node});
		EXPECT_EQ(o.status, 1);
		EXPECT_EQ(o.out, "");
	}
	Log("dl", {"A"});
	Outcome o = Go({"1", "--help", "dl"});
	EXPECT_EQ(o.status, 0);
	EXPECT_TRUE(Exists(s / "--help"));
	// Standard output that takes nothing: the fatal stop at its write.
	Launch l = Cmd({"--version"});
	l.close_stdout = true;
	o = Execute(l);
	EXPECT_EQ(o.status, 6);
	EXPECT_EQ(o.err, "*** standard output: invalid handle, it is closed\r\n");
}

// The banner, byte for byte: a box 76 characters wide round the title and
// version, then a blank line.
TEST_F(Run, BannerBytes)
{
	auto boxed = [](const std::string& text) {
		return "|  " + text + std::string(72 - text.size(), ' ') + "|\r\n";
	};
	std::string banner = "." + std::string(74, '-') + ".\r\n" +
			     boxed("varnoxel " VARNOXEL_VERSION "  -  the top twenty downloads bulletin for your board") +
			     boxed("reads download.dat, counts every file, ranks them, writes the screen") +
			     "`" + std::string(74, '-') + "'\r\n" + "\r\n";
	Outcome o = Go({});
	EXPECT_EQ(o.err.substr(0, banner.size()), banner);
	Log("dl", {"A"});
	o = Go({"1", "", "dl"});
	EXPECT_EQ(o.err, banner + Complete(""));
}

// Each node that is no node gets its reason on a line of its own before
// the usage's two lines; an empty one, the usage alone. The node is shown
// in quotes, each byte that is no printable ASCII and each "@" as "?".
TEST_F(Run, InvalidNodesAreTheUsageStop)
{
	const std::string kNoNumber = " is not a number: digits, or $ and hex digits.\r\n";
	const std::string kNoDigits = " has no digits.\r\n";
	const std::string kPast = " is past 32 bits.\r\n";
	struct {
		const char* node;
		const char* shown;
		const std::string& why;
	} cases[] = {
		{"abc", "abc", kNoNumber},
		{"1x", "1x", kNoNumber},
		{"1 ", "1 ", kNoNumber},
		{"\t1", "?1", kNoNumber},
		{"\x1b[2J@X00\xe9", "?[2J?X00?", kNoNumber},
		{"99999999999x", "99999999999x", kNoNumber},
		{"+", "+", kNoDigits},
		{"$", "$", kNoDigits},
		{"  -$", "  -$", kNoDigits},
		{"2147483648", "2147483648", kPast},
		{"-2147483649", "-2147483649", kPast},
		{"$100000000", "$100000000", kPast},
		{"$a00000000", "$a00000000", kPast},
		{"", nullptr, kPast},
		{"   ", nullptr, kPast},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.node);
		WriteFileBytes(s / "dl", "");
		Outcome o = Go({c.node, "out", "dl"});
		EXPECT_EQ(o.status, 1);
		std::string why = c.shown == nullptr ? "" : "*** error : node \"" + std::string(c.shown) + "\"" + c.why;
		std::string rest = AfterBanner(o.err);
		EXPECT_EQ(rest.substr(0, why.size() + kUsage.size()), why + kUsage);
		EXPECT_EQ(Lines(rest).size(), 2u + (c.shown != nullptr));
		EXPECT_EQ(o.out, "");
		EXPECT_EQ(ListDir(s.dir), (std::vector<std::string>{"dl"}));
	}
}

TEST_F(Run, NodeTextNamesTheTallyVerbatim)
{
	// A partial record stops the run after the tally is made, so it stays.
	for (const char* node : {"$1F", "-3", "+007", " 12"}) {
		WriteFileBytes(s / "dl", LogRecordBytes("C:\\A.ZIP") + "xx");
		Outcome o = Go({node, "", "dl"});
		EXPECT_EQ(o.status, 100) << node;
		// The name takes the argument's text, not its value: $1F gives varnoxel.$1F, not
		// varnoxel.31.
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
	// Both variables are set, so a run that did turn to the host would have directories to look
	// for and would not find them.
	l.env = {{"DESIRE", s / "nohome"}, {"SYSTEM", s / "nosys"}};
	Outcome o = Execute(l);
	EXPECT_EQ(o.status, 0) << o.out;
	EXPECT_EQ(AfterBanner(o.err), Complete(""));
}

}  // namespace
