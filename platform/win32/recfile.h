// Record files on Windows: the hooks that tests use to shape the cache
// (platform/records.h), and the system's memory beneath it.
#pragma once

#include <stddef.h>

#include "platform/records.h"

// The cache shape of files opened from now on, once no record file is
// open: slots blocks of about blockbytes bytes each (at least one record,
// at least two slots) for a work file, beside the two of a file opened for
// reading.
void SetCacheShape(size_t slots, size_t blockbytes);
void DefaultCacheShape();

// Zeroed memory from the system, null when it has none; and its return.
void* TakeMemory(size_t bytes);
void GiveMemory(void* p);
