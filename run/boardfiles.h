// The names of the board's own files: the download log and the node
// configurations. The run reads them and never writes one.
#pragma once

#include "platform/os.h"

constexpr const char* kLogName = "download.dat";
constexpr const char* kConfigName = "config.";

// True when the file name of path (what follows its last "\", "/" or
// drive colon) is the log's name, or a node configuration's: the
// configuration name and a text that the node rule accepts. Letters match
// in either case, as DOS matches them.
bool IsBoardFileName(const Text& path);
