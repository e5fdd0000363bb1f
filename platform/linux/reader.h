// The account whose rights the run reads with. A path that a file gave
// (the log's, from a node configuration that the board's account owns) is
// read only as far as that file's owner could read it: the run, as root,
// would otherwise read and publish for that account what only root may
// read.
#pragma once

#include <sys/types.h>

#include "platform/os.h"

// From now on files are opened for reading with the rights of the account
// uid, where it is neither root nor this account (the effective user).
void ReadAs(uid_t uid);

// The account whose links a read follows besides root's: the one ReadAs
// named, else this account.
uid_t ReaderAccount();

// Takes the file-system rights of the reading account until DropReader:
// its user and group, and the supplementary groups that its entry in the
// account database gives (none for a user without an entry, whose group is
// then "nogroup"), so that it reaches no more than that account could.
// Returns 0, or "access denied" where the process cannot take them (it
// does not run as root): nothing is then read on that account's behalf.
// Nothing to take for this account's own reads.
DosCode TakeReader();

// Gives the run's own rights back, if TakeReader took any; for every end
// of an open that called it.
void DropReader();
