// What each system gives os.h's text output where it is written once
// (platform/hosted/textout.cpp, Linux and Windows): handles of its own to
// the bulletin, standard output and the console, and the writes through
// them. Each call either does what it says or ends the run at where.
#pragma once

#include <stdint.h>

#include "platform/os.h"

// The system's own handle: a descriptor, or a Windows HANDLE.
typedef uintptr_t TextHandle;

// Creates the text file at path, as os.h's CreateText says, and returns
// its handle; a failure ends the run at {file, kOpCreate}.
TextHandle OpenText(const Text& path, FileCode file, NameRule refused);

// Standard output and the console, standard error.
TextHandle StdoutText();
TextHandle ConsoleText();

// Writes all n bytes at s, or ends the run.
void PutText(TextHandle h, const char* s, unsigned n, Where where);

// Closes the file that OpenText opened, or ends the run.
void CloseTextHandle(TextHandle h, Where where);
