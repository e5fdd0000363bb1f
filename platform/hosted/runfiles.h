// The files a run has opened, by the identity that the system gives each
// (a device and an inode, a volume and a file index), so that no file the
// run reads or works in is ever created over, whatever the spelling of its
// path (os.h); and the open of the record layer's raw files, which
// remembers each. Written once for Linux and Windows: DOS keeps its files
// by the canonical names it gives them (platform/dos/runfiles.h).
#pragma once

#include <stdint.h>

#include "platform/records/raw.h"
#include "platform/util/text.h"
#include "platform/util/where.h"

struct FileId {
	uint64_t a, b;
};

// Remembers the file id, among the first kRunFiles.
void RememberId(FileId id);

// Whether the file id is one that the run has opened.
bool KnownId(FileId id);

// Forgets every file, as a new run would start.
void ForgetIds();

// What each system gives raw.h's RawOpen, which is written once
// (platform/hosted/runfiles.cpp): a free number for a raw file, or -1 when
// kRunFiles are open; and the open or create of the file at path under
// number i, as RawOpen says, with every check of the system's passed, and
// *id set to the file's identity, and the stop's name for the file whose
// code is file its system's own once there is one; a failure names its
// operation as RawOpen's does.
int FreeRaw();
RawFailure OpenRaw(int i, const Text& path, bool create, FileCode file, FileId* id);

// From now on the fatal stop writes its line nowhere: standard output is
// one of the run's own files, and the line would go into it. The same for
// its console line, where standard error is one. Each system calls them
// from its OpenRaw.
void WithholdStopLine();
void WithholdStopConsole();
