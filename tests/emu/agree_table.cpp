// The table of cases that every emulator's program must give as the Linux
// program does (tests/emu/agree.h).
#include "tests/emu/agree.h"

#include <string>
#include <utility>
#include <vector>

#include "tests/common/board.h"
#include "tests/dos/dos_model.h"
#include "tools/hostsim.h"

namespace {

// The files and the operations of a fatal stop's line.
constexpr unsigned kConfig = 1, kLog = 2, kTally = 3, kBulletin = 4;
constexpr unsigned kOpen = 1, kCreate = 2, kRead = 3;

const Ends kDone = {Reach::kDone, 0};
const Ends kAsked = {Reach::kAsked, 0};
const Ends kUsage = {Reach::kUsage, 1};
const Ends kNoHost = {Reach::kNoHost, 1};

Ends StopIn(Reach reach, int code, unsigned file, unsigned op)
{
	return {reach, code, file, op};
}

Agree Row(std::string what, On on, Ends ends, std::vector<std::string> args, Env env, Board board = Sample(),
	std::string bulletin = "", std::string plant = "")
{
	Agree a;
	a.what = std::move(what);
	a.on = on;
	a.ends = ends;
	a.args = std::move(args);
	a.env = std::move(env);
	a.board = std::move(board);
	a.bulletin = std::move(bulletin);
	a.plant = std::move(plant);
	return a;
}

// The Linux program's status and the start of its standard output.
Agree Gives(Agree a, int status, std::string starts = "")
{
	a.status = status;
	a.starts = std::move(starts);
	return a;
}

Agree Home(Agree a, std::string home)
{
	a.home = std::move(home);
	return a;
}

Agree Built(Agree a)
{
	a.built = true;
	return a;
}

Agree Full(Agree a)
{
	a.full = true;
	return a;
}

// A run left only so much memory beyond its load: with the cache's whole,
// and paragraphs more for the lookup's index, or none; the driver has no
// extended memory free, so that both lie in conventional memory.
Agree Free(Agree a, int paras)
{
	a.free = paras;
	a.xms = 0;
	return a;
}

// The index of 256 slots that 64 paragraphs give takes the first 192
// names of the sample's 400; the scan finds the rest past them.
constexpr int kSmallIndex = kWholeCache + 1 + 64;

// A run whose cache and index lie in extended memory, with conventional
// memory for the cache's buffer alone: the index has a slot for each four
// bytes the driver has left beside the cache's 4,416 KB.
Agree Extended(Agree a, int kb)
{
	a.free = 257;
	a.xms = 4416 + kb;
	return a;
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

// Constants, not strings: the table is made by the suites' static
// initialisers, which may run before this file's.
constexpr const char* kLogArg = "%B\\DATA\\DOWNLOAD.DAT";

// The start of a fatal stop's line.
std::string Stop(const char* at)
{
	return std::string("Runtime error ") + at;
}

std::vector<Agree> MakeTable()
{
	const On both = On::kBoth, dos = On::kDos, win = On::kWindows;
	return {
		// The board's own nightly event, as the README gives it.
		Gives(Home(Row("through DESIRE, to C:\\TOPDL.BBS", dos, kDone, {"1", "C:\\TOPDL.BBS"},
				   {{"DESIRE", "%B"}}, Sample(), "C:\\TOPDL.BBS"),
			      "C:\\BBS"),
			0),
		Gives(Row("through DESIRE, to a bulletin on C:", win, kDone, {"1", "%D\\TOPDL.BBS"}, {{"DESIRE", "%B"}},
			      Sample(), "TOPDL.BBS"),
			0),
		Gives(Row("through SYSTEM, to standard output", both, kDone, {"1"}, {{"SYSTEM", "%B"}},
			      Paths(GeneratePaths(500, 60, false, 3))),
			0, "@CLS@"),
		Row("DESIRE before SYSTEM", both, kDone, {"1", "%D\\B.BBS"}, {{"DESIRE", "%B"}, {"SYSTEM", "C:\\NOWHERE"}},
			Sample(), "B.BBS"),
		Row("the node's own configuration", both, kDone, {"$1F", "%D\\B.BBS"}, {{"DESIRE", "%B"}},
			Sample({"CONFIG.$1F"}), "B.BBS"),
		Row("node 7, the names in lower case", dos, kDone, {"7", "%D\\b.bbs"}, {{"desire", "%B"}},
			Sample({"CONFIG.7"}), "B.BBS"),
		Row("names in another case", win, kDone, {"7", "%D\\b.bbs"}, {{"desire", "%b"}}, Sample({"CONFIG.7"}),
			"B.BBS"),
		Built(Row("desire in lower case, in a block a program built", dos, kDone, {"1", "%D\\B.BBS"},
			{{"desire", "%B"}, {"PATH", "Z:\\"}}, Sample(), "B.BBS")),
		Row("a log path, the bulletin to standard output", both, kDone, {"1", "", kLogArg}, {},
			Paths(GeneratePaths(4000, 900, true, 4))),
		Row("forward slashes", win, kDone, {"1", "%D/B.BBS", "%B/DATA/DOWNLOAD.DAT"}, {}, Sample(), "B.BBS"),
		Gives(Row("a drive letter Windows has: Z:", win, kDone, {"1", "%Z\\B.BBS", "%R%P\\DATA\\DOWNLOAD.DAT"}, {},
			      Sample(), "B.BBS"),
			0),
		Gives(Row(".. at the root of C: stays there", win, kDone, {"1", "%D\\B.BBS", "C:\\..\\..%P\\DATA\\DOWNLOAD.DAT"},
			      {}, Sample(), "B.BBS"),
			0),
		Row("ties, long names, case and the empty name", both, kDone, {"1", "%D\\T.BBS", kLogArg}, {},
			Paths({"C:\\A\\FILE.ZIP", "C:\\A\\file.zip", "C:\\A\\file.zip", "C:\\A\\", "", "C:README.TXT",
				"C:\\LONG\\ABCDEFGHIJKLMNOP.ZIP", "C:\\LONG\\ABCDEFGHIJKLxyz", "C:\\B\\FILE.ZIP",
				"C:\\LONG\\ABCDEFGHIJKL"}),
			"T.BBS"),
		Gives(Row("names with host codes and controls, to standard output", win, kDone, {"1", "", kLogArg}, {},
			      HostileNames()),
			0, "@CLS@@X07"),
		Row("names with host codes and controls, to a file", both, kDone, {"1", "%D\\H.BBS", kLogArg}, {},
			HostileNames(), "H.BBS"),
		Gives(Row("names with host codes and controls, stopped at the bulletin", both,
			      StopIn(Reach::kBulletin, 3, kBulletin, kCreate), {"1", "C:\\NODIR\\H.BBS", kLogArg}, {}, HostileNames()),
			3, Stop("003 at 0004:0002.")),
		// The usage and the version asked for.
		Gives(Row("the usage asked for with --help", both, kAsked, {"--help"}, {}), 0, "varnoxel 1.0  -  "),
		Gives(Row("the usage asked for with a slash and a question mark", both, kAsked, {"/?", "X.BBS"}, {}), 0,
			"varnoxel 1.0  -  "),
		Gives(Row("the version asked for", both, kAsked, {"--version"}, {}), 0, "varnoxel 1.0\r\n"),
		// The usage stops.
		Gives(Row("no arguments", both, kUsage, {}, {}), 1),
		Row("a node that is not a number", both, kUsage, {"abc", "C:\\X.BBS"}, {}),
		Gives(Row("no host installation", both, kNoHost, {"1", "%D\\B.BBS"}, {}, Sample(), "B.BBS"), 1),
		// The fatal stops.
		Gives(Row("a missing log", both, StopIn(Reach::kOpening, 2, kLog, kOpen), {"1", "", "C:\\NOWHERE.DAT"}, {}),
			2, Stop("002 at 0002:0001.")),
		Gives(Row("a log in a missing directory", both, StopIn(Reach::kOpening, 3, kLog, kOpen),
			      {"1", "", "C:\\NODIR\\DOWNLOAD.DAT"}, {}),
			3, Stop("003 at 0002:0001.")),
		Gives(Row("a missing configuration", both, StopIn(Reach::kOpening, 3, kConfig, kOpen), {"1"},
			      {{"DESIRE", "C:\\NOHOME"}}),
			3, Stop("003 at 0001:0001.")),
		Gives(Row("a configuration of 9,999 bytes", both, StopIn(Reach::kOpening, 100, kConfig, kRead), {"1"},
			      {{"DESIRE", "%B"}}, Sample({"CONFIG.1"}, 9999)),
			100, Stop("100 at 0001:0003.")),
		Gives(Row("a log cut short: the tally keeps the counts of its whole records", both,
			      StopIn(Reach::kReading, 100, kLog, kRead), {"1", "%D\\B.BBS", kLogArg}, {}, Cut(), "B.BBS"),
			100, Stop("100 at 0002:0003.")),
		Gives(Row("a directory as the log", both, StopIn(Reach::kOpening, 5, kLog, kOpen), {"1", "", "%B"}, {}),
			5, Stop("005 at 0002:0001.")),
		// Refused by its name before any file is opened.
		Gives(Row("the bulletin over the log: the arguments in the wrong order", both,
			      StopIn(Reach::kOpening, 5, kBulletin, kCreate), {"1", kLogArg}, {{"DESIRE", "%B"}}),
			5, Stop("005 at 0004:0002.")),
		Gives(Row("the log as the bulletin and the bulletin as the log", both,
			      StopIn(Reach::kOpening, 5, kBulletin, kCreate), {"1", kLogArg, "%D\\TOPDL.NEW"}, {}),
			5, Stop("005 at 0004:0002.")),
		Gives(Row("the bulletin over the configuration, in another case", both,
			      StopIn(Reach::kOpening, 5, kBulletin, kCreate), {"1", "%b\\config.1"}, {{"DESIRE", "%B"}}),
			5, Stop("005 at 0004:0002.")),
		Gives(Row("the bulletin over the log by another name", win, kDone, {"1", "%D\\..\\%K\\.\\log.dat", "%D\\LOG.DAT"},
			      {}, Sample(), "", "LOG.DAT"),
			5, Stop("005 at 0004:0002.")),
		Gives(Row("a log named like the tally", both, StopIn(Reach::kOpening, 5, kTally, kCreate),
			      {"1", "B.BBS", "VARNOXEL.1"}, {}, Sample(), "B.BBS", "VARNOXEL.1"),
			5, Stop("005 at 0003:0002.")),
		Gives(Row("a bulletin named as the tally", win, kDone, {"1", "varnoxel.1", kLogArg}, {}),
			5, Stop("005 at 0004:0002.")),
		Gives(Row("a bulletin named as the tally, in another case, by its whole path", win, kDone,
			      {"1", "%D\\VARNOXEL.1", kLogArg}, {}),
			5, Stop("005 at 0004:0002.")),
		Gives(Row("a bulletin in a missing directory", both, StopIn(Reach::kBulletin, 3, kBulletin, kCreate),
			      {"1", "C:\\NODIR\\B.BBS", kLogArg}, {}),
			3, Stop("003 at 0004:0002.")),
		Gives(Row("a log path cut by the 255-character limit", win, kDone, {"1", "", "%L"}, {}),
			3, Stop("003 at 0002:0001.")),
		Gives(Row("a drive's current directory", win, kDone, {"1", "", "C:DOWNLOAD.DAT"}, {}),
			3, Stop("003 at 0002:0001.")),
		Gives(Full(Row("the bulletin on a full disk", win, kDone, {"1", "%F\\B.BBS", kLogArg}, {})),
			101, Stop("101 at 0004:0004.")),
		// The lookup's index in memory of every size DOS leaves it.
		Gives(Free(Row("an index full before the board's last names", dos, kDone, {"1", "%D\\B.BBS", kLogArg}, {},
				   Sample(), "B.BBS"),
			      kSmallIndex),
			0),
		Gives(Free(Row("no room for an index beside the cache", dos, kDone, {"1", "%D\\B.BBS", kLogArg}, {},
				   Sample(), "B.BBS"),
			      kWholeCache),
			0),
		Gives(Free(Row("a log cut short past a full index: the tally keeps every count", dos,
				   StopIn(Reach::kReading, 100, kLog, kRead), {"1", "%D\\B.BBS", kLogArg}, {}, SampleCut(), "B.BBS"),
			      kSmallIndex),
			100, Stop("100 at 0002:0003.")),
		Gives(Row("a log cut short, the whole index", dos, StopIn(Reach::kReading, 100, kLog, kRead),
			      {"1", "%D\\B.BBS", kLogArg}, {}, SampleCut(), "B.BBS"),
			100, Stop("100 at 0002:0003.")),
		Gives(Extended(Row("an index in extended memory full before the board's last names", dos, kDone,
				       {"1", "%D\\B.BBS", kLogArg}, {}, Wider(), "B.BBS"),
			      4),
			0),
		Gives(Extended(Row("a log cut short past a full index in extended memory", dos,
				       StopIn(Reach::kReading, 100, kLog, kRead), {"1", "%D\\B.BBS", kLogArg}, {}, Wider("cut"), "B.BBS"),
			      4),
			100, Stop("100 at 0002:0003.")),
		Gives(Extended(Row("the whole index in extended memory", dos, kDone, {"1", "%D\\B.BBS", kLogArg}, {},
				       Wider(), "B.BBS"),
			      1024),
			0),
	};
}

}  // namespace

const std::vector<Agree>& AgreeTable()
{
	static const std::vector<Agree> table = MakeTable();
	return table;
}
