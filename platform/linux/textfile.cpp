// Text files on Linux (platform/hosted/textout.h): descriptors, and the
// resolved path of the one created, by which a failure is translated.
#include <new>
#include <string>
#include <unistd.h>

#include "platform/hosted/textout.h"
#include "platform/linux/create.h"
#include "platform/linux/path.h"
#include "platform/linux/sysio.h"
#include "platform/os.h"
#include "platform/util/stopnote.h"

static std::string g_path;  // of the file created; empty for standard output

// The stop names the file by the path given until it is resolved, then
// by its Linux path.
TextHandle OpenText(const Text& dos, FileCode file, NameRule refused)
{
	NameFile(file, dos.c, dos.len);
	try {
		g_path = Resolve(dos, {file, kOpCreate});
	} catch (const std::bad_alloc&) {
		Fatal(kDosNoMemory, {kMemoryFile, kOpTake});
	}
	NameFile(file, g_path.data(), static_cast<unsigned>(g_path.size()));
	return static_cast<TextHandle>(CreateOutputFile(g_path, refused, {file, kOpCreate}));
}

TextHandle StdoutText()
{
	g_path.clear();
	return STDOUT_FILENO;
}

TextHandle ConsoleText()
{
	return STDERR_FILENO;
}

// The console's writes go by no path.
void PutText(TextHandle h, const char* s, unsigned n, Where where)
{
	int fd = static_cast<int>(h);
	WriteFully(fd, s, n, -1, where, fd == STDERR_FILENO ? std::string() : g_path);
}

void CloseTextHandle(TextHandle h, Where where)
{
	CloseFully(static_cast<int>(h), where, g_path);
}
