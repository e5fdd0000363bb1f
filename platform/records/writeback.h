// What the record layer gives besides platform/os.h's record files: the
// fatal stop's write-back, for each system's Fatal, and what tests look
// into.
#pragma once

#include <stdint.h>

#include "platform/os.h"

// Writes back what the record files open now hold, as far as it goes: each
// file's blocks in order, up to the first write that fails. For the fatal
// stop, which reports nothing more.
void WriteBackAll();

// True when f's cache holds writes not yet on disk.
bool HoldsWrites(RecFile& f);

// How many blocks f has read from the file since its open.
uint32_t BlocksRead(RecFile& f);
