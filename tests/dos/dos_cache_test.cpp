// The DOS cache under DOSBox: the blocks the run's phases read from the
// disk, counted by the probe's READS, on the machine without an XMS driver
// and on the one with it, in the suite's sessions.
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/dos/dos_model.h"
#include "tests/dos/dosbox.h"
#include "tests/common/support.h"
#include "tools/hostsim.h"

namespace {

// The run's reading and ranking phases on a log, through the probe's
// READS, which gives the blocks read from the disk: the log's and the
// tally's while the log is read through beside the tally, the tally's
// while it is sorted alone.
struct ReadsCase {
	const char* what;
	std::vector<std::string> paths;
	int free;  // paragraphs left free beyond the probe's load
	bool past = false;  // the tally larger than the cache without XMS
	size_t k[2] = {};  // without the driver, with it
};

// Names met once each, then the last of them again and again: where the
// lookup's index lacks the last, each of those lookups scans the tally.
std::vector<std::string> Repeated(unsigned files, unsigned repeats)
{
	std::vector<std::string> paths;
	for (unsigned i = 0; i < files; i++)
		paths.push_back("C:\\FILES\\F" + std::to_string(10000 + i) + ".ZIP");
	paths.insert(paths.end(), repeats, paths.back());
	return paths;
}

// 5633 paragraphs: 22 slots of 4 KB without XMS (tests/dos/dos_model.h).
std::vector<ReadsCase> g_reads = {
	{"a tally of four blocks beside a log five times the cache", GeneratePaths(3000, 1000, false, 7), 5633},
	{"a tally of seven blocks beside a log of 300 blocks", GeneratePaths(3000, 700, false, 7), 2048},
	// The cache takes what DOS has, and leaves the index a dozen names
	// at most.
	{"a tally larger than the cache, scanned whole beside the log", Repeated(340, 600), 300, true},
};

void AddReads(DosSession& b, bool xms)
{
	for (ReadsCase& c : g_reads) {
		DosCase d;
		d.tail = "READS LOG.DAT 1";
		d.free = c.free;
		c.k[xms] = b.Add(d);
		WriteFileBytes(b.Dir(c.k[xms]) + "/LOG.DAT", LogBytes(c.paths));
	}
}

// The reading phase alone, on a tally larger than the cache, through the
// lookup's index: names met once each, then the last again and again.
struct LookupsCase {
	const char* what;
	unsigned files, repeats;
	size_t k = 0;
};

// The smallest cache of whole slots, and the index's 2,048 paragraphs
// behind it, with no extended memory to spare.
constexpr int kLookupsFree = kWholeCache + 1 + 2048;

std::vector<LookupsCase> g_lookups = {
	{"a tally of 21 blocks, looked up through the index", 5600, 300},
};

void AddLookups(DosSession& b)
{
	for (LookupsCase& c : g_lookups) {
		DosCase d;
		d.tail = "LOOKUPS LOG.DAT 1";
		d.free = kLookupsFree;
		d.xms = 0;
		c.k = b.Add(d);
		WriteFileBytes(b.Dir(c.k) + "/LOG.DAT", LogBytes(Repeated(c.files, c.repeats)));
	}
}

[[maybe_unused]] const bool g_added = AddToSuite([](DosSession& b) { AddReads(b, true); });
[[maybe_unused]] const bool g_plain = AddToSuite([](DosSession& b) { AddReads(b, false); }, false);
[[maybe_unused]] const bool g_lookups_added = AddToSuite(AddLookups);

using DosCache = DosSuite;

unsigned Blocks(unsigned records, unsigned per)
{
	return (records + per - 1) / per;
}

struct Reads {
	unsigned long log, tally, sort;
};

// The blocks read from the disk, in a cache of the shape worked out from
// the memory the case leaves (tests/dos/dos_model.h): a block holds as many
// whole records as a slot does. The log is read through once: each block
// once. The cache keeps the tally's first blocks: a lookup that scans m
// blocks reads again at most those past the first slots - 4 (the log's two
// windows and the tally's own two take the rest), and the tally's blocks
// are read once more besides. So a tally that fits the cache beside the
// log is read at most once a block, as it is while it is sorted, and the
// whole run reads at most three times the log's size.
Reads Check(const ReadsCase& c, const DosOutcome& o, bool xms)
{
	std::string what = std::string(c.what) + (xms ? ", XMS" : ", no XMS");
	Reads r = {};
	EXPECT_EQ(o.status, 0) << what << ": " << o.out;
	char in[8] = "";
	unsigned long cache;
	EXPECT_GE(sscanf(o.out.c_str(), "log %lu tally %lu sort %lu cache %lu %3s", &r.log, &r.tally,
			  &r.sort, &cache, in),
		4)
		<< what << ": " << o.out;
	CacheShape m = ModelCache(static_cast<unsigned>(c.free - 1), xms ? 15 * 1024 : -1);
	EXPECT_EQ(cache, m.Total()) << what;
	EXPECT_EQ(std::string(in), m.xms ? "xms" : "") << what;
	unsigned logrecs = m.bytes / 151, per = m.bytes / 15, slots = m.slots;
	unsigned logblocks = Blocks(static_cast<unsigned>(c.paths.size()), logrecs);
	std::map<std::string, unsigned> at;
	unsigned long most = 0;
	for (const std::string& p : c.paths) {
		std::string name = p.substr(p.rfind('\\') + 1).substr(0, 12);
		auto f = at.find(name);
		unsigned k = f != at.end() ? f->second : static_cast<unsigned>(at.size());
		if (f == at.end())
			at[name] = k;
		unsigned n = k / per + 1;
		most += n > slots - 4 ? n - (slots - 4) : 0;
	}
	unsigned blocks = Blocks(static_cast<unsigned>(at.size()), per);
	most += blocks;
	printf("%s: the log read %lu of its %u blocks, the tally of %u blocks %lu beside it (at most"
	       " %lu) and %lu sorted\n",
		what.c_str(), r.log, logblocks, blocks, r.tally, most, r.sort);
	if (!xms) {
		EXPECT_GT(logblocks, 4 * slots) << what;
	}
	EXPECT_EQ(r.log, logblocks) << what;
	EXPECT_LE(r.tally, most) << what;
	if (blocks + 4 <= slots) {
		EXPECT_LE(r.sort, blocks) << what;
		EXPECT_LE(r.log * logrecs * 151 + (r.tally + r.sort) * per * 15, 3 * c.paths.size() * 151)
			<< what;
	} else {
		EXPECT_GT(most, 2 * blocks) << what << ": the tally scanned whole, again and again";
	}
	return r;
}

// Where conventional memory holds less than the tally, extended memory
// holds all of it: the tally's blocks are read once at the most, and
// fewer than without it.
TEST_F(DosCache, BlockReadsOfTheLogReadThroughBesideTheTally)
{
	for (const ReadsCase& c : g_reads) {
		Reads plain = Check(c, plain_->Outcome(c.k[false]), false);
		Reads xms = Check(c, box_->Outcome(c.k[true]), true);
		CacheShape m = ModelCache(static_cast<unsigned>(c.free - 1), -1);
		if (plain.tally + plain.sort > 0) {
			EXPECT_LT(xms.tally + xms.sort, plain.tally + plain.sort) << c.what;
		}
		if (c.past) {
			EXPECT_GT(plain.tally, 0u) << c.what << ": a tally larger than " << m.Total() << " bytes";
		}
	}
}

// Through the index a lookup reads only the blocks of the records its
// probe meets, so a tally larger than the cache is read a few times a
// block, not once a lookup: a scan of it from the first record would read
// every block past the cache's again, for each of the repeated lookups.
TEST_F(DosCache, LookupsPastTheCacheThroughTheIndex)
{
	for (const LookupsCase& c : g_lookups) {
		const DosOutcome& o = box_->Outcome(c.k);
		ASSERT_EQ(o.status, 0) << c.what << ": " << o.out;
		unsigned long tally, indexed, records, cache;
		ASSERT_EQ(sscanf(o.out.c_str(), "tally %lu indexed %lu of %lu cache %lu", &tally, &indexed, &records,
				  &cache),
			4)
			<< c.what << ": " << o.out;
		CacheShape m = ModelCache(kLookupsFree - 1, 0);
		EXPECT_EQ(cache, m.Total()) << c.what;
		unsigned blocks = Blocks(c.files, m.bytes / 15);
		printf("%s: the tally of %u blocks read %lu beside the log\n", c.what, blocks, tally);
		EXPECT_EQ(records, c.files) << c.what;
		EXPECT_EQ(indexed, c.files) << c.what;
		ASSERT_GT(blocks + 4, m.slots) << c.what << ": the tally fits the cache";
		EXPECT_LE(tally, 3 * blocks) << c.what;
		EXPECT_LT(tally, c.repeats) << c.what;
	}
}

}  // namespace
