// The fatal stop, in a file of its own: the fuzz targets and their replays
// link a stop of their own in its place (tests/fuzz/stop.h), which this
// file would clash with if it held anything else.
#include <cerrno>
#include <unistd.h>

#include "platform/os.h"
#include "platform/posix/create.h"
#include "platform/posix/inputs.h"
#include "platform/records.h"

void Fatal(int code, Where where)
{
	// As the system would on closing the files: the tally keeps what was
	// counted.
	WriteBackAll();
	CutTextForStop();
	char line[40];
	size_t n = FormatRuntimeError(line, code, where);
	// Standard output may be the very file that failed, or one of the
	// run's inputs; nothing is left to report that to, so the exit status
	// carries the code alone.
	const char* p = line;
	while (n > 0 && !StopLineWithheld()) {
		ssize_t w = write(STDOUT_FILENO, p, n);
		if (w < 0 && errno == EINTR)
			continue;
		if (w <= 0)
			break;
		p += w;
		n -= static_cast<size_t>(w);
	}
	_exit(code);
}
