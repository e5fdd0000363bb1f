// The host's data directory, from the node configuration file.
//
// config.<node> in the host's home directory (DESIRE, else SYSTEM); at
// least 10,000 bytes, of which exactly the first 10,000 are read:
//   offset 0     723 bytes  host data, not used here
//   offset 723   1 byte     L, length of the data directory (0 to 255)
//   offset 724   L bytes    the data directory
//   offset 724+L            host data, up to byte 9,999
#pragma once

#include "platform/os.h"

constexpr unsigned kConfigSize = 10000;
constexpr unsigned kConfigDirLen = 723;
constexpr unsigned kConfigDir = 724;

// The data directory of node as the host stored it, into dir. Ends the run
// with the usage stop when neither DESIRE nor SYSTEM is set.
void ReadDataDirectory(const Text& node, Text& dir);
