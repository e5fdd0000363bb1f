#include "platform/posix/create.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/doserr.h"
#include "platform/posix/inputs.h"
#include "platform/posix/sysio.h"

static bool Lock(int fd)
{
	for (;;) {
		if (flock(fd, LOCK_EX | LOCK_NB) == 0)
			return true;
		if (errno != EINTR)
			return false;
	}
}

// Opens and locks the stale regular file at path, so that no other run
// holds it; -1 when it went away meanwhile.
static int HoldStale(const std::string& path, Where where)
{
	int fd = TryOpen(path, O_RDWR | O_NOFOLLOW | O_NONBLOCK);
	if (fd < 0 && errno == ENOENT)
		return -1;
	if (fd < 0)
		Fatal(DosError(errno, path, true), where);
	if (!Lock(fd))
		Fatal(kDosAccessDenied, where);
	return fd;
}

int CreateWorkFile(const std::string& path, Where where)
{
	if (IsRunFile(path))
		Fatal(kDosAccessDenied, where);
	struct stat st;
	bool stands = lstat(path.c_str(), &st) == 0;
	int stale = -1;
	if (stands && S_ISREG(st.st_mode))
		stale = HoldStale(path, where);
	else if (stands && !S_ISLNK(st.st_mode))
		Fatal(kDosAccessDenied, where);
	if (stands && unlink(path.c_str()) != 0 && errno != ENOENT)
		Fatal(DosError(errno, path, true), where);
	int fd = TryOpen(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
	// Another run made the file between the removal and here: it is that
	// run's now.
	if (fd < 0 && errno == EEXIST)
		Fatal(kDosAccessDenied, where);
	if (fd < 0)
		Fatal(DosError(errno, path, true), where);
	if (!Lock(fd))
		Fatal(kDosAccessDenied, where);
	if (stale >= 0)
		CloseFully(stale, where, path);
	return fd;
}

int CreateOutputFile(const std::string& path, Where where)
{
	if (IsRunFile(path))
		Fatal(kDosAccessDenied, where);
	return OpenFully(path, O_WRONLY | O_CREAT | O_TRUNC, where);
}
