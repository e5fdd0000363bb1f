// What each system gives the fatal stop (os.h's Fatal), which is written
// once for all of them (platform/common/fatal.cpp): the stop writes back
// what the record files hold, makes the console's line and the runtime
// error line, and then asks the system to write them and to end the
// process. The system names its files for the console's line as it opens
// them (platform/util/stopnote.h).
//
// Freestanding: this header needs no standard library.
#pragma once

// Writes the n bytes of the stop's console line at s to the console as far
// as they go; a failure is let go, as nothing is left to report it to.
// Where the console is one of the run's own files, or was closed when the
// run began, the line is written nowhere.
void StopConsole(const char* s, unsigned n);

// Writes the n bytes of the runtime error line at line to standard output
// as far as they go, nothing being left to report a failure to, and ends
// the process with code. Where standard output is one of the run's own
// files, or was closed when the run began, the line is written nowhere.
[[noreturn]] void StopProcess(int code, const char* line, unsigned n);

// Whether the fatal stop has begun: a failure while it writes back (DOS
// moves extended memory then) comes back into it, and is let go.
bool Stopping();
