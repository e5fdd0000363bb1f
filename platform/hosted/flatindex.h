// Index memory (os.h) for the systems that address their memory as it
// lies, Linux and Windows: one array of slots that the system gives,
// sized from the work (os.h's SizeWork) up to a cap, written once
// (platform/hosted/flatindex.cpp). Its size before any sizing, its cap and
// how much of it counts as lying in memory are settings that tests change
// (run/tuning.h).
#pragma once

#include <stddef.h>

#include "platform/os.h"
#include "platform/records/sizes.h"

// The index's bytes: those of a take before any sizing, and its cap.
size_t IndexBytes();
size_t IndexCapBytes();

// What each system gives: what os.h's SizeWork was told last; and slots
// slots of memory, all zero, or null when the system has not the memory.
const WorkSize& Sizing();
RecNo* IndexMemory(size_t slots);
