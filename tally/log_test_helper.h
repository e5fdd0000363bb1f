// What tests look into of the download log (tally/log.cpp), and no run of
// the program does. Only the tests and tally/log.cpp include this header.
//
// Freestanding: this header needs no standard library.
#pragma once

#include "platform/os.h"

// The log's record file, whose cache the tests look into
// (platform/records/records_test_helper.h).
RecFile& LogFile();
