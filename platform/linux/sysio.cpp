/*
 * Carries reads and writes on until the whole transfer is done, a call fails or a call moves
 * nothing, with a running count of bytes that holds even when a DOS code comes back.
 */
#include "platform/linux/sysio.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/linux/error.h"

DosCode WriteAll(int fd, const void* buf, size_t n, int64_t off, const std::string& path,
	size_t* put)
{
	const char* p = static_cast<const char*>(buf);
	*put = 0;
	while (*put < n) {
		// The explicit offset moves with the count: 100 bytes at 1000, of which 60 were stored, go
		// on with 40 at 1060. Plain write moves the descriptor's own offset.
		ssize_t w = off < 0 ? write(fd, p + *put, n - *put)
				    : pwrite(fd, p + *put, n - *put, off + static_cast<int64_t>(*put));
		if (w < 0 && errno == EINTR)
			continue;
		if (w < 0)
			return DosError(errno, path, true);
		// Leaves with code 0 and *put below n, so a caller has to compare the two, as WriteFully
		// does.
		if (w == 0)
			break;
		*put += static_cast<size_t>(w);
	}
	return kDosOk;
}

void WriteFully(int fd, const void* buf, size_t n, int64_t off, Where where,
	const std::string& path)
{
	size_t put;
	if (DosCode e = WriteAll(fd, buf, n, off, path, &put))
		Fatal(e, where);
	if (put < n)
		Fatal(kDosShortWrite, where);
}

DosCode ReadAll(int fd, void* buf, size_t n, int64_t off, const std::string& path, size_t* got)
{
	char* p = static_cast<char*>(buf);
	*got = 0;
	while (*got < n) {
		ssize_t r = pread(fd, p + *got, n - *got, off + static_cast<int64_t>(*got));
		if (r < 0 && errno == EINTR)
			continue;
		if (r < 0)
			return DosError(errno, path, false);
		// The end of the file: a short count comes back with code 0.
		if (r == 0)
			break;
		*got += static_cast<size_t>(r);
	}
	return kDosOk;
}

int TryOpen(const std::string& path, int flags, unsigned mode)
{
	for (;;) {
		int fd = open(path.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
		if (fd >= 0 || errno != EINTR)
			return fd;
	}
}

// Linux closes the descriptor even when close reports EINTR, so it is not
// retried.
DosCode CloseAll(int fd, const std::string& path)
{
	if (close(fd) != 0 && errno != EINTR)
		return DosError(errno, path, true);
	return kDosOk;
}

void CloseFully(int fd, Where where, const std::string& path)
{
	if (DosCode e = CloseAll(fd, path))
		Fatal(e, where);
}
