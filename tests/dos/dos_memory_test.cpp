// VARNOXEL.EXE under DOSBox with the memory of machines of every kind:
// extended memory through an XMS driver or none, all of it or a little,
// conventional memory to spare or barely enough. What a run shows, writes
// and leaves is the same on each, held to the model of the run
// (tests/dos/dos_model.h); too little memory for any cache stops it with 8.
// Every run on the machine with the driver gives back the extended memory
// it took, whether it ends well or stops: the probe's XMS, run before the
// first and after each, says what the driver has free.
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/dos/dos_model.h"
#include "tests/dos/dosbox.h"
#include "tests/common/support.h"
#include "tests/emu/harness.h"
#include "tools/hostsim.h"

namespace {

// 1,500 downloads of 400 files: a tally of 6,000 bytes, larger than the
// smallest caches here; cut, the log ends in part of a record.
std::string Log(bool cut)
{
	return LogBytes(GeneratePaths(1500, 400, true, 5)) + (cut ? "cut" : "");
}

struct MemCase {
	const char* what;
	bool xms;  // on the machine with the driver
	int free;  // paragraphs beyond the load; -1: all
	int xmskb;  // KB of extended memory left free; -1: all
	bool cut;  // the log ends in part of a record
	size_t k = 0;
	size_t after = 0;  // the probe's XMS after it
};

// With the driver, the cache takes extended memory where there is room for
// 22 slots of 4 KB and more than conventional memory would give, and room
// for a slot's buffer in conventional memory (tests/dos/dos_model.h); else
// conventional memory. The lookup's index takes extended memory after it
// where that gives more slots than conventional memory.
std::vector<MemCase> g_mem = {
	{"all of extended memory", true, -1, -1, false},
	{"all of extended memory, a log cut short", true, -1, -1, true},
	{"extended memory, conventional memory for its buffer alone", true, 257, -1, false},
	{"22 slots of extended memory, the least it takes", true, 257, 88, false},
	{"22 slots of extended memory, a log cut short", true, 257, 88, true},
	{"room for 21 slots of extended memory, 22 of 11 records instead", true, 257, 84, false},
	{"a driver without extended memory free", true, 2048, 0, false},
	{"extended memory for the index alone", true, -1, 84, false},
	{"extended memory for the index alone, a log cut short", true, -1, 84, true},
	{"a driver and 221 paragraphs", true, 221, -1, false},
	{"a driver and 220 paragraphs: no cache", true, 220, -1, false},
	{"all of conventional memory", false, -1, -1, false},
	{"all of conventional memory, a log cut short", false, -1, -1, true},
	{"1,024 paragraphs", false, 1024, -1, false},
	{"300 paragraphs: 22 slots of 13 records", false, 300, -1, false},
	{"300 paragraphs, a log cut short", false, 300, -1, true},
	{"221 paragraphs: 22 slots of one log record", false, 221, -1, false},
	{"220 paragraphs: no cache", false, 220, -1, false},
};

DosCase XmsProbe()
{
	DosCase d;
	d.tail = "XMS";
	return d;
}

size_t g_before = 0;  // the probe's XMS before the first run

void AddMemory(DosSession& b, bool xms)
{
	if (xms)
		g_before = b.Add(XmsProbe());
	for (MemCase& c : g_mem) {
		if (c.xms != xms)
			continue;
		DosCase d;
		d.program = "VARNOXEL.EXE";
		d.tail = "1 B.BBS LOG.DAT";
		d.free = c.free;
		d.xms = c.xmskb;
		c.k = b.Add(d);
		WriteFileBytes(b.Dir(c.k) + "/LOG.DAT", Log(c.cut));
		if (xms)
			c.after = b.Add(XmsProbe());
	}
}

[[maybe_unused]] const bool g_added = AddToSuite([](DosSession& b) { AddMemory(b, true); });
[[maybe_unused]] const bool g_plain = AddToSuite([](DosSession& b) { AddMemory(b, false); }, false);

// The probe's XMS with a path, which takes the cache and reports the
// extended memory free while it holds it, after the runs above.
size_t g_holding = 0, g_released = 0;

void AddHolding(DosSession& b)
{
	DosCase d = XmsProbe();
	d.tail = "XMS T.DAT";
	g_holding = b.Add(d);
	g_released = b.Add(XmsProbe());
}

[[maybe_unused]] const bool g_held = AddToSuite(AddHolding);

using DosMemory = DosSuite;

// A run with a cache ends as the board says, with a bulletin and no tally
// left, or at the log's cut with the tally counted so far; one without
// stops with 8 at the memory's own location, before it makes either.
TEST_F(DosMemory, EveryMachineGivesTheSameRun)
{
	for (const MemCase& c : g_mem) {
		SCOPED_TRACE(c.what);
		DosSession* s = c.xms ? box_ : plain_;
		const DosOutcome& o = s->Outcome(c.k);
		std::string dir = s->Dir(c.k), log = Log(c.cut);
		bool cache = c.free < 0 || c.free > 220;
		Reach reach = !cache ? Reach::kOpening : c.cut ? Reach::kReading
							       : Reach::kDone;
		int status = !cache ? 8 : c.cut ? 100
						: 0;
		EXPECT_EQ(o.status, status) << o.line;
		EXPECT_EQ(o.out, !cache ? StopLine(8, 9, 10) : c.cut ? StopLine(100, 2, 3)
								     : "");
		std::string console = ModelConsole(reach, "B.BBS");
		if (!cache)
			console = Stopped(console, "memory", "", "out of memory, too little free for the run");
		else if (c.cut)
			console = Stopped(console, "download log", s->DosDir(c.k) + "\\LOG.DAT",
				"read short, the log ends inside a record");
		EXPECT_EQ(AfterBanner(o.err), console);
		EXPECT_EQ(Exists(dir + "/B.BBS"), reach == Reach::kDone);
		if (reach == Reach::kDone) {
			EXPECT_EQ(ReadFile(dir + "/B.BBS"), BulletinText(ModelRows(log)));
		}
		EXPECT_EQ(Exists(dir + "/VARNOXEL.1"), reach == Reach::kReading);
		if (reach == Reach::kReading) {
			EXPECT_EQ(ReadFile(dir + "/VARNOXEL.1"), ModelTally(log, false));
		}
		EXPECT_EQ(ReadFile(dir + "/LOG.DAT"), log);
	}
}

// The driver has as much free after each run as before the first, and
// the probe, holding its cache, 4,416 KB less.
TEST_F(DosMemory, ExtendedMemoryIsGivenBackOnEveryWayOut)
{
	std::string before = box_->Outcome(g_before).out;
	unsigned long largest, total;
	ASSERT_EQ(sscanf(before.c_str(), "xms %lu %lu", &largest, &total), 2) << before;
	ASSERT_GE(largest, 4416u);
	for (const MemCase& c : g_mem)
		if (c.xms) {
			EXPECT_EQ(box_->Outcome(c.after).out, before) << "after " << c.what;
		}
	EXPECT_EQ(box_->Outcome(g_holding).out,
		"cache 4521984 xms\r\nxms " + std::to_string(largest - 4416) + " " +
			std::to_string(total - 4416) + "\r\n");
	EXPECT_EQ(box_->Outcome(g_released).out, before);
}

}  // namespace
