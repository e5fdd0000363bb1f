// varnoxel.exe under Wine, end to end, in the suite's one session. Each
// board is made by the host simulator, and each run's status, standard
// output, console, bulletin and tally must be the bytes that the Linux
// program gives for the same board and command line, its DOS paths mapped
// to the same directory (VARNOXEL_DRIVE_C on both, and Wine's Z: as
// VARNOXEL_DRIVE_Z=/ on Linux). Then the cases that are Windows' own, held
// to bytes written out here. The unit tests built for Windows run in the
// same start of Wine.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/common/board.h"
#include "tests/win32/wine.h"
#include "tests/common/support.h"
#include "tools/hostsim.h"

namespace {

using Env = std::vector<std::pair<std::string, std::string>>;

std::string Upper(std::string s)
{
	for (char& c : s)
		c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
	return s;
}

// The bytes of the file in dir whose name is name in any case; taken, the
// file is removed too.
bool Look(const std::string& dir, const std::string& name, std::string* bytes, bool take = false)
{
	for (const std::string& f : ListDir(dir))
		if (Upper(f) == Upper(name)) {
			*bytes = ReadFile(dir + "/" + f);
			if (take)
				remove((dir + "/" + f).c_str());
			return true;
		}
	bytes->clear();
	return false;
}

// %B: the board's directory (C:\Bn), %b: the same in lower case, %P: the
// same without its drive; %D: the case's directory as C: names it, %K: its
// name, %Z: the case's directory as Z: names it, %R: the root of C: as Z:
// names it; %L: a path of 300 characters, which the 255-character limit
// cuts; %F: a directory on a full disk.
struct Case {
	std::string what;
	std::vector<std::string> args;
	Env env;
	Board board = Sample();
	std::string bulletin;	// the bulletin file in the case's directory
	std::string plant;	// a copy of the log by this name in the case's directory
	bool full = false;	// %F is a directory on a full disk

	size_t k = 0;
	Outcome want;		// the Linux program's
	std::string want_bulletin, want_tally;
	std::string log;
	std::string where;	// C:\Bn
};

Case Same(std::string what, std::vector<std::string> args, Env env, Board board = Sample(),
    std::string bulletin = "", std::string plant = "", bool full = false)
{
	Case c;
	c.what = std::move(what);
	c.args = std::move(args);
	c.env = std::move(env);
	c.board = std::move(board);
	c.bulletin = std::move(bulletin);
	c.plant = std::move(plant);
	c.full = full;
	return c;
}

std::vector<Case> g_same = {
	Same("through DESIRE, to a bulletin on C:", {"1", "%D\\TOPDL.BBS"}, {{"DESIRE", "%B"}}, Sample(), "TOPDL.BBS"),
	Same("through SYSTEM, to standard output", {"1"}, {{"SYSTEM", "%B"}}, Paths(GeneratePaths(500, 60, false, 3))),
	Same("DESIRE before SYSTEM", {"1", "%D\\B.BBS"}, {{"DESIRE", "%B"}, {"SYSTEM", "C:\\NOWHERE"}}, Sample(), "B.BBS"),
	Same("the node's own configuration", {"$1F", "%D\\B.BBS"}, {{"DESIRE", "%B"}}, Sample({"CONFIG.$1F"}), "B.BBS"),
	Same("names in another case", {"7", "%D\\b.bbs"}, {{"desire", "%b"}}, Sample({"CONFIG.7"}), "B.BBS"),
	Same("a log path, the bulletin to standard output", {"1", "", "%B\\DATA\\DOWNLOAD.DAT"}, {},
	    Paths(GeneratePaths(4000, 900, true, 4))),
	Same("forward slashes", {"1", "%D/B.BBS", "%B/DATA/DOWNLOAD.DAT"}, {}, Sample(), "B.BBS"),
	Same("a drive letter Windows has: Z:", {"1", "%Z\\B.BBS", "%R%P\\DATA\\DOWNLOAD.DAT"}, {},
	    Sample(), "B.BBS"),
	Same(".. at the root of C: stays there", {"1", "%D\\B.BBS", "C:\\..\\..%P\\DATA\\DOWNLOAD.DAT"}, {}, Sample(),
	    "B.BBS"),
	Same("ties, long names, case and the empty name", {"1", "%D\\T.BBS", "%B\\DATA\\DOWNLOAD.DAT"}, {},
	    Paths({"C:\\A\\FILE.ZIP", "C:\\A\\file.zip", "C:\\A\\file.zip", "C:\\A\\", "", "C:README.TXT",
	        "C:\\LONG\\ABCDEFGHIJKLMNOP.ZIP", "C:\\LONG\\ABCDEFGHIJKLxyz", "C:\\B\\FILE.ZIP"}),
	    "T.BBS"),
	Same("names with host codes and controls, to standard output", {"1", "", "%B\\DATA\\DOWNLOAD.DAT"}, {},
	    HostileNames()),
	Same("names with host codes and controls, to a file", {"1", "%D\\H.BBS", "%B\\DATA\\DOWNLOAD.DAT"}, {},
	    HostileNames(), "H.BBS"),
	Same("names with host codes and controls, stopped at the bulletin",
	    {"1", "C:\\NODIR\\H.BBS", "%B\\DATA\\DOWNLOAD.DAT"}, {}, HostileNames()),
	Same("no arguments", {}, {}),
	Same("a node that is not a number", {"abc", "C:\\X.BBS"}, {}),
	Same("no host installation", {"1", "%D\\B.BBS"}, {}, Sample(), "B.BBS"),
	Same("a missing log", {"1", "", "C:\\NOWHERE.DAT"}, {}),
	Same("a log in a missing directory", {"1", "", "C:\\NODIR\\DOWNLOAD.DAT"}, {}),
	Same("a missing configuration", {"1"}, {{"DESIRE", "C:\\NOHOME"}}),
	Same("a configuration of 9,999 bytes", {"1"}, {{"DESIRE", "%B"}}, Sample({"CONFIG.1"}, 9999)),
	Same("a log cut short", {"1", "%D\\B.BBS", "%B\\DATA\\DOWNLOAD.DAT"}, {}, Cut(), "B.BBS"),
	Same("a directory as the log", {"1", "", "%B"}, {}),
	Same("the bulletin over the log", {"1", "%B\\DATA\\DOWNLOAD.DAT"}, {{"DESIRE", "%B"}}),
	Same("the bulletin over the configuration, in another case", {"1", "%b\\config.1"}, {{"DESIRE", "%B"}}),
	Same("the bulletin over the log by another name", {"1", "%D\\..\\%K\\.\\log.dat", "%D\\LOG.DAT"}, {},
	    Sample(), "", "LOG.DAT"),
	Same("a log named like the tally", {"1", "B.BBS", "VARNOXEL.1"}, {}, Sample(), "B.BBS", "VARNOXEL.1"),
	Same("a bulletin named as the tally", {"1", "varnoxel.1", "%B\\DATA\\DOWNLOAD.DAT"}, {}),
	Same("a bulletin named as the tally, in another case, by its whole path",
	    {"1", "%D\\VARNOXEL.1", "%B\\DATA\\DOWNLOAD.DAT"}, {}),
	Same("a bulletin in a missing directory", {"1", "C:\\NODIR\\B.BBS", "%B\\DATA\\DOWNLOAD.DAT"}, {}),
	Same("a log path cut by the 255-character limit", {"1", "", "%L"}, {}),
	Same("a drive's current directory", {"1", "", "C:DOWNLOAD.DAT"}, {}),
	Same("the bulletin on a full disk", {"1", "%F\\B.BBS", "%B\\DATA\\DOWNLOAD.DAT"}, {}, Sample(), "", "", true),
};

std::string Fill(std::string s, const std::vector<std::pair<std::string, std::string>>& marks)
{
	for (const auto& m : marks)
		for (size_t at = 0; (at = s.find(m.first, at)) != std::string::npos;) {
			s.replace(at, m.first.size(), m.second);
			at += m.second.size();
		}
	return s;
}

std::string Lower(std::string s)
{
	for (char& c : s)
		c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
	return s;
}

void Lay(WineSession& w, Case& c)
{
	c.where = "C:\\B" + std::to_string(c.k);
	c.log = LogBytes(c.board.paths) + c.board.tail;
	std::string data = w.OnHost(c.where + "\\" + c.board.hostdata + "\\DOWNLOAD.DAT");
	WriteFileBytes(data, c.log);
	for (const std::string& name : c.board.configs)
		WriteFileBytes(w.OnHost(c.where + "\\" + name), ConfigFixture(c.where + "\\" + c.board.data,
		    c.board.configsize));
	if (!c.plant.empty())
		WriteFileBytes(w.Dir(c.k) + "/" + c.plant, c.log);
}

std::vector<std::pair<std::string, std::string>> Marks(WineSession& w, const Case& c)
{
	std::string dos = "C:\\CASES\\" + w.Dir(c.k).substr(w.Dir(c.k).rfind('/') + 1);
	return {{"%B", c.where}, {"%b", Lower(c.where)}, {"%P", c.where.substr(2)}, {"%D", dos},
	    {"%K", dos.substr(dos.rfind('\\') + 1)}, {"%Z", w.WinDir(c.k)}, {"%R", w.WinPath(w.Root())},
	    {"%L", "C:\\" + std::string(150, 'A') + "\\" + std::string(150, 'B') + "\\DOWNLOAD.DAT"}};
}

// The cases that need a full disk where none can be had are left out, and
// say so.
void AddSame(WineSession& w)
{
	std::string full;
	for (Case& c : g_same)
		if (c.full && (full = w.FullDisk()).empty())
			printf("no full disk (a mount needs root): left out: %s\n", c.what.c_str());
	g_same.erase(std::remove_if(g_same.begin(), g_same.end(), [&](const Case& c) { return c.full && full.empty(); }),
	    g_same.end());
	for (Case& c : g_same) {
		c.k = w.Add(WinCase());
		Lay(w, c);
		auto marks = Marks(w, c);
		marks.push_back({"%F", full});
		WinCase& d = w.Case(c.k);
		Launch l;
		l.args = {VARNOXEL_BIN};
		l.cwd = w.Dir(c.k);
		l.env = {{"VARNOXEL_DRIVE_C", w.Root()}, {"VARNOXEL_DRIVE_Z", "/"}};
		for (const std::string& a : c.args) {
			d.args.push_back(Fill(a, marks));
			l.args.push_back(d.args.back());
		}
		for (const auto& e : c.env) {
			d.env.push_back({e.first, Fill(e.second, marks)});
			l.env[Upper(e.first)] = d.env.back().second;
		}
		// The Linux program, on the same files, first; what it leaves is
		// taken away for Windows to make again.
		c.want = Execute(l);
		if (!c.bulletin.empty())
			Look(w.Dir(c.k), c.bulletin, &c.want_bulletin, true);
		Look(w.Dir(c.k), "VARNOXEL." + (c.args.empty() ? "" : c.args[0]), &c.want_tally, true);
		if (!c.plant.empty())
			WriteFileBytes(w.Dir(c.k) + "/" + c.plant, c.log);
	}
}

[[maybe_unused]] const bool g_same_added = AddToWineSuite(AddSame);

using WineRun = WineSuite;

TEST_F(WineRun, AsTheLinuxProgramDoes)
{
	for (Case& c : g_same) {
		SCOPED_TRACE(c.what);
		const WinOutcome& o = win_->Outcome(c.k);
		EXPECT_EQ(o.status, c.want.status) << o.line;
		EXPECT_EQ(o.out, c.want.out);
		EXPECT_EQ(o.err, c.want.err);
		std::string bulletin, tally;
		if (!c.bulletin.empty()) {
			EXPECT_EQ(Look(win_->Dir(c.k), c.bulletin, &bulletin), !c.want_bulletin.empty());
		}
		EXPECT_EQ(bulletin, c.want_bulletin);
		Look(win_->Dir(c.k), "VARNOXEL." + (c.args.empty() ? "" : c.args[0]), &tally);
		EXPECT_EQ(tally, c.want_tally);
		EXPECT_EQ(ReadFile(win_->OnHost(c.where + "\\DATA\\DOWNLOAD.DAT")), c.log) << "the log";
		if (!c.plant.empty()) {
			EXPECT_EQ(ReadFile(win_->Dir(c.k) + "/" + c.plant), c.log) << "the planted log is changed";
		}
	}
}

// What the Linux program gave, for the cases above: each shows what it is
// there for, so that the two agreeing on the wrong thing does not pass.
TEST_F(WineRun, TheCasesShowWhatTheyAreFor)
{
	struct {
		const char* what;
		int status;
		const char* out;	// the start of standard output
	} want[] = {
		{"through DESIRE, to a bulletin on C:", 0, ""},
		{"through SYSTEM, to standard output", 0, "@CLS@"},
		{"names with host codes and controls, to standard output", 0, "@CLS@@X07"},
		{"names with host codes and controls, stopped at the bulletin", 3, "Runtime error 003 at 0004:0002."},
		{"a drive letter Windows has: Z:", 0, ""},
		{".. at the root of C: stays there", 0, ""},
		{"no arguments", 1, ""},
		{"a missing log", 2, "Runtime error 002 at 0002:0001."},
		{"a log in a missing directory", 3, "Runtime error 003 at 0002:0001."},
		{"a missing configuration", 3, "Runtime error 003 at 0001:0001."},
		{"a configuration of 9,999 bytes", 100, "Runtime error 100 at 0001:0003."},
		{"a log cut short", 100, "Runtime error 100 at 0002:0003."},
		{"a directory as the log", 5, "Runtime error 005 at 0002:0001."},
		{"the bulletin over the log", 5, "Runtime error 005 at 0004:0002."},
		{"the bulletin over the configuration, in another case", 5, "Runtime error 005 at 0004:0002."},
		{"the bulletin over the log by another name", 5, "Runtime error 005 at 0004:0002."},
		{"a log named like the tally", 5, "Runtime error 005 at 0003:0002."},
		{"a bulletin named as the tally", 5, "Runtime error 005 at 0004:0002."},
		{"a bulletin named as the tally, in another case, by its whole path", 5,
		    "Runtime error 005 at 0004:0002."},
		{"a bulletin in a missing directory", 3, "Runtime error 003 at 0004:0002."},
		{"a log path cut by the 255-character limit", 3, "Runtime error 003 at 0002:0001."},
		{"a drive's current directory", 3, "Runtime error 003 at 0002:0001."},
		{"the bulletin on a full disk", 101, "Runtime error 101 at 0004:0004."},
	};
	for (const auto& w : want) {
		auto c = std::find_if(g_same.begin(), g_same.end(), [&](const Case& r) { return r.what == w.what; });
		if (c == g_same.end() && std::string(w.what) == "the bulletin on a full disk")
			continue;
		ASSERT_NE(c, g_same.end()) << w.what;
		EXPECT_EQ(c->want.status, w.status) << w.what << ": " << c->want.out;
		EXPECT_EQ(c->want.out.substr(0, strlen(w.out)), w.out) << w.what;
	}
}

// The Linux program's bulletin and tally for the names with host codes and
// controls, which Windows must match: the cells marked, the tally raw.
TEST_F(WineRun, NamesWithCodesAndControlsAreMarked)
{
	auto find = [](const char* what) {
		return std::find_if(g_same.begin(), g_same.end(), [&](const Case& r) { return r.what == what; });
	};
	auto out = find("names with host codes and controls, to standard output");
	auto file = find("names with host codes and controls, to a file");
	auto stop = find("names with host codes and controls, stopped at the bulletin");
	ASSERT_NE(out, g_same.end());
	ASSERT_NE(file, g_same.end());
	ASSERT_NE(stop, g_same.end());
	EXPECT_EQ(file->want_bulletin, out->want.out);
	EXPECT_EQ(Lines(out->want.out).size(), 19u);
	for (const char* cell : {"@X07?CLS?.ZIP   @X03", "@X07?X00?X00.ZIP@X03", "@X07A??NO CARRIE@X03",
		 "@X07?[2J???     @X03", "@X07CAF\x82.ZIP    @X03"})
		EXPECT_NE(out->want.out.find(cell), std::string::npos) << cell;
	EXPECT_NE(stop->want_tally.find(std::string("\x0c" "A\r\nNO CARRIE" "\x01\0", 15)), std::string::npos);
	EXPECT_NE(stop->want_tally.find(std::string("\x09" "@CLS@.ZIP\0\0\0" "\x03\0", 15)), std::string::npos);
}

}  // namespace
