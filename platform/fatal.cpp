#include "platform/fatal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/recfile.h"

void FormatRuntimeError(char out[32], int code, Where where)
{
	snprintf(out, 32, "Runtime error %03d at %04X:%04X.", code,
	    where.file, where.op);
}

[[noreturn]] void Fatal(int code, Where where)
{
	// As the system would on closing the files: the tally keeps what was
	// counted.
	WriteBackAll();
	char line[40];
	FormatRuntimeError(line, code, where);
	strcat(line, "\r\n");
	// Standard output may be the very file that failed; nothing is left
	// to report that to, so the exit status carries the code alone.
	size_t n = strlen(line);
	const char* p = line;
	while (n > 0) {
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
