// Opening a file beside directories that other accounts may write: its
// path is walked one name at a time, so that the system never follows a
// symbolic link that another account made.
#pragma once

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

#include "platform/os.h"

// Opens the file at the Linux path for writing, creating it where it is
// missing (mode 0666 less the umask), without emptying it and without
// waiting (O_NONBLOCK), so that a FIFO with no reader fails at once.
//
// Each symbolic link on the way, the last name's included, is followed
// only where it belongs to this account (the effective user) or to root,
// and has no other name; any other is "access denied", before anything is
// opened. An account
// that can write beside the board would otherwise have a root run write
// over any file through a link it planted. A link on a file system of the
// kernel's own (/proc/self/fd/1, where /dev/stdout leads) is the kernel's
// to follow, and it follows it.
//
// refused, where not null, is asked about the name that the file is
// finally opened by, once every link is followed, before it is opened or
// created: true is "access denied". Sets *fd; returns 0 or the DOS code.
DosCode OpenToWrite(const std::string& path, NameRule refused, int* fd);

// Finds the file at the Linux path to read it, by the same rule for links,
// with account's links followed besides root's: the account whose rights
// the read takes. Sets *at to a handle that names the file itself, never a
// link, and opens nothing (O_PATH): a device there is not opened, whatever
// its opening would do. *st is the file's status. Returns 0 or the DOS
// code; *at is -1 on a failure.
DosCode FindToRead(const std::string& path, uid_t account, int* at, struct stat* st);
