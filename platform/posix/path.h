// From the program's DOS paths to Linux paths.
#pragma once

#include <string>

#include "platform/os.h"

// The Linux path for the DOS path dos. A path that lost characters to the
// 255-character limit, or that names a drive no variable maps, is "path
// not found"; so is one that holds a NUL byte, which no Linux name can:
// the system would read it only up to there, which names another file.
// Memory for the path may run out (std::bad_alloc).
std::string Resolve(const Text& dos, Where where);
