// Index memory (os.h) for the systems that address their memory as it
// lies, Linux and Windows: one array of slots that the system gives, as
// many as the sizing gives (platform/hosted/sizing.h), written once
// (platform/hosted/flatindex.cpp).
//
// Freestanding: this header needs no standard library.
#pragma once

#include <stddef.h>

#include "platform/os.h"

// What each system gives: slots slots of memory, all zero, or null when
// the system has not the memory.
RecNo* IndexMemory(size_t slots);
