// The fatal stop, once for every system, in a file of its own: the fuzz
// targets and their replays link a stop of their own in its place
// (tests/fuzz/stop.h), which this file would clash with if it held
// anything else that they need.
#include "platform/common/stop.h"
#include "platform/os.h"
#include "platform/records/writeback.h"

static bool g_stopping;
static DosCode g_code;
static Where g_where;

// As the system would on closing the files, the tally keeps what was
// counted. A failure while the stop writes back ends the write-back there;
// the line and the status are the first failure's. Standard output may be
// the very file that failed; nothing is left to report that to, so the
// exit status carries the code alone.
void Fatal(DosCode code, Where where)
{
	if (!g_stopping) {
		g_stopping = true;
		g_code = code;
		g_where = where;
		WriteBackAll();
	}
	char line[40];
	unsigned n = FormatRuntimeError(line, g_code, g_where);
	StopProcess(g_code, line, n);
}

bool Stopping()
{
	return g_stopping;
}
