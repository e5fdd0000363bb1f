// The DOS cache under DOSBox: the blocks the run's phases read from the
// disk, counted by the probe's READS, in the suite's one session.
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>

#include "tests/dosbox.h"
#include "tests/support.h"
#include "tools/hostsim.h"

namespace {

// The run's reading and ranking phases on a log, through the probe's
// READS, which gives the blocks read from the disk: the log's and the
// tally's while the log is read through beside the tally, the tally's
// while it is sorted alone.
struct ReadsCase {
	const char* what;
	std::vector<std::string> paths;
	int free;
	size_t k = 0;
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

std::vector<ReadsCase> g_reads = {
	{"a tally of four blocks beside a log five times the cache", GeneratePaths(3000, 1000, false, 7), -1},
	{"a tally of seven blocks beside a log of 300 blocks", GeneratePaths(3000, 700, false, 7), 2048},
	// The cache takes what DOS has, and leaves the index a dozen names
	// at most.
	{"a tally larger than the cache, scanned whole beside the log", Repeated(340, 600), 300},
};

void AddReads(DosSession& b)
{
	for (ReadsCase& c : g_reads) {
		DosCase d;
		d.tail = "READS LOG.DAT 1";
		d.free = c.free;
		c.k = b.Add(d);
		WriteFileBytes(b.Dir(c.k) + "/LOG.DAT", LogBytes(c.paths));
	}
}

// The reading phase alone, on a tally larger than the cache, through the
// lookup's index: names met once each, then the last again and again.
struct LookupsCase {
	const char* what;
	unsigned files, repeats;
	size_t k = 0;
};

std::vector<LookupsCase> g_lookups = {
	{"a tally of 21 blocks, looked up through the index", 5600, 300},
};

void AddLookups(DosSession& b)
{
	for (LookupsCase& c : g_lookups) {
		DosCase d;
		d.tail = "LOOKUPS LOG.DAT 1";
		c.k = b.Add(d);
		WriteFileBytes(b.Dir(c.k) + "/LOG.DAT", LogBytes(Repeated(c.files, c.repeats)));
	}
}

[[maybe_unused]] const bool g_added = AddToSuite(AddReads);
[[maybe_unused]] const bool g_lookups_added = AddToSuite(AddLookups);

using DosCache = DosSuite;

// The cache's slots, all of a size: a block holds as many whole records
// as a slot does, at most 4 KB of them.
constexpr unsigned kSlots = 22;

unsigned BlockRecs(unsigned long cache, unsigned size)
{
	return static_cast<unsigned>(std::min(cache / kSlots, 4096ul) / size);
}

unsigned Blocks(unsigned records, unsigned per)
{
	return (records + per - 1) / per;
}

// The blocks read from the disk. The log is read through once: each block
// once. The cache keeps the tally's first blocks: a lookup that scans m
// blocks reads again at most those past the first kSlots - 4 (the log's
// two windows and the tally's own two take the rest), and the tally's
// blocks are read once more besides. So a tally that fits the cache beside
// the log is read at most once a block, as it is while it is sorted, and
// the whole run reads at most three times the log's size.
TEST_F(DosCache, BlockReadsOfTheLogReadThroughBesideTheTally)
{
	for (const ReadsCase& c : g_reads) {
		const DosOutcome& o = box_->Outcome(c.k);
		ASSERT_EQ(o.status, 0) << c.what << ": " << o.out;
		unsigned long log, tally, sort, cache;
		ASSERT_EQ(sscanf(o.out.c_str(), "log %lu tally %lu sort %lu cache %lu", &log, &tally, &sort,
		    &cache), 4) << c.what << ": " << o.out;
		unsigned logrecs = BlockRecs(cache, 151), r = BlockRecs(cache, 15);
		unsigned logblocks = Blocks(static_cast<unsigned>(c.paths.size()), logrecs);
		std::map<std::string, unsigned> at;
		unsigned long most = 0;
		for (const std::string& p : c.paths) {
			std::string name = p.substr(p.rfind('\\') + 1).substr(0, 12);
			auto f = at.find(name);
			unsigned k = f != at.end() ? f->second : static_cast<unsigned>(at.size());
			if (f == at.end())
				at[name] = k;
			unsigned m = k / r + 1;
			most += m > kSlots - 4 ? m - (kSlots - 4) : 0;
		}
		unsigned blocks = Blocks(static_cast<unsigned>(at.size()), r);
		most += blocks;
		printf("%s: the log read %lu of its %u blocks, the tally of %u blocks %lu beside it (at most"
		    " %lu) and %lu sorted\n", c.what, log, logblocks, blocks, tally, most, sort);
		ASSERT_GT(logblocks, 4 * kSlots) << c.what;
		EXPECT_EQ(log, logblocks) << c.what;
		EXPECT_LE(tally, most) << c.what;
		if (blocks + 4 <= kSlots) {
			EXPECT_LE(sort, blocks) << c.what;
			EXPECT_LE(log * logrecs * 151 + (tally + sort) * r * 15, 3 * c.paths.size() * 151)
			    << c.what;
		} else {
			EXPECT_GT(most, 2 * blocks) << c.what << ": the tally scanned whole, again and again";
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
		    &cache), 4) << c.what << ": " << o.out;
		unsigned blocks = Blocks(c.files, BlockRecs(cache, 15));
		printf("%s: the tally of %u blocks read %lu beside the log\n", c.what, blocks, tally);
		EXPECT_EQ(records, c.files) << c.what;
		EXPECT_EQ(indexed, c.files) << c.what;
		ASSERT_GT(blocks + 4, kSlots) << c.what << ": the tally fits the cache";
		EXPECT_LE(tally, 3 * blocks) << c.what;
		EXPECT_LT(tally, c.repeats) << c.what;
	}
}

}  // namespace
