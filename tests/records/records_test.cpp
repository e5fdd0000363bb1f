// The record layer (platform/records/records.cpp,
// platform/records/cache.cpp) on a fake system of the test's own
// (tests/records/fakesys.h): every contract of os.h's record files with
// caches from the least it takes, four slots, up, in memory whose views
// are its slots and in memory that copies them as DOS's does; the cache's
// policy, by what it reads; and a fault at every raw call of a run.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/os.h"
#include "platform/records/raw.h"
#include "platform/records/records_test_helper.h"
#include "tests/records/fakesys.h"

namespace {

Text T(const std::string& s)
{
	Text t;
	SetText(t, s.data(), static_cast<unsigned>(s.size()));
	return t;
}

// Record i of a file of size-byte records: its number, then bytes that
// differ from record to record.
std::string Rec(unsigned i, unsigned size)
{
	std::string r(size, '\0');
	for (unsigned j = 0; j < size; j++)
		r[j] = static_cast<char>(i * 7 + j * 13 + 1);
	for (unsigned j = 0; j < 4 && j < size; j++)
		r[j] = static_cast<char>(i >> (8 * j));
	return r;
}

std::string Recs(unsigned n, unsigned size)
{
	std::string all;
	for (unsigned i = 0; i < n; i++)
		all += Rec(i, size);
	return all;
}

std::string Bytes(const uint8_t* p, unsigned n)
{
	return std::string(reinterpret_cast<const char*>(p), n);
}

const std::string& OnDisk(const std::string& name)
{
	return fake::Files()[name].bytes;
}

// Bytes compared, the first difference named rather than every byte shown.
::testing::AssertionResult Same(const std::string& got, const std::string& want)
{
	if (got == want)
		return ::testing::AssertionSuccess();
	size_t at = 0;
	while (at < got.size() && at < want.size() && got[at] == want[at])
		at++;
	return ::testing::AssertionFailure() << got.size() << " bytes for " << want.size()
					     << ", the first difference at " << at;
}

// --- Runs that end in the fatal stop, each in a process of its own ---

struct Ended {
	bool stopped = false;
	int code = 0;
	Where where = {};
	std::string faulted;  // the file of the call that failed
	std::map<std::string, std::string> files;
	std::string note;  // what the run left to say
	std::vector<std::string> misuses;
	long calls[kCallKinds] = {};
};

std::string g_note;

void Put(std::string& out, const std::string& s)
{
	uint64_t n = s.size();
	out.append(reinterpret_cast<const char*>(&n), sizeof n);
	out += s;
}

std::string Take(const std::string& in, size_t& at)
{
	uint64_t n;
	memcpy(&n, in.data() + at, sizeof n);
	at += sizeof n;
	std::string s = in.substr(at, n);
	at += n;
	return s;
}

[[noreturn]] void Report(int fd, bool stopped, int code, Where where)
{
	std::string out;
	Put(out, std::to_string(stopped));
	Put(out, std::to_string(code));
	Put(out, std::to_string(where.file));
	Put(out, std::to_string(where.op));
	Put(out, fake::FaultedFile());
	Put(out, g_note);
	for (int k = 0; k < kCallKinds; k++)
		Put(out, std::to_string(fake::Calls(static_cast<Call>(k))));
	Put(out, std::to_string(fake::Misuses().size()));
	for (const std::string& m : fake::Misuses())
		Put(out, m);
	for (const auto& f : fake::Files()) {
		Put(out, f.first);
		Put(out, f.second.bytes);
	}
	for (size_t at = 0; at < out.size();) {
		ssize_t w = write(fd, out.data() + at, out.size() - at);
		if (w <= 0)
			_exit(99);
		at += static_cast<size_t>(w);
	}
	_exit(0);
}

// Runs work in a child process, which has the fake system as it stands
// now, and says how it ended.
Ended Alone(const std::function<void()>& work)
{
	int p[2];
	EXPECT_EQ(pipe(p), 0);
	pid_t pid = fork();
	if (pid == 0) {
		close(p[0]);
		g_note.clear();
		fake::OnStop([&](int code, Where where) { Report(p[1], true, code, where); });
		work();
		Report(p[1], false, 0, {});
	}
	close(p[1]);
	std::string in;
	char buf[65536];
	for (ssize_t n; (n = read(p[0], buf, sizeof buf)) > 0;)
		in.append(buf, static_cast<size_t>(n));
	close(p[0]);
	int status;
	waitpid(pid, &status, 0);
	Ended e;
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run's process failed";
	if (in.empty())
		return e;
	size_t at = 0;
	e.stopped = Take(in, at) == "1";
	e.code = std::stoi(Take(in, at));
	e.where.file = static_cast<FileCode>(std::stoi(Take(in, at)));
	e.where.op = static_cast<OpCode>(std::stoi(Take(in, at)));
	e.faulted = Take(in, at);
	e.note = Take(in, at);
	for (long& c : e.calls)
		c = std::stol(Take(in, at));
	for (size_t m = std::stoul(Take(in, at)); m > 0; m--)
		e.misuses.push_back(Take(in, at));
	while (at < in.size()) {
		std::string name = Take(in, at);
		e.files[name] = Take(in, at);
	}
	return e;
}

void ExpectStop(const Ended& e, int code, uint16_t file, uint16_t op)
{
	EXPECT_TRUE(e.stopped);
	EXPECT_EQ(e.code, code);
	EXPECT_EQ(e.where.file, file);
	EXPECT_EQ(e.where.op, op);
	EXPECT_EQ(e.misuses, std::vector<std::string>{});
}

// --- The memories ---

struct Memory {
	const char* name;
	FakeMemory memory;
	unsigned files;	 // the record files it lets be open at once
};

std::ostream& operator<<(std::ostream& o, const Memory& m)
{
	return o << m.name;
}

class Layer : public ::testing::TestWithParam<Memory> {
protected:
	const FakeMemory& memory = GetParam().memory;
	void SetUp() override { fake::Reset(memory); }
	void TearDown() override { EXPECT_EQ(fake::Misuses(), std::vector<std::string>{}); }

	// Records enough for a file larger than the cache.
	unsigned PastTheCache(unsigned recsize) const
	{
		return (memory.slots + 3) * (memory.bytes / recsize) + 3;
	}
};

std::string Name(const ::testing::TestParamInfo<Memory>& i)
{
	return i.param.name;
}

// From the least the cache takes, four slots of one record each, up:
// views that are the slots, and copies of them given out four or six at a
// time; DOS's shape, and its smallest in conventional memory, 22 slots of
// a paragraph.
const Memory kMemories[] = {
	{"FourSlotsOfOneRecord", {4, 8, false, 0}, 2},
	{"FourSlotsOfOneRecordCopied", {4, 8, true, 4}, 2},
	{"FiveSlots", {5, 24, false, 0}, 2},
	{"EightSlotsCopiedSixViews", {8, 24, true, 6}, 3},
	{"FiveSlotsCopied", {5, 40, true, 4}, 2},
	{"AsOnDos", {22, 4096, true, 4}, 2},
	{"AsOnDosShortOfMemory", {22, 16, true, 4}, 2},
	{"ManySlotsCopied", {250, 16, true, 4}, 2},
	{"AsOnLinux", {34, 65536, false, 0}, 4},
};

INSTANTIATE_TEST_SUITE_P(Memories, Layer, ::testing::ValuesIn(kMemories), Name);

// --- Contracts ---

TEST_P(Layer, RoundTripsAcrossBlocksAndPastTheCache)
{
	const unsigned n = PastTheCache(5);
	std::string all = Recs(n, 5);
	RecFile f;
	CreateRec(f, T("R"), 5, kTallyFile);
	for (unsigned i = 0; i < n; i++)
		WriteRecs(f, all.data() + 5 * i, 1);
	EXPECT_EQ(RecCount(f), n);
	EXPECT_EQ(RecPos(f), n);
	EXPECT_TRUE(RecEof(f));
	SeekRec(f, n / 2);
	EXPECT_FALSE(RecEof(f));
	char two[10];
	ReadRecs(f, two, 2);
	EXPECT_EQ(std::string(two, 10), all.substr(5 * (n / 2), 10));
	EXPECT_EQ(RecPos(f), n / 2 + 2);
	SeekRec(f, 1);
	WriteRecs(f, "XXXXXYYYYY", 2);
	all.replace(5, 10, "XXXXXYYYYY");
	EXPECT_EQ(RecPos(f), 3u);
	CloseRec(f);
	EXPECT_TRUE(Same(OnDisk("R"), all));

	OpenRec(f, T("R"), 5, kLogFile);
	EXPECT_EQ(RecCount(f), n);
	std::string back(5 * n, '\0');
	for (unsigned i = 0; i < n; i++)
		ReadRecs(f, &back[5 * i], 1);
	EXPECT_TRUE(Same(back, all));
	EXPECT_TRUE(RecEof(f));
	CloseRec(f);
}

TEST_P(Layer, CountsWholeRecordsAndStopsAShortRead)
{
	fake::Files()["R"].bytes = Recs(2, 7) + "abc";
	for (int how = 0; how < 3; how++) {
		SCOPED_TRACE(how);
		Ended e = Alone([how] {
			RecFile f;
			OpenRec(f, T("R"), 7, kLogFile);
			EXPECT_EQ(RecCount(f), 2u);
			char buf[21];
			if (how == 0) {
				ReadRecs(f, buf, 1);
				ReadRecs(f, buf, 1);
				EXPECT_FALSE(RecEof(f));
				ReadRecs(f, buf, 1);
			} else if (how == 1) {
				ReadRecs(f, buf, 3);
			} else {
				unsigned run;
				PeekRecs(f, 2, &run);
			}
		});
		ExpectStop(e, 100, kLogFile, kOpRead);
	}
}

TEST_P(Layer, WritesPastTheEndLeaveZerosBetween)
{
	RecFile f;
	CreateRec(f, T("R"), 8, kTallyFile);
	WriteRecs(f, Rec(0, 8).data(), 1);
	const unsigned gap = PastTheCache(8);
	SeekRec(f, gap + 1);
	WriteRecs(f, Rec(1, 8).data(), 1);
	EXPECT_EQ(RecCount(f), gap + 2);
	std::string want = Rec(0, 8) + std::string(8 * gap, '\0') + Rec(1, 8);
	std::string back(want.size(), '\x77');
	SeekRec(f, 0);
	for (unsigned i = 0; i < gap + 2; i++)
		ReadRecs(f, &back[8 * i], 1);
	EXPECT_TRUE(Same(back, want));
	CloseRec(f);
	EXPECT_TRUE(Same(OnDisk("R"), want));
}

// The node configuration's request: as asked and no byte beyond, in one
// read of the file, while no write is held; through the cache otherwise,
// so that it sees what is held.
TEST_P(Layer, ManyRecordsAtOnceAreReadAsAsked)
{
	fake::Files()["R"].bytes = Recs(30, 1);
	RecFile f;
	OpenRec(f, T("R"), 1, kConfigFile);
	char buf[20];
	ReadRecs(f, buf, 20);
	EXPECT_EQ(std::string(buf, 20), Recs(30, 1).substr(0, 20));
	EXPECT_EQ(RecPos(f), 20u);
	EXPECT_EQ(fake::Files()["R"].reads, 1u);
	EXPECT_EQ(fake::Files()["R"].blockreads, std::vector<FileOff>{});
	CloseRec(f);

	CreateRec(f, T("W"), 4, kTallyFile);
	WriteRecs(f, "abcdefgh", 2);
	SeekRec(f, 0);
	ReadRecs(f, buf, 2);
	EXPECT_EQ(std::string(buf, 8), "abcdefgh");
	EXPECT_EQ(fake::Files()["W"].reads, 0u);
	CloseRec(f);
}

// Writes stay in the cache until a flush, which writes them in block
// order, however the slots lie.
TEST_P(Layer, HoldsWritesUntilAFlushAndWritesInBlockOrder)
{
	const unsigned per = memory.bytes / 8;
	const unsigned n = per * memory.slots;	// fills the cache
	RecFile f;
	CreateRec(f, T("R"), 8, kTallyFile);
	SeekRec(f, n - 1);
	WriteRecs(f, Rec(n - 1, 8).data(), 1);
	for (unsigned i = 0; i + 1 < n; i++) {
		SeekRec(f, i);
		WriteRecs(f, Rec(i, 8).data(), 1);
	}
	EXPECT_EQ(fake::Files()["R"].blockwrites, std::vector<FileOff>{});
	EXPECT_TRUE(HoldsWrites(f));
	fake::Files()["R"].blockwrites.clear();
	FlushRec(f);
	EXPECT_FALSE(HoldsWrites(f));
	const std::vector<FileOff>& w = fake::Files()["R"].blockwrites;
	EXPECT_TRUE(std::is_sorted(w.begin(), w.end()));
	EXPECT_TRUE(Same(OnDisk("R"), Recs(n, 8)));
	SeekRec(f, n);
	WriteRecs(f, Rec(n, 8).data(), 1);
	EXPECT_TRUE(HoldsWrites(f));
	CloseRec(f);
	EXPECT_TRUE(Same(OnDisk("R"), Recs(n + 1, 8)));
}

// Changes made where records lie and by writes, in a file larger than the
// cache: each block given up with writes is written, and read again as
// written.
TEST_P(Layer, HeldWritesOutliveEvictions)
{
	const unsigned n = PastTheCache(8);
	std::string all = Recs(n, 8);
	RecFile f;
	CreateRec(f, T("R"), 8, kTallyFile);
	WriteRecs(f, all.data(), n);
	for (unsigned k = 0; k < n;) {
		unsigned run;
		uint8_t* p = PeekRecs(f, k, &run);
		for (unsigned i = 0; i < run; i++) {
			p[8 * i + 5] ^= 0xFF;
			all[8 * (k + i) + 5] ^= '\xFF';
			MarkWritten(f, p + 8 * i + 5);
		}
		k += run;
	}
	if (memory.slots * memory.bytes < 8 * n) {
		EXPECT_FALSE(fake::Files()["R"].blockwrites.empty());
	}
	for (unsigned k = 0; k < n; k += 3) {
		char r[8];
		SeekRec(f, k);
		ReadRecs(f, r, 1);
		EXPECT_EQ(std::string(r, 8), all.substr(8 * k, 8)) << k;
		r[6]++;
		all[8 * k + 6]++;
		SeekRec(f, k);
		WriteRecs(f, r, 1);
	}
	CloseRec(f);
	EXPECT_TRUE(Same(OnDisk("R"), all));
}

// The stop writes back what the open files hold, each file in block order,
// before it reports.
TEST_P(Layer, WritesBackAtTheStop)
{
	const unsigned n = 3 * memory.bytes / 8;
	Ended e = Alone([n] {
		RecFile f, g;
		CreateRec(f, T("R"), 8, kTallyFile);
		for (unsigned i = n; i-- > 0;) {
			SeekRec(f, i);
			WriteRecs(f, Rec(i, 8).data(), 1);
		}
		fake::Files()["R"].blockwrites.clear();
		OpenRec(g, T("MISSING"), 8, kLogFile);
	});
	// The second file is refused where the memory allows one.
	ExpectStop(e, GetParam().files > 1 ? 2 : 4, kLogFile, kOpOpen);
	EXPECT_TRUE(Same(e.files["R"], Recs(n, 8)));
}

TEST_P(Layer, EraseClosesAndDeletes)
{
	for (bool open : {false, true}) {
		RecFile f;
		CreateRec(f, T("R"), 8, kTallyFile);
		WriteRecs(f, Rec(0, 8).data(), 1);
		if (!open)
			CloseRec(f);
		EraseRec(f);
		EXPECT_EQ(fake::Files().count("R"), 0u) << open;
	}
	Ended e = Alone([] {
		RecFile f;
		CreateRec(f, T("R"), 8, kTallyFile);
		CloseRec(f);
		EraseRec(f);
		EraseRec(f);
	});
	ExpectStop(e, 2, kTallyFile, kOpDelete);
}

// Where an open fails is where the run stops, and a refusal of the
// layer's own touches no file.
TEST_P(Layer, OpensStopWhereTheyFail)
{
	ExpectStop(Alone([] {
		RecFile f;
		OpenRec(f, T("MISSING"), 8, kLogFile);
	}),
		2, kLogFile, kOpOpen);

	fake::Files()["R"].bytes = Recs(3, 8);
	for (Call kind : {Call::kOpen, Call::kSize, Call::kCreate}) {
		fake::SetFault({kind, 1, false, 70});
		Ended e = Alone([] {
			RecFile f, g;
			OpenRec(f, T("R"), 8, kLogFile);
			CloseRec(f);
			CreateRec(g, T("W"), 8, kTallyFile);
		});
		uint16_t op = kind == Call::kOpen ? kOpOpen : kind == Call::kSize ? kOpSize
										  : kOpCreate;
		ExpectStop(e, 70, kind == Call::kCreate ? kTallyFile : kLogFile, op);
	}
	fake::SetFault({});

	// One file more than the memory allows: refused before it is opened.
	Ended e = Alone([this] {
		RecFile f[8];
		for (unsigned i = 0; i <= GetParam().files; i++)
			OpenRec(f[i], T("R"), 8, kLogFile);
	});
	ExpectStop(e, 4, kLogFile, kOpOpen);
	EXPECT_EQ(e.calls[static_cast<int>(Call::kOpen)], GetParam().files);

	// A record that no block holds: the memory is too small, whichever
	// file asks.
	e = Alone([this] {
		RecFile f;
		CreateRec(f, T("W"), memory.bytes + 1, kTallyFile);
	});
	ExpectStop(e, 8, kMemoryFile, kOpTake);
	EXPECT_EQ(e.files.count("W"), 0u);
}

TEST_P(Layer, NoMemoryIsRefusedBeforeTheCreate)
{
	FakeMemory none = memory;
	none.none = true;
	fake::Reset(none);
	Ended e = Alone([] {
		RecFile f;
		CreateRec(f, T("W"), 8, kTallyFile);
	});
	ExpectStop(e, 8, kMemoryFile, kOpTake);
	EXPECT_EQ(e.calls[static_cast<int>(Call::kCreate)], 0);
}

// A file cut short by another process while the run reads it: the read
// that finds its data gone is a short read, at once.
TEST_P(Layer, AFileThatShrinksIsAShortRead)
{
	const unsigned n = PastTheCache(8);
	fake::Files()["R"].bytes = Recs(n, 8);
	for (int how = 0; how < 3; how++) {
		SCOPED_TRACE(how);
		Ended e = Alone([how, n] {
			RecFile f;
			OpenRec(f, T("R"), 8, kLogFile);
			char buf[16];
			ReadRecs(f, buf, 1);
			fake::Files()["R"].bytes.resize(12);
			SeekRec(f, n - 2);
			unsigned run;
			if (how == 0)
				ReadRecs(f, buf, 1);
			else if (how == 1)
				ReadRecs(f, buf, 2);
			else
				PeekRecs(f, n - 2, &run);
		});
		ExpectStop(e, 100, kLogFile, kOpRead);
	}
}

// --- Pointers where the records lie ---

TEST_P(Layer, PeekPointsAtTheRecordsToTheEndOfTheirBlock)
{
	const unsigned per = memory.bytes / 8, n = PastTheCache(8);
	fake::Files()["R"].bytes = Recs(n, 8);
	RecFile f;
	OpenRec(f, T("R"), 8, kLogFile);
	for (unsigned k : {0u, per - 1, per, n - 1, n / 2}) {
		unsigned run;
		const uint8_t* p = PeekRecs(f, k, &run);
		unsigned want = std::min(per - k % per, n - k);
		EXPECT_EQ(run, want) << k;
		EXPECT_EQ(Bytes(p, 8 * run), Recs(n, 8).substr(8 * k, 8 * run)) << k;
	}
	CloseRec(f);
}

// The sort's pattern: a pointer into the block of the access before stays
// good across one peek of another block and across the queries and seeks,
// and changes through both reach the file.
TEST_P(Layer, APointerOutlivesOnePeekOfAnotherBlock)
{
	const unsigned n = PastTheCache(8);
	std::string all = Recs(n, 8);
	RecFile f;
	CreateRec(f, T("R"), 8, kTallyFile);
	WriteRecs(f, all.data(), n);
	FlushRec(f);
	unsigned run;
	uint8_t* prev = PeekRecs(f, 0, &run);
	for (unsigned k = 1; k < n; k++) {
		uint8_t* q = PeekRecs(f, k, &run);
		SeekRec(f, k);
		EXPECT_EQ(RecCount(f), n);
		EXPECT_EQ(RecPos(f), k);
		EXPECT_FALSE(RecEof(f));
		ASSERT_EQ(Bytes(prev, 8), all.substr(8 * (k - 1), 8)) << k;
		std::swap(prev[6], q[6]);
		std::swap(all[8 * (k - 1) + 6], all[8 * k + 6]);
		MarkWritten(f, q);
		MarkWritten(f, prev);
		prev = q;
	}
	CloseRec(f);
	EXPECT_TRUE(Same(OnDisk("R"), all));
}

// The reading loop's pattern: the log's block stays where it lies while
// the tally's blocks come and go, and those of as many other files as the
// memory lets be open beside them.
TEST_P(Layer, OperationsOnOtherFilesLeaveAPointerAlone)
{
	const unsigned per = memory.bytes / 8, n = 2 * per;
	fake::Files()["LOG"].bytes = Recs(n, 8);
	RecFile log;
	OpenRec(log, T("LOG"), 8, kLogFile);
	std::vector<RecFile> tallies(GetParam().files - 1);
	std::vector<std::string> counts;
	unsigned t = PastTheCache(8);
	for (size_t f = 0; f < tallies.size(); f++) {
		CreateRec(tallies[f], T("TALLY" + std::to_string(f)), 8, kTallyFile);
		counts.push_back(Recs(t, 8));
		WriteRecs(tallies[f], counts[f].data(), t);
	}
	for (unsigned k = 0; k < n;) {
		unsigned run;
		const uint8_t* p = PeekRecs(log, k, &run);
		SeekRec(log, k + run);
		// The first and the last record of the block: a scan of each
		// tally for each, and a record added.
		for (unsigned i : {0u, run - 1}) {
			for (size_t f = 0; f < tallies.size(); f++) {
				for (unsigned j = 0; j < t;) {
					unsigned r;
					uint8_t* q = PeekRecs(tallies[f], j, &r);
					q[7]++;
					MarkWritten(tallies[f], q);
					counts[f][8 * j + 7]++;
					j += r;
				}
				SeekRec(tallies[f], t);
				WriteRecs(tallies[f], p + 8 * i, 1);
				counts[f] += Bytes(p + 8 * i, 8);
				ASSERT_EQ(Bytes(p, 8 * run), Recs(n, 8).substr(8 * k, 8 * run)) << k << " " << f;
			}
			t++;
		}
		k += run;
	}
	CloseRec(log);
	for (size_t f = 0; f < tallies.size(); f++) {
		CloseRec(tallies[f]);
		EXPECT_TRUE(Same(OnDisk("TALLY" + std::to_string(f)), counts[f])) << f;
	}
}

// --- A file in memory (cache rules 10 and 11) ---

// Byte 5 of every record of a work file changed where it lies, and byte
// 6 of the record of the peek before, each marked, in an order that goes
// back and forth between the blocks; and in all, the file's bytes as the
// test expects them (f null: there alone).
void ChangeWhereTheyLie(RecFile* f, std::string& all, unsigned n)
{
	for (unsigned step : {1u, 7u}) {
		uint8_t* before = nullptr;
		for (unsigned i = 0; i < n; i++) {
			unsigned k = i * step % n, run;
			all[8 * k + 5] ^= static_cast<char>(step);
			if (i > 0)
				all[8 * ((i - 1) * step % n) + 6] ^= static_cast<char>(step);
			if (f == nullptr)
				continue;
			uint8_t* p = PeekRecs(*f, k, &run);
			p[5] ^= static_cast<uint8_t>(step);
			MarkWritten(*f, p);
			if (before != nullptr) {
				before[6] ^= static_cast<uint8_t>(step);
				MarkWritten(*f, before);
			}
			before = p;
		}
	}
}

// Then, for each block but the last, a flush and byte 7 of its first
// record changed through the pointer of the peek before, the latest being
// of the next block: the one change that block holds is marked in it, not
// in the latest peek's. A cache of one slot gives no such pointer.
void ChangeThroughThePeekBefore(RecFile* f, std::string& all, unsigned n, unsigned per)
{
	for (unsigned k = 0; k + per < n; k += per) {
		all[8 * k + 7] ^= 1;
		if (f == nullptr)
			continue;
		FlushRec(*f);
		unsigned run;
		uint8_t* p = PeekRecs(*f, k, &run);
		PeekRecs(*f, k + per, &run);
		p[7] ^= 1;
		MarkWritten(*f, p);
	}
}

// A work file that the cache holds whole: where the views are the slots,
// its records are changed where they lie in its table of blocks, without
// a view. Every change reaches the file, at a flush, at the close and at
// the stop, and no block is read again.
TEST_P(Layer, ChangesOfAFileInMemoryReachTheFile)
{
	const unsigned n = memory.slots * (memory.bytes / 8);
	for (int end = 0; end < 3; end++) {
		fake::Reset(memory);
		std::string all = Recs(n, 8);
		Ended e = Alone([&] {
			RecFile f;
			CreateRec(f, T("R"), 8, kTallyFile);
			WriteRecs(f, all.data(), n);
			FlushRec(f);
			ChangeWhereTheyLie(&f, all, n);
			if (memory.slots > 1)
				ChangeThroughThePeekBefore(&f, all, n, memory.bytes / 8);
			g_note = std::to_string(fake::Files()["R"].blockreads.size());
			if (end == 0) {
				FlushRec(f);
				g_note += " " + OnDisk("R");
			}
			if (end < 2)
				CloseRec(f);
			else
				Fatal(kDosShortRead, {kTallyFile, kOpRead});
		});
		SCOPED_TRACE(end == 0 ? "flushed" : end == 1 ? "closed"
							     : "stopped");
		ChangeWhereTheyLie(nullptr, all, n);
		if (memory.slots > 1)
			ChangeThroughThePeekBefore(nullptr, all, n, memory.bytes / 8);
		EXPECT_EQ(e.misuses, std::vector<std::string>{});
		EXPECT_EQ(e.stopped, end == 2);
		EXPECT_TRUE(Same(e.files["R"], all));
		EXPECT_EQ(e.note.substr(0, e.note.find(' ')), "0");
		if (end == 0) {
			EXPECT_TRUE(Same(e.note.substr(e.note.find(' ') + 1), all));
		}
	}
}

// Records appended one at a time to a file in memory, with a flush after
// each, through its first blocks: each append reaches the file, though the
// block it lands in was written and stored before.
TEST_P(Layer, AppendsToAFileInMemoryReachTheFile)
{
	const unsigned n = (memory.slots < 3 ? memory.slots : 3) * (memory.bytes / 8);
	std::string all = Recs(n, 8);
	RecFile f;
	CreateRec(f, T("R"), 8, kTallyFile);
	for (unsigned k = 0; k < n; k++) {
		SeekRec(f, RecCount(f));
		WriteRecs(f, all.data() + 8 * k, 1);
		FlushRec(f);
		const std::string& disk = OnDisk("R");
		bool same = disk.size() == 8 * (k + 1) && disk.compare(8 * k, 8, all, 8 * k, 8) == 0;
		EXPECT_TRUE(same) << "record " << k;
		if (!same)
			break;
	}
	CloseRec(f);
	EXPECT_TRUE(Same(OnDisk("R"), all));
}

// A file in memory leaves it when another file's block must take a slot
// that holds one of its blocks: the changes made where its records lay
// are written as its blocks are given up, and the records of its latest
// two peeks stay where they lie, as after any peek (os.h's PeekRecs),
// and take changes from then on as any file's do. The two peeks are of
// the blocks that the cache would give up first, the ones used last
// after those of the file's views, the last two appended.
TEST_P(Layer, AFileLeavesMemoryWithItsChangesAndItsLatestPeeks)
{
	if (GetParam().files < 2)
		GTEST_SKIP() << "the memory's views let one file be open at a time";
	if (memory.slots < 5)
		GTEST_SKIP() << "two blocks peeked beside two viewed and a second file's needs five slots";
	const unsigned per = memory.bytes / 8, n = (memory.slots - 1) * per;
	fake::Files()["LOG"].bytes = Recs(3 * per, 8);
	std::string all = Recs(n, 8);
	RecFile f, log;
	CreateRec(f, T("R"), 8, kTallyFile);
	WriteRecs(f, all.data(), n);
	FlushRec(f);
	ChangeWhereTheyLie(&f, all, n);
	unsigned run;
	const unsigned early = (memory.slots - 5) * per + 1, late = (memory.slots - 4) * per + 1;
	uint8_t* first = PeekRecs(f, late, &run);
	uint8_t* last = PeekRecs(f, early, &run);
	OpenRec(log, T("LOG"), 8, kLogFile);
	for (unsigned b = 0; b < 3; b++)
		ASSERT_EQ(Bytes(PeekRecs(log, b * per, &run), 8), Rec(b * per, 8)) << b;
	EXPECT_FALSE(fake::Files()["R"].blockwrites.empty()) << "no block of R was given up";
	ASSERT_EQ(Bytes(first, 8), all.substr(8 * late, 8));
	ASSERT_EQ(Bytes(last, 8), all.substr(8 * early, 8));
	for (uint8_t* p : {first, last}) {
		p[6] ^= 0x5A;
		MarkWritten(f, p);
	}
	all[8 * late + 6] ^= 0x5A;
	all[8 * early + 6] ^= 0x5A;
	CloseRec(log);
	ChangeWhereTheyLie(&f, all, n);
	CloseRec(f);
	EXPECT_TRUE(Same(OnDisk("R"), all));
}

// --- Files read where they lie (platform/records/mapped.h) ---

// A log of three blocks of maps and part of a fourth, of 8-byte records:
// a map holds half a megabyte of whole records.
constexpr unsigned kMapRecs = 512 * 1024 / 8;

class Mapped : public ::testing::TestWithParam<Memory> {
protected:
	const unsigned n = 3 * kMapRecs + 100;
	void SetUp() override
	{
		FakeMemory m = GetParam().memory;
		m.maps = true;
		fake::Reset(m);
		fake::Files()["LOG"].bytes = Recs(n, 8);
	}
	void TearDown() override { EXPECT_EQ(fake::Misuses(), std::vector<std::string>{}); }
};

INSTANTIATE_TEST_SUITE_P(Memories, Mapped, ::testing::ValuesIn(kMemories), Name);

// Peeks from the first record to the last, each block's records in one run
// up to its end or the file's, and back over every block's edge: every
// record is the file's, the pointer of the peek before stays good, no
// block is read into the cache, no more than two maps are ever out, and
// none after the close.
TEST_P(Mapped, PeeksReadTheMapsAndNoBlock)
{
	RecFile f;
	OpenRec(f, T("LOG"), 8, kLogFile);
	for (unsigned k = 0; k < n;) {
		unsigned run;
		const uint8_t* p = PeekRecs(f, k, &run);
		ASSERT_EQ(run, std::min(kMapRecs - k % kMapRecs, n - k)) << k;
		ASSERT_EQ(Bytes(p, 8 * run), Recs(n, 8).substr(8 * k, 8 * run)) << k;
		k += run;
	}
	unsigned run, at = 0;
	const uint8_t* before = PeekRecs(f, 0, &run);
	for (unsigned k = kMapRecs - 1; k < n; k += kMapRecs / 2) {
		const uint8_t* p = PeekRecs(f, k, &run);
		ASSERT_EQ(Bytes(before, 8), Rec(at, 8)) << k;
		ASSERT_EQ(Bytes(p, 8), Rec(k, 8)) << k;
		before = p;
		at = k;
	}
	EXPECT_TRUE(fake::Files()["LOG"].blockreads.empty());
	EXPECT_LE(fake::MapsOut(), 2);
	SeekRec(f, n);
	EXPECT_TRUE(RecEof(f));
	CloseRec(f);
	EXPECT_EQ(fake::MapsOut(), 0);
}

// The records of the peek before stay where they lie across one peek of
// another block: the sort's pattern, on a file read where it lies.
TEST_P(Mapped, APointerOutlivesOnePeekOfAnotherBlock)
{
	RecFile f;
	OpenRec(f, T("LOG"), 8, kLogFile);
	unsigned run;
	const uint8_t* prev = PeekRecs(f, 0, &run);
	for (unsigned k = kMapRecs / 3; k < n; k += kMapRecs / 3) {
		const uint8_t* q = PeekRecs(f, k, &run);
		ASSERT_EQ(Bytes(prev, 8), Rec(k - kMapRecs / 3, 8)) << k;
		ASSERT_EQ(Bytes(q, 8), Rec(k, 8)) << k;
		prev = q;
	}
	CloseRec(f);
}

// A map refused, at the first block or a later one: the cache serves the
// file's peeks from then on, every record the file's, and the pointer of
// the peek before, from a map, stays good.
TEST_P(Mapped, ARefusedMapLeavesTheFileToTheCache)
{
	for (long refuse : {1, 2, 3}) {
		SCOPED_TRACE("map " + std::to_string(refuse) + " refused");
		FakeMemory m = GetParam().memory;
		m.maps = true;
		m.refuse = refuse;
		fake::Reset(m);
		fake::Files()["LOG"].bytes = Recs(n, 8);
		RecFile f;
		OpenRec(f, T("LOG"), 8, kLogFile);
		unsigned run;
		const uint8_t* prev = PeekRecs(f, 0, &run);
		for (unsigned k = 1; k < n; k += 997) {
			const uint8_t* q = PeekRecs(f, k, &run);
			ASSERT_EQ(Bytes(q, 8), Rec(k, 8)) << k;
			if (GetParam().memory.slots > 1) {
				ASSERT_EQ(Bytes(prev, 8), Rec(k < 997 ? 0 : k - 997, 8)) << k;
			}
			prev = q;
		}
		EXPECT_EQ(fake::Files()["LOG"].blockreads.empty(), refuse > 3);
		CloseRec(f);
		EXPECT_EQ(fake::MapsOut(), 0);
		EXPECT_EQ(fake::Misuses(), std::vector<std::string>{});
	}
}

// A file cut short by another process: the map of a block it no longer
// holds is a short read, at once; a cut inside the last block mapped,
// whose map may show zeroes where the file lost its bytes, is one at the
// file's end, before the end is reported; a failed query of the file's
// size stops with its code at the size.
TEST_P(Mapped, AFileThatShrinksIsAShortRead)
{
	for (int how = 0; how < 3; how++) {
		SCOPED_TRACE(how);
		Ended e = Alone([how, this] {
			RecFile f;
			OpenRec(f, T("LOG"), 8, kLogFile);
			unsigned run;
			PeekRecs(f, 0, &run);
			if (how == 0) {
				fake::Files()["LOG"].bytes.resize(8 * kMapRecs + 12);
				PeekRecs(f, 2 * kMapRecs, &run);
			} else if (how == 1) {
				PeekRecs(f, 3 * kMapRecs, &run);
				fake::Files()["LOG"].bytes.resize(8 * (n - 1));
				SeekRec(f, n);
				RecEof(f);
			} else {
				fake::SetFault({Call::kSize, fake::Calls(Call::kSize) + 1, false, 30});
				PeekRecs(f, kMapRecs, &run);
			}
		});
		ExpectStop(e, how == 2 ? 30 : 100, kLogFile, how == 2 ? kOpSize : kOpRead);
	}
}

// --- The layer's own checks (platform/util/check.h) ---

// A caller that breaks a rule of the seam, or a system beneath that breaks
// one of its own, is stopped at once with the rule named, before it reads
// another file's state, marks a block not its own or moves the blocks of
// an open file; these builds check every contract.
TEST(Checks, ABrokenRuleStopsTheRunAndNamesIt)
{
	// Each misuse dies in a fork of this single-threaded test, not in the
	// test program started again, which a cross build's emulator cannot do
	// by the program's own path.
	GTEST_FLAG_SET(death_test_style, "fast");
	struct Case {
		const char* name;
		std::function<void()> misuse;
		const char* rule;
	};
	const Case cases[] = {
		{"a file never opened", [] {
			 RecFile f;
			 RecCount(f);
		 },
			"os.h: a RecFile that an open or a create set"},
		{"a read after the close", [] {
			 RecFile f;
			 CreateRec(f, T("R"), 5, kTallyFile);
			 CloseRec(f);
			 char b[5];
			 ReadRecs(f, b, 1);
		 },
			"os.h: an operation on a record file that is open"},
		{"a mark outside the blocks peeked", [] {
			 RecFile f;
			 CreateRec(f, T("R"), 5, kTallyFile);
			 WriteRecs(f, "AAAAA", 1);
			 uint8_t elsewhere[5] = {};
			 MarkWritten(f, elsewhere);
		 },
			"os.h: MarkWritten points into a record that PeekRecs gave"},
		{"a system that shrinks the cache under an open file", [] {
			 RecFile a, b;
			 CreateRec(a, T("A"), 5, kTallyFile);
			 WriteRecs(a, "AAAAA", 1);
			 fake::Reset({1, 8, false, 0});
			 CreateRec(b, T("B"), 5, kConfigFile);
		 },
			"cache rule 8"},
	};
	for (const Case& c : cases) {
		fake::Reset({4, 24, false, 0});
		EXPECT_DEATH(c.misuse(), std::string("varnoxel: broken contract: .*") + c.rule) << c.name;
	}
}

// --- The policy ---

class Policy : public ::testing::TestWithParam<bool> {
protected:
	void SetUp() override {}
	void TearDown() override { EXPECT_EQ(fake::Misuses(), std::vector<std::string>{}); }
	void Use(unsigned slots, unsigned bytes)
	{
		fake::Reset({slots, bytes, GetParam(), 4});
	}
};

INSTANTIATE_TEST_SUITE_P(Views, Policy, ::testing::Values(false, true),
	[](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Copied" : "Slots"; });

// A scan from the first record of a file larger than the cache, as every
// lookup makes: four slots, blocks of one record, five blocks. The cache
// gives up the block used most recently other than the one of the access
// before, so each scan reads one or two blocks, each block once in three
// scans: 0 to 4 are written, and 2 is given up for 4; the first scan
// reads 2 for 0; the second 0 for 3, and 3 for 1; the third 1 for 4, and
// 4 for 2, which leaves the cache as the first found it. A cache that gave
// up the oldest would read all five every time.
TEST_P(Policy, AScanPastTheCacheReadsOnlyWhatDoesNotFit)
{
	Use(4, 8);
	RecFile f;
	CreateRec(f, T("R"), 8, kTallyFile);
	for (unsigned i = 0; i < 5; i++)
		WriteRecs(f, Rec(i, 8).data(), 1);
	FlushRec(f);
	const std::vector<FileOff> kReads[3] = {{16}, {0, 24}, {8, 32}};
	for (int scan = 0; scan < 6; scan++) {
		fake::Files()["R"].blockreads.clear();
		for (unsigned k = 0; k < 5; k++) {
			unsigned run;
			EXPECT_EQ(Bytes(PeekRecs(f, k, &run), 8), Rec(k, 8));
		}
		EXPECT_EQ(fake::Files()["R"].blockreads, kReads[scan % 3]) << scan;
	}
	CloseRec(f);
}

// A memory of fewer than four slots or views would leave a run's log or
// tally without the two blocks of its own that PeekRecs keeps: it is no
// memory for the cache, refused before a file is opened or made.
TEST(Shapes, FewerThanFourSlotsOrViewsAreNoMemory)
{
	const FakeMemory kSmall[] = {
		{1, 8, false, 0},
		{3, 4096, false, 0},
		{2, 24, true, 2},
		{64, 24, true, 3},
	};
	for (const FakeMemory& m : kSmall) {
		SCOPED_TRACE(std::to_string(m.slots) + " slots, " + std::to_string(m.views) + " views");
		fake::Reset(m);
		fake::Files()["R"].bytes = Recs(3, 8);
		Ended e = Alone([] {
			RecFile f;
			CreateRec(f, T("W"), 8, kTallyFile);
		});
		ExpectStop(e, 8, kMemoryFile, kOpTake);
		EXPECT_EQ(e.calls[static_cast<int>(Call::kCreate)], 0);
		EXPECT_EQ(e.files.count("W"), 0u);
		e = Alone([] {
			RecFile f;
			OpenRec(f, T("R"), 8, kLogFile);
		});
		ExpectStop(e, 8, kMemoryFile, kOpTake);
		EXPECT_EQ(e.calls[static_cast<int>(Call::kOpen)], 0);
	}
}

// A file read through, as a run reads its log, keeps to the two slots of
// its views however many blocks it has and however many slots are free,
// and reads each block once.
TEST_P(Policy, AFileReadThroughKeepsToTwoSlots)
{
	Use(6, 16);
	fake::Files()["LOG"].bytes = Recs(40, 8);
	RecFile log;
	OpenRec(log, T("LOG"), 8, kLogFile);
	while (!RecEof(log)) {
		RecNo k = RecPos(log);
		unsigned run;
		PeekRecs(log, k, &run);
		SeekRec(log, k + run);
	}
	CloseRec(log);
	EXPECT_EQ(fake::SlotsUsed().size(), 2u);
	std::vector<FileOff> each;
	for (FileOff b = 0; b < 20; b++)
		each.push_back(16 * b);
	EXPECT_EQ(fake::Files()["LOG"].blockreads, each);
}

// The log read through beside a tally that takes the cache's other slots,
// every tally block looked at for each log record: the log's blocks go
// first, so the tally's stay and nothing of it is written or read again
// until the flush. Giving up the block used most recently of any file
// would give up the tally's.
TEST_P(Policy, ABlockReadThroughGoesFirst)
{
	Use(6, 16);
	fake::Files()["LOG"].bytes = Recs(40, 8);
	RecFile log, tally;
	OpenRec(log, T("LOG"), 8, kLogFile);
	CreateRec(tally, T("TALLY"), 8, kTallyFile);
	WriteRecs(tally, Recs(8, 8).data(), 8);
	while (!RecEof(log)) {
		RecNo k = RecPos(log);
		unsigned run;
		PeekRecs(log, k, &run);
		SeekRec(log, k + run);
		for (unsigned i = 0; i < run; i++) {
			for (unsigned j = 0; j < 8; j += 2) {
				unsigned r;
				uint8_t* q = PeekRecs(tally, j, &r);
				q[7]++;
				MarkWritten(tally, q);
			}
		}
	}
	EXPECT_EQ(fake::Files()["TALLY"].blockreads, std::vector<FileOff>{});
	EXPECT_EQ(fake::Files()["TALLY"].blockwrites, std::vector<FileOff>{});
	EXPECT_EQ(fake::Files()["LOG"].blockreads.size(), 20u);
	CloseRec(log);
	CloseRec(tally);
	EXPECT_EQ(fake::Files()["TALLY"].blockwrites, (std::vector<FileOff>{0, 16, 32, 48}));
}

// A cache of many slots finds every block it holds, however many of them
// lie in one chain: blocks 0 to 99 and 300 to 399 of a file read where
// they lie, in turn, on a cache of 256 slots, whose chains go by the block
// number modulo a power of two. Each block is read once, then found, its
// bytes its own. Blocks 100 to 299 read after them take the 56 free slots
// and then, one after another, the slot of the block used most recently:
// the 200 blocks read first stay, and are found again.
TEST_P(Policy, ACacheOfManySlotsFindsEveryBlockItHolds)
{
	Use(256, 8);
	fake::Files()["R"].bytes = Recs(400, 8);
	RecFile f;
	OpenRec(f, T("R"), 8, kLogFile);
	std::vector<unsigned> order;
	for (unsigned i = 0; i < 100; i++) {
		order.push_back(i);
		order.push_back(399 - i);
	}
	std::vector<FileOff> first;
	for (unsigned b : order)
		first.push_back(8 * b);
	for (int pass = 0; pass < 3; pass++) {
		for (unsigned b : order) {
			unsigned run;
			ASSERT_EQ(Bytes(PeekRecs(f, b, &run), 8), Rec(b, 8)) << pass << ": " << b;
		}
		EXPECT_EQ(fake::Files()["R"].blockreads, first) << pass;
	}
	for (unsigned b = 100; b < 300; b++) {
		unsigned run;
		ASSERT_EQ(Bytes(PeekRecs(f, b, &run), 8), Rec(b, 8)) << b;
	}
	for (unsigned b : order) {
		unsigned run;
		ASSERT_EQ(Bytes(PeekRecs(f, b, &run), 8), Rec(b, 8)) << b;
	}
	EXPECT_EQ(fake::Files()["R"].blockreads.size(), 400u);
	CloseRec(f);
}

// --- A fault at every raw call of a run ---

// The run's pattern on a small board: the configuration read whole; the
// log read through, its records where they lie, while the tally counts
// their keys, raised where they lie or added; a flush; a bubble sort of
// the tally through two pointers; a flush; the tally read back, closed
// and deleted. g_note says whether the tally was made and deleted, whether
// anything read went wrong, and what the tally must hold after the last
// operation that completed.
constexpr unsigned kLogRecs = 24, kKeys = 6;

uint8_t Key(unsigned i)
{
	return static_cast<uint8_t>((i * 5 + i / 4) % kKeys);
}

std::string LogFixture()
{
	std::string log;
	for (unsigned i = 0; i < kLogRecs; i++) {
		std::string r = Rec(i, 8);
		r[0] = static_cast<char>(Key(i));
		log += r;
	}
	return log;
}

struct Shadow {
	bool created = false, erased = false, wrong = false;
	std::string tally;
	void Note() const
	{
		g_note = std::string(1, created) + char(erased) + char(wrong) + tally;
	}
};

void Count(RecFile& tally, Shadow& sh, uint8_t key)
{
	RecNo n = RecCount(tally);
	for (RecNo k = 0; k < n;) {
		unsigned run;
		uint8_t* p = PeekRecs(tally, k, &run);
		for (unsigned i = 0; i < run; i++) {
			if (p[8 * i] != key)
				continue;
			p[8 * i + 1]++;
			MarkWritten(tally, p + 8 * i);
			sh.tally[8 * (k + i) + 1]++;
			sh.Note();
			return;
		}
		k += run;
	}
	uint8_t r[8] = {key, 1};
	SeekRec(tally, n);
	WriteRecs(tally, r, 1);
	sh.tally += Bytes(r, 8);
	sh.Note();
}

void Sort(RecFile& tally, Shadow& sh)
{
	RecNo n = RecCount(tally);
	for (RecNo last = n - 1; last > 0; last--) {
		for (RecNo j = 0; j < last; j++) {
			unsigned run;
			uint8_t* p = PeekRecs(tally, j, &run);
			uint8_t* q = PeekRecs(tally, j + 1, &run);
			if (p[1] <= q[1])
				continue;
			uint8_t c[8];
			memcpy(c, p, 8);
			memcpy(p, q, 8);
			memcpy(q, c, 8);
			MarkWritten(tally, p);
			MarkWritten(tally, q);
			std::swap_ranges(&sh.tally[8 * j], &sh.tally[8 * j + 8], &sh.tally[8 * j + 8]);
			sh.Note();
		}
	}
}

void Workload()
{
	Shadow sh;
	sh.Note();
	RecFile config, log, tally;
	OpenRec(config, T("CONFIG"), 1, kConfigFile);
	char c[30];
	ReadRecs(config, c, sizeof c);
	sh.wrong = std::string(c, sizeof c) != Recs(40, 1).substr(0, sizeof c);
	CloseRec(config);
	OpenRec(log, T("LOG"), 8, kLogFile);
	CreateRec(tally, T("TALLY"), 8, kTallyFile);
	sh.created = true;
	sh.Note();
	while (!RecEof(log)) {
		RecNo k = RecPos(log);
		unsigned run;
		const uint8_t* r = PeekRecs(log, k, &run);
		SeekRec(log, k + run);
		for (unsigned i = 0; i < run; i++) {
			sh.wrong = sh.wrong || r[8 * i] != Key(k + i);
			Count(tally, sh, Key(k + i));
		}
	}
	FlushRec(tally);
	CloseRec(log);
	Sort(tally, sh);
	FlushRec(tally);
	for (RecNo k = 0; k < RecCount(tally); k++) {
		char r[8];
		SeekRec(tally, k);
		ReadRecs(tally, r, 1);
		sh.wrong = sh.wrong || std::string(r, 8) != sh.tally.substr(8 * k, 8);
	}
	sh.Note();
	CloseRec(tally);
	EraseRec(tally);
	sh.erased = true;
	sh.Note();
}

class Faults : public ::testing::TestWithParam<bool> {
protected:
	void SetUp() override
	{
		fake::Reset({5, 8, GetParam(), 4});
		fake::Files()["CONFIG"].bytes = Recs(40, 1);
		fake::Files()["LOG"].bytes = LogFixture();
	}
};

INSTANTIATE_TEST_SUITE_P(Views, Faults, ::testing::Values(false, true),
	[](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Copied" : "Slots"; });

uint16_t FileOf(const std::string& name)
{
	return name == "CONFIG" ? kConfigFile : name == "LOG" ? kLogFile
							      : kTallyFile;
}

// Every call of every kind fails in turn, once or from then on, with an
// error or by moving half its bytes: the run stops there, with that code,
// at that file and operation, and the stop leaves the tally as the run had
// made it, unless the failure was of a write that fails again at the stop.
TEST_P(Faults, EveryCallOfARun)
{
	Ended clean = Alone(Workload);
	ASSERT_FALSE(clean.stopped) << clean.code;
	ASSERT_EQ(clean.note.substr(0, 3), std::string("\1\1\0", 3));
	ASSERT_EQ(clean.misuses, std::vector<std::string>{});
	const uint16_t kOps[kCallKinds] = {kOpOpen, kOpCreate, kOpSize, kOpRead, kOpWrite, kOpClose, kOpDelete};
	for (int kind = 0; kind < kCallKinds; kind++) {
		Call call = static_cast<Call>(kind);
		bool moves = call == Call::kRead || call == Call::kWrite;
		EXPECT_GT(clean.calls[kind], 0) << kind;
		for (long n = 1; n <= clean.calls[kind]; n++) {
			for (bool persistent : {false, true}) {
				for (int code : {71 + kind, 0}) {
					if (code == 0 && !moves)
						continue;
					SCOPED_TRACE("kind " + std::to_string(kind) + " call " + std::to_string(n) +
						     (persistent ? " from then on" : " once") + " code " + std::to_string(code));
					fake::SetFault({call, n, persistent, code});
					Ended e = Alone(Workload);
					int want = code != 0 ? code : call == Call::kRead ? 100
											  : 101;
					ExpectStop(e, want, FileOf(e.faulted), kOps[kind]);
					ASSERT_GE(e.note.size(), 3u);
					EXPECT_EQ(e.note[2], '\0') << "a record read wrong";
					bool made = e.note[0] && !e.note[1];
					EXPECT_EQ(e.files.count("TALLY"), made ? 1u : 0u);
					if (made && !(persistent && call == Call::kWrite)) {
						EXPECT_TRUE(Same(e.files["TALLY"], e.note.substr(3)));
					}
				}
			}
		}
	}
	fake::SetFault({});
}

}  // namespace
