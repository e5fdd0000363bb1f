// The tally file: downloads counted per file name, on disk only.
//
// "varnoxel." + node text in the current directory, a run of 15-byte
// TallyRecords in the order their names were first met in the log (until
// the ranking sorts them):
//   offset 0    1 byte     length of the name (0 to 12)
//   offset 1    12 bytes   the name; the bytes after its length are zero
//   offset 13   2 bytes    downloads, 16-bit unsigned, little-endian
// Each name has at most one record, and every count is at least 1. Only
// this program writes the file, always with the unused name bytes zero, so
// a name compares equal exactly when the first 13 bytes do.
#pragma once

#include <stdint.h>

#include "platform/os.h"
#include "tally/log.h"

constexpr unsigned kTallyRecordSize = 15;
constexpr unsigned kTallyNameLen = 0;
constexpr unsigned kTallyName = 1;
constexpr unsigned kTallyNameMax = 12;
constexpr unsigned kTallyCount = 13;
constexpr unsigned kTallyCountMax = 65535;

struct TallyRecord {
	uint8_t b[kTallyRecordSize];
};

// The tally's record file, open from CreateTally to DeleteTally: the
// lookup and the ranking read and write its records through it, and tests
// look into its cache (platform/records/records_test_helper.h).
RecFile& TallyFile();

inline unsigned TallyCount(const uint8_t* r)
{
	return r[kTallyCount] | static_cast<unsigned>(r[kTallyCount + 1]) << 8;
}

inline void SetTallyCount(uint8_t* r, unsigned n)
{
	r[kTallyCount] = static_cast<uint8_t>(n & 0xFF);
	r[kTallyCount + 1] = static_cast<uint8_t>(n >> 8);
}

// The name of record r, a damaged length above 12 read as 12.
Span TallyName(const uint8_t* r);

// Stores name (its first twelve characters) with count n in r.
void SetTallyRecord(uint8_t* r, Span name, unsigned n);

// Sizes the run's memory (os.h's SizeWork) for a tally of at most most
// records, before it is created: the cache's blocks for them, the index's
// slots (tally/index.h's IndexSlotsFor) and the ranking's work memory
// (tally/rank.h's WorkBytesFor).
void SizeTally(RecNo most);

// Creates the tally file for node, empty, replacing any file of that name.
void CreateTally(const Text& node);

// Adds one download of name. A name longer than twelve characters counts
// as its first twelve, the most the record holds; a count stays at 65,535
// once it is there. Its record is found through the lookup's index
// (tally/index.h), which the records it appends fill; the tally's records
// and their order are those of a scan from the first record.
void CountDownload(Span name);

// Adds the downloads that the log gives next (tally/log.h's
// NextLogRecords, to the end of a block), in the log's order, each as
// CountDownload does; the log is then past them. Where the system can bring
// memory nearer the processor, each download waits in a short ring, its
// record and its hash made once as it comes in: the index's slot of one
// far ahead, and the record that slot points to of one near ahead, are
// brought nearer while the downloads before them are counted, so that
// their waits on memory overlap. The counts are still made in the log's
// order, each once its download is next; the ring only looks ahead.
void CountNextDownloads();

// Writes every count held in the cache to the file.
void FlushTally();

void CloseTally();

// Deletes the tally, open or closed (EraseRec): open, its name goes while
// the run still holds it.
void DeleteTally();
