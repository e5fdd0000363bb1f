// End-to-end runs of the built program in a scratch directory: standard
// output, the console, the exit status and the files left behind: the fatal
// stops.
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <vector>

#include "tests/common/support.h"
#include "tools/hostsim.h"
#include "tests/e2e/run.h"

namespace {

using namespace e2e;

// --- the fatal stops ---

// The stops a run's handles, limits and log give, each its own test: the
// status, standard output and the console after the banner where the row
// gives them, and what the run leaves. Each run's log is "dl", of one
// name, unless the row lays its own.
struct Stop {
	const char* name;
	std::vector<std::string> args;
	std::function<void(Launch&)> how;  // the run's handles and limits; null: as they are
	int status;
	std::optional<std::string> out;	 // standard output; none: not looked at
	std::optional<std::string> console;  // after the banner; none: not looked at
	std::function<void(const Scratch&)> left;  // what the run leaves, checked; null: not looked at
	std::function<void(const Scratch&)> lay;  // the files before the run; null: dl
};

const std::string kToTheBulletin = kReading + kDone + kFinding + kDone;
const std::string kSwapped = "refused, named as the board's log or a node's configuration: arguments swapped?";

std::vector<std::string> Names(int n)
{
	std::vector<std::string> paths;
	for (int i = 0; i < n; i++)
		paths.push_back("N" + std::to_string(i));
	return paths;
}

const std::vector<Stop> kStops = {
	{"MissingLog", {"1", "", "nothere.dat"}, nullptr, 2, "Runtime error 002 at 0002:0001.\r\n",
		Stopped("", "download log", "nothere.dat", "file not found"),
		[](const Scratch& s) { EXPECT_TRUE(ListDir(s.dir).empty()); }, [](const Scratch&) {}},
	{"LogInAMissingDirectory", {"1", "", "nodir\\download.dat"}, nullptr, 3, "Runtime error 003 at 0002:0001.\r\n",
		std::nullopt, [](const Scratch& s) { EXPECT_TRUE(ListDir(s.dir).empty()); }, [](const Scratch&) {}},
	{"LogIsADirectory", {"1", "", "dl"}, nullptr, 5, "Runtime error 005 at 0002:0001.\r\n", std::nullopt, nullptr,
		[](const Scratch& s) { MakeDir(s / "dl"); }},
	// The tally stays behind with every whole record counted.
	{"PartialRecordAfterTheWholeOnes", {"1", "out", "dl"}, nullptr, 100, "Runtime error 100 at 0002:0003.\r\n",
		Stopped(kReading, "download log", "dl", "read short, the log ends inside a record"),
		[](const Scratch& s) {
			EXPECT_FALSE(Exists(s / "out"));
			EXPECT_EQ(ReadFile(s / "varnoxel.1"),
				std::string("\x05"
					    "A.ZIP\0\0\0\0\0\0\0"
					    "\x02\0"
					    "\x05"
					    "B.ZIP\0\0\0\0\0\0\0"
					    "\x01\0",
					30));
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
		6, std::nullopt, Stopped(kToTheBulletin + Creating(""), "standard output", "", "invalid handle, it is closed"),
		[](const Scratch& s) {
			EXPECT_EQ(ReadFile(s / "varnoxel.1"), std::string("\x01"
									  "A"
									  "\0\0\0\0\0\0\0\0\0\0\0"
									  "\x01\0",
								      15));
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
		"Runtime error 101 at 0003:0004.\r\n",
		Stopped(kReading, "tally", "varnoxel.1", "write short, the disk is full or a size limit is reached"), nullptr,
		[](const Scratch& s) { WriteFileBytes(s / "dl", LogBytes(Names(100))); }},
	// With four descriptors the log's open has none for the file beside
	// the handle that names it while its kind is checked; with five, the
	// log is closed before the bulletin is made.
	{"TooManyOpenFiles", {"1", "out", "dl"}, [](Launch& l) { l.nofile = 4; }, 4,
		"Runtime error 004 at 0002:0001.\r\n", Stopped("", "download log", "dl", "too many open files"), nullptr,
		nullptr},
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
	// The console names the bulletin by the Linux path it was made at, or
	// as given where the path has none.
	struct {
		const char* target;
		int status;
		const char* line;
		const char* path;
		const char* cause;
	} cases[] = {
		{"nodir\\out.bbs", 3, "Runtime error 003 at 0004:0002.\r\n", "nodir/out.bbs", "path not found"},
		{"sub", 5, "Runtime error 005 at 0004:0002.\r\n", "sub", "access denied"},
		{"sub\\", 5, "Runtime error 005 at 0004:0002.\r\n", "sub/", "access denied"},
		// A path that ends in a slash names a directory, never a file.
		{"out/", 3, "Runtime error 003 at 0004:0002.\r\n", "out/", "path not found"},
		{"full", 101, "Runtime error 101 at 0004:0004.\r\n", "full",
			"write short, the disk is full or a size limit is reached"},
		{"Q:\\OUT.BBS", 3, "Runtime error 003 at 0004:0002.\r\n", "Q:\\OUT.BBS", "path not found"},
	};
	for (const auto& c : cases) {
		if (c.status == 101 && !device)
			continue;
		Log("dl", {"A"});
		Outcome o = Go({"1", c.target, "dl"});
		EXPECT_EQ(o.status, c.status) << c.target;
		EXPECT_EQ(o.out, c.line) << c.target;
		EXPECT_EQ(AfterBanner(o.err),
			Stopped(kReading + kDone + kFinding + kDone + Creating(c.target), "bulletin", c.path, c.cause));
		EXPECT_TRUE(Exists(s / "varnoxel.1")) << c.target;
		EXPECT_FALSE(Exists(s / "out")) << c.target;
		remove((s / "varnoxel.1").c_str());
	}
	if (!device)
		GTEST_SKIP() << "no device node can be made here (it needs root): "
				"a bulletin on a full device was not checked";
}

// A bulletin named like the board's own log or a node configuration is
// refused at its create, before any file is touched, whatever the run
// would read: arguments in the wrong order ("varnoxel 1 download.dat
// topdl.new") would write the bulletin over the board's log, and take the
// bulletin for the log. The console names the bulletin as given.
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
		EXPECT_EQ(AfterBanner(o.err), Stopped("", "bulletin", c.target, kSwapped));
		EXPECT_FALSE(Exists(s / "varnoxel.1"));
		EXPECT_EQ(ListDir(s / "data"), (std::vector<std::string>{"download.dat"}));
		EXPECT_EQ(ListDir(s / "home"), (std::vector<std::string>{"CONFIG.1", "config.$1F"}));
	}
	// Swapped: the board's log as the bulletin, and as the log last
	// night's bulletin, which is no whole number of records. The refusal
	// comes first, at the bulletin, not as a log cut short.
	const std::string old = BulletinText(EmptyRows());
	WriteFileBytes(s / "topdl.old", old);
	Outcome o = Go({"1", s / "data/download.dat", s / "topdl.old"});
	EXPECT_EQ(o.status, 5);
	EXPECT_EQ(o.out, "Runtime error 005 at 0004:0002.\r\n");
	EXPECT_EQ(AfterBanner(o.err), Stopped("", "bulletin", s / "data/download.dat", kSwapped));
	EXPECT_EQ(ReadFile(s / "topdl.old"), old);
	EXPECT_EQ(ReadFile(s / "data/download.dat"), log);
	EXPECT_FALSE(Exists(s / "varnoxel.1"));
}

// The stop's line names a file by a path that another account may have
// chosen, such as the data directory in the board's configuration: each
// control byte, DEL and "@" shows as "?", and so does each byte from 128 up
// that is no part of a UTF-8 character past U+009F, which a terminal would
// take for a control (ESC's 8-bit form, CSI, among them); UTF-8 letters
// stay. A path too long for the line is cut, and says so.
TEST_F(Run, HostileNamesInTheStopLine)
{
	struct {
		std::string log;
		std::string shown;
	} cases[] = {
		{"A\x1b[2J", "A?[2J"},
		{"@X00@CLS@.dat", "?X00?CLS?.dat"},
		{"a\r\nNO CARRIER\t\x7f", "a??NO CARRIER??"},
		{"\xc2\x9b"
		 "2J\x9b"
		 "1m",
			"??2J?1m"},
		{"\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
		{"\xc2\xa0\xc2\x9f", "\xc2\xa0??"},
		{"\xed\xa0\x80\xc0\xaf\xf4\x90\x80\x80\xe2\x82", "???????????"},
		{"\x8e.DAT", "?.DAT"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.shown);
		Outcome o = Go({"1", "", c.log});
		EXPECT_EQ(o.status, 2);
		EXPECT_EQ(o.out, "Runtime error 002 at 0002:0001.\r\n");
		EXPECT_EQ(AfterBanner(o.err), Stopped("", "download log", c.shown, "file not found"));
	}

	// A data directory that the board's account wrote into the node's
	// configuration.
	MakeDir(s / "home");
	WriteFileBytes(s / "home/CONFIG.1", ConfigFixture("\x1b]0;owned\x07\x1b[8m", 10000));
	Launch l = Cmd({"1"});
	l.env = {{"DESIRE", s / "home"}};
	Outcome o = Execute(l);
	EXPECT_EQ(o.status, 3);
	EXPECT_EQ(AfterBanner(o.err), Stopped("", "download log", "?]0;owned??[8m/download.dat", "path not found"));

	// A drive mapped to a long directory: the Linux path is longer than
	// the line takes.
	const std::string drive = s.dir + "/" + std::string(130, 'd') + "/" + std::string(130, 'e') + "/" + std::string(130, 'f');
	l = Cmd({"1", "", "C:\\" + std::string(200, 'g') + "\\download.dat"});
	l.env = {{"VARNOXEL_DRIVE_C", drive}};
	o = Execute(l);
	EXPECT_EQ(o.status, 3);
	std::string console = AfterBanner(o.err);
	const std::string head = "*** download log " + drive + "/ggg";
	EXPECT_EQ(console.substr(0, head.size()), head);
	EXPECT_EQ(console.substr(console.size() - 24), "ggg...: path not found\r\n");
	EXPECT_EQ(console.size(), 640u);
}

// Standard output that takes no bulletin: the bulletin phase stops, with
// the status of the failure.
TEST_F(Run, StandardOutputThatFails)
{
	bool device = MakeFullDevice(s / "full");
	struct {
		bool Launch::*how;  // none: on a full device
		int status;
		const char* cause;
	} cases[] = {
		{nullptr, 101, "write short, the disk is full or a size limit is reached"},
		{&Launch::close_stdout, 6, "invalid handle, it is closed"},
		// A reader that has gone: a broken pipe.
		{&Launch::close_stdout_read, 29, "write fault, or the reader of its pipe has gone"},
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
		EXPECT_EQ(AfterBanner(o.err), Stopped(kToTheBulletin + Creating(""), "standard output", "", c.cause));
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
		const char* pre;  // the tally file that stands before the run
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
