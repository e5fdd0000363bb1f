// Text files on Linux (platform/common/textout.h): descriptors, and the
// resolved path of the one created, by which a failure is translated.
// A regular file is written over from its start rather than emptied first
// (platform/linux/create.h) and cut to what was stored at its close, or at
// a stop (CutTextForStop), so that it ends as a file emptied and written
// would.
#include <cstdint>
#include <new>
#include <string>
#include <unistd.h>

#include "platform/common/textout.h"
#include "platform/linux/create.h"
#include "platform/linux/path.h"
#include "platform/linux/sysio.h"
#include "platform/os.h"

static std::string g_path;  // of the file created; empty for standard output
static int g_fd = -1;  // the file created, while it is open
static bool g_cut;  // a regular file, cut to what was stored
static uint64_t g_stored;  // bytes stored from its start

TextHandle OpenText(const Text& dos, FileCode tag, NameRule refused)
{
	try {
		g_path = Resolve(dos, {tag, kOpCreate});
	} catch (const std::bad_alloc&) {
		Fatal(kDosNoMemory, {tag, kOpCreate});
	}
	bool regular;
	g_fd = CreateOutputFile(g_path, refused, {tag, kOpCreate}, &regular);
	g_cut = regular;
	g_stored = 0;
	return static_cast<TextHandle>(g_fd);
}

TextHandle StdoutText()
{
	g_path.clear();
	g_cut = false;
	return STDOUT_FILENO;
}

TextHandle ConsoleText()
{
	return STDERR_FILENO;
}

// The console's writes go by no path. Every byte stored in the created
// file is counted before a failure stops the run, so that the stop cuts
// the file after the last of them.
void PutText(TextHandle h, const char* s, unsigned n, Where where)
{
	int fd = static_cast<int>(h);
	if (fd != g_fd) {
		WriteFully(fd, s, n, -1, where, fd == STDERR_FILENO ? std::string() : g_path);
		return;
	}
	size_t put;
	DosCode e = WriteAll(fd, s, n, -1, g_path, &put);
	g_stored += put;
	if (e != 0)
		Fatal(e, where);
	if (put < n)
		Fatal(kDosShortWrite, where);
}

void CloseTextHandle(TextHandle h, Where where)
{
	int fd = static_cast<int>(h);
	if (fd == g_fd && g_cut) {
		if (DosCode e = CutFile(fd, g_stored, g_path))
			Fatal(e, where);
		g_cut = false;
	}
	if (fd == g_fd)
		g_fd = -1;
	CloseFully(fd, where, g_path);
}

void CutTextForStop()
{
	if (g_fd >= 0 && g_cut)
		CutFile(g_fd, g_stored, g_path);
}
