// The files a run has opened (platform/common/runfiles.h), and the open
// that remembers them.
#include "platform/common/runfiles.h"

#include "platform/util/where.h"

static FileId g_ids[kRunFiles];
static unsigned g_count;

void RememberId(FileId id)
{
	// Past kRunFiles ids a new one is dropped without notice.
	if (g_count < kRunFiles)
		g_ids[g_count++] = id;
}

bool KnownId(FileId id)
{
	for (unsigned i = 0; i < g_count; i++)
		if (g_ids[i].a == id.a && g_ids[i].b == id.b)
			return true;
	return false;
}

void ForgetIds()
{
	// KnownId reads only entries below the count, so the old ids need no clearing.
	g_count = 0;
}

RawFailure RawOpen(const Text& path, bool create, FileCode tag, int* id)
{
	int i = FreeRaw();
	if (i < 0)
		return {kDosTooManyOpen, create ? kOpCreate : kOpOpen};
	FileId file;
	RawFailure f = OpenRaw(i, path, create, tag, &file);
	if (f.code != kDosOk)
		return f;
	// Only a file that opened is remembered; a failure leaves *id as it was.
	RememberId(file);
	*id = i;
	return f;
}
