// The files a run has opened, by identity, so that no file the run reads
// or works in is ever created over: a bulletin or tally path that names
// the download log, the node configuration file or the tally, in whatever
// spelling, case or link, is refused before anything is touched.
#pragma once

#include <string>
#include <sys/stat.h>

// Remembers the file that st describes.
void RememberFile(const struct stat& st);

// True when the existing file at the Linux path (links followed) is one
// that the run has opened.
bool IsRunFile(const std::string& path);

// Forgets every file, as a new run would start; for tests that make
// several runs' files in one process.
void ForgetRunFiles();
