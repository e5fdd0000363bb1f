// The files a run has opened (platform/hosted/runfiles.h), and the open
// that remembers them.
#include "platform/hosted/runfiles.h"

#include "platform/util/where.h"

static FileId g_ids[kRunFiles];
static unsigned g_count;

void RememberId(FileId id)
{
	if (g_count < kRunFiles)
		g_ids[g_count++] = id;
}

bool KnownId(FileId id)
{
	// Both halves must match, since an inode number is unique only within its device.
	for (unsigned i = 0; i < g_count; i++)
		if (g_ids[i].a == id.a && g_ids[i].b == id.b)
			return true;
	return false;
}

void ForgetIds()
{
	g_count = 0;
}

RawFailure RawOpen(const Text& path, bool create, FileCode file, int* id)
{
	// The number is found before the file is touched, so a create with none free leaves the disk
	// unchanged.
	int i = FreeRaw();
	if (i < 0)
		return {kDosTooManyOpen, create ? kOpCreate : kOpOpen};
	FileId known;
	RawFailure f = OpenRaw(i, path, create, file, &known);
	if (f.code != kDosOk)
		return f;
	// Reached only after a successful open; a failed one leaves *id and the remembered files as
	// they were.
	RememberId(known);
	*id = i;
	return f;
}
