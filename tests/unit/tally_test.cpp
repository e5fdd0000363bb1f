#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/linux/runfiles.h"
#include "platform/os.h"
#include "platform/records/records_test_helper.h"
#include "tally/log.h"
#include "tally/rank.h"
#include "tally/tally.h"
#include "tests/common/support.h"
#include "tests/common/tuning.h"
#include "tests/records/bubble.h"
#include "tools/hostsim.h"

namespace {

TEST(Log, ExtractFileName)
{
	struct {
		const char* path;
		const char* name;
	} cases[] = {
		{"C:\\FILES\\UTIL\\ARCHIVE.ZIP", "ARCHIVE.ZIP"},
		{"C:README.TXT", "C:README.TXT"},
		{"C:\\FILES\\", ""},
		{"", ""},
		{"\\", ""},
		{"NAME", "NAME"},
		{"C:/FILES/A.ZIP", "C:/FILES/A.ZIP"},
		{"C:\\Files\\MixedCase.Zip", "MixedCase.Zip"},
		{"\\\\SERVER\\SHARE\\X.ARJ", "X.ARJ"},
		{"D:\\A\\B:C", "B:C"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(Str(ExtractFileName(ToSpan(c.path))), c.name) << c.path;
}

TEST(Log, RecordPathKeepsToTheRecord)
{
	DownloadRecord r;
	for (int len : {0, 1, 12, 149, 150, 151, 200, 255}) {
		std::string raw = RawLogRecord(static_cast<uint8_t>(len), std::string(150, 'p'));
		memcpy(r.b, raw.data(), kLogRecordSize);
		EXPECT_EQ(RecordPath(r).n, static_cast<unsigned>(std::min(len, 150))) << len;
	}
	std::string raw = LogRecordBytes("C:\\A\\B.ZIP");
	memcpy(r.b, raw.data(), kLogRecordSize);
	EXPECT_EQ(Str(RecordPath(r)), "C:\\A\\B.ZIP");
}

// A record's name as the log's format gives it, written out here: from
// the path's end back to its last "\\", a byte at a time.
std::string ModelName(const std::string& rec)
{
	size_t n = std::min<size_t>(static_cast<uint8_t>(rec[0]), 150);
	size_t p = n;
	while (p > 0 && rec[p] != '\\')
		p--;
	return rec.substr(1 + p, n - p);
}

// Records at the start and at the end of a readable page, between two
// that are not: a name found a word at a time reads nothing outside its
// record.
class FencedRecords {
public:
	FencedRecords()
	{
		page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
		base_ = static_cast<uint8_t*>(
			mmap(nullptr, 3 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
		if (base_ == MAP_FAILED || mprotect(base_, page_, PROT_NONE) != 0 ||
			mprotect(base_ + 2 * page_, page_, PROT_NONE) != 0)
			abort();
	}
	~FencedRecords() { munmap(base_, 3 * page_); }
	uint8_t* First() { return base_ + page_; }
	uint8_t* Last() { return base_ + 2 * page_ - kLogRecordSize; }

private:
	uint8_t* base_;
	size_t page_;
};

// Every length of path, and damaged lengths, with a "\\" at each place of
// it, two of them, none; the length byte itself a "\\" (92); the host's
// bytes past the path all "\\"; and beside each "\\" the bytes that a
// word's test could take for one: 0x5D, 0xDC (0x5C with its high bit), 0x00.
TEST(Log, RecordNameIsTheNameAfterTheLastBackslash)
{
	FencedRecords fence;
	std::mt19937 rng(5);
	const char near[] = {'\x5D', '\xDC', '\0', 'A'};
	for (unsigned len = 0; len <= 160; len++) {
		for (int at = -1; at < static_cast<int>(std::min(len, 150u)); at++) {
			for (int second : {-1, 0, at / 2, at + 1}) {
				std::string rec(kLogRecordSize, '\\');
				rec[0] = static_cast<char>(len);
				for (unsigned i = 1; i <= std::min(len, 150u); i++)
					rec[i] = near[rng() % 4];
				if (at >= 0)
					rec[1 + at] = '\\';
				if (second >= 0 && second < static_cast<int>(std::min(len, 150u)))
					rec[1 + second] = '\\';
				for (uint8_t* r : {fence.First(), fence.Last()}) {
					memcpy(r, rec.data(), kLogRecordSize);
					Span name = RecordName(r);
					ASSERT_EQ(Str(name), ModelName(rec)) << "length " << len << ", \\ at " << at;
					ASSERT_EQ(name.p + name.n, r + 1 + std::min(len, 150u));
				}
			}
		}
	}
}

struct Entry {
	std::string name;
	unsigned count;
	bool operator==(const Entry& o) const { return name == o.name && count == o.count; }
};

void PrintTo(const Entry& e, std::ostream* os)
{
	*os << e.name << ":" << e.count;
}

void Count(const std::string& name)
{
	CountDownload(ToSpan(name));
}

// A rank's name, padded as the tally holds it; "-" for a rank past the
// last record.
std::string Name(const RankedEntry& e)
{
	return e.listed ? std::string(e.name, sizeof e.name) : "-";
}

// Tests that run the tally in a scratch directory, as the program does.
class Tally : public ::testing::Test {
protected:
	Scratch s;
	char old[4096];
	bool open = false;

	void Create()
	{
		ForgetRunFiles();
		CreateTally(ToText("1"));
		open = true;
	}

	void Close()
	{
		CloseTally();
		open = false;
	}

	void SetUp() override
	{
		ASSERT_NE(getcwd(old, sizeof old), nullptr);
		ASSERT_EQ(chdir(s.dir.c_str()), 0);
		Create();
	}

	void TearDown() override
	{
		if (open)
			Close();
		ResetTuning();
		ASSERT_EQ(chdir(old), 0);
	}

	// The cache and the work memory shaped so, as they are for 0, for the
	// tally made anew.
	void Shape(size_t slots, size_t blockbytes, size_t work)
	{
		Close();
		if (slots != 0)
			SetCacheShape(slots, blockbytes);
		else
			DefaultCacheShape();
		if (work != 0)
			SetWorkBytes(work);
		else
			DefaultWorkBytes();
		Create();
	}

	// The tally's records as the reading phase leaves them, on disk.
	void Lay(const std::string& tally)
	{
		WriteRecs(TallyFile(), tally.data(), static_cast<unsigned>(tally.size() / kTallyRecordSize));
		FlushTally();
	}

	std::vector<Entry> Records()
	{
		std::vector<Entry> out;
		RecNo n = RecCount(TallyFile());
		SeekRec(TallyFile(), 0);
		for (RecNo k = 0; k < n; k++) {
			TallyRecord r;
			ReadRecs(TallyFile(), r.b, 1);
			out.push_back({Str(TallyName(r.b)), TallyCount(r.b)});
		}
		return out;
	}

	// What the tally must hold: first-met order, then a stable sort by count.
	static std::vector<Entry> Model(const std::vector<std::string>& names, bool sorted)
	{
		std::vector<Entry> out;
		for (const std::string& full : names) {
			std::string n = full.substr(0, 12);
			auto it = std::find_if(out.begin(), out.end(), [&](const Entry& e) { return e.name == n; });
			if (it == out.end())
				out.push_back({n, 1});
			else if (it->count < 65535)
				it->count++;
		}
		if (sorted)
			std::stable_sort(out.begin(), out.end(),
				[](const Entry& a, const Entry& b) { return a.count < b.count; });
		return out;
	}
};

TEST_F(Tally, CountsInFirstMetOrder)
{
	for (const char* n : {"A", "B", "A"})
		Count(n);
	EXPECT_EQ(Records(), (std::vector<Entry>{{"A", 2}, {"B", 1}}));
	Count("B");
	EXPECT_EQ(RecCount(TallyFile()), 2u);
}

TEST_F(Tally, NamesDifferInCaseAndTheEmptyNameCounts)
{
	for (const char* n : {"FILE.ZIP", "file.zip", "", "", "FILE.ZIP"})
		Count(n);
	EXPECT_EQ(Records(), (std::vector<Entry>{{"FILE.ZIP", 2}, {"file.zip", 1}, {"", 2}}));
}

TEST_F(Tally, LongNamesCountAsTheirFirstTwelve)
{
	for (const char* n : {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKL", "ABCDEFGHIJKLxx", "ABCDEFGHIJK"})
		Count(n);
	EXPECT_EQ(Records(), (std::vector<Entry>{{"ABCDEFGHIJKL", 3}, {"ABCDEFGHIJK", 1}}));
}

TEST_F(Tally, CountsStopAtTheTop)
{
	uint8_t r[kTallyRecordSize];
	SetTallyRecord(r, ToSpan("HOT"), 65534);
	WriteRecs(TallyFile(), r, 1);
	for (int i = 0; i < 3; i++)
		Count("HOT");
	EXPECT_EQ(Records(), (std::vector<Entry>{{"HOT", 65535}}));
}

TEST_F(Tally, RecordBytesOnDisk)
{
	Count("A.ZIP");
	Count("A.ZIP");
	Count("ABCDEFGHIJKL");
	FlushTally();
	std::string t = ReadFile(s / "varnoxel.1");
	std::string want = std::string("\x05"
				       "A.ZIP\0\0\0\0\0\0\0"
				       "\x02\x00",
				   15) +
			   std::string("\x0c"
				       "ABCDEFGHIJKL"
				       "\x01\x00",
				   15);
	EXPECT_EQ(t, want);
}

TEST_F(Tally, SortTies)
{
	std::vector<std::string> names;
	for (int i = 0; i < 5; i++)
		names.push_back("A");
	for (int i = 0; i < 9; i++) {
		names.push_back("B");
		names.push_back("C");
	}
	for (const std::string& n : names)
		Count(n);
	SortTally();
	EXPECT_EQ(Name(RankEntry(1)), "C           ");
	EXPECT_EQ(Name(RankEntry(2)), "B           ");
	EXPECT_EQ(Name(RankEntry(3)), "A           ");
	EXPECT_EQ(RankEntry(3).count, 5u);
	EXPECT_EQ(Name(RankEntry(4)), "-");
	EXPECT_EQ(RankEntry(4).count, 0u);
}

TEST_F(Tally, RankPaddingIsNeverWrittenBack)
{
	Count("A");
	SortTally();
	EXPECT_EQ(Name(RankEntry(1)), "A           ");
	FlushTally();
	EXPECT_EQ(Records(), (std::vector<Entry>{{"A", 1}}));
	EXPECT_EQ(ReadFile(s / "varnoxel.1")[1 + 1], '\0');
}

// A rank hands the bulletin the name exactly as the log gave it, controls
// and host codes included: making the cell safe is the bulletin's work, and
// the tally on disk keeps what was read.
TEST_F(Tally, RanksKeepTheNameAsRead)
{
	const std::string raw("@X00\x1b[2J\x07\x7f\x00\xe9", 11);
	Count(raw);
	SortTally();
	EXPECT_EQ(Name(RankEntry(1)), raw + " ");
	FlushTally();
	EXPECT_EQ(Records(), (std::vector<Entry>{{raw, 1}}));
}

TEST_F(Tally, EmptyAndSingleTallies)
{
	SortTally();
	EXPECT_EQ(Name(RankEntry(1)), "-");
	Count("ABCDEFGHIJKL");
	SortTally();
	EXPECT_EQ(Name(RankEntry(1)), "ABCDEFGHIJKL");
	EXPECT_EQ(RankEntry(1).count, 1u);
	EXPECT_EQ(RankEntry(2).count, 0u);
	Count("");
	SortTally();
	EXPECT_EQ(Name(RankEntry(1)), "            ");
}

// A tally in order, in the cache or far larger than it, is read and not
// written: no write held, and the file on disk as it was, to its time of
// change.
TEST_F(Tally, SortedTallyIsReadButNotWritten)
{
	for (size_t slots : {0, 2}) {
		SCOPED_TRACE(slots ? "a cache of two blocks of four records" : "the cache as it is");
		Shape(slots, 4 * kTallyRecordSize, 0);
		for (int i = 1; i <= 50; i++)
			for (int k = 0; k < i; k++)
				Count("N" + std::to_string(i));
		FlushTally();
		std::string path = s / "varnoxel.1";
		std::string before = ReadFile(path);
		struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
		ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), past, 0), 0);
		uint32_t read = BlocksRead(TallyFile());
		SortTally();
		EXPECT_FALSE(HoldsWrites(TallyFile()));
		if (slots != 0) {
			EXPECT_GT(BlocksRead(TallyFile()), read) << "the tally larger than the cache is read";
		}
		FlushTally();
		struct stat st;
		ASSERT_EQ(stat(path.c_str(), &st), 0);
		EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
		EXPECT_EQ(ReadFile(path), before);
	}
}

// A tally of count records: names of every length from the empty one to
// twelve characters, all different; counts drawn from counts, so that
// few of them make many ties.
std::string MakeTally(size_t count, const std::vector<unsigned>& counts, std::mt19937& rng)
{
	std::string t;
	for (size_t i = 0; i < count; i++) {
		std::string name = i == 0 ? "" : std::to_string(i) + "ZZZZZZZZZZZZ";
		name.resize(i == 0 ? 0 : std::max(std::to_string(i).size(), i % 13));
		t += bubble::Record(name, counts[rng() % counts.size()]);
	}
	return t;
}

// The file the sort leaves is the one the bubble sort of every pass
// leaves, byte for byte, on the real files and memory: random tallies of
// sizes about what the work memory holds, w records, and of many times
// that, in caches far smaller than the tally and in the one as it is.
TEST_F(Tally, SortLeavesTheBubbleSortsFile)
{
	const std::vector<unsigned> kFew = {1, 2, 3, 255, 256, 65535};
	const std::vector<unsigned> kMany = [] {
		std::vector<unsigned> v;
		for (unsigned c = 1; c <= 65535; c += 97)
			v.push_back(c);
		v.push_back(65535);
		return v;
	}();
	struct {
		const char* what;
		size_t slots, blockbytes, work;
	} shapes[] = {
		{"the least work memory, blocks of two records", 2, 30, kWorkLeast},
		{"work memory of 40 records, blocks of seven", 3, 105, 600},
		{"DOS's work memory, blocks of 273 records", 4, 4096, 2048},
		{"the cache and the work memory as they are", 0, 0, 0},
	};
	for (const auto& sh : shapes) {
		Shape(sh.slots, sh.blockbytes, sh.work);
		unsigned work;
		WorkMemory(&work);
		size_t w = work / kTallyRecordSize;
		// The model's passes over many times the work memory as it is
		// would take minutes.
		std::vector<size_t> sizes = {0, 1, 2, w - 1, w, w + 1};
		std::vector<const std::vector<unsigned>*> lists = {&kMany};
		if (sh.work != 0) {
			sizes.insert(sizes.end(), {2 * w - 1, 2 * w, 2 * w + 1, 7 * w + 3, 30 * w});
			lists.push_back(&kFew);
		}
		for (size_t n : sizes) {
			for (const std::vector<unsigned>* counts : lists) {
				SCOPED_TRACE(std::string(sh.what) + ", " + std::to_string(n) + " records" +
					     (counts == &kFew ? ", few counts" : ", many counts"));
				Shape(sh.slots, sh.blockbytes, sh.work);
				std::mt19937 rng(static_cast<unsigned>(n));
				std::string tally = MakeTally(n, *counts, rng);
				Lay(tally);
				SortTally();
				FlushTally();
				ASSERT_EQ(ReadFile(s / "varnoxel.1"), bubble::Sorted(tally));
			}
		}
	}
}

// A write that fails while the tally is sorted stops the run at once with
// the fatal stop's line for the tally's write, as every failed write does:
// here the file may grow no further than its first blocks, so that the
// first block written back past them fails (EFBIG: 101).
TEST_F(Tally, AFailedWriteStopsTheSort)
{
	Shape(3, 10 * kTallyRecordSize, 600);
	std::mt19937 rng(3);
	Lay(MakeTally(400, {1, 2, 3, 4, 5}, rng));
	std::string out = s / "out";
	struct rlimit limit = {20 * kTallyRecordSize, 20 * kTallyRecordSize};
	EXPECT_EXIT(
		{
			int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
			if (fd < 0 || dup2(fd, 1) != 1)
				_exit(99);
			signal(SIGXFSZ, SIG_IGN);
			setrlimit(RLIMIT_FSIZE, &limit);
			SortTally();
			_exit(0);
		},
		::testing::ExitedWithCode(101), "");
	EXPECT_EQ(ReadFile(out), "Runtime error 101 at 0003:0004.\r\n");
	EXPECT_EQ(ReadFile(s / "varnoxel.1").size(), 400 * kTallyRecordSize);
}

// A tally larger than the cache, with no index: a lookup that scans it
// all reads again only the blocks that do not fit, not every block,
// whatever the number of lookups before.
TEST_F(Tally, ScanPastTheCacheReadsOnlyWhatDoesNotFit)
{
	Close();
	const unsigned per = 10, slots = 4, blocks = 9;
	SetCacheShape(slots, per * kTallyRecordSize);
	SetIndexSlots(0);
	Create();
	for (unsigned i = 0; i < per * blocks; i++)
		Count("N" + std::to_string(i));
	FlushTally();
	std::string last = "N" + std::to_string(per * blocks - 1);
	Count(last);
	for (int scan = 0; scan < 20; scan++) {
		uint64_t before = BlocksRead(TallyFile());
		Count(last);
		// All but the slots kept, and one for the block of the access
		// before, which always stays.
		EXPECT_LE(BlocksRead(TallyFile()) - before, blocks - slots + 2) << scan;
	}
	FlushTally();
	EXPECT_EQ(Records().back().count, 22u);
}

// A tally larger than the cache, emptied by another process during the
// count: a lookup whose record's block the cache gave up stops with a
// short read instead of running on.
TEST_F(Tally, TallyCutShortDuringTheCount)
{
	Close();
	SetCacheShape(2, 4 * kTallyRecordSize);
	Create();
	for (int i = 0; i < 40; i++)
		Count("N" + std::to_string(i));
	FlushTally();
	ASSERT_EQ(truncate((s / "varnoxel.1").c_str(), 0), 0);
	EXPECT_EXIT(
		{
			alarm(10);
			Count("N20");
		},
		::testing::ExitedWithCode(100), "");
}

// Random logs against the model, with the cache as it is and with one far
// smaller than the tally, so that blocks come and go during both the count
// and the sort.
TEST_F(Tally, AgreesWithTheModel)
{
	for (size_t slots : {16, 2, 3}) {
		for (uint64_t seed = 1; seed <= 4; seed++) {
			Close();
			if (slots < 16)
				SetCacheShape(slots, kTallyRecordSize * (seed + 1));
			Create();
			std::mt19937_64 rng(seed);
			std::vector<std::string> names;
			std::uniform_int_distribution<int> pick(0, 40 + static_cast<int>(seed) * 30);
			for (int i = 0; i < 1500; i++)
				names.push_back("F" + std::to_string(pick(rng) * pick(rng) / 7));
			for (const std::string& n : names)
				Count(n);
			FlushTally();
			ASSERT_EQ(Records(), Model(names, false)) << slots << " " << seed;
			SortTally();
			std::vector<Entry> want = Model(names, true);
			ASSERT_EQ(Records(), want) << slots << " " << seed;
			for (unsigned r = 1; r <= 20 && r <= want.size(); r++)
				EXPECT_EQ(RankEntry(r).count, want[want.size() - r].count);
			// The file on disk agrees once the cache is written back.
			Close();
			std::string disk = ReadFile(s / "varnoxel.1");
			ASSERT_EQ(disk.size(), want.size() * kTallyRecordSize);
			for (size_t k = 0; k < want.size(); k++) {
				const uint8_t* r = reinterpret_cast<const uint8_t*>(disk.data()) + k * kTallyRecordSize;
				EXPECT_EQ(Str(TallyName(r)), want[k].name);
				EXPECT_EQ(TallyCount(r), want[k].count);
			}
			Create();
		}
	}
}

}  // namespace
