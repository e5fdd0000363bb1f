// varnoxel.exe under Wine, end to end, in the suite's one session. Each
// board is made by the host simulator, and each run's status, standard
// output, console, bulletin and tally must be the bytes that the Linux
// program gives for the same board and command line, its DOS paths mapped
// to the same directory (VARNOXEL_DRIVE_C on both, and Wine's Z: as
// VARNOXEL_DRIVE_Z=/ on Linux): the rows of tests/emu/agree.h that Windows
// runs, each a test. The cases that are Windows' own, held to bytes
// written out here, are in tests/win32/wine_own_test.cpp; the unit tests
// built for Windows run in the same start of Wine.
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <utility>

#include "tests/common/support.h"
#include "tests/emu/agree.h"
#include "tests/win32/wine.h"
#include "tools/hostsim.h"

std::string SuiteUnavailable()
{
	return WineSession::Unavailable();
}

namespace {

std::vector<Laid> g_laid(AgreeTable().size());

// Wine's own marks beside the table's (tests/emu/agree.h).
Marks WineMarks(WineSession& w, size_t k, const std::string& full)
{
	std::string where = "C:\\B" + std::to_string(k);
	return {{"%P", where.substr(2)}, {"%K", w.DosDir(k).substr(w.DosDir(k).rfind('\\') + 1)},
		{"%Z", w.WinDir(k)}, {"%R", w.WinPath(w.Root())},
		{"%L", "C:\\" + std::string(150, 'A') + "\\" + std::string(150, 'B') + "\\DOWNLOAD.DAT"}, {"%F", full}};
}

// The rows that need a full disk where none can be had are left out, and
// say so.
void AddAgree(WineSession& w)
{
	for (size_t row : AgreeRows(On::kWindows)) {
		const Agree& a = AgreeTable()[row];
		std::string full = a.full ? w.FullDisk() : "";
		if (a.full && full.empty()) {
			g_laid[row].out = true;
			g_laid[row].why = "no full disk (a mount needs root): left out: " + a.what;
			printf("%s\n", g_laid[row].why.c_str());
			continue;
		}
		size_t k = w.Add(WinCase());
		g_laid[row] = LayBoard(w, k, a, WineMarks(w, k, full));
		WinCase& d = w.Case(k);
		d.args = g_laid[row].args;
		d.env = g_laid[row].env;
		RunOnLinux(w, a, g_laid[row], true);
	}
}

[[maybe_unused]] const bool g_added = AddToWineSuite(AddAgree);

class WineAgree : public WineSuite, public ::testing::WithParamInterface<size_t> {
protected:
	const Agree& row_ = AgreeTable().at(GetParam());
	const Laid& laid_ = g_laid.at(GetParam());
};

TEST_P(WineAgree, AsTheLinuxProgramDoes)
{
	if (laid_.out)
		GTEST_SKIP() << laid_.why;
	SCOPED_TRACE(row_.what);
	ExpectAgrees(*win_, row_, laid_);
}

INSTANTIATE_TEST_SUITE_P(Linux, WineAgree, ::testing::ValuesIn(AgreeRows(On::kWindows)),
	[](const ::testing::TestParamInfo<size_t>& i) { return AgreeName(i.param); });

using WineRun = WineSuite;

// The Linux program's bulletin and tally for the names with host codes and
// controls, which Windows must match: the cells marked, the tally raw.
TEST_F(WineRun, NamesWithCodesAndControlsAreMarked)
{
	auto find = [](const char* what) {
		const std::vector<Agree>& t = AgreeTable();
		auto at = std::find_if(t.begin(), t.end(), [&](const Agree& r) { return r.what == what; });
		return at == t.end() ? nullptr : &g_laid[at - t.begin()];
	};
	const Laid* out = find("names with host codes and controls, to standard output");
	const Laid* file = find("names with host codes and controls, to a file");
	const Laid* stop = find("names with host codes and controls, stopped at the bulletin");
	ASSERT_NE(out, nullptr);
	ASSERT_NE(file, nullptr);
	ASSERT_NE(stop, nullptr);
	EXPECT_EQ(file->want_bulletin, out->want.out);
	EXPECT_EQ(Lines(out->want.out).size(), 19u);
	for (const char* cell : {"@X07?CLS?.ZIP   @X03", "@X07?X00?X00.ZIP@X03", "@X07A??NO CARRIE@X03",
		     "@X07?[2J???     @X03", "@X07CAF\x82.ZIP    @X03"})
		EXPECT_NE(out->want.out.find(cell), std::string::npos) << cell;
	EXPECT_NE(stop->want_tally.find(std::string("\x0c"
						    "A\r\nNO CARRIE"
						    "\x01\0",
			  15)),
		std::string::npos);
	EXPECT_NE(stop->want_tally.find(std::string("\x09"
						    "@CLS@.ZIP\0\0\0"
						    "\x03\0",
			  15)),
		std::string::npos);
}

// wincase.exe itself, on a list of its own: whatever it cannot do for a
// case it says, with Windows' error, and its status says so too, so that
// no case's outcome is lost unseen: a status file that cannot be written
// (a directory stands at its name), a handle's file that cannot be made
// (its directory is missing), a program that is not there.
using WineRunner = WineSuite;

TEST_F(WineRunner, SaysWhatItCouldNotDoForACase)
{
	Scratch s;
	MakeDir(s / "STATUS.DIR");
	const std::string dir = WineSession::WinPath(s.dir), exe = WineSession::WinPath(WineSession::Program("varnoxel.exe"));
	WriteFileBytes(s / "list.txt", "RUN " + exe + "\nOUT -\nERR -\nSTATUS " + dir + "\\STATUS.DIR\nGO\n" +
					       "RUN " + exe + "\nOUT " + dir + "\\NODIR\\OUT.TXT\nSTATUS " + dir + "\\TWO.TXT\nGO\n" +
					       "RUN " + dir + "\\NONE.EXE\nSTATUS " + dir + "\\THREE.TXT\nGO\n");
	::Outcome o = win_->Runner(s / "list.txt", s / "runner.out");
	EXPECT_EQ(o.status, 1) << o.err;
	EXPECT_NE(o.err.find("wincase: " + dir + "\\STATUS.DIR: CreateFileW " + dir + "\\STATUS.DIR failed: error 5"),
		std::string::npos)
		<< o.err;
	EXPECT_NE(o.err.find("wincase: " + dir + "\\TWO.TXT: CreateFileW " + dir + "\\NODIR\\OUT.TXT failed: error 3"),
		std::string::npos)
		<< o.err;
	EXPECT_EQ(ReadFile(s / "TWO.TXT"), "did not start: error 6\r\n");
	EXPECT_NE(o.err.find("wincase: " + dir + "\\THREE.TXT: CreateProcessW " + dir + "\\NONE.EXE failed: error 2"),
		std::string::npos)
		<< o.err;
	EXPECT_EQ(ReadFile(s / "THREE.TXT"), "did not start: error 2\r\n");
}

}  // namespace
