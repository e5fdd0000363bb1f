// The maps of files that a run has out, for the systems that map them
// (platform/records/raw.h's RawMap), written once for Linux and Windows:
// where each lies, and where a fault of its bytes stops the run, so that a
// system's handler of a fault can tell a map's from any other.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/util/where.h"

struct MapEntry {
	uint8_t* base;	// null: a free entry
	size_t len;
	Where fault;
};

// An entry for a new map, or null where two for each file a run opens are
// out.
MapEntry* FreeMapEntry();

// The entry of the map whose bytes hold p, or null; safe in a handler of
// the fault that a read of p raised.
MapEntry* MapEntryAt(const void* p);
