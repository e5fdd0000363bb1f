/*
 * Turns partial and interrupted system calls into whole transfers, looping until the count is met,
 * the file ends or a call fails. Failures pass through DosError to Fatal, except in TryWrite and
 * TryOpen, which hand them back. No state is kept between calls.
 */
#include "platform/posix/sysio.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/posix/doserr.h"

void WriteFully(int fd, const void* buf, size_t n, int64_t off, Where where,
    const std::string& path)
{
	const char* p = static_cast<const char*>(buf);
	while (n > 0) {
		ssize_t w = off < 0 ? write(fd, p, n) : pwrite(fd, p, n, off);
		if (w < 0 && errno == EINTR)
			continue;
		if (w < 0)
			Fatal(DosError(errno, path, true), where);
		if (w == 0)
			Fatal(kDosShortWrite, where);
		p += w;
		n -= static_cast<size_t>(w);
		// A negative off must stay negative, as write moves the descriptor's own offset.
		// Otherwise, 4 of 10 bytes stored at 100 leave 6 for 104.
		if (off >= 0)
			off += w;
	}
}

bool TryWrite(int fd, const void* buf, size_t n, int64_t off)
{
	const char* p = static_cast<const char*>(buf);
	while (n > 0) {
		ssize_t w = pwrite(fd, p, n, off);
		if (w < 0 && errno == EINTR)
			continue;
		// Zero counts as failure too, or the loop could spin without progress.
		if (w <= 0)
			return false;
		p += w;
		n -= static_cast<size_t>(w);
		off += w;
	}
	return true;
}

size_t ReadFully(int fd, void* buf, size_t n, int64_t off, Where where,
    const std::string& path)
{
	char* p = static_cast<char*>(buf);
	size_t got = 0;
	while (got < n) {
		ssize_t r = off < 0 ? read(fd, p + got, n - got)
		                    : pread(fd, p + got, n - got, off + static_cast<int64_t>(got));
		if (r < 0 && errno == EINTR)
			continue;
		if (r < 0)
			Fatal(DosError(errno, path, false), where);
		if (r == 0)
			break;
		got += static_cast<size_t>(r);
	}
	return got;
}

int TryOpen(const std::string& path, int flags, unsigned mode)
{
	for (;;) {
		int fd = open(path.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
		if (fd >= 0 || errno != EINTR)
			return fd;
	}
}

int OpenFully(const std::string& path, int flags, Where where)
{
	int fd = TryOpen(path, flags, 0666);
	// The mask keeps flags such as O_CREAT from making a read-only open count as one for writing.
	if (fd < 0)
		Fatal(DosError(errno, path, (flags & O_ACCMODE) != O_RDONLY), where);
	return fd;
}

void CloseFully(int fd, Where where, const std::string& path)
{
	// Linux closes the descriptor even when close reports EINTR, so it
	// is not retried.
	if (close(fd) != 0 && errno != EINTR)
		Fatal(DosError(errno, path, true), where);
}
