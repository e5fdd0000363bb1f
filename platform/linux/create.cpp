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

bool Named(const std::string& path, const struct stat& held)
{
	struct stat named;
	return lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino;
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

// Removes the stale regular file at path, once it holds its lock and its
// name still leads to it; *again where it went meanwhile, and the path is
// to be looked at anew.
static RawFailure RemoveStale(const std::string& path, bool* again)
{
	int stale;
	if (DosCode e = HoldStale(path, &stale)) {
		if (stale >= 0)
			close(stale);
		return {e, kOpCreate};
	}
	if (stale < 0) {
		*again = true;
		return {kDosOk, kOpCreate};
	}
	struct stat held;
	RawFailure f = {kDosOk, kOpCreate};
	if (fstat(stale, &held) != 0)
		f = {DosError(errno, path, false), kOpSize};
	// Locked only once the run that held it had removed it.
	else if (!Named(path, held))
		*again = true;
	else if (unlink(path.c_str()) != 0 && errno != ENOENT)
		f.code = DosError(errno, path, true);
	DosCode closed = CloseAll(stale, path);
	if (f.code == kDosOk)
		f.code = closed;
	return f;
}

// Removes what stands at path, as CreateWorkFile says; *again as
// RemoveStale sets it.
static RawFailure Clear(const std::string& path, bool* again)
{
	struct stat st;
	if (lstat(path.c_str(), &st) != 0)
		return {kDosOk, kOpCreate};
	if (S_ISREG(st.st_mode))
		return RemoveStale(path, again);
	if (!S_ISLNK(st.st_mode))
		return {kDosAccessDenied, kOpCreate};
	if (unlink(path.c_str()) != 0 && errno != ENOENT)
		return {DosError(errno, path, true), kOpCreate};
	return {kDosOk, kOpCreate};
}

// As many looks at a path whose stale file other runs remove meanwhile as
// there are such runs to wait for, in all likelihood.
constexpr int kClearTries = 8;

RawFailure CreateWorkFile(const std::string& path, int* fd, struct stat* st)
{
	*fd = -1;
	if (IsRunFile(path))
		return {kDosAccessDenied, kOpCreate};
	bool again = true;
	for (int tries = 0; again && tries < kClearTries; tries++) {
		again = false;
		RawFailure f = Clear(path, &again);
		if (f.code != kDosOk)
			return f;
	}
	if (again)
		return {kDosAccessDenied, kOpCreate};
	int made = TryOpen(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
	// Another run made the file between the removal and here: it is that
	// run's now.
	if (made < 0 && errno == EEXIST)
		return {kDosAccessDenied, kOpCreate};
	if (made < 0)
		return {DosError(errno, path, true), kOpCreate};
	RawFailure f = {kDosOk, kOpCreate};
	if (!Lock(made))
		f.code = kDosAccessDenied;
	else if (fstat(made, st) != 0)
		f = {DosError(errno, path, false), kOpSize};
	// Another run that found the new file before its lock took it for a
	// stale one, and removed it: the name is that run's now.
	else if (!Named(path, *st))
		f.code = kDosAccessDenied;
	if (f.code != kDosOk)
		close(made);
	else
		*fd = made;
	return f;
}

static DosCode Blocking(int fd, const std::string& path)
{
	int fl = fcntl(fd, F_GETFL);
	// Clears O_NONBLOCK alone; the other status flags are written back as read.
	if (fl < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0)
		return DosError(errno, path, true);
	return kDosOk;
}

// Readies the opened output file fd, whose status is st: checked,
// blocking and, once every check has passed, emptied, before a byte of it
// is written. A file with more than one name is changed under the others,
// which could be any file of the account that made them: another board's
// log, another node's configuration.
static DosCode Ready(int fd, const struct stat& st, const std::string& path)
{
	if (IsRunId(st))
		return kDosAccessDenied;
	if (S_ISCHR(st.st_mode))
		return Blocking(fd, path);
	if (!S_ISREG(st.st_mode) || st.st_nlink > 1)
		return kDosAccessDenied;
	struct statfs fs;
	if (fstatfs(fd, &fs) == 0 && KernelFs(fs.f_type))
		return kDosAccessDenied;
	if (DosCode e = Blocking(fd, path))
		return e;
	for (;;) {
		if (ftruncate(fd, 0) == 0)
			return kDosOk;
		if (errno != EINTR)
			return DosError(errno, path, true);
	}
}

int CreateOutputFile(const std::string& path, NameRule refused, Where where)
{
	int fd;
	if (DosCode e = OpenToWrite(path, refused, &fd))
		Fatal(e, where);
	struct stat st;
	if (fstat(fd, &st) != 0)
		Fatal(DosError(errno, path, false), {where.file, kOpSize});
	if (DosCode e = Ready(fd, st, path))
		Fatal(e, where);
	return fd;
}
