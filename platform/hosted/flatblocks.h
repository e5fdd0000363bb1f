// Block memory that the program addresses as it lies (Linux, Windows): the
// slots are one run of memory that the system takes, and a view of a slot
// is the slot itself, so that a peek costs no copy. What stays the system's
// is how the memory is taken and the shape its settings give.
#pragma once

#include <stdint.h>

#include "platform/records/blocks.h"
#include "platform/records/raw.h"
#include "platform/util/where.h"

// The slots from now on: shape.slots of shape.bytes each at mem, or none
// (mem null).
void UseFlatBlocks(uint8_t* mem, const BlockShape& shape);

// The shape given last.
const BlockShape& FlatShape();

// Each flat system's raw write (platform/records/raw.h) of n bytes from buf
// at off; *put is set to the bytes stored: fewer when the disk is full.
DosCode WriteAt(int id, FileOff off, const uint8_t* buf, unsigned n, unsigned* put);
