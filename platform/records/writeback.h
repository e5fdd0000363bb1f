// What the record layer gives besides platform/os.h's record files: the
// fatal stop's write-back, for the fatal stop (platform/common/fatal.cpp).
#pragma once

#include <stdint.h>

#include "platform/os.h"

// Writes back what the record files open now hold, as far as it goes: each
// file's blocks in order, up to the first write that fails. For the fatal
// stop, which reports nothing more.
void WriteBackAll();
