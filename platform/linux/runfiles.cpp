#include "platform/linux/runfiles.h"

#include <cerrno>
#include <cstdint>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/linux/error.h"
#include "platform/os.h"

namespace {

bool g_withheld;  // standard output is one of the files
bool g_quiet;  // standard error is one of the files

}  // namespace

FileId IdOf(const struct stat& st)
{
	return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

bool IsRunId(const struct stat& st)
{
	return KnownId(IdOf(st));
}

bool IsRunFile(const std::string& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 && IsRunId(st);
}

bool WritesTo(int fd, const struct stat& st)
{
	struct stat h;
	if (fstat(fd, &h) != 0) {
		if (errno == EBADF)
			return false;
		FileCode file = fd == STDOUT_FILENO ? kStdoutFile : kConsoleFile;
		Fatal(DosError(errno, std::string(), false), {file, kOpSize});
	}
	return h.st_dev == st.st_dev && h.st_ino == st.st_ino;
}

int StandardHandleOf(const struct stat& st)
{
	for (int fd : {STDOUT_FILENO, STDERR_FILENO})
		if (WritesTo(fd, st))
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

void WithholdStopConsole()
{
	g_quiet = true;
}

bool StopConsoleWithheld()
{
	return g_quiet;
}

void ForgetRunFiles()
{
	ForgetIds();
	g_withheld = false;
	g_quiet = false;
}
