#include "tally/log.h"

RecFile g_log;
DownloadRecord g_logrec;

void OpenLog(const Text& path)
{
	OpenRec(g_log, path, kLogRecordSize, kLogFile);
}

bool LogAtEnd()
{
	return RecEof(g_log);
}

void ReadLogRecord()
{
	ReadRecs(g_log, g_logrec.b, 1);
}

Span NextLogName()
{
	RecNo k = RecPos(g_log);
	if (k == RecCount(g_log))
		ReadLogRecord();
	unsigned run;
	const uint8_t* r = PeekRecs(g_log, k, &run);
	SeekRec(g_log, k + 1);
	return ExtractFileName(RecordPath(r));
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
