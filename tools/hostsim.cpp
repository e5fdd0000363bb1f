/*
 * Builds the fixture bytes in memory as strings and writes them out in one separate step. A log is
 * made by drawing paths from a seeded generator, turning each into a fixed-size record and joining
 * the records in order. Filler around the meaningful fields is a function of the offset alone, so
 * equal arguments give equal bytes.
 */
#include "tools/hostsim.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>

#include "run/datadir.h"
#include "tally/log.h"

std::string ConfigBytes(const std::string& datadir, size_t size)
{
	if (datadir.size() > 255)
		throw std::runtime_error("data directory longer than 255 characters");
	// Host data that is neither zero nor a plausible path, so that a reader
	// that strays from its field shows it.
	std::string b(std::max(size, kConfigDir + datadir.size()), '\0');
	// The mask leaves bit 7 of 0xA5 set, so each filler byte is 0x80 or above.
	for (size_t i = 0; i < b.size(); i++)
		b[i] = static_cast<char>(0xA5 ^ (i & 0x7F));
	b[kConfigDirLen] = static_cast<char>(datadir.size());
	memcpy(&b[kConfigDir], datadir.data(), datadir.size());
	// The buffer was made large enough for the whole directory; a smaller size cuts the field
	// short here.
	b.resize(size);
	return b;
}

// len is stored unchecked against text, so the two can disagree.
std::string RawLogRecord(uint8_t len, const std::string& text)
{
	std::string r(kLogRecordSize, '\0');
	r[kLogPathLen] = static_cast<char>(len);
	memcpy(&r[kLogPath], text.data(), std::min<size_t>(text.size(), kLogPathMax));
	// The host's own fields after the path.
	for (size_t i = kLogPath + text.size(); i < kLogRecordSize; i++)
		r[i] = static_cast<char>(i & 0x3F);
	return r;
}

std::string LogRecordBytes(const std::string& path)
{
	if (path.size() > kLogPathMax)
		throw std::runtime_error("path longer than 150 characters: " + path);
	return RawLogRecord(static_cast<uint8_t>(path.size()), path);
}

std::string LogBytes(const std::vector<std::string>& paths)
{
	std::string out;
	out.reserve(paths.size() * kLogRecordSize);
	for (const std::string& p : paths)
		out += LogRecordBytes(p);
	return out;
}

static std::string FileName(uint64_t i)
{
	static const char* const kExt[] = {"ZIP", "ARJ", "LZH", "EXE", "TXT", "GIF"};
	char name[32];
	// Number 7 gives F0000007.ARJ; names first repeat after 30,000,000.
	snprintf(name, sizeof name, "F%07llu.%s",
		static_cast<unsigned long long>(i % 10000000), kExt[i % 6]);
	return name;
}

std::vector<std::string> GeneratePaths(uint64_t downloads, uint64_t files,
	bool zipf, uint64_t seed)
{
	std::mt19937_64 rng(seed);
	std::vector<std::string> names(files);
	for (uint64_t i = 0; i < files; i++) {
		char dir[32];
		snprintf(dir, sizeof dir, "C:\\FILES\\AREA%02llu\\",
			static_cast<unsigned long long>(i % 40));
		names[i] = dir + FileName(i);
	}
	// Popularity goes by rank, and ranks are dealt to names at random.
	std::shuffle(names.begin(), names.end(), rng);
	std::vector<double> cdf(files);
	double sum = 0;
	for (uint64_t k = 0; k < files; k++) {
		sum += zipf ? 1.0 / static_cast<double>(k + 1) : 1.0;
		cdf[k] = sum;
	}
	std::uniform_real_distribution<double> u(0.0, sum);
	std::vector<std::string> out;
	out.reserve(downloads);
	for (uint64_t d = 0; d < downloads && files > 0; d++) {
		// With three Zipf files the running sums are 1, 1.5 and 1.83, so a draw of 1.2 picks index
		// 1.
		size_t k = static_cast<size_t>(
			std::upper_bound(cdf.begin(), cdf.end(), u(rng)) - cdf.begin());
		// Rounding can make a draw equal sum, which would index one past the end.
		out.push_back(names[std::min<size_t>(k, files - 1)]);
	}
	return out;
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
	FILE* f = fopen(path.c_str(), "wb");
	if (f == nullptr)
		throw std::runtime_error("create " + path + ": " + strerror(errno));
	size_t w = fwrite(bytes.data(), 1, bytes.size(), f);
	bool bad = w != bytes.size() || fflush(f) != 0;
	// Saved before fclose, which may overwrite errno.
	int err = errno;
	if (fclose(f) != 0 || bad)
		throw std::runtime_error("write " + path + ": " + strerror(bad ? err : errno));
}
