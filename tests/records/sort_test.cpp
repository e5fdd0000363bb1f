// The ranking (tally/rank.cpp) on the record layer over the fake system of
// tests/records/fakesys.h: the tally file it leaves, byte for byte,
// against the bubble sort of tests/records/bubble.h, at sizes about the
// work memory's and with caches from the least the cache takes, four
// slots, up, in memory whose views are its slots and in memory that
// copies them as DOS's does, a tally in order not written; what it reads
// of a tally larger than the cache; and the stop at a fault of a block it
// reads or writes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/os.h"
#include "platform/records/raw.h"
#include "platform/records/records_test_helper.h"
#include "tally/rank.h"
#include "tally/tally.h"
#include "tests/records/bubble.h"
#include "tests/records/fakesys.h"
#include "tests/records/shapes.h"

namespace {

const std::string kTallyName = "varnoxel.1";

FakeFile& TallyOnDisk()
{
	return fake::Files()[kTallyName];
}

// Names all different, so that a record out of its place shows: the empty
// name first, then i in hex padded with x to lengths up to twelve.
std::string Name(size_t i)
{
	if (i == 0)
		return "";
	char hex[24];
	snprintf(hex, sizeof hex, "%zX", i);
	std::string s = hex;
	s.resize(std::max(s.size(), i % 13), 'x');
	return s;
}

struct Pattern {
	const char* what;
	unsigned (*count)(size_t i, size_t n, std::mt19937& rng);
};

const unsigned kEdges[] = {1, 2, 255, 256, 257, 511, 4096, 65279, 65280, 65534, 65535};

const Pattern kPatterns[] = {
	{"few counts, many ties", [](size_t, size_t, std::mt19937& r) { return static_cast<unsigned>(1 + r() % 3); }},
	{"one count", [](size_t, size_t, std::mt19937&) { return 7u; }},
	{"ascending", [](size_t i, size_t, std::mt19937&) { return static_cast<unsigned>(1 + i % 65535); }},
	{"ascending in steps", [](size_t i, size_t, std::mt19937&) { return static_cast<unsigned>(1 + i / 5); }},
	{"descending", [](size_t i, size_t n, std::mt19937&) { return static_cast<unsigned>(n - i); }},
	{"about a byte and the top",
		[](size_t, size_t, std::mt19937& r) { return kEdges[r() % (sizeof kEdges / sizeof *kEdges)]; }},
	{"the whole range", [](size_t, size_t, std::mt19937& r) { return static_cast<unsigned>(1 + r() % 65535); }},
	{"sawtooth", [](size_t i, size_t, std::mt19937&) { return static_cast<unsigned>(1 + i % 9); }},
	{"ascending but for a few",
		[](size_t i, size_t, std::mt19937&) { return static_cast<unsigned>(i % 17 == 5 ? 1 : 1 + i); }},
	{"ascending but for the last",
		[](size_t i, size_t n, std::mt19937&) { return static_cast<unsigned>(i + 1 == n ? 1 : 2 + i); }},
};

std::string MakeTally(const Pattern& p, size_t n, unsigned seed)
{
	std::mt19937 rng(seed);
	std::string t;
	for (size_t i = 0; i < n; i++)
		t += bubble::Record(Name(i), p.count(i, n, rng));
	return t;
}

// The tally created and written as the reading phase leaves it, flushed;
// the blocks read and written until then forgotten.
void Lay(const std::string& tally)
{
	Text node;
	SetText(node, "1", 1);
	CreateTally(node);
	WriteRecs(TallyFile(), tally.data(), static_cast<unsigned>(tally.size() / bubble::kRec));
	FlushTally();
	TallyOnDisk().blockreads.clear();
	TallyOnDisk().blockwrites.clear();
}

class Sort : public ::testing::TestWithParam<Shape> {
protected:
	void Use(unsigned work)
	{
		FakeMemory m = GetParam().memory;
		m.work = work;
		fake::Reset(m);
	}
	void TearDown() override { EXPECT_EQ(fake::Misuses(), std::vector<std::string>{}); }
};

INSTANTIATE_TEST_SUITE_P(Shapes, Sort, ::testing::ValuesIn(kShapes),
	[](const ::testing::TestParamInfo<Shape>& i) { return std::string(i.param.name); });

// Sizes about what the work memory holds, w records: none, one, two, a
// hold's worth and one either side, two and four of them, and many; every
// size up to five holds where the memory is the least.
std::vector<size_t> Sizes(unsigned work)
{
	size_t w = work / bubble::kRec;
	std::vector<size_t> s = {0, 1, 2, 3, w - 1, w, w + 1, 2 * w - 1, 2 * w, 2 * w + 1, 4 * w + 3, 9 * w + 5};
	if (work == kWorkLeast)
		for (size_t n = 4; n < 5 * w; n++)
			s.push_back(n);
	return s;
}

// The file the sort leaves is the bubble sort's, byte for byte; where the
// tally was in order already, the sort wrote nothing: no write held, no
// block written.
TEST_P(Sort, LeavesTheBubbleSortsFile)
{
	for (unsigned work : {kWorkLeast, 900u, 2048u}) {
		for (size_t n : Sizes(work)) {
			for (const Pattern& p : kPatterns) {
				SCOPED_TRACE(std::string(p.what) + ", " + std::to_string(n) + " records, " +
					     std::to_string(work) + " bytes of work memory");
				Use(work);
				std::string tally = MakeTally(p, n, static_cast<unsigned>(n * 31 + work));
				std::string want = bubble::Sorted(tally);
				Lay(tally);
				SortTally();
				if (want == tally) {
					EXPECT_FALSE(HoldsWrites(TallyFile()));
				}
				CloseTally();
				ASSERT_EQ(TallyOnDisk().bytes, want);
				if (want == tally) {
					EXPECT_EQ(TallyOnDisk().blockwrites, std::vector<FileOff>{});
				}
			}
		}
	}
}

// A tally many times the cache, random or in reverse: the sort reads each
// block at most twice as often as the square of the logarithm of the
// records (a cache of four slots reads a block again at many turns between
// the places a merge works at), where the bubble sort's passes read
// each about as often as half the records.
TEST_P(Sort, ReadsOfATallyLargerThanTheCacheGrowAsNLogSquaredN)
{
	const Shape& s = GetParam();
	if (s.memory.slots * s.memory.bytes > 3000)
		GTEST_SKIP() << "the tally fits the cache";
	size_t per = std::max<size_t>(s.memory.bytes / bubble::kRec, 1);
	for (const Pattern& p : {kPatterns[6], kPatterns[4]}) {
		for (size_t n : {1500, 6000}) {
			SCOPED_TRACE(std::string(p.what) + ", " + std::to_string(n) + " records");
			Use(2048);
			std::string tally = MakeTally(p, n, 5);
			Lay(tally);
			SortTally();
			size_t reads = TallyOnDisk().blockreads.size();
			CloseTally();
			ASSERT_EQ(TallyOnDisk().bytes, bubble::Sorted(tally));
			double lg = std::log2(static_cast<double>(n));
			size_t blocks = (n + per - 1) / per;
			printf("%s, %s: %zu block reads of a tally of %zu blocks\n", s.name, p.what, reads, blocks);
			EXPECT_LE(reads, static_cast<size_t>(2 * blocks * lg * lg));
		}
	}
}

// A block that fails to be read or written back while the tally is sorted
// stops the run there, at the tally's read or write, with the code; a
// block that moves half its bytes is a short read (100) or write (101).
TEST_P(Sort, AFaultOfABlockStopsTheSortAtIt)
{
	const Shape& s = GetParam();
	if (s.memory.slots * s.memory.bytes > 3000)
		GTEST_SKIP() << "a tally that fits the cache is neither read nor written while it is sorted";
	std::string tally = MakeTally(kPatterns[6], 400, 9);
	Use(2048);
	Lay(tally);
	long reads = fake::Calls(Call::kRead), writes = fake::Calls(Call::kWrite);
	SortTally();
	long sortreads = fake::Calls(Call::kRead) - reads, sortwrites = fake::Calls(Call::kWrite) - writes;
	CloseTally();
	ASSERT_GT(sortreads, 0);
	ASSERT_GT(sortwrites, 0);
	struct {
		Call call;
		long first, count;
		uint16_t op;
		int shortcode;
	} kinds[] = {
		{Call::kRead, reads, sortreads, kOpRead, 100},
		{Call::kWrite, writes, sortwrites, kOpWrite, 101},
	};
	for (const auto& k : kinds) {
		for (long at : {k.first + 1, k.first + k.count / 2, k.first + k.count}) {
			for (int code : {75, 0}) {
				SCOPED_TRACE("call " + std::to_string(at) + " of its kind fails with " + std::to_string(code));
				int want = code != 0 ? code : k.shortcode;
				char line[40];
				snprintf(line, sizeof line, "stop %d at %04X:%04X", want, kTallyFile, k.op);
				EXPECT_EXIT(
					{
						Use(2048);
						Lay(tally);
						fake::SetFault({k.call, at, false, code});
						fake::OnStop([](int c, Where w) {
							fprintf(stderr, "stop %d at %04X:%04X\n", c, w.file, w.op);
							_exit(c);
						});
						SortTally();
						_exit(0);
					},
					::testing::ExitedWithCode(want), line);
			}
		}
	}
}

}  // namespace
