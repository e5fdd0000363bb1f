/*
 * Makes the run's work files and opens its output files, refusing those the run already has. A
 * work file is replaced: the old regular file is locked and unlinked, then a new one is made
 * exclusively and locked in turn. An output file is opened first and judged by its descriptor, so
 * the checks hold for the very file that will be written. Its failures end the run through Fatal,
 * while CreateWorkFile and CutFile return a code.
 */
#include "platform/linux/create.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include "platform/linux/error.h"
#include "platform/linux/kernelfs.h"
#include "platform/linux/runfiles.h"
#include "platform/linux/sysio.h"
#include "platform/linux/walk.h"

static bool Lock(int fd)
{
	for (;;) {
		// LOCK_NB makes a lock held elsewhere fail at once; only an interrupted call is tried
		// again.
		if (flock(fd, LOCK_EX | LOCK_NB) == 0)
			return true;
		if (errno != EINTR)
			return false;
	}
}

// Opens and locks the stale regular file at path, so that no other run
// holds it; *fd is -1 when it went away meanwhile.
static DosCode HoldStale(const std::string& path, int* fd)
{
	*fd = TryOpen(path, O_RDWR | O_NOFOLLOW | O_NONBLOCK);
	if (*fd < 0 && errno == ENOENT)
		return kDosOk;
	if (*fd < 0)
		return DosError(errno, path, true);
	if (!Lock(*fd))
		return kDosAccessDenied;
	return kDosOk;
}

DosCode CreateWorkFile(const std::string& path, int* fd)
{
	if (IsRunFile(path))
		return kDosAccessDenied;
	struct stat st;
	bool stands = lstat(path.c_str(), &st) == 0;
	int stale = -1;
	// lstat reports a link itself, so a link skips the lock and goes straight to the removal.
	if (stands && S_ISREG(st.st_mode)) {
		if (DosCode e = HoldStale(path, &stale))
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
	// The old file's descriptor is kept until here, so its lock lasts until the new file has its
	// own.
	if (stale >= 0)
		return CloseAll(stale, path);
	return kDosOk;
}

static DosCode Blocking(int fd, const std::string& path)
{
	int fl = fcntl(fd, F_GETFL);
	// Clears O_NONBLOCK alone; the other status flags are written back as read.
	if (fl < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0)
		return DosError(errno, path, true);
	return kDosOk;
}

// Readies the opened output file fd, whose status is st: checked and
// blocking.
static DosCode Ready(int fd, const struct stat& st, const std::string& path)
{
	if (IsRunId(st))
		return kDosAccessDenied;
	if (S_ISCHR(st.st_mode))
		return Blocking(fd, path);
	if (!S_ISREG(st.st_mode))
		return kDosAccessDenied;
	struct statfs fs;
	if (fstatfs(fd, &fs) == 0 && KernelFs(fs.f_type))
		return kDosAccessDenied;
	return Blocking(fd, path);
}

int CreateOutputFile(const std::string& path, NameRule refused, Where where, bool* regular)
{
	int fd;
	if (DosCode e = OpenToWrite(path, refused, &fd))
		Fatal(e, where);
	struct stat st;
	if (fstat(fd, &st) != 0)
		Fatal(DosError(errno, path, false), {where.file, kOpSize});
	if (DosCode e = Ready(fd, st, path))
		Fatal(e, where);
	*regular = S_ISREG(st.st_mode);
	return fd;
}

DosCode CutFile(int fd, uint64_t size, const std::string& path)
{
	for (;;) {
		if (ftruncate(fd, static_cast<off_t>(size)) == 0)
			return kDosOk;
		if (errno != EINTR)
			return DosError(errno, path, true);
	}
}
