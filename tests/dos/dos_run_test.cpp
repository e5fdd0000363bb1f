// VARNOXEL.EXE under DOSBox, end to end, in the suite's one session. Each
// board is made by the host simulator, and each run's standard output,
// console, exit status, bulletin and tally must be the bytes that the
// Linux program gives for the same board and the same command line, its
// DOS paths mapped to the session's drive C:; a few cases that only DOS
// can give are held to bytes written out here. Since the two programs
// share their core, every case is also held to what is worked out here
// from its board: how far the run gets and how it ends, the bulletin from
// a model of the counting and the ranking, and the tally it leaves.
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>

#include "tests/common/board.h"
#include "tests/dos/dos_model.h"
#include "tests/dos/dosbox.h"
#include "tests/common/support.h"
#include "tools/hostsim.h"

namespace {

using Env = std::vector<std::pair<std::string, std::string>>;

constexpr unsigned kConfig = 1, kLog = 2, kTally = 3, kBulletin = 4;
constexpr unsigned kOpen = 1, kCreate = 2, kRead = 3, kWrite = 4;

const Ends kDone = {Reach::kDone, 0};
const Ends kUsage = {Reach::kUsage, 1};
const Ends kNoHost = {Reach::kNoHost, 1};

Ends StopIn(Reach reach, int code, unsigned file, unsigned op)
{
	return {reach, code, file, op};
}

struct RunCase {
	std::string what;
	Ends ends;
	std::string tail;	// %B: the board's directory, %D: the case's, %F: a full disk
	Env env;		// values as the tail
	bool built = false;	// env in a block RUNCASE builds, the names as written, not SET
	Board board;
	std::string home;	// the board's directory; empty: C:\Bn for case n
	std::string bulletin;	// the bulletin file: in the case's directory, or from C:\ on
	std::string plant;	// a copy of the log by this name in the case's directory
	// Set for the cases the Linux program cannot stand in for: the whole
	// standard output, the status and how the console ends.
	bool literal = false;
	std::string out;
	int status = 0;
	std::string console_end;
	int free = -1;		// paragraphs DOS has beyond the program's load; -1: all
	int xms = -1;		// KB of extended memory free; -1: all

	size_t k = 0;
	Outcome want;			// the Linux program's
	std::string want_bulletin;
	std::string want_tally;
	std::string log;		// the board's log
	std::string where;		// the board's directory, as DOS names it
};

std::string Fill(std::string s, const std::vector<std::pair<std::string, std::string>>& marks)
{
	for (const auto& m : marks)
		for (size_t at; (at = s.find(m.first)) != std::string::npos;)
			s.replace(at, m.first.size(), m.second);
	return s;
}

// The command tail as the Linux program is given it: split on blanks,
// with "" an empty argument; the tails here quote nothing else.
std::vector<std::string> Split(const std::string& tail)
{
	std::vector<std::string> args;
	for (size_t at = 0; at < tail.size();) {
		if (tail[at] == ' ') {
			at++;
			continue;
		}
		size_t end = tail.find(' ', at);
		if (end == std::string::npos)
			end = tail.size();
		std::string a = tail.substr(at, end - at);
		args.push_back(a == "\"\"" ? "" : a);
		at = end;
	}
	return args;
}

// The bytes of the file in dir whose name is name in any case, or "" and
// false when there is none; taken, the file is removed too.
bool Look(const std::string& dir, const std::string& name, std::string* bytes, bool take = false)
{
	auto up = [](std::string s) {
		for (char& c : s)
			c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
		return s;
	};
	for (const std::string& f : ListDir(dir))
		if (up(f) == up(name)) {
			*bytes = ReadFile(dir + "/" + f);
			if (take)
				remove((dir + "/" + f).c_str());
			return true;
		}
	bytes->clear();
	return false;
}

bool Take(const std::string& dir, const std::string& name, std::string* bytes)
{
	return Look(dir, name, bytes, true);
}

// The same for the bulletin file of case k: a name in the case's
// directory, or a path from the root of C:.
bool LookBulletin(DosSession& b, size_t k, const std::string& name, std::string* bytes,
    bool take = false)
{
	if (name.compare(0, 3, "C:\\") != 0)
		return Look(b.Dir(k), name, bytes, take);
	std::string host = b.OnHost(name);
	size_t slash = host.rfind('/');
	return Look(host.substr(0, slash), host.substr(slash + 1), bytes, take);
}

// The tally's name for the command tail: "VARNOXEL." and the node.
std::string TallyName(const std::string& tail)
{
	std::vector<std::string> args = Split(tail);
	return "VARNOXEL." + (args.empty() ? "" : args[0]);
}

// The bulletin of the ranks given, written out here.
std::string Bulletin(std::vector<std::pair<const char*, unsigned>> ranked)
{
	ranked.resize(20, {nullptr, 0});
	std::vector<std::string> rows;
	for (unsigned i = 0; i < 10; i++)
		rows.push_back(Row(i + 1, ranked[i].first, ranked[i].second, ranked[i + 10].first,
		    ranked[i + 10].second));
	return BulletinText(rows);
}

RunCase Case(std::string what, Ends ends, std::string tail, Env env, Board board, std::string home = "",
    std::string bulletin = "", std::string plant = "")
{
	RunCase c;
	c.what = std::move(what);
	c.ends = ends;
	c.tail = std::move(tail);
	c.env = std::move(env);
	c.board = std::move(board);
	c.home = std::move(home);
	c.bulletin = std::move(bulletin);
	c.plant = std::move(plant);
	return c;
}

RunCase Built(RunCase c)
{
	c.built = true;
	return c;
}

// A run left only so much memory beyond its load: with the cache's whole,
// and paragraphs more for the lookup's index, or none; the driver has no
// extended memory free, so that both lie in conventional memory.
RunCase Free(RunCase c, int paras)
{
	c.free = paras;
	c.xms = 0;
	return c;
}

// The index of 256 slots that 64 paragraphs give takes the first 192
// names of the sample's 400; the scan finds the rest past them.
constexpr int kSmallIndex = kWholeCache + 1 + 64;

// A run whose cache and index lie in extended memory, with conventional
// memory for the cache's buffer alone: the index has a slot for each four
// bytes the driver has left beside the cache's 4,416 KB.
RunCase Extended(RunCase c, int kb)
{
	c.free = 257;
	c.xms = 4416 + kb;
	return c;
}

// 4 KB, 1,024 slots, take the first 768 names of a board of 900.
Board Wider(const char* tail = "")
{
	Board b = Paths(GeneratePaths(4000, 900, true, 4));
	b.tail = tail;
	return b;
}

Board SampleCut()
{
	Board b = Sample();
	b.tail = "cut";
	return b;
}

std::vector<RunCase> g_runs = {
	// The board's own nightly event, as the README gives it.
	Case("through DESIRE, to C:\\TOPDL.BBS", kDone, "1 C:\\TOPDL.BBS", {{"DESIRE", "%B"}}, Sample(),
	    "C:\\BBS", "C:\\TOPDL.BBS"),
	Case("through SYSTEM, to standard output", kDone, "1", {{"SYSTEM", "%B"}},
	    Paths(GeneratePaths(500, 60, false, 3))),
	Case("DESIRE before SYSTEM", kDone, "1 %D\\B.BBS", {{"DESIRE", "%B"}, {"SYSTEM", "C:\\NOWHERE"}},
	    Sample(), "", "B.BBS"),
	Case("the node's own configuration", kDone, "$1F %D\\B.BBS", {{"DESIRE", "%B"}},
	    Sample({"CONFIG.$1F"}), "", "B.BBS"),
	Case("node 7, the names in lower case", kDone, "7 %D\\b.bbs", {{"desire", "%B"}},
	    Sample({"CONFIG.7"}), "", "B.BBS"),
	Built(Case("desire in lower case, in a block a program built", kDone, "1 %D\\B.BBS",
	    {{"desire", "%B"}, {"PATH", "Z:\\"}}, Sample(), "", "B.BBS")),
	Case("a log path, the bulletin to standard output", kDone, "1 \"\" %B\\DATA\\DOWNLOAD.DAT", {},
	    Paths(GeneratePaths(4000, 900, true, 4))),
	Case("ties, long names, case and the empty name", kDone, "1 %D\\T.BBS %B\\DATA\\DOWNLOAD.DAT", {},
	    Paths({"C:\\A\\FILE.ZIP", "C:\\A\\file.zip", "C:\\A\\file.zip", "C:\\A\\", "", "C:README.TXT",
	        "C:\\LONG\\ABCDEFGHIJKLMNOP.ZIP", "C:\\LONG\\ABCDEFGHIJKLxyz", "C:\\B\\FILE.ZIP",
	        "C:\\LONG\\ABCDEFGHIJKL"}),
	    "", "T.BBS"),
	Case("names with host codes and controls: each cell marked", kDone,
	    "1 %D\\H.BBS %B\\DATA\\DOWNLOAD.DAT", {}, HostileNames(), "", "H.BBS"),
	// The usage stops.
	Case("no arguments", kUsage, "", {}, Sample()),
	Case("a node that is not a number", kUsage, "abc C:\\X.BBS", {}, Sample()),
	Case("no host installation", kNoHost, "1 %D\\B.BBS", {}, Sample(), "", "B.BBS"),
	// The fatal stops that DOSBox gives.
	Case("a missing log", StopIn(Reach::kOpening, 2, kLog, kOpen), "1 \"\" C:\\NOWHERE.DAT", {}, Sample()),
	Case("a log in a missing directory", StopIn(Reach::kOpening, 3, kLog, kOpen),
	    "1 \"\" C:\\NODIR\\DOWNLOAD.DAT", {}, Sample()),
	Case("a missing configuration", StopIn(Reach::kOpening, 3, kConfig, kOpen), "1",
	    {{"DESIRE", "C:\\NOHOME"}}, Sample()),
	Case("a configuration of 9,999 bytes", StopIn(Reach::kOpening, 100, kConfig, kRead), "1",
	    {{"DESIRE", "%B"}}, Sample({"CONFIG.1"}, 9999)),
	Case("a log cut short: the tally keeps the counts of its whole records",
	    StopIn(Reach::kReading, 100, kLog, kRead), "1 %D\\B.BBS %B\\DATA\\DOWNLOAD.DAT", {}, Cut(), "",
	    "B.BBS"),
	Case("a directory as the log", StopIn(Reach::kOpening, 5, kLog, kOpen), "1 \"\" %B", {}, Sample()),
	Case("the bulletin over the log: the arguments in the wrong order",
	    StopIn(Reach::kBulletin, 5, kBulletin, kCreate), "1 %B\\DATA\\DOWNLOAD.DAT", {{"DESIRE", "%B"}},
	    Sample()),
	Case("the bulletin over the configuration, in another case",
	    StopIn(Reach::kBulletin, 5, kBulletin, kCreate), "1 %B\\config.1", {{"DESIRE", "%B"}}, Sample()),
	Case("a log named like the tally", StopIn(Reach::kOpening, 5, kTally, kCreate), "1 B.BBS VARNOXEL.1",
	    {}, Sample(), "", "B.BBS", "VARNOXEL.1"),
	Case("a bulletin in a missing directory", StopIn(Reach::kBulletin, 3, kBulletin, kCreate),
	    "1 C:\\NODIR\\B.BBS %B\\DATA\\DOWNLOAD.DAT", {}, Sample()),
	Case("names with host codes and controls, stopped at the bulletin: the tally holds them raw",
	    StopIn(Reach::kBulletin, 3, kBulletin, kCreate), "1 C:\\NODIR\\H.BBS %B\\DATA\\DOWNLOAD.DAT", {},
	    HostileNames()),
	// The lookup's index in memory of every size DOS leaves it.
	Free(Case("an index full before the board's last names", kDone, "1 %D\\B.BBS %B\\DATA\\DOWNLOAD.DAT", {},
	    Sample(), "", "B.BBS"), kSmallIndex),
	Free(Case("no room for an index beside the cache", kDone, "1 %D\\B.BBS %B\\DATA\\DOWNLOAD.DAT", {},
	    Sample(), "", "B.BBS"), kWholeCache),
	Free(Case("a log cut short past a full index: the tally keeps every count",
	    StopIn(Reach::kReading, 100, kLog, kRead), "1 %D\\B.BBS %B\\DATA\\DOWNLOAD.DAT", {}, SampleCut(), "",
	    "B.BBS"), kSmallIndex),
	Case("a log cut short, the whole index", StopIn(Reach::kReading, 100, kLog, kRead),
	    "1 %D\\B.BBS %B\\DATA\\DOWNLOAD.DAT", {}, SampleCut(), "", "B.BBS"),
	Extended(Case("an index in extended memory full before the board's last names", kDone,
	    "1 %D\\B.BBS %B\\DATA\\DOWNLOAD.DAT", {}, Wider(), "", "B.BBS"), 4),
	Extended(Case("a log cut short past a full index in extended memory", StopIn(Reach::kReading, 100, kLog,
	    kRead), "1 %D\\B.BBS %B\\DATA\\DOWNLOAD.DAT", {}, Wider("cut"), "", "B.BBS"), 4),
	Extended(Case("the whole index in extended memory", kDone, "1 %D\\B.BBS %B\\DATA\\DOWNLOAD.DAT", {},
	    Wider(), "", "B.BBS"), 1024),
};

RunCase Literal(std::string what, Ends ends, std::string tail, Board board, std::string out,
    int status, std::string console_end)
{
	RunCase c;
	c.what = std::move(what);
	c.ends = ends;
	c.tail = std::move(tail);
	c.board = std::move(board);
	c.literal = true;
	c.out = std::move(out);
	c.status = status;
	c.console_end = std::move(console_end);
	return c;
}

RunCase Starved(RunCase c)
{
	c.free = 0;
	return c;
}

std::vector<RunCase> g_literal = {
	Literal("the whole bulletin, byte for byte", kDone, "1 \"\" %B\\DATA\\DOWNLOAD.DAT",
	    Paths({"C:\\FILES\\GAMES\\FOO.ZIP", "C:\\FILES\\GAMES\\FOO.ZIP", "C:\\UTIL\\ABCDEFGH.ARJ",
	        "C:\\FILES\\GAMES\\FOO.ZIP"}),
	    Bulletin({{"FOO.ZIP", 3}, {"ABCDEFGH.ARJ", 1}}), 0,
	    kDoneLines + "*** creating bulletin  .. done\r\n"),
	Literal("an empty log", kDone, "1 \"\" %B\\DATA\\DOWNLOAD.DAT", Paths({}), Bulletin({}), 0,
	    kDoneLines + "*** creating bulletin  .. done\r\n"),
	// DOS gives the program only what it needs to load: no cache at all.
	Starved(Literal("no memory for the cache", StopIn(Reach::kOpening, 8, kLog, kOpen),
	    "1 \"\" %B\\DATA\\DOWNLOAD.DAT", Sample(),
	    StopLine(8, 2, 1), 8, "")),
	Literal("the bulletin on a full disk", StopIn(Reach::kBulletin, 101, kBulletin, kWrite),
	    "1 %F\\B.BBS %B\\DATA\\DOWNLOAD.DAT", Sample(),
	    StopLine(101, 4, 4), 101, kDoneLines + "*** creating bulletin %F\\B.BBS .. "),
};

void Lay(DosSession& b, RunCase& c, const std::string& board)
{
	c.where = board;
	std::string dir = b.OnHost(board + "\\DATA\\DOWNLOAD.DAT");
	c.log = LogBytes(c.board.paths) + c.board.tail;
	WriteFileBytes(dir, c.log);
	for (const std::string& name : c.board.configs)
		WriteFileBytes(b.OnHost(board + "\\" + name),
		    ConfigFixture(board + "\\DATA", c.board.configsize));
	if (!c.plant.empty())
		WriteFileBytes(b.Dir(c.k) + "/" + c.plant, c.log);
}

void AddRuns(DosSession& b)
{
	for (std::vector<RunCase>* set : {&g_runs, &g_literal}) {
		for (RunCase& c : *set) {
			DosCase d;
			d.program = "VARNOXEL.EXE";
			c.k = b.Add(d);
			std::string board = !c.home.empty() ? c.home : "C:\\B" + std::to_string(c.k);
			std::vector<std::pair<std::string, std::string>> marks = {{"%B", board},
				{"%D", b.DosDir(c.k)}};
			if (c.tail.find("%F") != std::string::npos) {
				marks.push_back({"%F", b.FullDisk()});
				c.console_end = Fill(c.console_end, marks);
			}
			DosCase& dc = b.Case(c.k);
			dc.tail = Fill(c.tail, marks);
			for (const auto& e : c.env) {
				if (c.built)
					dc.block.push_back(e.first + "=" + Fill(e.second, marks));
				else
					dc.env.push_back({e.first, Fill(e.second, marks)});
			}
			Lay(b, c, board);
			dc.free = c.free;
			dc.xms = c.xms;
			if (c.literal)
				continue;
			// The Linux program, on the same files, first; what it leaves
			// is taken away for DOS to make again.
			Launch l = InDir(b.Dir(c.k), Split(dc.tail));
			l.args.insert(l.args.begin(), VARNOXEL_BIN);
			l.env = {{"VARNOXEL_DRIVE_C", b.Root()}};
			for (const auto& e : c.env) {
				std::string name = e.first;
				for (char& ch : name)
					ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
				l.env[name] = Fill(e.second, marks);
			}
			c.want = Execute(l);
			if (!c.bulletin.empty())
				LookBulletin(b, c.k, c.bulletin, &c.want_bulletin, true);
			Take(b.Dir(c.k), TallyName(dc.tail), &c.want_tally);
			if (!c.plant.empty())
				WriteFileBytes(b.Dir(c.k) + "/" + c.plant, c.log);
		}
	}
}

[[maybe_unused]] const bool g_added = AddToSuite(AddRuns);

using DosRun = DosSuite;

TEST_F(DosRun, AsTheLinuxProgramDoes)
{
	for (RunCase& c : g_runs) {
		SCOPED_TRACE(c.what + ": VARNOXEL " + box_->Case(c.k).tail);
		const DosOutcome& o = box_->Outcome(c.k);
		EXPECT_EQ(o.status, c.want.status) << o.line;
		EXPECT_EQ(o.out, c.want.out);
		EXPECT_EQ(o.err, c.want.err);
		std::string bulletin, tally;
		if (!c.bulletin.empty()) {
			EXPECT_EQ(LookBulletin(*box_, c.k, c.bulletin, &bulletin), !c.want_bulletin.empty());
		}
		EXPECT_EQ(bulletin, c.want_bulletin);
		Look(box_->Dir(c.k), TallyName(box_->Case(c.k).tail), &tally);
		EXPECT_EQ(tally, c.want_tally);
		if (!c.plant.empty()) {
			EXPECT_EQ(tally, c.log) << "the planted log is changed";
		}
	}
}

// Every case against what its board gives, worked out here: the status,
// standard output, the console after the banner, the bulletin from the
// model of the counting and the ranking (tests/common/support.h), the tally it
// leaves, and the board's own files as they were.
TEST_F(DosRun, AsWorkedOutFromTheBoard)
{
	for (std::vector<RunCase>* set : {&g_runs, &g_literal}) {
		for (RunCase& c : *set) {
			SCOPED_TRACE(c.what + ": VARNOXEL " + box_->Case(c.k).tail);
			const DosOutcome& o = box_->Outcome(c.k);
			const Ends& e = c.ends;
			std::vector<std::string> args = Split(box_->Case(c.k).tail);
			args.resize(3);
			bool done = e.reach == Reach::kDone;
			bool stopped = e.reach >= Reach::kOpening && !done;
			std::string bulletin = BulletinText(ModelRows(c.log));
			EXPECT_EQ(o.status, e.status) << o.line;
			EXPECT_EQ(o.out, stopped ? StopLine(e.status, e.file, e.op) : done && args[1].empty() ? bulletin : "");
			EXPECT_EQ(AfterBanner(o.err), ModelConsole(e.reach, args[1]));
			if (!c.bulletin.empty()) {
				std::string made;
				EXPECT_EQ(LookBulletin(*box_, c.k, c.bulletin, &made), done);
				EXPECT_EQ(made, done ? bulletin : "");
			}
			std::string tally;
			bool left = Look(box_->Dir(c.k), TallyName(box_->Case(c.k).tail), &tally);
			if (!c.plant.empty())
				EXPECT_EQ(tally, c.log) << "the log named like the tally";
			else if (e.reach == Reach::kReading || e.reach == Reach::kBulletin)
				EXPECT_EQ(tally, ModelTally(c.log, e.reach == Reach::kBulletin));
			else
				EXPECT_FALSE(left) << "a tally left behind";
			EXPECT_EQ(ReadFile(box_->OnHost(c.where + "\\DATA\\DOWNLOAD.DAT")), c.log) << "the log";
			for (const std::string& name : c.board.configs)
				EXPECT_EQ(ReadFile(box_->OnHost(c.where + "\\" + name)),
				    ConfigFixture(c.where + "\\DATA", c.board.configsize)) << name;
		}
	}
}

// The Linux program's outcomes that the cases above hold DOS to: each
// case shows what it is meant to, so that an agreement of the two on the
// wrong thing does not pass.
TEST_F(DosRun, TheCasesShowWhatTheyAreFor)
{
	struct {
		const char* what;
		int status;
		const char* out;	// the start of standard output
	} want[] = {
		{"through DESIRE, to C:\\TOPDL.BBS", 0, ""},
		{"through SYSTEM, to standard output", 0, "@CLS@"},
		{"no arguments", 1, ""},
		{"no host installation", 1, ""},
		{"a missing log", 2, "Runtime error 002 at 0002:0001."},
		{"a log in a missing directory", 3, "Runtime error 003 at 0002:0001."},
		{"a missing configuration", 3, "Runtime error 003 at 0001:0001."},
		{"a configuration of 9,999 bytes", 100, "Runtime error 100 at 0001:0003."},
		{"a log cut short: the tally keeps the counts of its whole records", 100,
		    "Runtime error 100 at 0002:0003."},
		{"a directory as the log", 5, "Runtime error 005 at 0002:0001."},
		{"the bulletin over the log: the arguments in the wrong order", 5,
		    "Runtime error 005 at 0004:0002."},
		{"the bulletin over the configuration, in another case", 5, "Runtime error 005 at 0004:0002."},
		{"a log named like the tally", 5, "Runtime error 005 at 0003:0002."},
		{"a bulletin in a missing directory", 3, "Runtime error 003 at 0004:0002."},
		{"an index full before the board's last names", 0, ""},
		{"no room for an index beside the cache", 0, ""},
		{"a log cut short past a full index: the tally keeps every count", 100,
		    "Runtime error 100 at 0002:0003."},
		{"a log cut short, the whole index", 100, "Runtime error 100 at 0002:0003."},
		{"an index in extended memory full before the board's last names", 0, ""},
		{"a log cut short past a full index in extended memory", 100, "Runtime error 100 at 0002:0003."},
		{"the whole index in extended memory", 0, ""},
	};
	for (const auto& w : want) {
		auto c = std::find_if(g_runs.begin(), g_runs.end(), [&](const RunCase& r) { return r.what == w.what; });
		ASSERT_NE(c, g_runs.end()) << w.what;
		EXPECT_EQ(c->want.status, w.status) << w.what << ": " << c->want.out;
		EXPECT_EQ(c->want.out.substr(0, strlen(w.out)), w.out) << w.what;
	}
	auto cut = std::find_if(g_runs.begin(), g_runs.end(), [](const RunCase& r) { return !r.board.tail.empty(); });
	EXPECT_EQ(cut->want_tally, std::string("\x05" "A.ZIP\0\0\0\0\0\0\0" "\x02\0" "\x05" "B.ZIP\0\0\0\0\0\0\0" "\x01\0", 30));
}

TEST_F(DosRun, BytesWrittenOutHere)
{
	for (RunCase& c : g_literal) {
		SCOPED_TRACE(c.what + ": VARNOXEL " + box_->Case(c.k).tail);
		const DosOutcome& o = box_->Outcome(c.k);
		EXPECT_EQ(o.status, c.status) << o.line;
		EXPECT_EQ(o.out, c.out);
		EXPECT_EQ(AfterBanner(o.err), c.console_end);
	}
}

}  // namespace

// A bulletin named like the board's log or a node configuration: refused
// at its create under DOS as on Linux, and the board's file kept.
namespace {

struct NamedCase {
	const char* bulletin;	// in the case's directory
	bool refused;
	size_t k = 0;
};

std::vector<NamedCase> g_named = {
	{"DOWNLOAD.DAT", true},
	{"config.1", true},
	{"CONFIG.BBS", false},
};

const std::string kNamedLog = LogBytes({"C:\\FILES\\DOOM.ZIP"});
const std::string kNamedConfig = ConfigFixture("C:\\DATA", 10000);

void AddNamed(DosSession& b)
{
	for (NamedCase& c : g_named) {
		DosCase d;
		d.program = "VARNOXEL.EXE";
		c.k = b.Add(d);
		b.Case(c.k).tail = "1 " + b.DosDir(c.k) + "\\" + c.bulletin + " " + b.DosDir(c.k) + "\\TOPDL.NEW";
		WriteFileBytes(b.Dir(c.k) + "/DOWNLOAD.DAT", kNamedLog);
		WriteFileBytes(b.Dir(c.k) + "/CONFIG.1", kNamedConfig);
		WriteFileBytes(b.Dir(c.k) + "/TOPDL.NEW", "");
	}
}

[[maybe_unused]] const bool g_named_added = AddToSuite(AddNamed);

using DosNamed = DosSuite;

TEST_F(DosNamed, BulletinNamedLikeTheBoardsFiles)
{
	std::vector<std::string> empty;
	for (unsigned i = 1; i <= 10; i++)
		empty.push_back(Row(i, nullptr, 0, nullptr, 0));
	for (const NamedCase& c : g_named) {
		SCOPED_TRACE(box_->Case(c.k).tail);
		const DosOutcome& o = box_->Outcome(c.k);
		EXPECT_EQ(ReadFile(box_->Dir(c.k) + "/DOWNLOAD.DAT"), kNamedLog);
		EXPECT_EQ(ReadFile(box_->Dir(c.k) + "/CONFIG.1"), kNamedConfig);
		if (!c.refused) {
			EXPECT_EQ(o.status, 0) << o.line << o.out;
			EXPECT_EQ(ReadFile(box_->Dir(c.k) + "/" + c.bulletin), BulletinText(empty));
			continue;
		}
		EXPECT_EQ(o.status, 5) << o.line;
		EXPECT_EQ(o.out, "Runtime error 005 at 0004:0002.\r\n");
		std::string end = "*** creating bulletin " + box_->DosDir(c.k) + "\\" + c.bulletin + " .. ";
		ASSERT_GE(o.err.size(), end.size());
		EXPECT_EQ(o.err.substr(o.err.size() - end.size()), end);
	}
}

}  // namespace
