// The nightly event's batch, doc/EVENT.BAT as the DOS release ships it,
// run by the DOS shell as a board's event runs it, in the suite's session:
// a good night, and each way a night fails. The batch's board lines name
// C:\DESIRE; each case's board is its own directory, and the lines are
// changed to name it, as a sysop changes them. Built into the DOSBox suite,
// and with DOS_SUITE_FREEDOS into the FreeDOS suite, whose shell is
// FreeCOM, whose DATE and TIME date the log, whose kernel keeps a read-only
// file, and whose B: is a write-protected floppy or a drive with no disk.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "tests/common/board.h"
#include "tests/dos/dosbox.h"
#include "tests/emu/night.h"
#include "tests/common/support.h"
#include "tools/hostsim.h"
#ifdef DOS_SUITE_FREEDOS
#include "tests/dos/freedos.h"
#endif

namespace {

#ifdef DOS_SUITE_FREEDOS
constexpr bool kFreeDos = true;
#else
constexpr bool kFreeDos = false;
#endif

// The ways a DOS night goes beyond those every batch has.
enum class Dos {
	kBoard,	 // the board as the batch's lines name it
	kPackage,  // the program only where the FreeDOS package puts it
	kNoLoad,  // a VARNOXEL.EXE that DOS cannot load
	kTallyFull,  // the directory of the tally, and of the log, on a full disk
	kWriteProtected,  // the bulletin on a write-protected floppy (FreeDOS)
	kNoDisk,  // the bulletin on a drive with no disk in it (FreeDOS)
};

struct Night {
	const char* what;
	Fault fault;
	Dos dos;
	bool other_drive;  // the batch called from another current drive
	bool replaced;	// the bulletin is the night's
	int status;  // ERRORLEVEL after the batch
	std::string why;  // the log's line after "EVENT.BAT: "
	size_t k = 0;
	std::string board;  // its log's bytes
};

const char* const kStays = ", the old bulletin stays";
const std::string kGood = "status 0, the new bulletin is in place";

std::string Stop(int code, const char* words, unsigned file, unsigned op)
{
	std::string line = StopLine(code, file, op);
	return "status " + std::to_string(code) + ", " + words + " (" + line.substr(0, line.size() - 2) + ")" + kStays;
}

std::string Own(const std::string& why)
{
	return "status 99, " + why + kStays;
}

// DOSBox gives a DOS program the host's file as the host lets the
// account have it: run as root it renames and deletes a read-only file,
// and the night goes as any good one. FreeDOS keeps it.
std::vector<Night> g_nights = {
	{"a good night", Fault::kNone, Dos::kBoard, false, true, 0, kGood, 0, {}},
	{"a good night from another current drive", Fault::kNone, Dos::kBoard, true, true, 0, kGood, 0, {}},
	{"the program only where the FreeDOS package puts it", Fault::kNone, Dos::kPackage, true, true, 0, kGood, 0, {}},
	{"the program missing", Fault::kNoProgram, Dos::kBoard, true, false, 99, Own("VARNOXEL.EXE is not in %D"), 0, {}},
	{"the program missing in both places", Fault::kNoProgram, Dos::kPackage, false, false, 99,
		Own("VARNOXEL.EXE is in neither %D nor %D\\FDOS\\BIN"), 0, {}},
	// FreeCOM sets ERRORLEVEL to DOS's code for a program it cannot load;
	// DOSBox leaves it as it was.
	{"a program that DOS cannot load", Fault::kNone, Dos::kNoLoad, false, false, kFreeDos ? 8 : 99,
		kFreeDos ? "status 8, not enough memory" + std::string(kStays)
			 : Own("VARNOXEL did not run: too little memory to load it"),
		0, {}},
	{"no log: status 2", Fault::kNoLog, Dos::kBoard, false, false, 2, Stop(2, "file not found", 2, 1), 0, {}},
	{"a directory at the log's name: status 5", Fault::kLogDir, Dos::kBoard, true, false, 5,
		Stop(5, "access denied", 2, 1), 0, {}},
	{"the bulletin's disk full: status 101", Fault::kFullDisk, Dos::kBoard, false, false, 101,
		Stop(101, "the disk is full", 4, 4), 0, {}},
	{"the tally's disk full, the log on it: status 101", Fault::kFullDisk, Dos::kTallyFull, false, false, 101,
		Stop(101, "the disk is full", 3, 4), 0, {}},
	{"a read-only bulletin", Fault::kReadOnly, Dos::kBoard, false, !kFreeDos, kFreeDos ? 99 : 0,
		kFreeDos ? Own("TOPDL.BBS is read-only") : kGood, 0, {}},
	{"the bulletin on a write-protected floppy: status 19", Fault::kNone, Dos::kWriteProtected, false, false, 19,
		Stop(19, "the disk is write-protected", 4, 2), 0, {}},
	{"the bulletin on a drive with no disk: status 31", Fault::kNone, Dos::kNoDisk, false, false, 31,
		Stop(31, "a general failure of the drive", 4, 2), 0, {}},
};

// Where each night runs: the DOSBox session, or a FreeDOS boot whose B:
// is as the night needs it. DOSBox has no floppy of either kind, and the
// FreeDOS boots no full disk.
bool RunsHere(const Night& n)
{
	if (n.fault == Fault::kFullDisk)
		return !kFreeDos;
	if (n.dos == Dos::kWriteProtected || n.dos == Dos::kNoDisk)
		return kFreeDos;
	return true;
}

#ifdef DOS_SUITE_FREEDOS
FreeDosBoot BootOf(const Night& n)
{
	return n.dos == Dos::kNoDisk ? kBootNoMedia : kBootMain;
}
#endif

// ERRORLEVEL exactly, as the batch left it: IF ERRORLEVEL n holds for n
// and every level below it, so the last SET that runs is the level's.
std::string StatusBatch(const std::string& dir)
{
	std::string bat = "@ECHO OFF\r\n";
	for (int i = 0; i < 256; i++)
		bat += "IF ERRORLEVEL " + std::to_string(i) + " SET VXEL=" + std::to_string(i) + "\r\n";
	return bat + "ECHO %VXEL%> " + dir + "\\LEVEL.TXT\r\nSET VXEL=\r\n";
}

// The program with its header's minimum of memory beyond the image
// (offset 10, in paragraphs) at 640 KB, more than DOS has: DOS refuses to
// load it. (FreeDOS takes a sum of more than 64K paragraphs modulo 64K.)
std::string Unloadable(std::string exe)
{
	exe.at(10) = '\x00';
	exe.at(11) = '\xA0';
	return exe;
}

void AddNights(DosSession& box, bool no_disk)
{
	const std::string batch = ReadFile(VARNOXEL_SOURCE "/doc/EVENT.BAT");
	const std::string exe = ReadFile(box.Root() + "/VARNOXEL.EXE");
	std::string other;
	for (Night& n : g_nights) {
		if (!RunsHere(n) || (n.dos == Dos::kNoDisk) != no_disk)
			continue;
		DosCase c;
		std::string fdos = n.dos == Dos::kPackage ? "%D\\FDOS" : "";
		n.k = box.Add(c);
		std::string dir = box.DosDir(n.k), host = box.Dir(n.k);
		n.why = Replace(n.why, "%D", dir);
		std::vector<std::string> paths = GeneratePaths(3000, 400, true, static_cast<uint64_t>(n.k));
		n.board = LogBytes(paths);
		WriteFileBytes(host + "/CONFIG.1", ConfigFixture(dir + "\\DATA", 10000));
		MakeDir(host + "/DATA");
		if (n.fault == Fault::kLogDir)
			MakeDir(host + "/DATA/DOWNLOAD.DAT");
		else if (n.fault != Fault::kNoLog)
			WriteFileBytes(host + "/DATA/DOWNLOAD.DAT", n.board);
		if (n.dos == Dos::kPackage) {
			MakeDir(host + "/FDOS");
			MakeDir(host + "/FDOS/BIN");
			if (n.fault != Fault::kNoProgram)
				WriteFileBytes(host + "/FDOS/BIN/VARNOXEL.EXE", exe);
		} else if (n.fault != Fault::kNoProgram) {
			WriteFileBytes(host + "/VARNOXEL.EXE", n.dos == Dos::kNoLoad ? Unloadable(exe) : exe);
		}
		MakeDir(host + "/TEXT");
		WriteFileBytes(host + "/TEXT/TOPDL.BBS", kOld);
		WriteFileBytes(host + "/TEXT/TOPDL.NEW", kStale);
		if (n.fault == Fault::kReadOnly) {
#ifdef DOS_SUITE_FREEDOS
			box.Setup().readonly.push_back(dir + "\\TEXT\\TOPDL.BBS");
#else
			chmod((host + "/TEXT/TOPDL.BBS").c_str(), 0444);
#endif
		}
		WriteFileBytes(host + "/STATUS.BAT", StatusBatch(dir));

		std::string bat = Replace(batch, "C:\\DESIRE", dir);
		std::vector<std::string>& lines = box.Case(n.k).shell;
		std::string full;
		if (n.dos == Dos::kWriteProtected || n.dos == Dos::kNoDisk)
			bat = Replace(bat, "SET VXTEXT=" + dir + "\\TEXT", "SET VXTEXT=B:");
#ifdef DOS_SUITE_FREEDOS
		// The write-protected floppy holds the bulletin and a night
		// before's TOPDL.NEW, which a batch would want to delete.
		if (n.dos == Dos::kWriteProtected)
			for (const char* f : {"TOPDL.BBS", "TOPDL.NEW"})
				box.Setup().bfiles.push_back(host + "/TEXT/" + f);
#endif
		if (n.fault == Fault::kFullDisk && n.dos == Dos::kBoard) {
			// Two clusters free: the old bulletin and the stale one take
			// them, and the night's, longer than the one left once the
			// stale one is deleted, finds the disk full.
			full = box.FullDisk(2);
			bat = Replace(bat, "SET VXTEXT=" + dir + "\\TEXT", "SET VXTEXT=" + full);
			for (const char* f : {"TOPDL.BBS", "TOPDL.NEW"})
				lines.push_back("COPY " + dir + "\\TEXT\\" + f + " " + full + "\\" + f + " > NUL");
			lines.push_back("DEL " + dir + "\\TEXT\\TOPDL.NEW");
		} else if (n.fault == Fault::kFullDisk) {
			// The batch's scratch files take five clusters, and the tally
			// of 400 names six: it fills the disk, and the log goes on it.
			full = box.FullDisk(8);
			bat = Replace(bat, "\r\nC:\r\nCD " + dir + "\r\n", "\r\n" + full + "\r\nCD \\\r\n");
			bat = Replace(bat, "SET VXLOG=" + dir + "\\TOPDL.LOG", "SET VXLOG=" + full + "\\TOPDL.LOG");
		}
		WriteFileBytes(host + "/EVENT.BAT", bat);
		if (!fdos.empty())
			box.Case(n.k).env.push_back({"DOSDIR", Replace(fdos, "%D", dir)});
		if (n.other_drive) {
			// FreeDOS's other drive is its boot floppy.
			if (other.empty() && kFreeDos) {
				other = "A:";
			} else if (other.empty()) {
				MakeDir(box.Root() + "/../OTHER");
				other = box.Mount(box.Root() + "/../OTHER");
			}
			lines.push_back(other);
		} else {
			lines.push_back("CD \\");
		}
		lines.push_back("CALL " + dir + "\\EVENT.BAT");
		lines.push_back("CALL " + dir + "\\STATUS.BAT");
		if (n.fault == Fault::kFullDisk && n.dos == Dos::kBoard)
			lines.push_back("COPY " + full + "\\TOPDL.BBS " + dir + "\\AFTER.BBS > NUL");
		if (n.fault == Fault::kFullDisk && n.dos == Dos::kTallyFull) {
			MakeDir(host + "/FULL");
			lines.push_back("COPY " + full + "\\*.* " + dir + "\\FULL > NUL");
		}
	}
}

// The one line of the night: on FreeDOS after the date and the time, as
// FreeCOM's DATE and TIME give them, on DOSBox, which has neither, alone.
std::string Undated(const std::string& log)
{
	static const std::regex dated("[A-Z][a-z]{2} [0-9]{2}-[0-9]{2}-[0-9]{4} [0-9]{1,2}:[0-9]{2}:[0-9]{2}(\\.[0-9]{2})? [ap]m "
				      "(EVENT\\.BAT: .*\r\n)");
	std::smatch m;
	if (kFreeDos && std::regex_match(log, m, dated))
		return m[2];
	EXPECT_FALSE(kFreeDos) << "no date and time in the line:\n"
			       << log;
	return log;
}

#ifdef DOS_SUITE_FREEDOS
[[maybe_unused]] const bool g_nights_added = AddToFreeDos(kBootMain, [](DosSession& b) { AddNights(b, false); });
[[maybe_unused]] const bool g_nodisk_added = AddToFreeDos(kBootNoMedia, [](DosSession& b) { AddNights(b, true); });

class DosEvent : public FreeDosSuite {
protected:
	DosSession& Session(const Night& n) { return Boot(BootOf(n)); }
};
#else
[[maybe_unused]] const bool g_nights_added = AddToSuite([](DosSession& b) { AddNights(b, false); });

class DosEvent : public DosSuite {
protected:
	DosSession& Session(const Night&) { return *box_; }
};
#endif

TEST_F(DosEvent, ReplacesTheBulletinOnlyAfterAGoodRunAndLogsEveryNightInALine)
{
	for (const Night& n : g_nights) {
		if (!RunsHere(n))
			continue;
		SCOPED_TRACE(n.what);
		DosSession& box = Session(n);
		std::string host = box.Dir(n.k);
		if (n.dos != Dos::kWriteProtected && n.dos != Dos::kNoDisk) {
			std::string bulletin = ReadFile(host + (n.fault == Fault::kFullDisk && n.dos == Dos::kBoard
									       ? "/AFTER.BBS"
									       : "/TEXT/TOPDL.BBS"));
			if (n.replaced) {
				EXPECT_EQ(bulletin, BulletinText(ModelRows(n.board)));
			} else {
				EXPECT_EQ(bulletin, kOld);
			}
		}
		std::string log = ReadFile(host + (n.dos == Dos::kTallyFull ? "/FULL/TOPDL.LOG" : "/TOPDL.LOG"));
		EXPECT_EQ(Undated(log), "EVENT.BAT: " + n.why + "\r\n");
		EXPECT_EQ(ReadFile(host + "/LEVEL.TXT"), std::to_string(n.status) + "\r\n");
		// The batch leaves no file of its own behind: neither its
		// scratch files nor the tally of a failed run.
		std::vector<std::string> want = {"CASE.TXT", "CONFIG.1", "DATA", "EVENT.BAT", "LEVEL.TXT", "STATUS.BAT", "TEXT"};
		if (n.dos == Dos::kPackage)
			want.push_back("FDOS");
		if (n.fault == Fault::kFullDisk && n.dos == Dos::kBoard)
			want.push_back("AFTER.BBS");
		want.push_back(n.dos == Dos::kTallyFull ? "FULL" : "TOPDL.LOG");
		if (n.fault != Fault::kNoProgram && n.dos != Dos::kPackage)
			want.push_back("VARNOXEL.EXE");
		std::sort(want.begin(), want.end());
		EXPECT_EQ(ListDir(host), want);
		if (n.dos == Dos::kTallyFull) {
			EXPECT_EQ(ListDir(host + "/FULL"), (std::vector<std::string>{"FILLER.DAT", "TOPDL.LOG"}));
		}
		EXPECT_FALSE(Exists(host + "/TEXT/TOPDL.OLD"));
		// A night that runs the program has it write over the TOPDL.NEW
		// of a night before; one that does not, or that fails before it
		// reaches the bulletin, leaves it.
		if (n.replaced) {
			EXPECT_FALSE(Exists(host + "/TEXT/TOPDL.NEW"));
		} else if (n.fault != Fault::kReadOnly && n.fault != Fault::kFullDisk) {
			EXPECT_EQ(ReadFile(host + "/TEXT/TOPDL.NEW"), kStale);
		}
	}
#ifdef DOS_SUITE_FREEDOS
	for (FreeDosBoot b : {kBootMain, kBootNoMedia})
		for (const char* prompt : {"Abort", "Retry", "Fail?", "Terminate batch", "EVENT.BAT", "Enter new"})
			EXPECT_EQ(Boot(b).screen.find(prompt), std::string::npos) << "the screen:\n"
										  << Boot(b).screen;
#endif
}

// The shipped file: CR LF lines, no apostrophe in them (FreeCOM takes one
// in an ECHO or SET line for the start of a quoted string, and the line
// goes to the screen instead of the log), and the board lines the cases
// change.
#ifndef DOS_SUITE_FREEDOS
TEST(EventBatch, IsDosTextWithNoApostropheInItsLines)
{
	ExpectBatch(ReadFile(VARNOXEL_SOURCE "/doc/EVENT.BAT"),
		{"SET DESIRE=C:\\DESIRE", "SET VXTEXT=C:\\DESIRE\\TEXT", "SET VXLOG=C:\\DESIRE\\TOPDL.LOG", "C:",
			"CD C:\\DESIRE"});
}
#endif

}  // namespace
