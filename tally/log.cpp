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

void CloseLog()
{
	CloseRec(g_log);
}

Span RecordPath(const DownloadRecord& r)
{
	unsigned n = r.b[kLogPathLen];
	return {r.b + kLogPath, n < kLogPathMax ? n : kLogPathMax};
}

Span ExtractFileName(Span path)
{
	unsigned p = path.n;
	while (p > 0 && path.p[p - 1] != '\\')
		p--;
	return {path.p + p, path.n - p};
}
