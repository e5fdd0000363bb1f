// A simulated host installation: the node configuration file and the
// download log, written the way the board writes them, for the sample
// board, the tests and the benchmark.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The node configuration file's bytes: size bytes of host data with the
// data directory as a counted string at its offset. A directory longer
// than 255 characters is an error.
std::string ConfigBytes(const std::string& datadir, size_t size);

// One download record for path (at most 150 characters).
std::string LogRecordBytes(const std::string& path);

// One download record whose length byte is len and whose path bytes are
// text (at most 150 bytes): a damaged record, for the tests.
std::string RawLogRecord(uint8_t len, const std::string& text);

// Paths of downloads of files distinct names, popularity Zipf-distributed
// (rank k drawn with weight 1/k) or uniform; the same seed gives the same
// log.
std::vector<std::string> GeneratePaths(uint64_t downloads, uint64_t files,
	bool zipf, uint64_t seed);

// Writes bytes to the file at path; an error is thrown as a message.
void WriteFileBytes(const std::string& path, const std::string& bytes);

// The log of paths.
std::string LogBytes(const std::vector<std::string>& paths);
