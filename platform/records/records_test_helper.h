// What tests look into of the record files' cache (platform/records/
// records.cpp), and no run of the program does. Only the tests and
// platform/records/records.cpp include this header.
//
// Freestanding: this header needs no standard library.
#pragma once

#include <stdint.h>

#include "platform/os.h"

// True when f's cache holds writes not yet on disk.
bool HoldsWrites(RecFile& f);

// How many blocks f has read from the file since its open.
uint32_t BlocksRead(RecFile& f);
