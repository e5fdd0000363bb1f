// The files a run has opened on Linux, by device and inode
// (platform/hosted/runfiles.h), so that no file the run reads or works in
// is ever created over: a bulletin or tally path that names the download
// log, the node configuration file or the tally, in whatever spelling,
// case or link, is refused before anything is touched. And the files that
// standard output and error write to, so that neither is ever one of the
// files the run reads.
#pragma once

#include <string>
#include <sys/stat.h>

#include "platform/hosted/runfiles.h"

// The identity of the file that st describes.
FileId IdOf(const struct stat& st);

// True when the existing file at the Linux path (links followed) is one
// that the run has opened.
bool IsRunFile(const std::string& path);

// True when st is a file that the run has opened.
bool IsRunId(const struct stat& st);

// The standard handle, STDOUT_FILENO or STDERR_FILENO, that writes to the
// file st describes, or -1; a closed handle is no match. A handle whose
// file cannot be learned is a failure of that handle's size query.
int StandardHandleOf(const struct stat& st);

// Whether the standard handle fd writes to the file st describes, as
// StandardHandleOf finds it.
bool WritesTo(int fd, const struct stat& st);

// Whether the fatal stop writes its line, and its console line, nowhere
// (platform/hosted/runfiles.h's WithholdStopLine, WithholdStopConsole).
bool StopLineWithheld();
bool StopConsoleWithheld();

// Forgets every file, as a new run would start; for tests that make
// several runs' files in one process.
void ForgetRunFiles();
