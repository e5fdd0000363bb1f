// Creating files safely where other accounts may write.
#pragma once

#include <string>
#include <sys/stat.h>

#include "platform/os.h"
#include "platform/records/raw.h"

// Creates a work file at the Linux path, empty, replacing what stands
// there, for reading and writing by this account only, and locks it for
// this run: a stale file is locked first, so that a file another run
// holds is never emptied or removed ("access denied"), and removed only
// while its lock is held and its name still leads to it; a link is removed
// itself, never what it points to. The new file is made exclusively,
// without following links, so nothing is written through anything another
// account placed there, and is this run's only where its name still leads
// to it once it is locked. A directory, a device or a pipe at the path is
// refused ("access denied"), as is a stale file this account could not
// write. Sets *fd to the descriptor and *st to its status; a failure
// names its operation, the create's or the status query's.
RawFailure CreateWorkFile(const std::string& path, int* fd, struct stat* st);

// Whether the name path still leads to the file held describes. A run removes its
// tally's name only while it holds the tally's lock, and removes a stale
// tally only once it has locked it and found its name still leading
// there: a file whose name has gone, or leads elsewhere, is one that
// another run removed under its lock, and its name is not this run's to
// remove. held is the file's status.
bool Named(const std::string& path, const struct stat& held);

// Opens the file at the Linux path for writing, as walk.h's OpenToWrite
// does, and empties it, but only once the opened file is known to be none
// of the run's own (whatever path or link led to it), a regular file of
// one name or a character device (/dev/null) and not a file of the
// kernel's own: a FIFO or a socket is "access denied", as the log's open
// refuses them, and so is a file with a second name. So nothing that
// another account swaps in at the path between a check and the open is
// ever written, and a run killed while it writes leaves the bulletin cut
// short, never the new one over the rest of the old. Returns the
// descriptor, blocking again.
int CreateOutputFile(const std::string& path, NameRule refused, Where where);
