// The model of the ranking that the sort's tests hold the program to: the
// bubble sort of the tally file, every pass of it, written out here on the
// file's bytes, with the record layout's offsets written out too.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

namespace bubble {

constexpr size_t kRec = 15;

// A tally record as the program writes it: the name's length (offset 0),
// the name and zeros to twelve bytes (1 to 12), the count little-endian
// (13 and 14).
inline std::string Record(const std::string& name, unsigned count)
{
	std::string r(kRec, '\0');
	r[0] = static_cast<char>(name.size());
	r.replace(1, name.size(), name);
	r[13] = static_cast<char>(count & 0xFF);
	r[14] = static_cast<char>(count >> 8 & 0xFF);
	return r;
}

inline unsigned Count(const std::string& tally, size_t k)
{
	return static_cast<unsigned char>(tally[k * kRec + 13]) |
	       static_cast<unsigned char>(tally[k * kRec + 14]) << 8;
}

// For i from n - 2 down to 0, and within that for j from 0 up to i,
// records j and j + 1 change places where j's count is the greater.
inline std::string Sorted(std::string tally)
{
	size_t n = tally.size() / kRec;
	for (size_t i = n < 2 ? 0 : n - 1; i-- > 0;)
		for (size_t j = 0; j <= i; j++)
			if (Count(tally, j) > Count(tally, j + 1))
				std::swap_ranges(tally.begin() + j * kRec, tally.begin() + (j + 1) * kRec,
					tally.begin() + (j + 1) * kRec);
	return tally;
}

}  // namespace bubble
