// The lookup through the index (tally/index.h) against the scan from the
// first record that the tally's format was made for, written out here as
// the model: whatever the index's size, however the names' hashes meet,
// however small the cache, the tally file is the scan's, byte for byte.
#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/linux/runfiles.h"
#include "platform/os.h"
#include "platform/records/records_test_helper.h"
#include "tally/index.h"
#include "tally/log.h"
#include "tally/tally.h"
#include "tests/common/support.h"
#include "tests/common/tuning.h"
#include "tools/hostsim.h"

namespace {

// The tally file that counting names makes by the scan: each name, cut to
// twelve characters, is looked for from the first record on, its key
// (length, twelve bytes zero past it) compared byte for byte; found, its
// little-endian count is raised, up to 65,535; not found, a record with
// count 1 is appended. It starts from the tally t, empty unless given.
std::string ScanModel(const std::vector<std::string>& names, std::string t = "")
{
	for (const std::string& full : names) {
		std::string n = full.substr(0, 12);
		std::string key = std::string(1, static_cast<char>(n.size())) + n + std::string(12 - n.size(), '\0');
		size_t at = 0;
		while (at < t.size() && t.compare(at, 13, key) != 0)
			at += 15;
		if (at == t.size()) {
			t += key + std::string("\x01\x00", 2);
			continue;
		}
		unsigned c = static_cast<uint8_t>(t[at + 13]) | static_cast<uint8_t>(t[at + 14]) << 8;
		if (c < 65535)
			c++;
		t[at + 13] = static_cast<char>(c & 0xFF);
		t[at + 14] = static_cast<char>(c >> 8);
	}
	return t;
}

// The same tally by a map from each key to its record, for logs of so many
// names that the scan would take hours: every name appended where it is
// first met, its count raised where it is met again.
std::string MapModel(const std::vector<std::string>& names)
{
	std::string t;
	std::unordered_map<std::string, size_t> at;
	for (const std::string& full : names) {
		std::string n = full.substr(0, 12);
		std::string key = std::string(1, static_cast<char>(n.size())) + n + std::string(12 - n.size(), '\0');
		auto it = at.find(key);
		if (it == at.end()) {
			at.emplace(key, t.size());
			t += key + std::string("\x01\x00", 2);
			continue;
		}
		size_t r = it->second;
		unsigned c = static_cast<uint8_t>(t[r + 13]) | static_cast<uint8_t>(t[r + 14]) << 8;
		if (c < 65535)
			c++;
		t[r + 13] = static_cast<char>(c & 0xFF);
		t[r + 14] = static_cast<char>(c >> 8);
	}
	return t;
}

// Hashes that make keys meet: all in one slot, or by one byte of the name.
uint32_t AllInOne(const uint8_t*)
{
	return 0x9E3779B9u;
}

uint32_t ByLastByte(const uint8_t* key)
{
	return static_cast<uint32_t>(key[key[0] < 12 ? key[0] : 12]) << 24;
}

// All in one slot, with tags (the hash's low byte) by the name's last
// byte: names that differ there pass each other by the tag alone; and by
// its two low bits only, so that names of one tag still meet on their
// records.
uint32_t OneSlotTagged(const uint8_t* key)
{
	return 0x9E377900u | key[key[0] < 12 ? key[0] : 12];
}

uint32_t OneSlotFewTags(const uint8_t* key)
{
	return 0x9E377900u | (key[key[0] < 12 ? key[0] : 12] & 3);
}

struct Shape {
	size_t slots;  // the index's
	KeyHash hash;
	size_t cache = 0;  // the work file's blocks, of
	size_t bytes = 0;  // this many bytes; 0: the cache as built
	RecNo sized = 0;  // the most records the memory is sized for
	bool sizing = false;  // sized, with the settings above as the caps
};

// An index of the slots the system gives as built, and up to its cap when
// sized.
constexpr size_t kAsBuilt = ~size_t{0};

// Bytes compared, the first record that differs named rather than every
// byte shown.
::testing::AssertionResult SameTally(const std::string& got, const std::string& want)
{
	if (got == want)
		return ::testing::AssertionSuccess();
	size_t at = 0;
	while (at < got.size() && at < want.size() && got[at] == want[at])
		at++;
	return ::testing::AssertionFailure() << got.size() / 15 << " records for " << want.size() / 15
					     << ", the first difference in record " << at / 15;
}

// Counting in a scratch directory, as the program does, with the shape
// given; the tally file's bytes once it is written back.
class IndexedCount : public ::testing::Test {
protected:
	Scratch s;
	char old[4096];

	void SetUp() override
	{
		ASSERT_NE(getcwd(old, sizeof old), nullptr);
		ASSERT_EQ(chdir(s.dir.c_str()), 0);
	}

	void TearDown() override
	{
		ResetTuning();
		ASSERT_EQ(chdir(old), 0);
	}

	void Tune(const Shape& sh)
	{
		if (sh.slots == kAsBuilt)
			DefaultIndexSlots();
		else
			SetIndexSlots(sh.slots);
		UseKeyHash(sh.hash);
		if (sh.cache > 0)
			SetCacheShape(sh.cache, sh.bytes);
		else
			DefaultCacheShape();
		ForgetRunFiles();
		if (sh.sizing)
			SizeTally(sh.sized);
		else
			ForgetWorkSize();
	}

	void Start(const Shape& sh)
	{
		Tune(sh);
		CreateTally(ToText("1"));
	}

	std::string Finish()
	{
		CloseTally();
		return ReadFile(s / "varnoxel.1");
	}

	std::string Tally(const std::vector<std::string>& names, const Shape& sh, RecNo* indexed = nullptr)
	{
		Start(sh);
		for (const std::string& n : names)
			CountDownload(ToSpan(n));
		if (indexed != nullptr)
			*indexed = IndexedRecs();
		return Finish();
	}

	// The same names as the run counts them: a log of a record for each,
	// its path a directory and the name, and the host's bytes after it
	// that no key may take, read through the ring of the downloads ahead
	// (tally.h's CountNextDownloads).
	std::string TallyFromLog(const std::vector<std::string>& names, const Shape& sh, RecNo* indexed = nullptr)
	{
		std::string log;
		for (const std::string& n : names) {
			std::string path = "C:\\FILES\\" + n;
			log += static_cast<char>(path.size()) + path + std::string(150 - path.size(), '\xEE');
		}
		WriteFileBytes(s / "download.dat", log);
		Tune(sh);
		OpenLog(ToText("download.dat"));
		CreateTally(ToText("1"));
		while (!LogAtEnd())
			CountNextDownloads();
		CloseLog();
		if (indexed != nullptr)
			*indexed = IndexedRecs();
		return Finish();
	}

	// Both ways, each the model's: from the log, a name that holds a "\\"
	// is what follows its last one.
	void BothWays(const std::vector<std::string>& names, const Shape& sh, const std::string& want)
	{
		EXPECT_TRUE(SameTally(Tally(names, sh), want)) << "one name at a time";
		std::vector<std::string> logged;
		for (const std::string& n : names)
			logged.push_back(n.substr(n.rfind('\\') + 1));
		EXPECT_TRUE(SameTally(TallyFromLog(names, sh), logged == names ? want : ScanModel(logged)))
			<< "from the log";
	}
};

std::vector<std::string> Numbered(const std::string& prefix, unsigned n)
{
	std::vector<std::string> v;
	for (unsigned i = 0; i < n; i++)
		v.push_back(prefix + std::to_string(i));
	return v;
}

// Names met once each, in order, then all of them again and a few new ones
// among them: the second round finds every name where the first put it.
std::vector<std::string> TwoRounds(unsigned n)
{
	std::vector<std::string> v = Numbered("F", n), again = Numbered("F", n);
	for (unsigned i = 0; i < n; i += 3)
		again.insert(again.begin() + i, "NEW" + std::to_string(i));
	v.insert(v.end(), again.rbegin(), again.rend());
	return v;
}

// The names of the edge cases, each against the scan, with the index in
// each shape: as built; every hash in one slot; an index of 8 slots, which
// takes 6 names and leaves the rest to the scan past them; one of a single
// slot, which takes none; none at all; and one of 16 slots beside a cache
// of three blocks of four records, smaller than the tally.
TEST_F(IndexedCount, AgreesWithTheScanFromTheFirstRecord)
{
	std::vector<std::string> hot(65537, "HOT.ZIP");
	hot.insert(hot.begin() + 3, "COLD.ZIP");
	hot.insert(hot.begin(), {"A", "B", "C", "D", "E", "F", "G"});
	hot.push_back("HOT.ZIP");
	struct {
		const char* what;
		std::vector<std::string> names;
	} cases[] = {
		{"names met again, and new ones among them", TwoRounds(40)},
		{"names equal in their first twelve",
			{"ABCDEFGHIJKLMNOP", "ABCDEFGHIJK", "ABCDEFGHIJKLxx", "ABCDEFGHIJKL", "ABCDEFGHIJKLMNOP",
				"ABCDEFGHIJKLM", "ABCDEFGHIJ", "ABCDEFGHIJK"}},
		{"the empty name among others", {"", "X", "", "Y", "Z", "", "X", "W", "V", "U", "T", ""}},
		{"names that differ in case only",
			{"FILE.ZIP", "file.zip", "File.Zip", "FILE.ZIP", "fILE.ZIP", "file.zip", "FILE.ZIp", "a", "A",
				"a", "FILE.ZIP"}},
		{"a count that reaches 65,535 and stays, met before and after the index fills", hot},
		{"names of every byte",
			{std::string("\0", 1), std::string("\0\0", 2), "\xff", std::string("\xff\0", 2), "\x80\x81",
				std::string("\0", 1), "\xff", std::string(12, '\0'), std::string(13, '\0'),
				std::string("\0\0", 2)}},
	};
	const Shape shapes[] = {
		{size_t{1} << 18, HashKey},
		{size_t{1} << 18, AllInOne},
		{8, HashKey},
		{8, AllInOne},
		{8, ByLastByte},
		{size_t{1} << 18, OneSlotTagged},
		{8, OneSlotFewTags},
		{1, HashKey},
		{0, HashKey},
		{16, ByLastByte, 3, 4 * kTallyRecordSize},
	};
	for (const auto& c : cases) {
		std::string want = ScanModel(c.names);
		for (const Shape& sh : shapes) {
			SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(sh.slots) + " slots, hash " +
				     (sh.hash == HashKey ? "the lookup's" : sh.hash == AllInOne ? "all in one"
								    : sh.hash == ByLastByte	? "by a byte"
												: "in one slot, tagged by a byte") +
				     (sh.cache ? ", a cache of three blocks" : ""));
			BothWays(c.names, sh, want);
		}
	}
}

// Two names of twelve characters that differ only in their last byte, the
// key's thirteenth. Under a hash blind to that byte they meet in one slot
// with one tag, whatever bits of the hash choose either, so that the
// second's probe meets the first's record and only the whole key, its last
// byte with it, tells them apart: two records, each with its own count.
// The same through the lookup's own hash, and, with no index, through the
// scan's kernels.
uint32_t BlindToTheLastByte(const uint8_t* key)
{
	uint8_t k[13];
	std::copy(key, key + 13, k);
	k[12] = 0;
	return HashKey(k);
}

TEST_F(IndexedCount, NamesThatDifferInTheirLastByteAndMeetInOneSlotAreTwo)
{
	const std::string a = "FILE0042.ZIB", b = "FILE0042.ZIK";
	std::vector<std::string> names = {a, b, a, b, b, "OTHER.ZIP", b};
	const std::string two = std::string("\x0c"
					    "FILE0042.ZIB\x02\x00",
					15) +
				std::string("\x0c"
					    "FILE0042.ZIK\x04\x00",
					15);
	const Shape shapes[] = {{size_t{1} << 18, BlindToTheLastByte}, {size_t{1} << 18, HashKey}, {0, HashKey}};
	for (const Shape& sh : shapes) {
		SCOPED_TRACE(std::to_string(sh.slots) + " slots" + (sh.hash == HashKey ? "" : ", blind to the last byte"));
		RecNo indexed = 0;
		std::string t = Tally(names, sh, &indexed);
		EXPECT_EQ(indexed, sh.slots != 0 ? 3u : 0u);
		EXPECT_TRUE(SameTally(t, ScanModel(names)));
		EXPECT_EQ(t.substr(0, 2 * kTallyRecordSize), two);
	}
}

// Records are indexed as they are appended until three quarters of the
// slots hold one, and no more: every probe then still meets an empty slot,
// so that a name the index lacks is told in a few probes, and never by
// going round. The names past the full index are the scan's, and those
// before it, met again after, still the index's: the scan starts past
// them, so a name before it that the index lost would be appended again.
TEST_F(IndexedCount, TheIndexFillsToThreeQuartersAndTheScanTakesTheRest)
{
	struct {
		size_t slots;
		RecNo room;
	} cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 3}, {8, 6}, {100, 75}, {4096, 3072}};
	for (KeyHash hash : {HashKey, AllInOne, ByLastByte}) {
		std::vector<std::string> names = TwoRounds(200);
		std::string want = ScanModel(names);
		RecNo distinct = static_cast<RecNo>(want.size() / kTallyRecordSize);
		for (const auto& c : cases) {
			SCOPED_TRACE(std::to_string(c.slots) + " slots");
			RecNo indexed;
			EXPECT_TRUE(SameTally(Tally(names, {c.slots, hash}, &indexed), want));
			EXPECT_EQ(indexed, std::min(c.room, distinct));
		}
	}
}

// A record that the count did not append, as a test writes one, is one
// the index never saw: it stays behind it, and the scan finds that record
// and every one appended after it.
TEST_F(IndexedCount, RecordsTheIndexNeverSawAreTheScans)
{
	Start({64, HashKey});
	std::string hot = std::string("\x03HOT", 4) + std::string(9, '\0') + "\xfe\xff";
	WriteRecs(TallyFile(), hot.data(), 1);
	std::vector<std::string> names = {"A", "HOT", "B", "A", "HOT", "HOT", "C", "B", "HOT"};
	for (const std::string& n : names)
		CountDownload(ToSpan(n));
	EXPECT_EQ(IndexedRecs(), 0u);
	EXPECT_TRUE(SameTally(Finish(), ScanModel(names, hot)));
}

// Through the index a lookup reads no block but its record's: a tally of
// nine blocks beside a cache of four, each name looked up in turn, reads at
// most one block a lookup, where a scan from the first record would read
// every block that does not fit. The hash gives each name a slot of its
// own, so that no probe meets another name's record.
uint32_t OwnSlot(const uint8_t* key)
{
	return static_cast<uint32_t>(std::stoul(std::string(reinterpret_cast<const char*>(key) + 2, key[0] - 1)))
	       << 24;
}

TEST_F(IndexedCount, ThroughTheIndexALookupReadsOnlyItsRecordsBlock)
{
	const unsigned per = 10, blocks = 9;
	Start({256, OwnSlot, 4, per * kTallyRecordSize});
	std::vector<std::string> names = Numbered("N", per * blocks);
	for (const std::string& n : names)
		CountDownload(ToSpan(n));
	FlushTally();
	for (int round = 0; round < 3; round++) {
		for (unsigned i = 0; i < names.size(); i += 7) {
			uint32_t before = BlocksRead(TallyFile());
			CountDownload(ToSpan(names[i]));
			EXPECT_LE(BlocksRead(TallyFile()) - before, 1u) << names[i];
		}
	}
	std::vector<std::string> all = names;
	for (int round = 0; round < 3; round++)
		for (unsigned i = 0; i < names.size(); i += 7)
			all.push_back(names[i]);
	EXPECT_TRUE(SameTally(Finish(), ScanModel(all)));
}

// Names that all meet in one slot, each with a tag of its own: the probe
// passes every other name's slot by its tag alone, and so reads no block
// but its own record's either, however far along the probe it lies.
uint32_t OwnTag(const uint8_t* key)
{
	return 0x9E377900u | (OwnSlot(key) >> 24 & 0xFF);
}

TEST_F(IndexedCount, ByItsTagALookupPassesOtherNamesWithoutReadingThem)
{
	const unsigned per = 10, blocks = 9;
	Start({256, OwnTag, 4, per * kTallyRecordSize});
	std::vector<std::string> names = Numbered("N", per * blocks);
	for (const std::string& n : names)
		CountDownload(ToSpan(n));
	FlushTally();
	std::vector<std::string> all = names;
	for (unsigned i = names.size(); i-- > 0;) {
		uint32_t before = BlocksRead(TallyFile());
		CountDownload(ToSpan(names[i]));
		all.push_back(names[i]);
		EXPECT_LE(BlocksRead(TallyFile()) - before, 1u) << names[i];
	}
	EXPECT_TRUE(SameTally(Finish(), ScanModel(all)));
}

// Random logs against the scan: names of random bytes and lengths, many of
// them sharing their first bytes or their first twelve, drawn with a skew
// so that some come often and most seldom, in every shape of the index and
// with caches far smaller than the tally.
std::vector<std::string> RandomNames(uint64_t seed, unsigned downloads, unsigned distinct)
{
	std::mt19937_64 rng(seed);
	std::vector<std::string> pool;
	std::uniform_int_distribution<int> len(0, 15), byte(0, 255), kind(0, 3);
	for (unsigned i = 0; i < distinct; i++) {
		std::string n;
		switch (kind(rng)) {
		case 0:
			for (int k = len(rng); k > 0; k--)
				n += static_cast<char>(byte(rng));
			break;
		case 1:
			n = "FILE" + std::to_string(i) + ".ZIP";
			break;
		case 2:
			n = "ABCDEFGHIJKL" + std::to_string(i % 7);
			break;
		default:
			n = std::string(1, static_cast<char>("aAbB"[i % 4])) + std::to_string(i % 50);
			break;
		}
		pool.push_back(n);
	}
	std::vector<std::string> names;
	std::uniform_int_distribution<unsigned> pick(0, distinct - 1);
	for (unsigned i = 0; i < downloads; i++)
		names.push_back(pool[pick(rng) * pick(rng) / distinct]);
	return names;
}

TEST_F(IndexedCount, RandomLogsAgreeWithTheScan)
{
	const Shape shapes[] = {
		{size_t{1} << 18, HashKey},
		{64, HashKey},
		{7, HashKey},
		{0, HashKey},
		{4096, AllInOne},
		{300, ByLastByte},
		{4096, OneSlotTagged},
		{300, OneSlotFewTags, 3, 4096},
		{size_t{1} << 18, HashKey, 2, 3 * kTallyRecordSize},
		{150, ByLastByte, 3, 4096},
		{1, HashKey, 2, 7 * kTallyRecordSize},
	};
	for (uint64_t seed = 1; seed <= 3; seed++) {
		std::vector<std::string> names = RandomNames(seed, 3000, 400);
		std::string want = ScanModel(names);
		for (const Shape& sh : shapes) {
			SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(sh.slots) + " slots, cache " +
				     std::to_string(sh.cache) + "x" + std::to_string(sh.bytes));
			BothWays(names, sh, want);
		}
	}
}

// An index that starts with fewer slots than it took grows as it fills,
// each time twice as many, until it has them all, and then takes no more:
// the tally is the scan's throughout, and the records it covers in the end
// are three quarters of all the slots it took, however few it started with
// and however the names' hashes meet.
TEST_F(IndexedCount, TheIndexGrowsToAllItTookAndNoFurther)
{
	struct {
		size_t slots;
		uint32_t first;
		RecNo room;
	} cases[] = {{8, 1, 6}, {100, 1, 75}, {100, 3, 75}, {5, 4, 3}, {4096, 2, 3072}, {4096, 4096, 3072},
		{300, 299, 225}};
	for (KeyHash hash : {HashKey, AllInOne, ByLastByte, OneSlotFewTags}) {
		std::vector<std::string> names = TwoRounds(200);
		std::string want = ScanModel(names);
		RecNo distinct = static_cast<RecNo>(want.size() / kTallyRecordSize);
		for (const auto& c : cases) {
			SCOPED_TRACE(std::to_string(c.slots) + " slots from " + std::to_string(c.first));
			FirstIndexSlots(c.first);
			RecNo indexed;
			EXPECT_TRUE(SameTally(Tally(names, {c.slots, hash}, &indexed), want));
			EXPECT_EQ(indexed, std::min(c.room, distinct));
			EXPECT_TRUE(SameTally(TallyFromLog(names, {c.slots, hash}, &indexed), want)) << "from the log";
			EXPECT_EQ(indexed, std::min(c.room, distinct));
		}
	}
}

// Where only the first slots of the take lie in memory (DOS without XMS,
// whose other slots lie in a file), the index starts with those and grows
// past them only once they are full, as it grows from its first slots: the
// tally is the scan's throughout, and the records it covers in the end are
// three quarters of all the slots it took.
TEST_F(IndexedCount, TheIndexStartsWithTheSlotsInMemoryAndGrowsPastThem)
{
	struct {
		size_t slots, near;
		RecNo room;
	} cases[] = {{64, 8, 48}, {64, 1, 48}, {100, 7, 75}, {4096, 16, 3072}, {8, 64, 6}, {300, 299, 225},
		{16, 16, 12}};
	for (KeyHash hash : {HashKey, AllInOne, ByLastByte}) {
		std::vector<std::string> names = TwoRounds(200);
		std::string want = ScanModel(names);
		RecNo distinct = static_cast<RecNo>(want.size() / kTallyRecordSize);
		for (const auto& c : cases) {
			SCOPED_TRACE(std::to_string(c.slots) + " slots, " + std::to_string(c.near) + " in memory");
			SetNearIndexSlots(c.near);
			RecNo indexed;
			EXPECT_TRUE(SameTally(Tally(names, {c.slots, hash}, &indexed), want));
			EXPECT_EQ(indexed, std::min(c.room, distinct));
		}
	}
	// Six names, which the eight slots in memory take, lie there and
	// nowhere past them, whatever slot their hash would choose among 64.
	for (KeyHash hash : {HashKey, AllInOne, ByLastByte}) {
		SetNearIndexSlots(8);
		std::vector<std::string> six = Numbered("N", 6);
		EXPECT_TRUE(SameTally(Tally(six, {64, hash}), ScanModel(six)));
		unsigned held = 0, past = 0;
		for (uint32_t i = 0; i < 64; i++)
			(i < 8 ? held : past) += IndexSlot(i) != 0;
		EXPECT_EQ(held, 6u);
		EXPECT_EQ(past, 0u);
	}
}

// A take of more slots than the record numbers beside a slot's tag can
// count: the index uses the first 2^24 of them and none past, so that
// every number it holds fits below the tag. Names whose hash chooses the
// last slot lie below 2^24, and the probe wraps round from there.
uint32_t AtTheTop(const uint8_t*)
{
	return 0xFFFFFFFFu;
}

TEST_F(IndexedCount, ATakePastWhatTheNumbersCountIsUsedUpTo2To24Slots)
{
	const uint32_t most = uint32_t{1} << 24, taken = most + 64;
	FirstIndexSlots(taken);
	std::vector<std::string> six = Numbered("T", 6);
	RecNo indexed;
	EXPECT_TRUE(SameTally(Tally(six, {taken, AtTheTop}, &indexed), ScanModel(six)));
	EXPECT_EQ(indexed, 6u);
	unsigned held = 0, past = 0;
	for (uint32_t i = 0; i < taken; i++)
		(i < most ? held : past) += IndexSlot(i) != 0;
	EXPECT_EQ(held, 6u);
	EXPECT_EQ(past, 0u);
	EXPECT_NE(IndexSlot(most - 1), 0u);
}

// The index and the cache sized from the log (os.h's SizeWork): for as
// many records as the names, or as the downloads, the index covers every
// name; sized for fewer, as many as a slot and a third for each of them
// and two over take, and the scan the rest; past a cap that a test sets,
// on the index or on the cache, the tally is the scan's all the same.
TEST_F(IndexedCount, SizedFromTheLogAtEverySizeAndPastTheCaps)
{
	std::vector<std::string> names = TwoRounds(200);
	std::string want = ScanModel(names);
	RecNo distinct = static_cast<RecNo>(want.size() / kTallyRecordSize);
	RecNo downloads = static_cast<RecNo>(names.size());
	ASSERT_EQ(distinct, 267u);
	struct {
		const char* what;
		Shape sh;
		uint32_t first;	 // the index's first slots; 0: the lookup's own
		RecNo indexed;
	} cases[] = {
		// 267 records: 267 + 89 + 2 slots, which take 268.
		{"for the names", {kAsBuilt, HashKey, 0, 0, distinct, true}, 0, 267},
		{"for the names, grown from one slot", {kAsBuilt, ByLastByte, 0, 0, distinct, true}, 1, 267},
		{"for the downloads", {kAsBuilt, HashKey, 0, 0, downloads, true}, 0, 267},
		// 100 records: 100 + 33 + 2 slots, which take 101.
		{"for fewer", {kAsBuilt, HashKey, 0, 0, 100, true}, 0, 101},
		{"for fewer, grown from one slot", {kAsBuilt, AllInOne, 0, 0, 100, true}, 1, 101},
		// None: two slots, which take one.
		{"for none", {kAsBuilt, HashKey, 0, 0, 0, true}, 0, 1},
		{"past the index's cap", {64, HashKey, 0, 0, 100000, true}, 0, 48},
		{"past the index's cap, grown", {64, ByLastByte, 0, 0, 100000, true}, 2, 48},
		{"past the cache's cap", {kAsBuilt, HashKey, 3, 4 * kTallyRecordSize, 100000, true}, 0, 267},
		{"past both caps", {10, AllInOne, 2, 3 * kTallyRecordSize, 100000, true}, 1, 7},
		{"the cache past its cap, the index for fewer", {kAsBuilt, HashKey, 2, 64, 30, true}, 0, 31},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		FirstIndexSlots(c.first);
		RecNo indexed;
		EXPECT_TRUE(SameTally(Tally(names, c.sh, &indexed), want));
		EXPECT_EQ(indexed, c.indexed);
	}
}

// A board of a quarter of a million names, each met twice: sized for its
// downloads, the index grows past the slots it starts with and covers
// every name; capped at those slots, it covers 196,608 of them and the
// scan the rest. The tally is the map's either way.
TEST_F(IndexedCount, ALargeBoardSizedAndCapped)
{
	std::vector<std::string> names = Numbered("N", 200000), more = Numbered("M", 50000);
	names.insert(names.end(), more.begin(), more.end());
	std::vector<std::string> again(names.rbegin(), names.rend());
	names.insert(names.end(), again.begin(), again.end());
	std::string want = MapModel(names);
	RecNo downloads = static_cast<RecNo>(names.size());
	RecNo indexed;
	EXPECT_TRUE(SameTally(Tally(names, {kAsBuilt, HashKey, 0, 0, downloads, true}, &indexed), want));
	EXPECT_EQ(indexed, 250000u);
	ForgetWorkSize();
	EXPECT_TRUE(SameTally(Tally(names, {size_t{1} << 18, HashKey, 0, 0, downloads, true}, &indexed), want));
	EXPECT_EQ(indexed, 196608u);
}

// The ring of the downloads ahead counts each in the log's order: a name
// met again while its first download still waits in the ring, at every
// distance that the ring reaches and past it, twice at once too; in an
// index that grows while they wait, in one slot, in one that fills and
// leaves the names past it to the scan, and none; with the log read a few
// records at a time, so that its blocks end within the ring's reach, and
// with a cache far smaller than the tally.
TEST_F(IndexedCount, TheRingOfDownloadsAheadCountsInTheLogsOrder)
{
	std::vector<std::string> names;
	for (unsigned d = 1; d <= 20; d++) {
		std::string n = "R" + std::to_string(d);
		names.push_back(n);
		for (unsigned k = 1; k < d; k++)
			names.push_back("G" + std::to_string(k % 7 == 0 ? d * 100 + k : k % 7));
		names.push_back(n);
		names.push_back(n);
	}
	std::string want = ScanModel(names);
	const struct {
		const char* what;
		Shape sh;
		uint32_t first;
	} cases[] = {
		{"as built", {kAsBuilt, HashKey}, 0},
		{"grown from 2 slots", {4096, HashKey}, 2},
		{"all in one slot, grown from 2", {4096, AllInOne}, 2},
		{"full at 48 names", {64, ByLastByte}, 0},
		{"no index", {0, HashKey}, 0},
		{"the log read 7 records at a time", {4096, HashKey, 3, 7 * kLogRecordSize}, 4},
		{"the log a record at a time", {64, HashKey, 3, kLogRecordSize}, 0},
		{"a cache of 2 small blocks", {kAsBuilt, HashKey, 2, 3 * kTallyRecordSize}, 0},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		FirstIndexSlots(c.first);
		EXPECT_TRUE(SameTally(TallyFromLog(names, c.sh), want));
	}
}

}  // namespace
