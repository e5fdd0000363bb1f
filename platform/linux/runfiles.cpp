#include "platform/linux/runfiles.h"

#include <cerrno>
#include <unistd.h>

#include "platform/linux/error.h"
#include "platform/records/raw.h"
#include "platform/os.h"

namespace {

struct Id {
	dev_t dev;
	ino_t ino;
};

Id g_ids[kRunFiles];
unsigned g_count;
bool g_withheld;	// standard output is one of the files

}  // namespace

void RememberFile(const struct stat& st)
{
	if (g_count < kRunFiles)
		g_ids[g_count++] = {st.st_dev, st.st_ino};
}

bool IsRunId(const struct stat& st)
{
	for (unsigned i = 0; i < g_count; i++)
		if (g_ids[i].dev == st.st_dev && g_ids[i].ino == st.st_ino)
			return true;
	return false;
}

bool IsRunFile(const std::string& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 && IsRunId(st);
}

static bool Same(int fd, const struct stat& st)
{
	struct stat h;
	if (fstat(fd, &h) != 0) {
		if (errno == EBADF)
			return false;
		uint16_t tag = fd == STDOUT_FILENO ? kStdoutFile : kConsoleFile;
		Fatal(DosError(errno, std::string(), false), {tag, kOpSize});
	}
	return h.st_dev == st.st_dev && h.st_ino == st.st_ino;
}

int StandardHandleOf(const struct stat& st)
{
	for (int fd : {STDOUT_FILENO, STDERR_FILENO})
		if (Same(fd, st))
			return fd;
	return -1;
}

void WithholdStopLine()
{
	g_withheld = true;
}

bool StopLineWithheld()
{
	return g_withheld;
}

void ForgetRunFiles()
{
	g_count = 0;
	g_withheld = false;
}
