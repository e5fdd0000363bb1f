// Creating files safely where other accounts may write.
#pragma once

#include <string>

#include "platform/os.h"

// Creates a work file at the Linux path, empty, replacing what stands
// there, for reading and writing by this account only, and locks it for
// this run: a stale file is locked first, so that a file another run
// holds is never emptied or removed ("access denied"); then it is removed
// (a link itself, never what it points to) and the new file is made
// exclusively, without following links, so nothing is written through
// anything another account placed there. A directory, a device or a pipe
// at the path is refused ("access denied"), as is a stale file this
// account could not write. Sets *fd to the descriptor; returns 0 or the
// DOS code.
DosCode CreateWorkFile(const std::string& path, int* fd);

// Opens the file at the Linux path for writing, as walk.h's OpenToWrite
// does, and empties it, but only once the opened file is known to be none
// of the run's own (whatever path or link led to it), a regular file or a
// character device (/dev/null) and not a file of the kernel's own: a
// FIFO or a socket is "access denied", as the log's open refuses them. So
// nothing that another account swaps in at the path between a check and
// the open is ever written. Returns the descriptor, blocking again.
int CreateOutputFile(const std::string& path, NameRule refused, Where where);
