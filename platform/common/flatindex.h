// Index memory (os.h) for the systems that address their memory as it
// lies, Linux and Windows: one array of slots that the system gives,
// sized from the work (os.h's SizeWork) up to a cap, written once
// (platform/common/flatindex.cpp). Its size before any sizing and its cap
// are a setting that tests change.
#pragma once

#include <stddef.h>

#include "platform/os.h"
#include "platform/records/sizes.h"

// The slots that takes from now on give (os.h's TakeIndex), both before
// any sizing and as the cap on a sizing; 0 gives none.
void SetIndexSlots(size_t n);
void DefaultIndexSlots();

// How many of the slots a take gives count as lying in memory (os.h's
// NearIndexSlots), as on DOS, where the rest lie in a file; 0: all, the
// default.
void SetNearIndexSlots(size_t n);

// The index's bytes: those of a take before any sizing, and its cap.
size_t IndexBytes();
size_t IndexCapBytes();

// What each system gives: what os.h's SizeWork was told last; and slots
// slots of memory, all zero, or null when the system has not the memory.
const WorkSize& Sizing();
RecNo* IndexMemory(size_t slots);
