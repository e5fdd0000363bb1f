// What the fakes that run a program in front of a part of the system
// share (FAKEXMS.EXE, FAKEDOS.EXE): their own words first on the command
// tail, then the program to run and its tail.
#pragma once

// The next blank-separated word of the command tail into out, NUL-ended;
// empty past the last.
void TailWord(char* out, unsigned max);

// The word as a number in base 10 or 16.
unsigned WordNumber(const char* word, unsigned base);

// Ends with status 255 and "who: what" on standard output.
[[noreturn]] void FrontFail(const char* who, const char* what);

// Runs the program at path with what is left of the tail, its blank
// before it kept, install called before and remove after, and ends with
// the program's exit status.
[[noreturn]] void RunRest(const char* who, const char* path, void (*install)(), void (*remove)());
