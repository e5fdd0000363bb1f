// What each system gives the fatal stop (os.h's Fatal), which is written
// once for all of them (platform/common/fatal.cpp): the stop writes back
// what the record files hold, makes the runtime error line, and then asks
// the system to write it and to end the process.
//
// Freestanding: this header needs no standard library.
#pragma once

// Writes the runtime error line to standard output as far as it goes:
// nothing is left to report a failure to. Where standard output is one
// of the run's own files, or was closed when the run began, the line is
// written nowhere.
void StopLine(const char* line, unsigned n);

// Ends the process with the stop's code.
[[noreturn]] void StopExit(int code);

// Whether the fatal stop has begun: a failure while it writes back (DOS
// moves extended memory then) comes back into it, and is let go.
bool Stopping();
