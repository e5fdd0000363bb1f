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
// holds it; *fd is -1 when it went away meanwhile.
static int HoldStale(const std::string& path, int* fd)
{
	*fd = TryOpen(path, O_RDWR | O_NOFOLLOW | O_NONBLOCK);
	if (*fd < 0 && errno == ENOENT)
		return 0;
	if (*fd < 0)
		return DosError(errno, path, true);
	if (!Lock(*fd))
		return kDosAccessDenied;
	return 0;
}

int CreateWorkFile(const std::string& path, int* fd)
{
	if (IsRunFile(path))
		return kDosAccessDenied;
	struct stat st;
	bool stands = lstat(path.c_str(), &st) == 0;
	int stale = -1;
	if (stands && S_ISREG(st.st_mode)) {
		if (int e = HoldStale(path, &stale))
			return e;
	} else if (stands && !S_ISLNK(st.st_mode)) {
		return kDosAccessDenied;
	}
	if (stands && unlink(path.c_str()) != 0 && errno != ENOENT)
		return DosError(errno, path, true);
	*fd = TryOpen(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
	// Another run made the file between the removal and here: it is that
	// run's now.
	if (*fd < 0 && errno == EEXIST)
		return kDosAccessDenied;
	if (*fd < 0)
		return DosError(errno, path, true);
	if (!Lock(*fd))
		return kDosAccessDenied;
	if (stale >= 0)
		return CloseAll(stale, path);
	return 0;
}

int CreateOutputFile(const std::string& path, Where where)
{
	if (IsRunFile(path))
		Fatal(kDosAccessDenied, where);
	return OpenFully(path, O_WRONLY | O_CREAT | O_TRUNC, where);
}
