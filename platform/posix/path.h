// From the program's DOS paths to Linux paths.
#pragma once

#include <string>

#include "platform/os.h"

// Sets *path to the Linux path for the DOS path dos and returns 0, or
// returns "path not found" for a path that lost characters to the
// 255-character limit, that names a drive no variable maps, or that holds
// a NUL byte, which no Linux name can: the system would read it only up to
// there, which names another file. Memory for the path may run out
// (std::bad_alloc).
DosCode ResolvePath(const Text& dos, std::string* path);

// The same, ending the run with the code at where.
std::string Resolve(const Text& dos, Where where);
