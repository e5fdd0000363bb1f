// Fuzz target: arbitrary bytes as download records, through name
// extraction, the tally, the ranking and the bulletin rows.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "bulletin/bulletin.h"
#include "platform/posix/inputs.h"
#include "platform/posix/recfile.h"
#include "tally/log.h"
#include "tally/rank.h"
#include "tally/tally.h"

static void Check(bool ok, const char* what)
{
	if (!ok) {
		fprintf(stderr, "broken: %s\n", what);
		abort();
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	// The tally goes in a scratch directory of its own; the fuzzer's
	// working directory, where its corpus may be, is left alone.
	static std::string scratch;
	if (scratch.empty()) {
		char dir[] = "/tmp/varnoxel-fuzz-XXXXXX";
		Check(mkdtemp(dir) != nullptr, "scratch directory");
		scratch = dir;
		atexit([] { rmdir(scratch.c_str()); });
		// A small cache, so that blocks come and go.
		SetCacheShape(2, 4 * kTallyRecordSize);
	}
	ForgetRunFiles();
	std::string path = scratch + "/varnoxel.1";
	Text tally;
	SetText(tally, path.data(), static_cast<unsigned>(path.size()));
	CreateRec(g_tally, tally, kTallyRecordSize, kTallyFile);
	size_t n = size / kLogRecordSize;
	for (size_t i = 0; i < n; i++) {
		memcpy(g_logrec.b, data + i * kLogRecordSize, kLogRecordSize);
		Span path = RecordPath(g_logrec);
		Check(path.p == g_logrec.b + 1 && path.n <= kLogPathMax, "path within the record");
		Span name = ExtractFileName(path);
		Check(name.p >= path.p && name.p + name.n == path.p + path.n, "name ends the path");
		Check(memchr(name.p, '\\', name.n) == nullptr, "name holds no backslash");
		CountDownload(name);
	}
	RecNo records = RecCount(g_tally);
	Check(records <= n, "no more records than downloads");
	SortTally();
	unsigned total = 0, last = 0;
	for (RecNo k = 0; k < records; k++) {
		SeekRec(g_tally, k);
		TallyRecord r;
		ReadRecs(g_tally, r.b, 1);
		Check(r.b[kTallyNameLen] <= kTallyNameMax, "name length");
		unsigned c = TallyCount(r.b);
		Check(c >= 1 && c >= last, "ascending counts of at least 1");
		last = c;
		total += c;
	}
	Check(total == n, "every download counted once");
	for (unsigned i = 1; i <= 10; i++) {
		RankedEntry a = RankEntry(i), b = RankEntry(i + 10);
		Text row;
		RankingRow(row, i, a, b);
		size_t len = row.len;
		size_t absent = (i > records) + (i + 10 > records);
		Check(len == 132 - 8 * absent, "row length");
	}
	CloseTally();
	DeleteTally();
	return 0;
}
