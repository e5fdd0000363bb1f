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
	const char* why;  // the batch's reason, in its dated line
	const char* run;  // the run's own last line before it, or empty
};

// Each night's case in the session.
struct Laid {
	bool out = false;  // left out: no full disk here
	size_t k = 0;
	std::string board;  // its log's bytes
	ino_t old = 0;	// the old bulletin's file, on the full disk
};

std::vector<Night> g_nights = {
	{"a good night", Fault::kNone, false, true, "", ""},
	{"a good night from another current drive", Fault::kNone, true, true, "", ""},
	{"the program missing", Fault::kNoProgram, true, false, "%V\\varnoxel.exe is not there", ""},
	{"no home directory: status 1", Fault::kNoHome, false, false,
		"status 1, see README.TXT",
		"*** signoff: thanks for running varnoxel - may your file areas stay busy."},
	{"no log: status 2", Fault::kNoLog, false, false, "status 2, see README.TXT",
		"Runtime error 002 at 0002:0001."},
	{"a directory at the log's name: status 5", Fault::kLogDir, true, false,
		"status 5, see README.TXT", "Runtime error 005 at 0002:0001."},
	{"the bulletin's disk full: status 101", Fault::kFullDisk, false, false,
		"status 101, see README.TXT", "Runtime error 101 at 0004:0004."},
	{"a read-only bulletin", Fault::kReadOnly, false, false, "TOPDL.BBS is read-only", ""},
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

// The batch's dated line: the date and the time as cmd.exe gives them,
// whatever their form, then the reason.
bool DatedLine(const std::string& line, const std::string& why)
{
	static const std::regex date("[0-9][0-9./-]*[0-9] [0-9: .,APM]+ ");
	std::smatch m;
	return std::regex_search(line, m, date) && m.position(0) == 0 &&
	       line.substr(m.length(0)) == "TOPDL.CMD failed, the old bulletin stays: " + why;
}

using WineEvent = WineSuite;

TEST_F(WineEvent, MovesTheBulletinOnlyAfterAGoodRunAndLogsEachFailure)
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
		EXPECT_EQ(o.status, n.replaced ? 0 : 1) << o.line;
		std::string log = ReadFile(vx + "/topdl.log");
		if (n.replaced) {
			EXPECT_EQ(ReadFile(text + "/TOPDL.BBS"), BulletinText(ModelRows(l.board)));
			EXPECT_EQ(log, "");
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
		if (n.fault == Fault::kNoProgram) {
			EXPECT_EQ(ReadFile(text + "/TOPDL.NEW"), kStale);
		} else if (n.fault != Fault::kReadOnly && n.fault != Fault::kFullDisk) {
			EXPECT_FALSE(Exists(text + "/TOPDL.NEW"));
		}
		std::vector<std::string> lines = Lines(log);
		ASSERT_FALSE(lines.empty());
		ASSERT_EQ(log.substr(log.size() - 2), "\r\n");
		std::string why = Replace(n.why, "%V", WineSession::WinPath(vx));
		EXPECT_TRUE(DatedLine(lines.back(), why)) << lines.back();
		if (*n.run != '\0') {
			// The console's line before it may be left open.
			ASSERT_GE(lines.size(), 2u);
			const std::string& run = lines[lines.size() - 2];
			EXPECT_EQ(run.substr(run.size() - std::min(run.size(), strlen(n.run))), n.run) << run;
		} else {
			EXPECT_EQ(lines.size(), 1u) << log;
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
