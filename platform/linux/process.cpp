#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "platform/common/stop.h"
#include "platform/linux/args.h"
#include "platform/linux/runfiles.h"
#include "platform/os.h"

// A write to a closed pipe or past a file size limit fails instead of
// killing the process, so that the fatal stop reports it; and a closed
// standard input, output or error is filled with a descriptor that refuses
// writes, so that none of the run's files is ever opened in its place and
// a write to it fails.
void StartProcess(int argc, char** argv)
{
	KeepArgs(argc, argv);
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

void ExitProcess(int status)
{
	_exit(status);
}

// Writes all n bytes at s to fd as far as they go.
static void WriteOut(int fd, const char* s, unsigned n)
{
	while (n > 0) {
		ssize_t w = write(fd, s, n);
		if (w < 0 && errno == EINTR)
			continue;
		if (w <= 0)
			break;
		s += w;
		n -= static_cast<unsigned>(w);
	}
}

// Standard error may be one of the run's inputs (runfiles.h): then the
// console's line goes nowhere.
void StopConsole(const char* s, unsigned n)
{
	if (!StopConsoleWithheld())
		WriteOut(STDERR_FILENO, s, n);
}

// Standard output may be one of the run's inputs (runfiles.h): then the
// line goes nowhere.
void StopProcess(int code, const char* line, unsigned n)
{
	if (!StopLineWithheld())
		WriteOut(STDOUT_FILENO, line, n);
	_exit(code);
}
