// Extended memory under DOSBox through FAKEXMS.EXE, a fake XMS driver of
// the tests' own in front of DOSBox's: DOSBox's driver moves an odd number
// of bytes where XMS 3.0 refuses it (A7h), and the fake refuses it, so
// that a run here makes only the moves that a driver such as HimemX makes;
// and it fails the move or the free that a case asks, which must stop the
// run with 102 rather than count bytes never moved. The FreeDOS suite
// (tests/dos/freedos_test.cpp) has the same driver in front of HimemX.
#include <cstddef>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/dos/dosbox.h"
#include "tests/common/support.h"
#include "tests/emu/harness.h"
#include "tools/hostsim.h"

namespace {

constexpr unsigned kXms = 7;
constexpr unsigned kRead = 3, kWrite = 4, kClose = 8;

struct XmsCase {
	std::string what;
	std::string tail;  // after "FAKEXMS "
	int status;
	std::vector<std::string> outs;	// handle 1's whole text: one of these
	unsigned downloads = 3000;  // the board's, in LOG.DAT
	bool bulletin = false;	// BULL.TXT is the board's whole bulletin
	size_t k = 0, after = 0;
};

const std::string kRun = " C:\\VARNOXEL.EXE 1 BULL.TXT LOG.DAT";

std::vector<XmsCase> g_xms = {
	{"a whole run, every move even", "MOVE 0" + kRun, 0, {""}, 3000, true},
	{"a whole run on a board larger than the cache's views, every move even", "MOVE 0" + kRun, 0, {""}, 40000,
		true},
	{"the index's slots and the cache's blocks, every move even", "MOVE 0 C:\\PROBE.EXE INDEX T.DAT 5000", 0,
		{"index 262144 again 262144 wrong 0 cache 4521984 xms\r\n"}},
	{"the first move failed", "MOVE 1" + kRun, 102, {StopLine(102, kXms, kWrite)}},
	{"a move of the count failed", "MOVE 500" + kRun, 102,
		{StopLine(102, kXms, kRead), StopLine(102, kXms, kWrite)}, 40000},
	{"a free failed", "FREE 0" + kRun, 102, {StopLine(102, kXms, kClose)}, 3000, true},
	// A run that stops, with the cache's blocks in extended memory and,
	// for this board, the index's: the index's goes back though the
	// driver refused the cache's, and the stop's own code stands.
	{"a stop, then the cache's free failed", "FREE 1 C:\\VARNOXEL.EXE 1 C:\\NODIR\\B.BBS LOG.DAT", 3,
		{StopLine(3, 4, 2)}, 40000},
};

std::string Log(unsigned downloads)
{
	return LogBytes(GeneratePaths(downloads, downloads / 8 + 1, true, 9));
}

size_t g_before = 0;

DosCase Probe(const std::string& tail, const std::string& program = "PROBE.EXE")
{
	DosCase d;
	d.program = program;
	d.tail = tail;
	return d;
}

void AddXmsCases(DosSession& b)
{
	g_before = b.Add(Probe("XMS"));
	for (XmsCase& c : g_xms) {
		c.k = b.Add(Probe(c.tail, "FAKEXMS.EXE"));
		WriteFileBytes(b.Dir(c.k) + "/LOG.DAT", Log(c.downloads));
		c.after = b.Add(Probe("XMS"));
	}
}

[[maybe_unused]] const bool g_added = AddToSuite(AddXmsCases);

class DosXms : public DosSuite {};

TEST_F(DosXms, MovesAreEvenAndARefusedOneStopsTheRun)
{
	const std::string before = box_->Outcome(g_before).out;
	ASSERT_EQ(before.rfind("xms ", 0), 0u) << before;
	for (const XmsCase& c : g_xms) {
		const DosOutcome& o = box_->Outcome(c.k);
		EXPECT_EQ(o.status, c.status) << c.what << ": " << o.line << " " << o.out;
		bool one = false;
		for (const std::string& out : c.outs)
			one = one || o.out == out;
		EXPECT_TRUE(one) << c.what << ": " << o.out;
		if (c.bulletin) {
			EXPECT_EQ(ReadFile(box_->Dir(c.k) + "/BULL.TXT"), BulletinText(ModelRows(Log(c.downloads))))
				<< c.what;
		}
		EXPECT_EQ(box_->Outcome(c.after).out, before) << "the extended memory free after " << c.what;
	}
}

}  // namespace
