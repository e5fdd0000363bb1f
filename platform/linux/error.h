// Translation of Linux errors into the DOS error codes that the run's exit
// status and runtime error line report, so that every status keeps one
// meaning whatever the host system.
#pragma once

#include <string>

#include "platform/util/where.h"

// The DOS code for errno err raised by an operation on the resolved Linux
// path (empty when the operation had no path). ENOENT needs the path: it
// is "file not found" when the file's directory exists and "path not
// found" when it does not. EIO is a write fault on a write and a read
// fault otherwise.
DosCode DosError(int err, const std::string& path, bool writing);
