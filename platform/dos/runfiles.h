// The files of the run: every open or create it has made, by the
// canonical name DOS gives it (TRUENAME), so that a create never names a
// file the run reads or works in, whatever the spelling, and so that a
// closed file can still be deleted.
#pragma once

#include <stdint.h>

#include "platform/os.h"
#include "platform/records/raw.h"
#include "platform/util/text.h"
#include "platform/util/where.h"

struct RunFile {
	char name[128];
	uint16_t handle;
};

// Opens (or, when create is set, creates) the file at path and sets *h to
// its handle and *id to its place among the run's files. Returns 0 or the
// DOS code: 3 for a path that cannot name a file (cut by the 255-character
// limit, or holding a NUL byte, where DOS would stop reading it), 5 for a
// create of a file the run has opened before, or whose canonical name
// refused (where not null) refuses, and for a device unless output is set
// (a text may go to NUL or a printer, as on Linux to /dev/null; records
// are read from and kept in files only), 4 when the run has made kRunFiles
// opens and creates. The fatal stop names the file as file by its
// canonical name, or by path until DOS has given one.
DosCode OpenRunFile(const Text& path, bool create, bool output, NameRule refused, FileCode file, uint16_t* h,
	int* id);

RunFile& RunFileAt(int id);
