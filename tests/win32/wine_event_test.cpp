// The nightly batch of the Windows release, doc/TOPDL.CMD as the ZIP ships
// it, run by Wine's cmd.exe as the Task Scheduler runs it, in the suite's
// one session: a good night, and each way a night fails. Every path the
// batch holds has a space in it: its own directory ("my varnoxel") and
// the board's drive C: ("dos box\C"). The batch's set lines are changed to
// name them, as a sysop changes them.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/common/support.h"
#include "tests/emu/night.h"
#include "tests/win32/wine.h"
#include "tools/hostsim.h"

namespace {

struct Night {
	const char* what;
	Fault fault;
	bool other_drive;  // started with C: as the current drive
	bool replaced;	// the bulletin is the night's
	int status;  // the batch's exit status
	const char* why;  // the log's line after the date, the time and "TOPDL.CMD: "
};

// Each night's case in the session.
struct Laid {
	bool out = false;  // left out: no full disk here
	size_t k = 0;
	std::string board;  // its log's bytes
	ino_t old = 0;	// the old bulletin's file, on the full disk
};

#define STAYS ", the old bulletin stays"
std::vector<Night> g_nights = {
	{"a good night", Fault::kNone, false, true, 0, "status 0, the new bulletin is in place"},
	{"a good night from another current drive", Fault::kNone, true, true, 0,
		"status 0, the new bulletin is in place"},
	{"the program missing", Fault::kNoProgram, true, false, 99,
		"status 99, %V\\varnoxel.exe is not there" STAYS},
	{"a typo in the directory of the program", Fault::kNoDir, false, false, 99,
		"status 99, VXDIR, %V-typo, is no directory that can be made the current one" STAYS},
	{"no home directory: status 1", Fault::kNoHome, false, false, 1,
		"status 1, usage: the node or DESIRE" STAYS},
	{"no log: status 2", Fault::kNoLog, false, false, 2,
		"status 2, file not found (Runtime error 002 at 0002:0001.)" STAYS},
	{"a directory at the log's name: status 5", Fault::kLogDir, true, false, 5,
		"status 5, access denied (Runtime error 005 at 0002:0001.)" STAYS},
	{"the bulletin's disk full: status 101", Fault::kFullDisk, false, false, 101,
		"status 101, the disk is full (Runtime error 101 at 0004:0004.)" STAYS},
	{"a read-only bulletin", Fault::kReadOnly, false, false, 99, "status 99, TOPDL.BBS is read-only" STAYS},
};
std::vector<Laid> g_laid(g_nights.size());

ino_t Inode(const std::string& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

void AddNights(WineSession& w)
{
	const std::string batch = ReadFile(VARNOXEL_SOURCE "/doc/TOPDL.CMD");
	std::string full;
	for (size_t i = 0; i < g_nights.size(); i++) {
		const Night& n = g_nights[i];
		Laid& l = g_laid[i];
		if (n.fault == Fault::kFullDisk && (full = w.FullDisk()).empty()) {
			printf("no full disk (a mount needs root): left out: %s\n", n.what);
			l.out = true;
			continue;
		}
		l.k = w.Add(WinCase());
		std::string host = w.Dir(l.k), vx = host + "/my varnoxel", c = host + "/dos box/C";
		std::string text = c + "/DESIRE/TEXT";
		l.board = LogBytes(GeneratePaths(3000, 400, true, static_cast<uint64_t>(l.k)));
		for (const std::string& d : {host + "/dos box", c, c + "/DESIRE", text})
			MakeDir(d);
		WriteFileBytes(c + "/DESIRE/CONFIG.1", ConfigFixture("C:\\DESIRE\\DATA", 10000));
		MakeDir(c + "/DESIRE/DATA");
		if (n.fault == Fault::kLogDir)
			MakeDir(c + "/DESIRE/DATA/DOWNLOAD.DAT");
		else if (n.fault != Fault::kNoLog)
			WriteFileBytes(c + "/DESIRE/DATA/DOWNLOAD.DAT", l.board);
		MakeDir(vx);
		if (n.fault != Fault::kNoProgram)
			WriteFileBytes(vx + "/varnoxel.exe", ReadFile(WineSession::Program("varnoxel.exe")));
		std::string bat = Replace(batch, "D:\\varnoxel", WineSession::WinPath(vx));
		bat = Replace(bat, "D:\\DOSBox\\C", WineSession::WinPath(c));
		if (n.fault == Fault::kNoDir)
			bat = Replace(bat, "set \"VXDIR=" + WineSession::WinPath(vx) + "\"",
				"set \"VXDIR=" + WineSession::WinPath(vx) + "-typo\"");
		if (n.fault == Fault::kFullDisk) {
			// A directory of the full disk, whose old bulletin is empty:
			// the disk has room for no more. It stays the same file.
			text = w.Root() + "/FULL/" + host.substr(host.rfind('/') + 1);
			bat = Replace(bat, "set \"BOARDTEXT=C:\\DESIRE\\TEXT\"",
				"set \"BOARDTEXT=" + WineSession::WinPath(text) + "\"");
			bat = Replace(bat, "set \"TEXT=" + WineSession::WinPath(c) + "\\DESIRE\\TEXT\"",
				"set \"TEXT=" + WineSession::WinPath(text) + "\"");
			MakeDir(text);
			WriteFileBytes(text + "/TOPDL.BBS", "");
			l.old = Inode(text + "/TOPDL.BBS");
		} else {
			WriteFileBytes(text + "/TOPDL.BBS", kOld);
			WriteFileBytes(text + "/TOPDL.NEW", kStale);
		}
		if (n.fault == Fault::kNoHome)
			bat = Replace(bat, "set \"DESIRE=C:\\DESIRE\"", "set \"DESIRE=\"");
		if (n.fault == Fault::kReadOnly)
			chmod((text + "/TOPDL.BBS").c_str(), 0444);
		WriteFileBytes(vx + "/TOPDL.CMD", bat);
		WinCase& d = w.Case(l.k);
		d.program = "C:\\windows\\system32\\cmd.exe";
		d.args = {"/c", WineSession::WinPath(vx + "/TOPDL.CMD")};
		if (n.other_drive)
			d.cwd = "C:\\";
	}
}

[[maybe_unused]] const bool g_nights_added = AddToWineSuite(AddNights);

// The night's one line: the date and the time as cmd.exe gives them,
// whatever their form, then the status and what it means.
bool DatedLine(const std::string& line, const std::string& why)
{
	static const std::regex date("[0-9][0-9./-]*[0-9] [0-9: .,APM]+ ");
	std::smatch m;
	return std::regex_search(line, m, date) && m.position(0) == 0 && line.substr(m.length(0)) == "TOPDL.CMD: " + why;
}

using WineEvent = WineSuite;

TEST_F(WineEvent, MovesTheBulletinOnlyAfterAGoodRunAndLogsEveryNightInALine)
{
	for (size_t i = 0; i < g_nights.size(); i++) {
		const Night& n = g_nights[i];
		const Laid& l = g_laid[i];
		if (l.out)
			continue;
		SCOPED_TRACE(n.what);
		std::string host = win_->Dir(l.k), vx = host + "/my varnoxel";
		std::string text = host + "/dos box/C/DESIRE/TEXT";
		const WinOutcome& o = win_->Outcome(l.k);
		EXPECT_EQ(o.status, n.status) << o.line;
		// One line, beside the batch, whatever its lines name.
		std::string log = ReadFile(vx + "/topdl.log");
		ASSERT_EQ(Lines(log).size(), 1u) << log;
		ASSERT_EQ(log.substr(log.size() - 2), "\r\n");
		std::string why = Replace(n.why, "%V", WineSession::WinPath(vx));
		EXPECT_TRUE(DatedLine(Lines(log)[0], why)) << log;
		if (n.replaced) {
			EXPECT_EQ(ReadFile(text + "/TOPDL.BBS"), BulletinText(ModelRows(l.board)));
			EXPECT_FALSE(Exists(text + "/TOPDL.NEW"));
			continue;
		}
		if (n.fault == Fault::kFullDisk) {
			text = win_->Root() + "/FULL/" + host.substr(host.rfind('/') + 1);
			EXPECT_EQ(Inode(text + "/TOPDL.BBS"), l.old);
			EXPECT_EQ(ReadFile(text + "/TOPDL.BBS"), "");
		} else {
			EXPECT_EQ(ReadFile(text + "/TOPDL.BBS"), kOld);
		}
		// The night before's TOPDL.NEW is gone before the run.
		if (n.fault == Fault::kNoProgram || n.fault == Fault::kNoDir) {
			EXPECT_EQ(ReadFile(text + "/TOPDL.NEW"), kStale);
		} else if (n.fault != Fault::kReadOnly && n.fault != Fault::kFullDisk) {
			EXPECT_FALSE(Exists(text + "/TOPDL.NEW"));
		}
	}
}

TEST(WindowsBatch, IsWindowsTextWithNoApostropheInItsLines)
{
	ExpectBatch(ReadFile(VARNOXEL_SOURCE "/doc/TOPDL.CMD"),
		{"set \"VXDIR=D:\\varnoxel\"", "set \"VARNOXEL_DRIVE_C=D:\\DOSBox\\C\"", "set \"DESIRE=C:\\DESIRE\"",
			"set \"BOARDTEXT=C:\\DESIRE\\TEXT\"", "set \"TEXT=D:\\DOSBox\\C\\DESIRE\\TEXT\""});
}

}  // namespace
