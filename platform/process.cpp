/*
 * Sets signal handling and the standard descriptors at the start, and ends the process.
 */
#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

void StartProcess()
{
	signal(SIGPIPE, SIG_IGN);
	signal(SIGXFSZ, SIG_IGN);
	for (int fd = 0; fd <= 2; fd++) {
		if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
			continue;
		// open returns the lowest free descriptor, which is fd.
		int got = open("/dev/null", O_RDONLY);
		if (got >= 0 && got != fd)
			close(got);
	}
}

[[noreturn]] void ExitProcess(int status)
{
	// Runs no atexit handlers and flushes no stdio buffers.
	_exit(status);
}
