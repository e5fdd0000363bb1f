// The few system calls that the file services make, each retried on EINTR
// and each ending the run through the fatal stop when it fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/os.h"

// Writes all n bytes at offset off (at the current offset when off < 0).
// A write that stores nothing more, or fails, ends the run.
void WriteFully(int fd, const void* buf, size_t n, int64_t off, Where where,
    const std::string& path);

// Writes all n bytes at offset off as far as it goes, for a stop that
// reports nothing more; true when every byte was stored.
bool TryWrite(int fd, const void* buf, size_t n, int64_t off);

// Reads up to n bytes at offset off; returns how many it got before the
// end of the file. A failing read ends the run.
size_t ReadFully(int fd, void* buf, size_t n, int64_t off, Where where,
    const std::string& path);

// Opens path with flags and mode (O_CLOEXEC added); -1 with errno set on
// failure.
int TryOpen(const std::string& path, int flags, unsigned mode = 0);

// Opens path with flags (O_CLOEXEC added); a failure ends the run.
int OpenFully(const std::string& path, int flags, Where where);

// Closes fd; a failure ends the run.
void CloseFully(int fd, Where where, const std::string& path);
