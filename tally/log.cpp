#include "tally/log.h"

#include "tally/log_test_helper.h"

static RecFile g_log;

void OpenLog(const Text& path)
{
	OpenRec(g_log, path, kLogRecordSize, kLogFile);
}

// The records of the log's block that the reading loop has yet to take,
// where they lie; the log's position is already past them.
static const uint8_t* g_next;
static unsigned g_left;

bool LogAtEnd()
{
	return g_left == 0 && RecEof(g_log);
}

RecNo LogRecords()
{
	return RecCount(g_log);
}

RecFile& LogFile()
{
	return g_log;
}

// The record cut short at the log's end: its read stops the run.
static void ReadCutRecord()
{
	DownloadRecord r;
	ReadRecs(g_log, r.b, 1);
}

Span NextLogName()
{
	if (g_left == 0) {
		RecNo k = RecPos(g_log);
		if (k == RecCount(g_log))
			ReadCutRecord();
		g_next = PeekRecs(g_log, k, &g_left);
		SeekRec(g_log, k + g_left);
	}
	const uint8_t* r = g_next;
	g_next += kLogRecordSize;
	g_left--;
	return ExtractFileName(RecordPath(r));
}

Span LogNameAhead(unsigned ahead)
{
	if (ahead >= g_left)
		return {nullptr, 0};
	return ExtractFileName(RecordPath(g_next + ahead * kLogRecordSize));
}

void CloseLog()
{
	CloseRec(g_log);
}

Span RecordPath(const uint8_t* r)
{
	unsigned n = r[kLogPathLen];
	return {r + kLogPath, n < kLogPathMax ? n : kLogPathMax};
}

Span ExtractFileName(Span path)
{
	unsigned p = path.n;
	while (p > 0 && path.p[p - 1] != '\\')
		p--;
	return {path.p + p, path.n - p};
}
