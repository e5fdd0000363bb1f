// Raw files on Linux (platform/raw.h): what the block memory's reads and
// writes go through.
#pragma once

#include "platform/raw.h"

DosCode WriteAt(int id, FileOff off, const uint8_t* buf, unsigned n, unsigned* put);
