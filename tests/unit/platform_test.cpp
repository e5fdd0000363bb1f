#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/linux/error.h"
#include "platform/linux/path.h"
#include "platform/linux/runfiles.h"
#include "platform/os.h"
#include "platform/records/records_test_helper.h"
#include "platform/util/causes.h"
#include "platform/util/check.h"
#include "tally/log.h"
#include "tally/tally.h"
#include "tests/common/tuning.h"
#include "tests/common/support.h"
#include "tools/hostsim.h"

namespace {

TEST(DosError, Table)
{
	struct {
		int err;
		bool writing;
		int code;
	} cases[] = {
		{ENOTDIR, false, 3},
		{ENAMETOOLONG, false, 3},
		{ELOOP, false, 3},
		{ELOOP, true, 3},
		{EMFILE, false, 4},
		{ENFILE, true, 4},
		{EACCES, false, 5},
		{EPERM, true, 5},
		{EROFS, true, 5},
		{EISDIR, true, 5},
		{ETXTBSY, true, 5},
		{ENOSPC, true, 101},
		{EDQUOT, true, 101},
		{EFBIG, true, 101},
		{EBADF, true, 6},
		{ENOMEM, false, 8},
		{ESPIPE, false, 25},
		{EIO, true, 29},
		{EIO, false, 30},
		{EPIPE, true, 29},
		{EINVAL, false, 31},
		{ENXIO, false, 31},
		{EINTR, false, 31},
	};
	for (const auto& c : cases)
		EXPECT_EQ(DosError(c.err, "/tmp/x", c.writing), c.code) << c.err;
}

// A text holds 255 characters: exactly that many are whole, one more is
// cut to them.
TEST(Text, KeepsAndCutsAt255)
{
	struct {
		size_t set, add;  // characters set, then added
		unsigned len;
		bool cut;
	} cases[] = {
		{0, 0, 0, false},
		{255, 0, 255, false},
		{256, 0, 255, true},
		{300, 0, 255, true},
		{200, 55, 255, false},
		{200, 56, 255, true},
		{254, 1, 255, false},
		{255, 1, 255, true},
		{0, 255, 255, false},
		{0, 256, 255, true},
	};
	for (const auto& c : cases) {
		std::string a(c.set, 'a'), b(c.add, 'b');
		Text t;
		SetText(t, a.data(), static_cast<unsigned>(a.size()));
		AddText(t, b.data(), static_cast<unsigned>(b.size()));
		EXPECT_EQ(t.len, c.len) << c.set << " + " << c.add;
		EXPECT_EQ(t.cut, c.cut) << c.set << " + " << c.add;
		EXPECT_EQ(Str(t), (a + b).substr(0, 255)) << c.set << " + " << c.add;
	}
	// A cut text carries its cut into the text it is added to.
	Text whole, cut;
	SetText(whole, "x", 1);
	std::string many(256, 'c');
	SetText(cut, many.data(), 256);
	AddText(whole, cut);
	EXPECT_TRUE(whole.cut);
}

TEST(DosError, NotFoundDependsOnTheDirectory)
{
	Scratch s;
	EXPECT_EQ(DosError(ENOENT, s / "missing", false), 2);
	EXPECT_EQ(DosError(ENOENT, s / "nodir/missing", false), 3);
	EXPECT_EQ(DosError(ENOENT, "relative-missing", false), 2);
	EXPECT_EQ(DosError(ENOENT, "/missing-at-root", false), 2);
}

TEST(Fatal, Line)
{
	char line[40];
	EXPECT_EQ(FormatRuntimeError(line, kDosFileNotFound, {kLogFile, kOpOpen}), 33u);
	EXPECT_STREQ(line, "Runtime error 002 at 0002:0001.\r\n");
	FormatRuntimeError(line, kDosShortWrite, {static_cast<FileCode>(0xABCD), static_cast<OpCode>(0x00EF)});
	EXPECT_STREQ(line, "Runtime error 101 at ABCD:00EF.\r\n");
	FormatRuntimeError(line, static_cast<DosCode>(255), {static_cast<FileCode>(0xFFFF), static_cast<OpCode>(0x0000)});
	EXPECT_STREQ(line, "Runtime error 255 at FFFF:0000.\r\n");
}

std::string Cause(int code, unsigned file, unsigned op, Why why = kWhyNone)
{
	char out[120];
	unsigned n = CauseWords(static_cast<DosCode>(code), {static_cast<FileCode>(file), static_cast<OpCode>(op)}, why,
		out, sizeof out);
	return std::string(out, n);
}

// Every file of a location has its words, and every code that a run can
// stop with has a cause of its own, wherever it strikes; a location or a
// reason of the program's own says more where it can.
TEST(Fatal, Words)
{
	const char* const files[] = {"node configuration", "download log", "tally", "bulletin", "console",
		"standard output", "extended memory", "index file", "memory"};
	char out[40];
	for (unsigned f = 1; f <= 9; f++)
		EXPECT_EQ(std::string(out, FileWords(static_cast<FileCode>(f), out, sizeof out)), files[f - 1]);
	EXPECT_EQ(FileWords(static_cast<FileCode>(10), out, sizeof out), 0u);
	EXPECT_EQ(FileWords(kLogFile, out, 8), 8u);

	struct {
		int code;
		unsigned file, op;
		const char* words;
	} cases[] = {
		{2, 2, 1, "file not found"},
		{3, 4, 2, "path not found"},
		{4, 3, 2, "too many open files"},
		{5, 4, 2, "access denied"},
		{5, 3, 2, "access denied"},
		{6, 6, 4, "invalid handle, it is closed"},
		{6, 3, 3, "invalid handle"},
		{8, 9, 10, "out of memory, too little free for the run"},
		{8, 2, 3, "out of memory"},
		{15, 2, 1, "invalid drive"},
		{19, 4, 2, "write-protected"},
		{21, 2, 1, "drive not ready"},
		{23, 2, 3, "CRC error, data that cannot be read back"},
		{25, 2, 1, "seek error, not a file: a pipe, a FIFO or a socket"},
		{25, 1, 1, "seek error, not a file: a pipe, a FIFO or a socket"},
		{25, 6, 4, "seek error"},
		{27, 2, 3, "sector not found"},
		{29, 6, 4, "write fault, or the reader of its pipe has gone"},
		{29, 3, 4, "write fault"},
		{30, 2, 3, "read fault"},
		{31, 4, 2, "general failure"},
		{32, 2, 1, "sharing violation, another program has it open"},
		{100, 2, 3, "read short, the log ends inside a record"},
		{100, 1, 3, "read short, the file is shorter than 10,000 bytes"},
		{100, 3, 3, "read short"},
		{101, 4, 4, "write short, the disk is full or a size limit is reached"},
		{102, 7, 8, "the XMS driver refused"},
		{103, 5, 3, "ended by Ctrl-C or Ctrl-Break"},
		{104, 2, 1, "too large, more records than a record number counts"},
		// No entry: the number as the system gave it.
		{87, 2, 1, "error 87"},
		{0, 2, 1, "error 0"},
		{4321, 2, 1, "error 4321"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(Cause(c.code, c.file, c.op), c.words) << c.code << " at " << c.file << ":" << c.op;
	// The program's own refusal of a bulletin by its name; a reason with no
	// entry of its own has the code's words.
	EXPECT_EQ(Cause(5, 4, 2, kWhyBoardName),
		"refused, named as the board's log or a node's configuration: arguments swapped?");
	EXPECT_EQ(Cause(5, 3, 2, kWhyBoardName), "access denied");
	EXPECT_EQ(Cause(5, 4, 2, static_cast<Why>(200)), "access denied");
	char few[5];
	EXPECT_EQ(CauseWords(kDosFileNotFound, {kLogFile, kOpOpen}, kWhyNone, few, sizeof few), 5u);
	EXPECT_EQ(std::string(few, 5), "file ");
}

class DosPath : public ::testing::Test {
protected:
	Scratch s;
	void SetUp() override
	{
		MakeDir(s / "BBS");
		MakeDir(s / "BBS/Data");
		WriteFileBytes(s / "BBS/Data/DOWNLOAD.DAT", "x");
		WriteFileBytes(s / "BBS/Data/download.dat", "y");
		WriteFileBytes(s / "BBS/CONFIG.1", "z");
		setenv("VARNOXEL_DRIVE_C", s.dir.c_str(), 1);
		setenv("VARNOXEL_DRIVE_E", (s.dir + "/BBS/").c_str(), 1);
		unsetenv("VARNOXEL_DRIVE_D");
	}
	void TearDown() override
	{
		unsetenv("VARNOXEL_DRIVE_C");
		unsetenv("VARNOXEL_DRIVE_E");
	}
	std::string Resolved(const std::string& dos)
	{
		std::string out;
		EXPECT_TRUE(ResolveDosPath(dos, &out)) << dos;
		return out;
	}
};

TEST_F(DosPath, Table)
{
	struct {
		std::string dos;
		std::string linux;
	} cases[] = {
		{"C:\\BBS\\CONFIG.1", s / "BBS/CONFIG.1"},
		{"c:\\bbs\\config.1", s / "BBS/CONFIG.1"},
		{"C:/bbs/Config.1", s / "BBS/CONFIG.1"},
		{"C:\\\\BBS\\\\CONFIG.1", s / "BBS/CONFIG.1"},
		{"E:\\CONFIG.1", s / "BBS/CONFIG.1"},
		// An exact match wins over another case.
		{"C:\\BBS\\DATA\\download.dat", s / "BBS/Data/download.dat"},
		{"C:\\BBS\\DATA\\DOWNLOAD.DAT", s / "BBS/Data/DOWNLOAD.DAT"},
		// Among several others, the smallest name.
		{"C:\\BBS\\DATA\\Download.Dat", s / "BBS/Data/DOWNLOAD.DAT"},
		// Nothing matches: the name as given, for the open to fail on.
		{"C:\\BBS\\NEW.TXT", s / "BBS/NEW.TXT"},
		{"C:\\NODIR\\X", s / "NODIR/X"},
		{s / "BBS/CONFIG.1", s / "BBS/CONFIG.1"},
		{s / "bbs\\config.1", s / "BBS/CONFIG.1"},
		{"C:\\BBS\\", s / "BBS/"},
		// ".." goes up within the drive and stays at its root.
		{"C:\\..\\BBS\\CONFIG.1", s / "BBS/CONFIG.1"},
		{"C:\\..\\..\\..", s.dir},
		{"C:\\BBS\\..\\..\\BBS\\Data\\..\\CONFIG.1", s / "BBS/CONFIG.1"},
		{"E:\\..\\CONFIG.1", s / "BBS/CONFIG.1"},
		{"C:\\BBS\\..\\", s.dir + "/"},
		{"relative/name", "relative/name"},
		{"plain", "plain"},
		{"./plain", "./plain"},
		{"../x", "../x"},
		{"/", "/"},
		{"\\", "/"},
		{"", ""},
	};
	for (const auto& c : cases)
		EXPECT_EQ(Resolved(c.dos), c.linux) << c.dos;
}

TEST_F(DosPath, UnmappedDrive)
{
	std::string out;
	EXPECT_FALSE(ResolveDosPath("D:\\X", &out));
	EXPECT_FALSE(ResolveDosPath("d:", &out));
	// A drive's current directory, which Linux has not: a path whose
	// backslashes the shell took away would name another file.
	for (const char* dos : {"C:BBSCONFIG.1", "C:BBS\\CONFIG.1", "e:config.1", "C:", "c:.."})
		EXPECT_FALSE(ResolveDosPath(dos, &out)) << dos;
	setenv("VARNOXEL_DRIVE_D", "", 1);
	EXPECT_FALSE(ResolveDosPath("D:\\X", &out));
	unsetenv("VARNOXEL_DRIVE_D");
	EXPECT_FALSE(ResolveDosPath(std::string("C:\\BBS\0\\X", 9), &out));
	EXPECT_FALSE(ResolveDosPath(std::string("plain\0", 6), &out));
	// Not a drive: a digit, or a colon elsewhere.
	EXPECT_TRUE(ResolveDosPath("1:\\X", &out));
	EXPECT_EQ(out, "1:/X");
}

// Index memory: as many slots as the setting gives, each holding what was
// put in it, and every one zero again after the next take, of the same
// size or another.
TEST(IndexMemory, SlotsAsSetAndZeroAfterEachTake)
{
	for (size_t n : {size_t{5}, size_t{1} << 19, size_t{5}, size_t{0}, size_t{1}}) {
		SetIndexSlots(n);
		ASSERT_EQ(TakeIndex(), n);
		for (uint32_t i = 0; i < n; i++)
			ASSERT_EQ(IndexSlot(i), 0u) << n << " slots, slot " << i;
		for (uint32_t i = 0; i < n; i++)
			SetIndexSlot(i, 0xFFFFFFFFu - i);
		for (uint32_t i = 0; i < n; i++)
			ASSERT_EQ(IndexSlot(i), 0xFFFFFFFFu - i) << n << " slots, slot " << i;
	}
	DefaultIndexSlots();
}

// In the builds that check contracts (platform/util/check.h), a call that
// breaks a rule of the seam stops at once and names the rule, rather than
// writing past the index or into a file no longer open.
TEST(IndexMemory, ABrokenCallStopsInTheCheckedBuilds)
{
	if (!kChecked)
		GTEST_SKIP() << "contracts are checked in the checked builds only (VARNOXEL_CHECKS, the sanitizers', fuzzing)";
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// The slot just past the take, read, written or hinted.
	void (*past[])() = {
		[] { IndexSlot(5); },
		[] { SetIndexSlot(5, 1); },
		[] { HintIndexSlot(5); },
	};
	for (auto call : past)
		EXPECT_DEATH(
			{
				SetIndexSlots(5);
				TakeIndex();
				call();
			},
			"varnoxel: broken contract: .*os.h: a slot below the count of the last take");
	EXPECT_DEATH(
		{
			TextFile t;
			AttachStdout(t);
			CloseText(t);
			WriteText(t, "x", 1);
		},
		"varnoxel: broken contract: .*os.h: a text file created or attached, not closed");
}

// Sized from the work (os.h's SizeWork), an index of a slot and a third
// for each record and two over, up to the cap that a setting gives or the
// system's own, 2^24 slots; the sizing forgotten, the setting's slots.
TEST(IndexMemory, SizedFromTheWorkUpToTheCap)
{
	struct {
		size_t set;  // 0: as built
		RecNo recs;
		uint32_t slots;
	} cases[] = {
		{0, 1000, 1335},
		{0, 0, 2},
		{0, 3, 6},
		{0, 300000, 400002},
		{0, 0xFFFFFFFFu, 1u << 24},
		{500, 1000, 500},
		{500, 300, 402},
		{1u << 20, 0xFFFFFFFFu, 1u << 20},
		// A setting past the system's own cap: the system's.
		{(1u << 24) + 64, 0xFFFFFFFFu, 1u << 24},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(std::to_string(c.set) + " slots set, sized for " + std::to_string(c.recs));
		if (c.set == 0)
			DefaultIndexSlots();
		else
			SetIndexSlots(c.set);
		SizeTally(c.recs);
		ASSERT_EQ(TakeIndex(), c.slots);
		for (uint32_t i = 0; i < c.slots; i += 4099)
			ASSERT_EQ(IndexSlot(i), 0u) << "slot " << i;
		SetIndexSlot(c.slots - 1, 7);
		ASSERT_EQ(IndexSlot(c.slots - 1), 7u);
	}
	ForgetWorkSize();
	SetIndexSlots(500);
	EXPECT_EQ(TakeIndex(), 500u);
	DefaultIndexSlots();
	EXPECT_EQ(TakeIndex(), 1u << 18);
}

class Records : public ::testing::Test {
protected:
	Scratch s;
	void SetUp() override { ForgetRunFiles(); }
	void TearDown() override { ResetTuning(); }
};

// The cache sized from the log as the run sizes it, once the log is open
// and before the tally is created: a tally of 300,000 records, more than
// the cache holds before any sizing, and no whole number of its blocks
// (68 and two thirds), is held whole beside the log's last two blocks, and
// read back without a read of the file; past a cache capped at four blocks
// it is read back from the file. The work memory holds it whole too, up to
// its cap.
TEST_F(Records, SizedCacheAndWorkMemoryHoldTheTallyTheLogBounds)
{
	const RecNo n = 300000;
	// A log of two blocks of 64 KiB, 434 records each.
	WriteFileBytes(s / "log", std::string(151 * 868, 'x'));
	std::string rec(15 * 1000, '\0');
	for (size_t i = 0; i < rec.size(); i++)
		rec[i] = static_cast<char>(i * 7 + 1);
	struct {
		const char* what;
		size_t cap;  // the cache's slots; 0: as built
		bool sized;
		bool reads;
	} cases[] = {
		{"sized", 0, true, false},
		{"not sized", 0, false, true},
		{"sized past a cap of four blocks", 4, true, true},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		if (c.cap != 0)
			SetCacheShape(c.cap, 4096);
		else
			DefaultCacheShape();
		ForgetWorkSize();
		ForgetRunFiles();
		RecFile log, t;
		OpenRec(log, ToText(s / "log"), 151, kLogFile);
		if (c.sized)
			SizeTally(n);
		CreateRec(t, ToText(s / "t"), 15, kTallyFile);
		for (RecNo k = 0; k < n; k += 1000)
			WriteRecs(t, rec.data(), 1000);
		FlushRec(t);
		// The log read through as the count reads it, which keeps the
		// blocks of its latest two reads.
		uint8_t r[151];
		while (!RecEof(log))
			ReadRecs(log, r, 1);
		uint32_t before = BlocksRead(t);
		for (RecNo k = 0; k < n;) {
			unsigned run;
			const uint8_t* p = PeekRecs(t, k, &run);
			ASSERT_EQ(memcmp(p, rec.data() + k % 1000 * 15, 15), 0) << "record " << k;
			k += run;
		}
		EXPECT_EQ(BlocksRead(t) - before > 0, c.reads) << BlocksRead(t) - before << " blocks read";
		CloseRec(t);
		CloseRec(log);
	}
	// Room for the 300,000 records and a third more, and 528 beside.
	SizeTally(n);
	unsigned bytes;
	WorkMemory(&bytes);
	EXPECT_EQ(bytes, (300000u + 100000u + 528u) * 15u);
	SetWorkBytes(100000);
	WorkMemory(&bytes);
	EXPECT_EQ(bytes, 100000u);
}

TEST_F(Records, RoundTripAcrossBlocksAndAFileLargerThanTheCache)
{
	SetCacheShape(2, 10);  // blocks of two 5-byte records, two of them
	RecFile f;
	CreateRec(f, ToText(s / "r"), 5, static_cast<FileCode>(0x0042));
	std::string all;
	for (int i = 0; i < 40; i++) {
		char rec[6];
		snprintf(rec, sizeof rec, "r%04d", i);
		WriteRecs(f, rec, 1);
		all += rec;
	}
	EXPECT_EQ(RecCount(f), 40u);
	EXPECT_TRUE(RecEof(f));
	SeekRec(f, 17);
	char two[10];
	ReadRecs(f, two, 2);
	EXPECT_EQ(std::string(two, 10), "r0017r0018");
	EXPECT_EQ(RecPos(f), 19u);
	SeekRec(f, 3);
	WriteRecs(f, "XXXXXYYYYY", 2);
	all.replace(15, 10, "XXXXXYYYYY");
	CloseRec(f);
	EXPECT_EQ(ReadFile(s / "r"), all);

	OpenRec(f, ToText(s / "r"), 5, static_cast<FileCode>(0x0042));
	EXPECT_EQ(RecCount(f), 40u);
	std::string back(200, '\0');
	ReadRecs(f, &back[0], 40);
	EXPECT_EQ(back, all);
	EXPECT_TRUE(RecEof(f));
	CloseRec(f);
}

// The index, the cache's blocks and the work memory share one mapping on
// Linux: the index filled while a file's writes are held in the cache and
// the work memory is full leaves both alone, and the next take, with the
// file still open, gives the index zero again; an index of a size the
// mapping has no part for, set while the file is open, takes memory of
// its own and leaves them alone too.
TEST_F(Records, IndexBesideTheBlocksAndTheWorkMemory)
{
	SetCacheShape(2, 10);
	SetIndexSlots(1000);
	RecFile f;
	CreateRec(f, ToText(s / "r"), 5, static_cast<FileCode>(0x0042));
	std::string all;
	for (int i = 0; i < 8; i++) {
		char rec[6];
		snprintf(rec, sizeof rec, "r%04d", i);
		WriteRecs(f, rec, 1);
		all += rec;
	}
	unsigned bytes;
	uint8_t* work = WorkMemory(&bytes);
	memset(work, 0xA5, bytes);
	for (size_t n : {size_t{1000}, size_t{1000}, size_t{3000}}) {
		SCOPED_TRACE(std::to_string(n) + " slots");
		SetIndexSlots(n);
		ASSERT_EQ(TakeIndex(), n);
		for (uint32_t i = 0; i < n; i++)
			ASSERT_EQ(IndexSlot(i), 0u) << "slot " << i;
		for (uint32_t i = 0; i < n; i++)
			SetIndexSlot(i, 0xFFFFFFFFu - i);
		for (uint32_t i = 0; i < n; i++)
			ASSERT_EQ(IndexSlot(i), 0xFFFFFFFFu - i) << "slot " << i;
		ASSERT_EQ(WorkMemory(&bytes), work);
		for (unsigned i = 0; i < bytes; i++)
			ASSERT_EQ(work[i], 0xA5) << "work memory byte " << i;
		for (RecNo k = 0; k < 8; k++) {
			unsigned run;
			ASSERT_EQ(std::string(reinterpret_cast<char*>(PeekRecs(f, k, &run)), 5), all.substr(k * 5, 5));
		}
	}
	CloseRec(f);
	EXPECT_EQ(ReadFile(s / "r"), all);
	DefaultIndexSlots();
}

// A hint of a record reads no block and leaves a peek's pointer good:
// records in the cache, past it, and past the end of the file.
TEST_F(Records, AHintReadsNothingAndMovesNothing)
{
	SetCacheShape(2, 10);
	RecFile f;
	CreateRec(f, ToText(s / "r"), 5, static_cast<FileCode>(0x0042));
	for (int i = 0; i < 40; i++) {
		char rec[6];
		snprintf(rec, sizeof rec, "r%04d", i);
		WriteRecs(f, rec, 1);
	}
	FlushRec(f);
	unsigned run;
	const uint8_t* p = PeekRecs(f, 39, &run);
	uint32_t before = BlocksRead(f);
	for (RecNo k : {RecNo{0}, RecNo{17}, RecNo{38}, RecNo{39}, RecNo{40}, RecNo{0xFFFFFFFF}})
		HintRec(f, k);
	EXPECT_EQ(BlocksRead(f), before);
	EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), 5), "r0039");
	CloseRec(f);
}

TEST_F(Records, SizeCountsWholeRecords)
{
	WriteFileBytes(s / "r", std::string(151 * 2 + 150, 'a'));
	RecFile f;
	OpenRec(f, ToText(s / "r"), 151, kLogFile);
	EXPECT_EQ(RecCount(f), 2u);
	char buf[151];
	ReadRecs(f, buf, 1);
	ReadRecs(f, buf, 1);
	EXPECT_FALSE(RecEof(f));
	EXPECT_EXIT(ReadRecs(f, buf, 1), ::testing::ExitedWithCode(100), "");
	CloseRec(f);
}

// A file cut short by another process while the run reads it: the read
// that finds its data gone is a short read, at once.
TEST_F(Records, FileThatShrinksUnderTheRun)
{
	SetCacheShape(2, 10);
	std::string all;
	for (int i = 0; i < 40; i++) {
		char rec[6];
		snprintf(rec, sizeof rec, "r%04d", i);
		all += rec;
	}
	for (bool peek : {false, true}) {
		WriteFileBytes(s / "r", all);
		RecFile f;
		OpenRec(f, ToText(s / "r"), 5, kLogFile);
		char buf[5];
		ReadRecs(f, buf, 1);
		ASSERT_EQ(truncate((s / "r").c_str(), 12), 0);
		EXPECT_EXIT(
			{
				alarm(10);
				unsigned run;
				if (peek)
					PeekRecs(f, 30, &run);
				SeekRec(f, 30);
				ReadRecs(f, buf, 1);
			},
			::testing::ExitedWithCode(100), "");
		CloseRec(f);
	}
}

// A log read where it lies, mapped, cut short by another process while
// the run reads it: a record on a page that the file has lost stops the
// run with the short read of the log's read, as any read that finds its
// data gone does, and never with the signal that Linux raises for it; the
// log's end, after a cut within the last page, where the map shows
// zeroes, is no end but the same stop. A SIGBUS that no map raised does
// what it always does.
TEST_F(Records, AMappedLogCutShortIsAShortReadNotACrash)
{
	std::vector<std::string> paths;
	for (int i = 0; i < 100; i++)
		paths.push_back("C:\\FILES\\F" + std::to_string(i) + ".ZIP");
	const std::string log = LogBytes(paths), out = s / "out";
	for (int how = 0; how < 3; how++) {
		SCOPED_TRACE(how);
		WriteFileBytes(s / "dl", log);
		std::function<bool(int)> ended = ::testing::ExitedWithCode(100);
		if (how == 2)
			ended = ::testing::KilledBySignal(SIGBUS);
		EXPECT_EXIT(
			{
				int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
				if (fd < 0 || dup2(fd, 1) != 1)
					_exit(99);
				RecFile f;
				OpenRec(f, ToText(s / "dl"), kLogRecordSize, kLogFile);
				unsigned run;
				const volatile uint8_t* p = PeekRecs(f, 0, &run);
				if (run != 100)
					_exit(98);
				if (how == 2)
					raise(SIGBUS);
				if (truncate((s / "dl").c_str(), how == 0 ? 4096 : 4096 + 100) != 0)
					_exit(97);
				unsigned sum = 0;
				for (unsigned k = 0; k < 100; k++)
					sum += p[k * kLogRecordSize];
				SeekRec(f, 100);
				if (RecEof(f))
					_exit(static_cast<int>(sum % 2));
				_exit(96);
			},
			ended, "");
		if (how < 2) {
			EXPECT_EQ(ReadFile(out), "Runtime error 100 at 0002:0003.\r\n");
		}
	}
}

TEST_F(Records, Failures)
{
	RecFile f;
	EXPECT_EXIT(OpenRec(f, ToText(s / "missing"), 1, kLogFile), ::testing::ExitedWithCode(2), "");
	EXPECT_EXIT(OpenRec(f, ToText(s / "no/missing"), 1, kLogFile), ::testing::ExitedWithCode(3), "");
	EXPECT_EXIT(OpenRec(f, ToText(s.dir), 1, kLogFile), ::testing::ExitedWithCode(5), "");
	EXPECT_EXIT(CreateRec(f, ToText(s.dir), 1, kTallyFile), ::testing::ExitedWithCode(5), "");
	EXPECT_EXIT(CreateRec(f, ToText("Q:\\X"), 1, kTallyFile), ::testing::ExitedWithCode(3), "");
	// A path cut by the 255-character limit names no file, even where
	// the part kept does.
	std::string longer = s.dir + "/" + std::string(300 - s.dir.size(), 'x');
	Text cut = ToText(longer);
	ASSERT_TRUE(cut.cut);
	WriteFileBytes(Str(cut), "x");
	EXPECT_EXIT(OpenRec(f, cut, 1, kLogFile), ::testing::ExitedWithCode(3), "");
	EXPECT_EXIT(CreateRec(f, cut, 1, kTallyFile), ::testing::ExitedWithCode(3), "");
	EXPECT_EQ(ReadFile(Str(cut)), "x");
	EXPECT_EXIT(
		{
			CreateRec(f, ToText(s / "gone"), 1, kTallyFile);
			CloseRec(f);
			unlink((s / "gone").c_str());
			EraseRec(f);
		},
		::testing::ExitedWithCode(2), "");
}

// A device is never taken for a work file, nor removed to make one. The
// device is one the test makes, never the machine's own.
TEST_F(Records, DeviceIsNeverAWorkFile)
{
	std::string dev = s / "full";
	if (!MakeFullDevice(dev))
		GTEST_SKIP() << "no device node can be made here (it needs root): "
				"the refusal of a device as a work file was not checked";
	RecFile f;
	EXPECT_EXIT(CreateRec(f, ToText(dev), 1, kTallyFile), ::testing::ExitedWithCode(5), "");
	struct stat st;
	ASSERT_EQ(lstat(dev.c_str(), &st), 0);
	EXPECT_TRUE(S_ISCHR(st.st_mode));
}

}  // namespace
