// The nightly event's batch, doc/EVENT.BAT as the DOS release ships it,
// run by the DOS shell as a board's event runs it, in the suite's session:
// a good night, and each way a night fails. The batch's board lines name
// C:\DESIRE; each case's board is its own directory, and the lines are
// changed to name it, as a sysop changes them. Built into the DOSBox suite,
// and with DOS_SUITE_FREEDOS into the FreeDOS suite, whose shell is
// FreeCOM, whose DATE dates the log, and whose kernel keeps a read-only
// file.
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <sys/stat.h>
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

// What the batch makes of a read-only TOPDL.BBS on FreeDOS, whose kernel
// renames it but will not delete it, and the lines FreeCOM's DATE writes,
// given an empty line, with the end of line the batch adds.
#define READONLY_WHY "TOPDL.BBS is read-only"
#define DATE_LINES "Current date is .*|Enter new date .*: *"

struct Night {
	const char* what;
	Fault fault;
	bool other_drive;  // the batch called from another current drive
	bool replaced;	// the bulletin is the night's
	size_t k = 0;
	std::string board;  // its log's bytes
};

// The batch's line, after the run's own.
std::string Failed(const std::string& why)
{
	return "EVENT.BAT failed, the old bulletin stays: " + why + "\r\n";
}

#ifdef DOS_SUITE_FREEDOS
constexpr bool kFreeDos = true;
#else
constexpr bool kFreeDos = false;
#endif

std::vector<Night> g_nights = {
	{"a good night", Fault::kNone, false, true, 0, {}},
	{"a good night from another current drive", Fault::kNone, true, true, 0, {}},
	{"the program missing", Fault::kNoProgram, true, false, 0, {}},
	{"no log: status 2", Fault::kNoLog, false, false, 0, {}},
	{"a directory at the log's name: status 5", Fault::kLogDir, true, false, 0, {}},
	{"the bulletin's disk full: status 101", Fault::kFullDisk, false, false, 0, {}},
	// DOSBox gives a DOS program the host's file as the host lets the
	// account have it: run as root it renames and deletes a read-only
	// file, and the night goes as any good one. FreeDOS keeps it.
	{"a read-only bulletin", Fault::kReadOnly, false, !kFreeDos, 0, {}},
};

std::string WantLog(const Night& n, const std::string& dir)
{
	switch (n.fault) {
	case Fault::kNoProgram:
		return Failed(dir + "\\VARNOXEL.EXE is not there");
	case Fault::kNoLog:
		return StopLine(2, 2, 1) + Failed("status 2, file not found");
	case Fault::kLogDir:
		return StopLine(5, 2, 1) + Failed("status 5, access denied");
	case Fault::kFullDisk:
		return StopLine(101, 4, 4) + Failed("status 101, the disk is full");
	case Fault::kReadOnly:
		return kFreeDos ? Failed(READONLY_WHY) : "";
	default:
		return "";
	}
}

void AddNights(DosSession& box)
{
	const std::string batch = ReadFile(VARNOXEL_SOURCE "/doc/EVENT.BAT");
	std::string other;
	for (Night& n : g_nights) {
		// The FreeDOS session has no full disk.
		if (kFreeDos && n.fault == Fault::kFullDisk)
			continue;
		DosCase c;
		n.k = box.Add(c);
		std::string dir = box.DosDir(n.k), host = box.Dir(n.k);
		std::vector<std::string> paths = GeneratePaths(3000, 400, true, static_cast<uint64_t>(n.k));
		n.board = LogBytes(paths);
		WriteFileBytes(host + "/CONFIG.1", ConfigFixture(dir + "\\DATA", 10000));
		MakeDir(host + "/DATA");
		if (n.fault == Fault::kLogDir)
			MakeDir(host + "/DATA/DOWNLOAD.DAT");
		else if (n.fault != Fault::kNoLog)
			WriteFileBytes(host + "/DATA/DOWNLOAD.DAT", n.board);
		if (n.fault != Fault::kNoProgram)
			WriteFileBytes(host + "/VARNOXEL.EXE", ReadFile(box.Root() + "/VARNOXEL.EXE"));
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

		std::string bat = Replace(batch, "C:\\DESIRE", dir);
		std::vector<std::string>& lines = box.Case(n.k).shell;
		std::string full;
		if (n.fault == Fault::kFullDisk) {
			// Two clusters free: the old bulletin and the stale one take
			// them, and the night's, longer than the one left once the
			// stale one is deleted, finds the disk full.
			full = box.FullDisk(2);
			bat = Replace(bat, "SET VXTEXT=" + dir + "\\TEXT", "SET VXTEXT=" + full);
			for (const char* f : {"TOPDL.BBS", "TOPDL.NEW"})
				lines.push_back("COPY " + dir + "\\TEXT\\" + f + " " + full + "\\" + f + " > NUL");
			lines.push_back("DEL " + dir + "\\TEXT\\TOPDL.NEW");
		}
		WriteFileBytes(host + "/EVENT.BAT", bat);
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
		if (n.fault == Fault::kFullDisk)
			lines.push_back("COPY " + full + "\\TOPDL.BBS " + dir + "\\AFTER.BBS > NUL");
	}
}

// The log without the lines that DATE wrote, which must be there on
// FreeDOS, as the failure's first lines after the run's own, and nowhere
// on DOSBox, which has no DATE.
std::string Undated(const std::string& log, const Night& n)
{
	std::vector<std::string> lines = Lines(log);
	size_t at = n.fault == Fault::kNoProgram || n.fault == Fault::kReadOnly ? 0 : 1;
	static const std::regex date(DATE_LINES);
	std::string rest;
	for (size_t i = 0; i < lines.size(); i++) {
		bool dated = i >= at && i + 1 < lines.size() && std::regex_match(lines[i], date);
		if (!dated)
			rest += lines[i] + "\r\n";
		EXPECT_TRUE(!dated || kFreeDos) << lines[i];
	}
	if (kFreeDos && !log.empty()) {
		EXPECT_EQ(Lines(rest).size() + 2, lines.size()) << "no date in the log:\n"
								<< log;
	}
	return rest;
}

#ifdef DOS_SUITE_FREEDOS
[[maybe_unused]] const bool g_nights_added = AddToFreeDos(kBootMain, AddNights);

class DosEvent : public FreeDosSuite {
protected:
	DosSession* box_ = nullptr;
	void SetUp() override
	{
		FreeDosSuite::SetUp();
		if (!IsSkipped() && !HasFatalFailure())
			box_ = &Boot(kBootMain);
	}
};
#else
[[maybe_unused]] const bool g_nights_added = AddToSuite(AddNights);

using DosEvent = DosSuite;
#endif

TEST_F(DosEvent, ReplacesTheBulletinOnlyAfterAGoodRunAndLogsEachFailure)
{
	for (const Night& n : g_nights) {
		if (kFreeDos && n.fault == Fault::kFullDisk)
			continue;
		SCOPED_TRACE(n.what);
		std::string host = box_->Dir(n.k);
		std::string bulletin = ReadFile(host + (n.fault == Fault::kFullDisk ? "/AFTER.BBS" : "/TEXT/TOPDL.BBS"));
		if (n.replaced) {
			EXPECT_EQ(bulletin, BulletinText(ModelRows(n.board)));
		} else {
			EXPECT_EQ(bulletin, kOld);
		}
		EXPECT_EQ(Undated(ReadFile(host + "/TOPDL.LOG"), n), WantLog(n, box_->DosDir(n.k)));
		EXPECT_FALSE(Exists(host + "/TEXT/TOPDL.OLD"));
		EXPECT_FALSE(Exists(host + "/TOPDL.CR"));
		// The night before's TOPDL.NEW is gone before the run, whatever
		// it does; only where the program is missing does nothing run.
		if (n.fault == Fault::kNoProgram) {
			EXPECT_EQ(ReadFile(host + "/TEXT/TOPDL.NEW"), kStale);
		} else if (n.replaced || n.fault != Fault::kReadOnly) {
			EXPECT_FALSE(Exists(host + "/TEXT/TOPDL.NEW"));
		}
	}
#ifdef DOS_SUITE_FREEDOS
	for (const char* prompt : {"Abort", "Retry", "Fail?", "Terminate batch", "the old bulletin stays"})
		EXPECT_EQ(box_->screen.find(prompt), std::string::npos) << "the screen:\n"
									<< box_->screen;
#endif
}

// The shipped file: CR LF lines, no ECHO or SET line with an apostrophe
// (FreeCOM takes it for the start of a quoted string, and the line goes to
// the screen instead of the log), and the board lines the cases change.
#ifndef DOS_SUITE_FREEDOS
TEST(EventBatch, IsDosTextWithNoApostropheInItsLines)
{
	ExpectBatch(ReadFile(VARNOXEL_SOURCE "/doc/EVENT.BAT"), {"SET DESIRE=C:\\DESIRE", "SET VXTEXT=C:\\DESIRE\\TEXT"});
}
#endif

}  // namespace
