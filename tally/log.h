// The host's download log, download.dat.
//
// A plain run of 151-byte DownloadRecords from byte 0, no header, no
// trailer; one record per download, appended by the host:
//   offset 0      1 byte     L, length of the path (0 to 150)
//   offset 1      L bytes    path as the host wrote it: drive, directories
//                            and file name, separated by "\"
//   offset 1 + L  150 - L    host data, not used here
// The log is only ever read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/recfile.h"

constexpr size_t kLogRecordSize = 151;
constexpr size_t kLogPathLen = 0;	// offset of L
constexpr size_t kLogPath = 1;		// offset of the path
constexpr size_t kLogPathMax = 150;

constexpr uint16_t kLogFile = 0x0002;

struct DownloadRecord {
	uint8_t b[kLogRecordSize];
};

extern RecFile g_log;
extern DownloadRecord g_logrec;

void OpenLog(const std::string& path);
bool LogAtEnd();

// Reads the next record into g_logrec.
void ReadLogRecord();
void CloseLog();

// The record's path. A damaged length byte above 150 reads as 150, so that
// only the record's own bytes are taken.
std::string RecordPath(const DownloadRecord& r);

// Everything after the last "\" of path, or all of it when it has none.
std::string ExtractFileName(const std::string& path);
