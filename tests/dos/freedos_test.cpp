// VARNOXEL.EXE and the probe on FreeDOS, booted in QEMU (tests/dos/freedos.h):
// what a real DOS kernel decides where DOSBox's own DOS decides otherwise
// or not at all (read-only files, a directory at a file's name, names DOS
// forbids, critical errors, breaks), and extended memory through HimemX,
// an XMS 3.0 driver, and through a fake driver that fails (FAKEXMS.EXE).
// After every case the probe reports the extended memory free, which must
// be what it was before the boot's first case: every run gives its blocks
// back, however it ends.
#include <cstddef>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "tests/dos/freedos.h"
#include "tests/common/support.h"
#include "tools/hostsim.h"

std::string SuiteUnavailable()
{
	return DosSession::Unavailable(DosMachine::kFreeDos);
}

namespace {

constexpr unsigned kLog = 2, kTally = 3, kBulletin = 4, kConsole = 5, kXms = 7;
constexpr unsigned kOpen = 1, kCreate = 2, kRead = 3, kWrite = 4, kClose = 8;

using Setup = std::function<void(DosSession&, size_t k, DosCase&)>;

struct FdCase {
	std::string name;  // the test's
	FreeDosBoot boot;
	std::string program;
	std::string tail;  // %D: the case's directory, as DOS names it
	std::string out;  // handle 1's whole text
	int status;
	std::string console;  // the console after the banner; "-": unchecked
	Setup setup = nullptr;
	std::function<void(const std::string& dir)> check = nullptr;
	unsigned downloads = 3000;  // the board's, in LOG.DAT of the case's directory
	std::string other = "";	 // another whole text of handle 1 that the case may give
	std::string err = "ERR.TXT";  // handle 2, "CON": the screen
	size_t k = 0, after = 0;
};

const std::string kDoneConsole =
	"*** reading datafile .. done\r\n"
	"*** finding varnoxel files (may take a while) .. done\r\n"
	"*** creating bulletin BULL.TXT .. done\r\n";
const std::string kReading = "*** reading datafile .. ";
std::string AtBulletin(const std::string& name)
{
	return kReading + "done\r\n*** finding varnoxel files (may take a while) .. done\r\n"
			  "*** creating bulletin " +
	       name + " .. ";
}

const std::string kAtBulletin = AtBulletin("BULL.TXT");

// The stop's line after what the console showed: the file named by the
// canonical name FreeDOS gives it (%D the case's directory), or as given
// where DOS gave none.
std::string Then(const std::string& before, const std::string& file, const std::string& path,
	const std::string& cause)
{
	return Stopped(before, file, path, cause);
}

std::string Log(unsigned downloads)
{
	return LogBytes(GeneratePaths(downloads, downloads / 8 + 1, true, 9));
}

Setup ReadOnly(const char* name)
{
	return [name](DosSession& b, size_t k, DosCase&) {
		WriteFileBytes(b.Dir(k) + "/" + name, "old");
		b.Setup().readonly.push_back(b.DosDir(k) + "\\" + name);
	};
}

Setup Directory(const char* name)
{
	return [name](DosSession& b, size_t k, DosCase&) { MakeDir(b.Dir(k) + "/" + name); };
}

std::function<void(const std::string&)> Holds(const char* name, const std::string& bytes)
{
	return [name, bytes](const std::string& dir) { EXPECT_EQ(ReadFile(dir + "/" + name), bytes) << name; };
}

std::function<void(const std::string&)> Bulletin(unsigned downloads)
{
	return [downloads](const std::string& dir) {
		EXPECT_EQ(ReadFile(dir + "/BULL.TXT"), BulletinText(ModelRows(Log(downloads))));
		EXPECT_FALSE(Exists(dir + "/VARNOXEL.1"));
	};
}

std::function<void(const std::string&)> Left(const char* name)
{
	return [name](const std::string& dir) { EXPECT_TRUE(Exists(dir + "/" + name)) << name; };
}

// A move that fails stops the run wherever it comes: out of extended
// memory (a read) or into it (a write).
FdCase FailedMove(const char* name, unsigned n, unsigned downloads = 3000)
{
	return {name, kBootMain, "FAKEXMS.EXE", "MOVE " + std::to_string(n) + " C:\\VARNOXEL.EXE 1 BULL.TXT LOG.DAT",
		StopLine(102, kXms, kRead), 102, "-", nullptr, nullptr, downloads, StopLine(102, kXms, kWrite)};
}

// A bulletin named as DOS will name one of the board's files, which
// stands in the case's directory: refused, the file kept. The name as
// given is refused before any file is opened; another spelling at the
// bulletin's create, where the stop names the file as DOS makes it.
FdCase BoardFile(const char* name, const char* bulletin, const char* file)
{
	const std::string kept = "the board's own file";
	bool given = std::string(bulletin) == file;
	return {name, kBootMain, "VARNOXEL.EXE", "1 \"" + std::string(bulletin) + "\" LOG.DAT",
		StopLine(5, kBulletin, kCreate), 5,
		given ? Then("", "bulletin", bulletin,
				"refused, named as the board's log or a node's configuration: arguments swapped?")
		      : Then(AtBulletin(bulletin), "bulletin", "%D\\" + std::string(file), "access denied"),
		[file, kept](DosSession& b, size_t k, DosCase&) { WriteFileBytes(b.Dir(k) + "/" + file, kept); },
		Holds(file, kept)};
}

const std::string kFinding = "*** finding varnoxel files (may take a while) .. ";

// A break typed when the console on the screen shows at, the run's phase:
// the run stops as at a failure, the tally left. The log of 100,000
// downloads (15 MB, three of them on a boot's disk) takes seconds to read
// and to count, long after the key.
FdCase Broken(const char* name, FreeDosBoot boot, const char* keys, const std::string& at = kReading)
{
	FdCase c = {name, boot, "VARNOXEL.EXE", "1 BULL.TXT LOG.DAT", StopLine(103, kConsole, kRead), 103,
		"-", nullptr, Left("VARNOXEL.1"), 100000};
	c.err = "CON";
	c.setup = [keys, at](DosSession&, size_t, DosCase& d) { d.keys.push_back({at, keys}); };
	return c;
}

// No scratch file of the index beside the board: the run removed it,
// however it ended.
bool NoIndexFile(const std::string& dir)
{
	for (const std::string& f : ListDir(dir))
		if (f.size() >= 5 && (f.compare(0, 5, "VXIDX") == 0 || f.compare(0, 5, "vxidx") == 0))
			return false;
	return true;
}

// Without extended memory (the case's driver has none free), a board whose
// log calls for more of the index's slots than conventional memory has:
// the rest lie in the scratch file, which the run removes at its end, and
// at a stop too.
FdCase WithoutXms(FdCase c)
{
	Setup before = c.setup;
	c.setup = [before](DosSession& b, size_t k, DosCase& d) {
		if (before)
			before(b, k, d);
		d.xms = 0;
	};
	auto check = c.check;
	c.check = [check](const std::string& dir) {
		if (check)
			check(dir);
		EXPECT_TRUE(NoIndexFile(dir)) << "the index's scratch file left";
	};
	return c;
}

std::vector<FdCase> g_cases = {
	{"WholeRunThroughHimemX", kBootMain, "VARNOXEL.EXE", "1 BULL.TXT LOG.DAT", "", 0, kDoneConsole,
		nullptr, Bulletin(3000)},
	{"LargeBoardThroughHimemX", kBootMain, "VARNOXEL.EXE", "1 BULL.TXT LOG.DAT", "", 0, kDoneConsole,
		nullptr, Bulletin(40000), 40000},
	{"ReadOnlyBulletin", kBootMain, "VARNOXEL.EXE", "1 BULL.TXT LOG.DAT", StopLine(5, kBulletin, kCreate),
		5, Then(kAtBulletin, "bulletin", "%D\\BULL.TXT", "access denied"), ReadOnly("BULL.TXT"),
		Holds("BULL.TXT", "old")},
	{"ReadOnlyTally", kBootMain, "VARNOXEL.EXE", "1 BULL.TXT LOG.DAT", StopLine(5, kTally, kCreate), 5,
		Then("", "tally", "%D\\VARNOXEL.1", "access denied"), ReadOnly("VARNOXEL.1"), Holds("VARNOXEL.1", "old")},
	{"DirectoryAtTheBulletinsName", kBootMain, "VARNOXEL.EXE", "1 BULL.TXT LOG.DAT",
		StopLine(5, kBulletin, kCreate), 5, Then(kAtBulletin, "bulletin", "%D\\BULL.TXT", "access denied"),
		Directory("BULL.TXT")},
	{"DirectoryAtTheTallysName", kBootMain, "VARNOXEL.EXE", "1 BULL.TXT LOG.DAT",
		StopLine(5, kTally, kCreate), 5, Then("", "tally", "%D\\VARNOXEL.1", "access denied"),
		Directory("VARNOXEL.1")},
	{"NodeThatIsNoDosName", kBootMain, "VARNOXEL.EXE", "+007 BULL.TXT LOG.DAT",
		StopLine(2, kTally, kCreate), 2, Then("", "tally", "varnoxel.+007", "file not found")},
	// Other spellings that DOS takes for the board's files: a name cut
	// to 8.3, blanks dropped, a backslash or a "." after the name.
	BoardFile("BulletinNamedLikeTheLog", "DOWNLOAD.DAT", "DOWNLOAD.DAT"),
	BoardFile("BulletinNamedLikeTheLogCutTo83", "DOWNLOADS.DAT", "DOWNLOAD.DAT"),
	BoardFile("BulletinNamedLikeTheLogItsExtensionCut", "DOWNLOAD.DATA", "DOWNLOAD.DAT"),
	BoardFile("BulletinNamedLikeTheLogWithABlankInside", "DOWNLOAD .DAT", "DOWNLOAD.DAT"),
	BoardFile("BulletinNamedLikeTheLogWithABlankAfter", "DOWNLOAD.DAT ", "DOWNLOAD.DAT"),
	BoardFile("BulletinNamedLikeTheLogWithABackslashAndDotAfter", "DOWNLOAD.DAT\\.", "DOWNLOAD.DAT"),
	BoardFile("BulletinNamedLikeAConfigurationWithABlankAfter", "CONFIG.1 ", "CONFIG.1"),
	BoardFile("BulletinNamedLikeAConfigurationWithABackslashAfter", "CONFIG.1\\", "CONFIG.1"),
	// And of the run's own tally.
	{"BulletinNamedLikeTheTallyWithABlankAfter", kBootMain, "VARNOXEL.EXE", "1 \"VARNOXEL.1 \" LOG.DAT",
		StopLine(5, kBulletin, kCreate), 5, Then(AtBulletin("VARNOXEL.1 "), "bulletin", "%D\\VARNOXEL.1", "access denied"),
		nullptr, Left("VARNOXEL.1")},

	// Critical errors: the cause's own code, at the operation, and no
	// prompt. FreeDOS's floppy driver reports a drive without a disk as a
	// general failure (31), not as not ready (21).
	{"BulletinOnAWriteProtectedFloppy", kBootMain, "VARNOXEL.EXE", "1 B:\\BULL.TXT LOG.DAT",
		StopLine(19, kBulletin, kCreate), 19,
		Then(AtBulletin("B:\\BULL.TXT"), "bulletin", "B:\\BULL.TXT", "write-protected")},
	{"LogOnADriveWithoutADisk", kBootNoMedia, "VARNOXEL.EXE", "1 BULL.TXT B:\\LOG.DAT",
		StopLine(31, kLog, kOpen), 31, Then("", "download log", "B:\\LOG.DAT", "general failure")},
	{"BulletinOnADriveWithoutADisk", kBootNoMedia, "VARNOXEL.EXE", "1 B:\\BULL.TXT LOG.DAT",
		StopLine(31, kBulletin, kCreate), 31,
		Then(AtBulletin("B:\\BULL.TXT"), "bulletin", "B:\\BULL.TXT", "general failure")},
	// The log on a disk (D:) with a sector that cannot be read, 400
	// sectors into the log: FreeDOS has the disk's error as sector not
	// found (27).
	{"LogWithAnUnreadableSector", kBootBadSector, "VARNOXEL.EXE", "1 BULL.TXT D:\\LOG.DAT",
		StopLine(27, kLog, kRead), 27, Then(kReading, "download log", "D:\\LOG.DAT", "sector not found"),
		[](DosSession& b, size_t k, DosCase&) {
			b.Setup().dfile = b.Dir(k) + "/LOG.DAT";
			b.Setup().bad = 400;
		},
		Left("VARNOXEL.1")},
	// B: names the one floppy drive, A:, as DOS knows it now: refused
	// before DOS asks for the disk to be changed.
	{"LogOnTheOneFloppysSecondName", kBootOneFloppy, "VARNOXEL.EXE", "1 BULL.TXT B:\\LOG.DAT",
		StopLine(15, kLog, kOpen), 15, Then("", "download log", "B:\\LOG.DAT", "invalid drive")},
	{"BulletinOnTheOneFloppysSecondName", kBootOneFloppy, "VARNOXEL.EXE", "1 b:\\BULL.TXT LOG.DAT",
		StopLine(15, kBulletin, kCreate), 15,
		Then(AtBulletin("b:\\BULL.TXT"), "bulletin", "b:\\BULL.TXT", "invalid drive")},
	{"LogOnTheOneFloppysOwnName", kBootOneFloppy, "VARNOXEL.EXE", "1 BULL.TXT A:\\LOG.DAT",
		StopLine(2, kLog, kOpen), 2, Then("", "download log", "A:\\LOG.DAT", "file not found")},

	// Extended memory through a driver that fails, in front of HimemX.
	{"WholeRunThroughTheFakeDriver", kBootMain, "FAKEXMS.EXE", "MOVE 0 C:\\VARNOXEL.EXE 1 BULL.TXT LOG.DAT", "",
		0, kDoneConsole, nullptr, Bulletin(3000)},
	FailedMove("FirstMoveFails", 1),
	FailedMove("MoveOfTheCountFails", 500, 40000),
	FailedMove("LateMoveFails", 20000, 40000),
	{"FreeFails", kBootMain, "FAKEXMS.EXE", "FREE 0 C:\\VARNOXEL.EXE 1 BULL.TXT LOG.DAT",
		StopLine(102, kXms, kClose), 102, Then(kDoneConsole, "extended memory", "", "the XMS driver refused"),
		nullptr, Bulletin(3000)},
	// A run that stops, with the cache's and the index's blocks in
	// extended memory: the index's goes back though the driver refused
	// the cache's, and the stop's own code stands.
	{"StopThenTheCachesFreeFails", kBootMain, "FAKEXMS.EXE", "FREE 1 C:\\VARNOXEL.EXE 1 C:\\NODIR\\B.BBS LOG.DAT",
		StopLine(3, kBulletin, kCreate), 3,
		Then(AtBulletin("C:\\NODIR\\B.BBS"), "bulletin", "C:\\NODIR\\B.BBS", "path not found"), nullptr, nullptr,
		40000},

	// Breaks, one after another in a boot: each run stops at its own, and
	// leaves neither a key nor a question of the shell's to the next.
	Broken("CtrlCDuringTheCount", kBootBreak, "ctrl-c"),
	Broken("CtrlBreakDuringTheCount", kBootBreak, "ctrl-pause"),
	Broken("CtrlCWhileFindingTheFiles", kBootBreak, "ctrl-c", kFinding),
	Broken("CtrlCDuringTheCountWithBreakOff", kBootBreakOff, "ctrl-c"),

	// 100,000 downloads of 12,501 names: more than the index in
	// conventional memory takes.
	WithoutXms({"NamesPastConventionalMemoryWithoutXms", kBootMain, "VARNOXEL.EXE", "1 BULL.TXT LOG.DAT", "",
		0, kDoneConsole, nullptr, Bulletin(100000), 100000}),
	WithoutXms({"LogCutShortWithoutXms", kBootMain, "VARNOXEL.EXE", "1 BULL.TXT LOG.DAT",
		StopLine(100, kLog, kRead), 100,
		Then(kReading, "download log", "%D\\LOG.DAT", "read short, the log ends inside a record"),
		[](DosSession& b, size_t k, DosCase&) { WriteFileBytes(b.Dir(k) + "/LOG.DAT", Log(20000) + "CUT"); },
		Left("VARNOXEL.1"), 20000}),
};

std::string Tail(const std::string& t, const std::string& dir)
{
	std::string s = t;
	for (size_t at; (at = s.find("%D")) != std::string::npos;)
		s.replace(at, 2, dir);
	return s;
}

DosCase Xms()
{
	DosCase d;
	d.tail = "XMS";
	return d;
}

size_t g_before[kBoots];

void AddCases(DosSession& b, FreeDosBoot boot)
{
	g_before[boot] = b.Add(Xms());
	for (FdCase& c : g_cases) {
		if (c.boot != boot)
			continue;
		DosCase d;
		d.program = c.program;
		d.err = c.err;
		c.k = b.Add(d);
		b.Case(c.k).tail = Tail(c.tail, b.DosDir(c.k));
		c.console = Tail(c.console, b.DosDir(c.k));
		WriteFileBytes(b.Dir(c.k) + "/LOG.DAT", Log(c.downloads));
		if (c.setup)
			c.setup(b, c.k, b.Case(c.k));
		c.after = b.Add(Xms());
	}
}

[[maybe_unused]] const bool g_main = AddToFreeDos(kBootMain, [](DosSession& b) { AddCases(b, kBootMain); });
[[maybe_unused]] const bool g_nomedia =
	AddToFreeDos(kBootNoMedia, [](DosSession& b) { AddCases(b, kBootNoMedia); });
[[maybe_unused]] const bool g_one =
	AddToFreeDos(kBootOneFloppy, [](DosSession& b) { AddCases(b, kBootOneFloppy); });
[[maybe_unused]] const bool g_break = AddToFreeDos(kBootBreak, [](DosSession& b) { AddCases(b, kBootBreak); });
[[maybe_unused]] const bool g_breakoff =
	AddToFreeDos(kBootBreakOff, [](DosSession& b) { AddCases(b, kBootBreakOff); });
[[maybe_unused]] const bool g_bad =
	AddToFreeDos(kBootBadSector, [](DosSession& b) { AddCases(b, kBootBadSector); });

class FreeDos : public FreeDosSuite, public ::testing::WithParamInterface<size_t> {};

TEST_P(FreeDos, Case)
{
	const FdCase& c = g_cases[GetParam()];
	DosSession& b = Boot(c.boot);
	const DosOutcome& o = b.Outcome(c.k);
	EXPECT_EQ(o.status, c.status) << o.line;
	if (c.other.empty() || o.out != c.other) {
		EXPECT_EQ(o.out, c.out);
	}
	if (c.console != "-") {
		EXPECT_EQ(AfterBanner(o.err), c.console);
	}
	// A break's stop line goes to the screen, the console there.
	if (c.status == 103) {
		EXPECT_NE(b.screen.find("*** console: ended by Ctrl-C or Ctrl-Break"), std::string::npos) << b.screen;
	}
	if (c.check)
		c.check(b.Dir(c.k));
	const std::string before = b.Outcome(g_before[c.boot]).out;
	EXPECT_EQ(before.rfind("xms ", 0), 0u) << before;
	EXPECT_EQ(b.Outcome(c.after).out, before) << "the extended memory free after the run";
	for (const char* prompt : {"Abort", "Retry", "Fail?", "Insert diskette", "Terminate batch"})
		EXPECT_EQ(b.screen.find(prompt), std::string::npos) << "the screen:\n"
								    << b.screen;
}

INSTANTIATE_TEST_SUITE_P(Cases, FreeDos, ::testing::Range<size_t>(0, g_cases.size()),
	[](const ::testing::TestParamInfo<size_t>& i) { return g_cases[i.param].name; });

}  // namespace
