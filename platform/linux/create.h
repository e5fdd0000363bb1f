// Creating files safely where other accounts may write.
#pragma once

#include <cstdint>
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
// does, but only once the opened file is known to be none of the run's
// own (whatever path or link led to it), a regular file or a character
// device (/dev/null) and not a file of the kernel's own: a FIFO or a
// socket is "access denied", as the log's open refuses them. So nothing
// that another account swaps in at the path between a check and the open
// is ever written. Returns the descriptor, blocking again, and sets
// *regular for a regular file. Such a file is not emptied here: its writer
// writes it from its start and cuts it to what it wrote (CutFile) when it
// is done, or stops, so that it ends as a file emptied and written would,
// and the blocks it holds are written over where they lie rather than
// given back and taken anew, which a file system that discards what it
// gives back makes costly.
int CreateOutputFile(const std::string& path, NameRule refused, Where where, bool* regular);

// Cuts the file at fd to size bytes; returns kDosOk or the DOS code.
DosCode CutFile(int fd, uint64_t size, const std::string& path);

// The fatal stop's: the text file being written is cut to the bytes it
// stored, so that what a stop leaves is a partly written file, as if it
// had been emptied first. A failure here is not reported.
void CutTextForStop();
