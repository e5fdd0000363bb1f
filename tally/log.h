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

#include <stdint.h>

#include "platform/os.h"

constexpr unsigned kLogRecordSize = 151;
constexpr unsigned kLogPathLen = 0;  // offset of L
constexpr unsigned kLogPath = 1;  // offset of the path
constexpr unsigned kLogPathMax = 150;

struct DownloadRecord {
	uint8_t b[kLogRecordSize];
};

// n bytes at p, where they lie in a record.
struct Span {
	const uint8_t* p;
	unsigned n;
};

void OpenLog(const Text& path);
bool LogAtEnd();

// The records the log holds, as its open found them.
RecNo LogRecords();

// The file name of the next record, taken where the record lies in the
// log's block; the log's position moves a block's records at a time. Only
// a cut last record is read as a record, whose short read stops the run.
Span NextLogName();
void CloseLog();

// The records that NextLogName would give next, up to the end of the
// block it takes them from, where they lie (*n of them, at least one),
// and the log is past them. The pointer stays good until the log's next
// operation. Only a cut last record is read as a record, whose short read
// stops the run.
const uint8_t* NextLogRecords(unsigned* n);

// The path of the record at r. A damaged length byte above 150 reads as
// 150, so that only the record's own bytes are taken.
Span RecordPath(const uint8_t* r);

inline Span RecordPath(const DownloadRecord& r)
{
	return RecordPath(r.b);
}

// Everything after the last "\" of path, or all of it when it has none.
Span ExtractFileName(Span path);

// The file name of the record at r: ExtractFileName(RecordPath(r)), found
// a word at a time, within the record's own bytes.
Span RecordName(const uint8_t* r);
