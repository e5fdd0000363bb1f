// Raw files on Linux (platform/records/raw.h): what the block memory's reads
// and writes go through.
#pragma once

#include "platform/records/raw.h"

int WriteAt(int id, FileOff off, const uint8_t* buf, unsigned n, unsigned* put);
