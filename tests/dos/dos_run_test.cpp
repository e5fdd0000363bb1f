// VARNOXEL.EXE under DOSBox, end to end, in the suite's one session. Each
// board is made by the host simulator, and each run's standard output,
// console, exit status, bulletin and tally must be the bytes that the
// Linux program gives for the same board and the same command line, its
// DOS paths mapped to the session's drive C: (the rows of
// tests/emu/agree.h that DOS runs, each a test); a few cases that only DOS
// can give are held to bytes written out here. Since the two programs
// share their core, every case is also held to what is worked out here
// from its board: how far the run gets and how it ends, the bulletin from
// a model of the counting and the ranking, and the tally it leaves.
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/board.h"
#include "tests/common/support.h"
#include "tests/dos/dos_model.h"
#include "tests/dos/dosbox.h"
#include "tests/emu/agree.h"
#include "tools/hostsim.h"

namespace {

constexpr unsigned kBulletin = 4, kMemory = 9;
constexpr unsigned kWrite = 4, kTake = 10;

const Ends kDone = {Reach::kDone, 0};

// The command tail of the arguments: blank-separated, with "" an empty
// one; the arguments here hold no blank.
std::string Tail(const std::vector<std::string>& args)
{
	std::string tail;
	for (const std::string& a : args)
		tail += (tail.empty() ? "" : " ") + (a.empty() ? std::string("\"\"") : a);
	return tail;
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

// A row's case: VARNOXEL.EXE with the row's tail, variables and memory.
size_t AddRow(DosSession& b, const Agree& row, Laid* l, Marks marks = {})
{
	DosCase d;
	d.program = "VARNOXEL.EXE";
	size_t k = b.Add(d);
	*l = LayBoard(b, k, row, std::move(marks));
	DosCase& dc = b.Case(k);
	dc.tail = Tail(l->args);
	for (const auto& e : l->env) {
		if (row.built)
			dc.block.push_back(e.first + "=" + e.second);
		else
			dc.env.push_back(e);
	}
	dc.free = row.free;
	dc.xms = row.xms;
	return k;
}

std::vector<Laid> g_laid(AgreeTable().size());

void AddAgree(DosSession& b)
{
	for (size_t row : AgreeRows(On::kDos)) {
		AddRow(b, AgreeTable()[row], &g_laid[row]);
		RunOnLinux(b, AgreeTable()[row], g_laid[row], false);
	}
}

// The cases the Linux program cannot stand in for: the whole standard
// output, the status and how the console ends, written out here.
struct Literal {
	Agree row;
	std::string out;
	int status;
	std::string console_end;
	Laid laid;
};

Literal Bytes(std::string what, Ends ends, std::vector<std::string> args, Board board, std::string out,
	int status, std::string console_end, int free = -1)
{
	Literal c;
	c.row.what = std::move(what);
	c.row.on = On::kDos;
	c.row.ends = ends;
	c.row.args = std::move(args);
	c.row.board = std::move(board);
	c.row.free = free;
	c.out = std::move(out);
	c.status = status;
	c.console_end = std::move(console_end);
	return c;
}

std::vector<Literal> g_literal = {
	Bytes("the whole bulletin, byte for byte", kDone, {"1", "", "%B\\DATA\\DOWNLOAD.DAT"},
		Paths({"C:\\FILES\\GAMES\\FOO.ZIP", "C:\\FILES\\GAMES\\FOO.ZIP", "C:\\UTIL\\ABCDEFGH.ARJ",
			"C:\\FILES\\GAMES\\FOO.ZIP"}),
		Bulletin({{"FOO.ZIP", 3}, {"ABCDEFGH.ARJ", 1}}), 0,
		kDoneLines + "*** creating bulletin  .. done\r\n"),
	Bytes("an empty log", kDone, {"1", "", "%B\\DATA\\DOWNLOAD.DAT"}, Paths({}), Bulletin({}), 0,
		kDoneLines + "*** creating bulletin  .. done\r\n"),
	// DOS gives the program only what it needs to load: no cache at all,
	// which is the memory's stop, not the log's open.
	Bytes("no memory for the cache", {Reach::kOpening, 8, kMemory, kTake}, {"1", "", "%B\\DATA\\DOWNLOAD.DAT"},
		Sample(), StopLine(8, 9, 10), 8, Stopped("", "memory", "", "out of memory, too little free for the run"), 0),
	Bytes("the bulletin on a full disk", {Reach::kBulletin, 101, kBulletin, kWrite},
		{"1", "%F\\B.BBS", "%B\\DATA\\DOWNLOAD.DAT"}, Sample(), StopLine(101, 4, 4), 101,
		Stopped(kDoneLines + "*** creating bulletin %F\\B.BBS .. ", "bulletin", "%F\\B.BBS",
			"write short, the disk is full or a size limit is reached")),
};

void AddLiterals(DosSession& b)
{
	for (Literal& c : g_literal) {
		Marks marks;
		bool full = false;
		for (const std::string& a : c.row.args)
			full = full || a.find("%F") != std::string::npos;
		if (full)
			marks.push_back({"%F", b.FullDisk()});
		AddRow(b, c.row, &c.laid, marks);
		c.console_end = Fill(c.console_end, marks);
	}
}

[[maybe_unused]] const bool g_added = AddToSuite(AddAgree);
[[maybe_unused]] const bool g_literal_added = AddToSuite(AddLiterals);

// A case against what its board gives, worked out here: the status,
// standard output, the console after the banner, the bulletin from the
// model of the counting and the ranking (tests/common/support.h), the tally
// it leaves, and the board's own files as they were.
void ExpectWorkedOut(const DosSession& box, const Agree& c, const Laid& l)
{
	const DosOutcome& o = box.Outcome(l.k);
	const Ends& e = c.ends;
	std::vector<std::string> args = l.args;
	args.resize(3);
	bool done = e.reach == Reach::kDone;
	bool stopped = e.reach >= Reach::kOpening && !done;
	std::string bulletin = BulletinText(ModelRows(l.log));
	EXPECT_EQ(o.status, e.status) << o.line;
	// Asked for, the usage or the version is standard output's alone: its
	// bytes are the Linux program's (above), and no file is made.
	if (e.reach == Reach::kAsked) {
		EXPECT_EQ(o.out.compare(0, 12, "varnoxel 1.0"), 0) << o.out;
		EXPECT_EQ(o.err, "");
		std::string tally;
		EXPECT_FALSE(Look(box.Dir(l.k), TallyName(l.args), &tally));
		return;
	}
	EXPECT_EQ(o.out, stopped ? StopLine(e.status, e.file, e.op) : done && args[1].empty() ? bulletin
											      : "");
	// A stop's line names the file of its location; what it says of it, the
	// Linux program's line (above) and the end-to-end tests hold.
	StopParts p;
	bool noted = TakeStop(o.err, &p);
	EXPECT_EQ(noted, stopped);
	if (noted) {
		EXPECT_EQ(p.file, FileWordsOf(e.file));
		EXPECT_EQ(AfterBanner(o.err), Stopped(ModelConsole(e.reach, args[1]), p.file, p.path, p.cause));
	} else {
		EXPECT_EQ(AfterBanner(o.err), ModelConsole(e.reach, args[1], args[0]));
	}
	if (!c.bulletin.empty()) {
		std::string made;
		EXPECT_EQ(LookBulletin(box, l.k, c.bulletin, &made), done);
		EXPECT_EQ(made, done ? bulletin : "");
	}
	std::string tally;
	bool left = Look(box.Dir(l.k), TallyName(l.args), &tally);
	if (!c.plant.empty())
		EXPECT_EQ(tally, l.log) << "the log named like the tally";
	else if (e.reach == Reach::kReading || e.reach == Reach::kBulletin)
		EXPECT_EQ(tally, ModelTally(l.log, e.reach == Reach::kBulletin));
	else
		EXPECT_FALSE(left) << "a tally left behind";
	EXPECT_EQ(ReadFile(box.OnHost(l.where + "\\DATA\\DOWNLOAD.DAT")), l.log) << "the log";
	for (const std::string& name : c.board.configs)
		EXPECT_EQ(ReadFile(box.OnHost(l.where + "\\" + name)),
			ConfigFixture(l.where + "\\DATA", c.board.configsize))
			<< name;
}

class DosAgree : public DosSuite, public ::testing::WithParamInterface<size_t> {
protected:
	const Agree& row_ = AgreeTable().at(GetParam());
	const Laid& laid_ = g_laid.at(GetParam());
};

TEST_P(DosAgree, AsTheLinuxProgramDoes)
{
	SCOPED_TRACE(row_.what + ": VARNOXEL " + box_->Case(laid_.k).tail);
	ExpectAgrees(*box_, row_, laid_);
}

TEST_P(DosAgree, AsWorkedOutFromTheBoard)
{
	SCOPED_TRACE(row_.what + ": VARNOXEL " + box_->Case(laid_.k).tail);
	ExpectWorkedOut(*box_, row_, laid_);
}

INSTANTIATE_TEST_SUITE_P(Linux, DosAgree, ::testing::ValuesIn(AgreeRows(On::kDos)),
	[](const ::testing::TestParamInfo<size_t>& i) { return AgreeName(i.param); });

using DosRun = DosSuite;

// The Linux program's tally of a log cut short, which DOS's is held to:
// the counts of the whole records before the cut.
TEST_F(DosRun, TheLinuxTallyOfACutLogHoldsItsWholeRecords)
{
	const std::vector<Agree>& t = AgreeTable();
	auto cut = std::find_if(t.begin(), t.end(), [](const Agree& r) { return r.on != On::kWindows && !r.board.tail.empty(); });
	ASSERT_NE(cut, t.end());
	EXPECT_EQ(g_laid[cut - t.begin()].want_tally,
		std::string("\x05"
			    "A.ZIP\0\0\0\0\0\0\0"
			    "\x02\0"
			    "\x05"
			    "B.ZIP\0\0\0\0\0\0\0"
			    "\x01\0",
			30));
}

TEST_F(DosRun, AsWorkedOutFromTheBoard)
{
	for (const Literal& c : g_literal) {
		SCOPED_TRACE(c.row.what + ": VARNOXEL " + box_->Case(c.laid.k).tail);
		ExpectWorkedOut(*box_, c.row, c.laid);
	}
}

TEST_F(DosRun, BytesWrittenOutHere)
{
	for (const Literal& c : g_literal) {
		SCOPED_TRACE(c.row.what + ": VARNOXEL " + box_->Case(c.laid.k).tail);
		const DosOutcome& o = box_->Outcome(c.laid.k);
		EXPECT_EQ(o.status, c.status) << o.line;
		EXPECT_EQ(o.out, c.out);
		EXPECT_EQ(AfterBanner(o.err), c.console_end);
	}
}

}  // namespace

// A bulletin named like the board's log or a node configuration: refused
// under DOS as on Linux, and the board's file kept; and so is every other
// spelling that DOS takes for one of them: a name that it cuts to 8.3,
// blanks that it drops, a backslash or a "." after the name. The name as
// given is refused before any file is opened, the log's argument the old
// bulletin as when the arguments are swapped; another spelling at the
// bulletin's create, where the stop names the file as DOS makes it.
namespace {

struct NamedCase {
	const char* bulletin;  // in the case's directory
	bool refused;
	const char* made = nullptr;  // refused at the create: the file as DOS makes it
	size_t k = 0;
};

std::vector<NamedCase> g_named = {
	{"DOWNLOAD.DAT", true},
	{"config.1", true},
	{"DOWNLOADS.DAT", true, "DOWNLOAD.DAT"},
	{"DOWNLOAD.DATA", true, "DOWNLOAD.DAT"},
	{"DOWNLOAD .DAT", true, "DOWNLOAD.DAT"},
	{"DOWNLOAD.DAT ", true, "DOWNLOAD.DAT"},
	{"CONFIG.1 ", true, "CONFIG.1"},
	{"CONFIG.1\\", true, "CONFIG.1"},
	{"DOWNLOAD.DAT\\.", true, "DOWNLOAD.DAT"},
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
		b.Case(c.k).tail = "1 \"" + b.DosDir(c.k) + "\\" + c.bulletin + "\" " + b.DosDir(c.k) + "\\TOPDL.NEW";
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
		std::string given = box_->DosDir(c.k) + "\\" + c.bulletin;
		if (c.made == nullptr) {
			EXPECT_EQ(AfterBanner(o.err),
				Stopped("", "bulletin", given,
					"refused, named as the board's log or a node's configuration: arguments swapped?"));
			EXPECT_FALSE(Exists(box_->Dir(c.k) + "/VARNOXEL.1"));
		} else {
			EXPECT_EQ(AfterBanner(o.err), Stopped(kDoneLines + "*** creating bulletin " + given + " .. ", "bulletin",
							      box_->DosDir(c.k) + "\\" + c.made, "access denied"));
		}
	}
}

}  // namespace
