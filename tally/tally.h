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

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/recfile.h"

constexpr size_t kTallyRecordSize = 15;
constexpr size_t kTallyNameLen = 0;
constexpr size_t kTallyName = 1;
constexpr size_t kTallyNameMax = 12;
constexpr size_t kTallyCount = 13;
constexpr unsigned kTallyCountMax = 65535;

constexpr uint16_t kTallyFile = 0x0003;

struct TallyRecord {
	uint8_t b[kTallyRecordSize];
};

extern RecFile g_tally;
extern TallyRecord g_tallyrec;

inline unsigned TallyCount(const uint8_t* r)
{
	return r[kTallyCount] | static_cast<unsigned>(r[kTallyCount + 1]) << 8;
}

inline void SetTallyCount(uint8_t* r, unsigned n)
{
	r[kTallyCount] = static_cast<uint8_t>(n & 0xFF);
	r[kTallyCount + 1] = static_cast<uint8_t>(n >> 8);
}

std::string TallyName(const uint8_t* r);

// Stores name (its first twelve characters) with count n in r.
void SetTallyRecord(uint8_t* r, const std::string& name, unsigned n);

// Creates the tally file for node, empty, replacing any file of that name.
void CreateTally(const std::string& node);

// Adds one download of name. A name longer than twelve characters counts
// as its first twelve, the most the record holds; a count stays at 65,535
// once it is there.
void CountDownload(const std::string& name);

// Writes every count held in the cache to the file.
void FlushTally();

void CloseTally();
void DeleteTally();
