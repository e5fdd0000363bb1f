#include "tests/fuzz/stop.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "platform/records/writeback.h"

namespace {

// The stop armed by RunToStop, while its body runs.
bool g_armed = false;
int g_code = 0;
Where g_where;
jmp_buf g_back;

}  // namespace

bool RunToStop(void (*body)(void*), void* arg, int code, Where where)
{
	g_code = code;
	g_where = where;
	// Strict, no stop is expected: the way to see that a finding keeps
	// its input, with an input whose stop is known.
	const char* strict = getenv("VARNOXEL_FUZZ_STRICT");
	if (strict != nullptr && *strict != '\0') {
		body(arg);
		return false;
	}
	if (setjmp(g_back) != 0) {
		g_armed = false;
		return true;
	}
	g_armed = true;
	body(arg);
	g_armed = false;
	return false;
}

void Fatal(DosCode code, Where where)
{
	WriteBackAll();
	// An expected stop comes from the core or the record layer, whose
	// frames hold plain structs only, no heap and no destructors: the jump
	// over them leaks nothing.
	if (g_armed && code == g_code && where.file == g_where.file && where.op == g_where.op)
		longjmp(g_back, 1);
	char line[40];
	unsigned n = FormatRuntimeError(line, code, where);
	fprintf(stderr, "fuzz target: an unexpected fatal stop: %.*s", static_cast<int>(n), line);
	abort();
}
