// The index's slots past conventional memory, on a machine without XMS: a
// scratch file beside the tally (platform/dos/index.cpp).
#pragma once

#include <stdint.h>

#include "platform/os.h"
#include "platform/records/raw.h"

// Creates the scratch file for slots slots, under a name no file has, and
// fills it with zeros from the bytes at seg:0, n of them (zero). False,
// and no file, where DOS will not: no name free, no handle, a full disk.
bool MakeIndexFile(uint32_t slots, uint16_t seg, uint16_t n);

// Zeroes the file again, from seg:0 as above.
void ZeroIndexFile(uint16_t seg, uint16_t n);

// Whether the file is there.
bool IndexFileMade();

// Slot i of the file, the file's own numbering.
RecNo FileSlot(uint32_t i);
void SetFileSlot(uint32_t i, RecNo v);

// Closes and deletes the file: on every way out of the program. Returns
// kDosOk, or the DOS code of the delete's failure, else of the close's,
// with its step.
RawFailure DropIndexFile();
