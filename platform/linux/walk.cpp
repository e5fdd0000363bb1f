#include "platform/linux/walk.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include "platform/linux/error.h"

namespace {

// As many links as Linux itself follows in one path.
constexpr int kMaxLinks = 40;

// The walk so far: the directory reached (the current one to start with,
// or the root, neither of which takes a descriptor), the path left to walk
// from it, and the links followed on the way. Each function returns 0 or
// errno.
struct Walk {
	uid_t account = 0;  // whose links are followed, besides root's
	int dir = AT_FDCWD;
	bool root = false;
	std::string rest;
	int links = 0;
};

void Enter(Walk& w, int dir)
{
	if (w.dir != AT_FDCWD)
		close(w.dir);
	w.dir = dir;
	w.root = false;
}

// Opens name in the directory reached. From the root it is opened by its
// whole path, as every other program names it: an emulator that keeps a
// root of its own for absolute paths, as QEMU's user mode does with -L,
// then sees the path it knows.
int At(const Walk& w, const std::string& name, int flags, unsigned mode = 0)
{
	if (w.root)
		return openat(AT_FDCWD, ("/" + name).c_str(), flags, static_cast<mode_t>(mode));
	return openat(w.dir, name.c_str(), flags, static_cast<mode_t>(mode));
}

// Takes the first name off rest; false when none is left. A path that
// ends in a slash ends in ".", so that its last name must be a directory,
// as it must for the system.
bool Take(std::string& rest, std::string* name)
{
	size_t a = rest.find_first_not_of('/');
	if (a == std::string::npos)
		return false;
	size_t b = rest.find('/', a);
	*name = rest.substr(a, b == std::string::npos ? std::string::npos : b - a);
	if (b == std::string::npos)
		rest.clear();
	else if (rest.find_first_not_of('/', b) == std::string::npos)
		rest = ".";
	else
		rest.erase(0, b);
	return true;
}

// Puts the path to in front of what is left, from the root where it
// starts with a slash.
int Restart(Walk& w, const std::string& to)
{
	if (to.empty())
		return ENOENT;
	if (to[0] == '/') {
		Enter(w, AT_FDCWD);
		w.root = true;
	}
	w.rest = w.rest.empty() ? to : to + "/" + w.rest;
	if (w.rest.find_first_not_of('/') == std::string::npos)
		w.rest = ".";
	return 0;
}

// The text of the link that lnk holds (st its own status), where the
// link is one to follow: the account's or root's, under this name alone.
// A link with a second name is one that someone linked elsewhere, where
// its text, if relative, leads somewhere else than its owner meant it to;
// a hard link to a link of root's would pass for root's own.
int Target(Walk& w, int lnk, const struct stat& st, std::string* to)
{
	if ((st.st_uid != w.account && st.st_uid != 0) || st.st_nlink > 1)
		return EACCES;
	if (++w.links > kMaxLinks)
		return ELOOP;
	char buf[PATH_MAX];
	ssize_t n = readlinkat(lnk, "", buf, sizeof buf);
	if (n < 0)
		return errno;
	if (static_cast<size_t>(n) == sizeof buf)
		return ENAMETOOLONG;
	to->assign(buf, static_cast<size_t>(n));
	return 0;
}

// A link of /proc (the kernel's view of a process's files, such as
// /proc/self/fd/1) leads to a file as the kernel knows it, which its text
// may not name; no account but the kernel makes links there.
bool KernelsLink(int lnk)
{
	struct statfs fs;
	return fstatfs(lnk, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// The status of the entry name in w.dir itself, and a handle to it in
// *at, which the caller closes.
int Entry(Walk& w, const std::string& name, int* at, struct stat* st)
{
	*at = At(w, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
	if (*at < 0)
		return errno;
	if (fstat(*at, st) != 0)
		return errno;
	return 0;
}

// Walks into the directory name, or along the link at name.
int Step(Walk& w, const std::string& name)
{
	int at;
	struct stat st;
	int e = Entry(w, name, &at, &st);
	if (e == 0 && S_ISDIR(st.st_mode)) {
		Enter(w, at);
		return 0;
	}
	std::string to;
	if (e == 0 && !S_ISLNK(st.st_mode))
		e = ENOTDIR;
	if (e == 0)
		e = Target(w, at, st, &to);
	bool kernels = e == 0 && KernelsLink(at);
	if (at >= 0)
		close(at);
	if (e != 0)
		return e;
	if (!kernels)
		return Restart(w, to);
	int next = At(w, name, O_PATH | O_DIRECTORY | O_CLOEXEC);
	if (next < 0)
		return errno;
	Enter(w, next);
	return 0;
}

bool Refused(NameRule refused, const std::string& name)
{
	if (refused == nullptr)
		return false;
	Text t;
	SetText(t, name.data(), static_cast<unsigned>(name.size()));
	return refused(t);
}

// Opens the last name, or walks on along the link that stands there.
int Last(Walk& w, const std::string& name, NameRule refused, int* fd)
{
	int at;
	struct stat st;
	int e = Entry(w, name, &at, &st);
	if (e == ENOENT)
		e = 0;
	std::string final = name;
	int nofollow = O_NOFOLLOW;
	if (e == 0 && at >= 0 && S_ISLNK(st.st_mode)) {
		std::string to;
		e = Target(w, at, st, &to);
		if (e == 0 && !KernelsLink(at)) {
			close(at);
			return Restart(w, to);
		}
		final = to.substr(to.find_last_of('/') + 1);
		nofollow = 0;
	}
	if (at >= 0)
		close(at);
	if (e != 0)
		return e;
	if (Refused(refused, final))
		return EACCES;
	*fd = At(w, name, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | nofollow, 0666);
	if (*fd >= 0)
		return 0;
	// A link was put there since: walk on along it.
	if (errno == ELOOP && nofollow != 0 && ++w.links <= kMaxLinks) {
		w.rest = name;
		return 0;
	}
	// A FIFO that no one reads, or a socket.
	if (errno == ENXIO)
		return EACCES;
	return errno;
}

// The file itself at the last name, as a handle that opens nothing but
// names it, or the walk on along the link that stands there.
int Found(Walk& w, const std::string& name, int* at, struct stat* st)
{
	if (int e = Entry(w, name, at, st))
		return e;
	if (!S_ISLNK(st->st_mode))
		return 0;
	std::string to;
	int e = Target(w, *at, *st, &to);
	bool kernels = e == 0 && KernelsLink(*at);
	close(*at);
	*at = -1;
	if (e != 0)
		return e;
	if (!kernels)
		return Restart(w, to);
	*at = At(w, name, O_PATH | O_CLOEXEC);
	if (*at < 0)
		return errno;
	return fstat(*at, st) == 0 ? 0 : errno;
}

// Walks the path a name at a time; last takes the last name and sets *fd
// where it reaches the file, or walks on along a link.
template <typename Last>
int Steps(Walk& w, const std::string& path, int* fd, Last last)
{
	if (int e = Restart(w, path))
		return e;
	std::string name;
	while (*fd < 0 && Take(w.rest, &name))
		if (int e = w.rest.empty() ? last(w, name) : Step(w, name))
			return e;
	return *fd >= 0 ? 0 : ENOENT;
}

}  // namespace

DosCode OpenToWrite(const std::string& path, NameRule refused, int* fd)
{
	Walk w;
	w.account = geteuid();
	*fd = -1;
	int e = Steps(w, path, fd, [&](Walk& at, const std::string& name) { return Last(at, name, refused, fd); });
	Enter(w, AT_FDCWD);
	return e == 0 ? kDosOk : DosError(e, path, true);
}

DosCode FindToRead(const std::string& path, uid_t account, int* at, struct stat* st)
{
	Walk w;
	w.account = account;
	*at = -1;
	int e = Steps(w, path, at, [&](Walk& in, const std::string& name) { return Found(in, name, at, st); });
	Enter(w, AT_FDCWD);
	if (e != 0 && *at >= 0) {
		close(*at);
		*at = -1;
	}
	return e == 0 ? kDosOk : DosError(e, path, false);
}
