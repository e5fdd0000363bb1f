// The few system calls that the file services make, each retried on EINTR.
// The ...All forms return 0 or the DOS code of a failure; the ...Fully
// forms end the run through the fatal stop instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/os.h"

// Writes n bytes at offset off (at the current offset when off < 0),
// carrying on after a write that stores part; *put is what was stored,
// fewer than n when a write stored nothing.
DosCode WriteAll(int fd, const void* buf, size_t n, int64_t off, const std::string& path,
	size_t* put);

// Writes all n bytes, or ends the run.
void WriteFully(int fd, const void* buf, size_t n, int64_t off, Where where,
	const std::string& path);

// Reads up to n bytes at offset off; *got is fewer only at the end of the
// file.
DosCode ReadAll(int fd, void* buf, size_t n, int64_t off, const std::string& path, size_t* got);

// Opens path with flags and mode (O_CLOEXEC added); -1 with errno set on
// failure.
int TryOpen(const std::string& path, int flags, unsigned mode = 0);

// Closes fd.
DosCode CloseAll(int fd, const std::string& path);
void CloseFully(int fd, Where where, const std::string& path);
