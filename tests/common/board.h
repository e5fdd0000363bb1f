// The boards that the DOSBox and Wine suites run the program on beside
// the Linux program: a board under C:\Bn whose CONFIG.1 (or the names
// given) names its data directory, whose DOWNLOAD.DAT holds the paths and
// then the bytes of tail.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "tools/hostsim.h"

struct Board {
	std::vector<std::string> paths;
	std::vector<std::string> configs = {"CONFIG.1"};
	size_t configsize = 10000;
	std::string tail;
	std::string data = "DATA";  // the data directory's name, as the configuration holds it
	std::string hostdata = "DATA";	// and as it stands on the host
};

inline Board Paths(std::vector<std::string> paths)
{
	Board b;
	b.paths = std::move(paths);
	return b;
}

inline Board Sample()
{
	return Paths(GeneratePaths(3000, 400, true, 9));
}

// A board whose configuration has another name or size.
inline Board Sample(std::vector<std::string> configs, size_t size = 10000)
{
	Board b = Sample();
	b.configs = std::move(configs);
	b.configsize = size;
	return b;
}

// A log cut short of its last record.
inline Board Cut()
{
	Board b = Paths({"C:\\A.ZIP", "C:\\B.ZIP", "C:\\A.ZIP"});
	b.tail = "cut";
	return b;
}

// Uploads named with the host's codes and a terminal's controls, and a
// code page 437 letter that stays: the bulletin shows them marked, the
// tally holds them as they are.
inline Board HostileNames()
{
	return Paths({"C:\\UP\\@CLS@.ZIP", "C:\\UP\\A\r\nNO CARRIER", "C:\\UP\\@X00@X00.ZIP",
		"C:\\UP\\@CLS@.ZIP", "C:\\UP\\\x1b[2J\x07\x08\x7f", "C:\\UP\\CAF\x82.ZIP",
		"C:\\UP\\@X00@X00.ZIP", "C:\\UP\\@CLS@.ZIP"});
}
