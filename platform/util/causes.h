// The fatal stop's words for the operator (platform/common/fatal.cpp):
// what the file of a location is, and the cause of a code there.
//
// One table for every system (causes.cpp). Each code that a run can stop
// with has an entry; before it stand the entries for the code at one
// location, or for a reason of the program's own refusal (os.h's Refuse),
// where that says more than the code alone. The first entry that fits
// gives the words, so that a new stop is worded by a new entry, in its
// place before the code's own.
//
// Freestanding: this header needs no standard library.
#pragma once

#include "platform/util/where.h"

// The words for file ("download log") into out, at most room bytes and no
// NUL; returns their length.
unsigned FileWords(FileCode file, char* out, unsigned room);

// The cause of code at where, refused for why (kWhyNone: the system's
// failure), into out as FileWords does ("read short, the log ends inside a
// record"). A code of no entry is "error" and its number.
unsigned CauseWords(DosCode code, Where where, Why why, char* out, unsigned room);
