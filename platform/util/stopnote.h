// What the fatal stop's console line needs to know of the run, kept as it
// goes (platform/common/fatal.cpp): the name by which the system uses each
// file, and whether the console's line is open. The record layer and the
// systems tell it.
//
// Freestanding: this header needs no standard library.
#pragma once

#include "platform/util/where.h"

// Names the file of a location: the n bytes at name, the path as the
// system uses it (DOS's canonical name, the Linux path with its drive
// mapped and its names matched, the DOS path that Windows was given), or,
// before the system has made its own, the path as the run gave it. A file
// never named has no path in the line.
//
// The bytes are copied, as far as the stop's line takes them, but on DOS,
// whose data segment has no room for the copies: there they must stay
// where they lie for as long as the file is in use, being opened or
// created, open, closed but not yet deleted, which is as long as a stop can
// name it (the canonical names in the run's files, the path given while
// its open is made).
void NameFile(FileCode file, const char* name, unsigned n);

// The name last given to file, and in *n its length; 0 when none was.
const char* FileName(FileCode file, unsigned* n);

// Each system's console writes pass here, so that the stop knows whether
// a phase line stands open, without its line end ("*** reading datafile
// .. ").
void NoteConsole(const char* s, unsigned n);
bool ConsoleLineOpen();
