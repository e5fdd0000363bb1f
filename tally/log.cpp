#include "tally/log.h"

#include <algorithm>

RecFile g_log;
DownloadRecord g_logrec;

void OpenLog(const std::string& path)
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

std::string RecordPath(const DownloadRecord& r)
{
	size_t n = std::min<size_t>(r.b[kLogPathLen], kLogPathMax);
	return std::string(reinterpret_cast<const char*>(r.b + kLogPath), n);
}

std::string ExtractFileName(const std::string& path)
{
	size_t p = path.size();
	while (p > 0 && path[p - 1] != '\\')
		p--;
	return path.substr(p);
}
