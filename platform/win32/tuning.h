// Record files on Windows: the hooks that tests use to shape the cache
// (platform/records/writeback.h).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/common/flatindex.h"
#include "platform/records/sizes.h"
#include "platform/records/writeback.h"

// The cache shape of files opened from now on, once no record file is
// open: slots blocks of about blockbytes bytes each (at least one record,
// at least two slots) for a work file, beside the two of a file opened for
// reading. The setting is both the shape before any sizing (os.h's
// SizeWork) and the cap on the shape a sizing gives.
void SetCacheShape(size_t slots, size_t blockbytes);
void DefaultCacheShape();
