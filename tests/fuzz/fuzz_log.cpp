// Fuzz target: arbitrary bytes as the download log, read as the program
// reads it, through name extraction, the tally, the ranking and the
// bulletin rows. A log whose length is not a whole number of records stops
// with 100 at its read, as it must, once its whole records are counted;
// any other stop, and any broken check, is a finding (tests/fuzz/stop.h).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "bulletin/bulletin.h"
#include "platform/linux/runfiles.h"
#include "platform/os.h"
#include "platform/records/writeback.h"
#include "platform/hosted/sizing_test_helper.h"
#include "tally/index.h"
#include "tally/log.h"
#include "tally/rank.h"
#include "tally/tally.h"
#include "tests/fuzz/scratch.h"
#include "tests/fuzz/stop.h"

static void Check(bool ok, const char* what)
{
	if (!ok) {
		fprintf(stderr, "broken: %s\n", what);
		abort();
	}
}

static Text ToText(const std::string& s)
{
	Text t;
	SetText(t, s.data(), static_cast<unsigned>(s.size()));
	return t;
}

struct Reading {
	const uint8_t* data;
	size_t counted;	 // records taken from the log
};

// The program's reading loop, each name held to the one that the input's
// own record gives.
static void CountLog(void* arg)
{
	Reading& r = *static_cast<Reading*>(arg);
	while (!LogAtEnd()) {
		Span name = NextLogName();
		const uint8_t* rec = r.data + r.counted * kLogRecordSize;
		Span path = RecordPath(rec);
		Check(path.p == rec + 1 && path.n <= kLogPathMax, "path within the record");
		Span want = ExtractFileName(path);
		Check(want.p >= path.p && want.p + want.n == path.p + path.n, "name ends the path");
		Check(memchr(want.p, '\\', want.n) == nullptr, "name holds no backslash");
		Check(name.n == want.n && memcmp(name.p, want.p, want.n) == 0, "the log's name is the record's");
		CountDownload(name);
		r.counted++;
	}
}

// Each ranking row has its fixed codes and two more for each listed rank,
// and no control byte: a name's "@" and controls are marked in its cell.
static void CheckRows(RecNo records)
{
	for (unsigned i = 1; i <= 10; i++) {
		RankedEntry a = RankEntry(i), b = RankEntry(i + 10);
		Text row;
		RankingRow(row, i, a, b);
		size_t absent = (i > records) + (i + 10 > records);
		Check(row.len == 132 - 8 * absent, "row length");
		size_t codes = 0;
		for (unsigned k = 0; k < row.len; k++) {
			unsigned char c = static_cast<unsigned char>(row.c[k]);
			Check(c >= 32 && c != 127, "no control byte in a row");
			codes += c == '@';
		}
		Check(codes == 10 + 2 * (2 - absent), "a row's only codes are its own");
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	// The log and the tally go in a scratch directory (tests/fuzz/scratch.h).
	static std::string scratch;
	if (scratch.empty()) {
		scratch = MakeScratch("log");
		Check(!scratch.empty(), "scratch directory");
		atexit([] {
			unlink((scratch + "/download.dat").c_str());
			rmdir(scratch.c_str());
		});
		// A small cache, so that blocks come and go: two blocks, each of
		// two log records or twenty tally records.
		SetCacheShape(2, 2 * kLogRecordSize);
	}
	ForgetRunFiles();
	std::string log = scratch + "/download.dat";
	FILE* f = fopen(log.c_str(), "wb");
	Check(f != nullptr && fwrite(data, 1, size, f) == size && fclose(f) == 0, "the log written");
	CreateRec(TallyFile(), ToText(scratch + "/varnoxel.1"), kTallyRecordSize, kTallyFile);
	// The lookup over it, as CreateTally starts it.
	StartIndex(TallyFile());
	OpenLog(ToText(log));
	Reading r = {data, 0};
	bool stopped = RunToStop(CountLog, &r, kDosShortRead, {kLogFile, kOpRead});
	size_t n = size / kLogRecordSize;
	Check(stopped == (size % kLogRecordSize != 0), "a cut log, and only a cut log, stops");
	Check(r.counted == n, "every whole record counted");
	CloseLog();
	RecNo records = RecCount(TallyFile());
	Check(records <= n, "no more records than downloads");
	SortTally();
	unsigned total = 0, last = 0;
	for (RecNo k = 0; k < records; k++) {
		SeekRec(TallyFile(), k);
		TallyRecord t;
		ReadRecs(TallyFile(), t.b, 1);
		Check(t.b[kTallyNameLen] <= kTallyNameMax, "name length");
		unsigned c = TallyCount(t.b);
		Check(c >= 1 && c >= last, "ascending counts of at least 1");
		last = c;
		total += c;
	}
	// A name's count stops at 65,535, so only a count there may hold fewer.
	Check(total == n || last == kTallyCountMax, "every download counted once");
	CheckRows(records);
	CloseTally();
	DeleteTally();
	return 0;
}
