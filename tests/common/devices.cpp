#include "tests/common/devices.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

int BindSocket(const std::string& path)
{
	struct sockaddr_un a = {};
	a.sun_family = AF_UNIX;
	if (path.size() >= sizeof a.sun_path) {
		errno = ENAMETOOLONG;
		return -1;
	}
	memcpy(a.sun_path, path.c_str(), path.size() + 1);
	int fd = socket(AF_UNIX, SOCK_STREAM, 0);
	if (fd < 0)
		return -1;
	if (bind(fd, reinterpret_cast<struct sockaddr*>(&a), sizeof a) != 0) {
		int e = errno;
		close(fd);
		errno = e;
		return -1;
	}
	return fd;
}

bool MakeFullDevice(const std::string& path)
{
	// /dev/full is character device 1, 7 on every Linux system.
	if (mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0)
		return false;
	int fd = open(path.c_str(), O_WRONLY);
	if (fd < 0)
		return false;
	bool full = write(fd, "x", 1) < 0 && errno == ENOSPC;
	close(fd);
	return full;
}

std::string InOwnMounts(const std::function<std::string()>& fn, bool* made)
{
	int p[2];
	if (pipe(p) != 0)
		throw std::runtime_error("pipe failed");
	pid_t pid = fork();
	if (pid == 0) {
		close(p[0]);
		// Private from the root down, so that no mount made here reaches
		// the namespace it came from.
		char ok = unshare(CLONE_NEWNS) == 0 &&
			  mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
		std::string answer;
		if (ok) {
			try {
				answer = fn();
			} catch (const std::exception& e) {
				answer = std::string("exception: ") + e.what();
			}
		}
		if (write(p[1], &ok, 1) == 1)
			for (size_t at = 0; at < answer.size();) {
				ssize_t w = write(p[1], answer.data() + at, answer.size() - at);
				if (w <= 0)
					break;
				at += static_cast<size_t>(w);
			}
		// Nothing of the parent's is cleaned up here: its scratch
		// directories are its own to remove.
		_exit(0);
	}
	close(p[1]);
	std::string got;
	char buf[4096];
	for (ssize_t n; (n = read(p[0], buf, sizeof buf)) > 0;)
		got.append(buf, static_cast<size_t>(n));
	close(p[0]);
	int st;
	waitpid(pid, &st, 0);
	*made = !got.empty() && got[0] == 1;
	return got.empty() ? std::string() : got.substr(1);
}

namespace {

// The devices of /dev that a run may be handed, by the numbers that every
// Linux system gives them, and the links beside them.
struct Node {
	const char* name;
	unsigned major, minor;
};
const Node kNodes[] = {
	{"null", 1, 3},
	{"zero", 1, 5},
	{"full", 1, 7},
	{"random", 1, 8},
	{"urandom", 1, 9},
};
struct DevLink {
	const char* name;
	const char* target;
};
const DevLink kLinks[] = {
	{"stdin", "/proc/self/fd/0"},
	{"stdout", "/proc/self/fd/1"},
	{"stderr", "/proc/self/fd/2"},
	{"fd", "/proc/self/fd"},
	{"ptmx", "pts/ptmx"},
};

bool OwnDev()
{
	if (mount("varnoxel-dev", "/dev", "tmpfs", MS_NOSUID | MS_NOEXEC, "mode=755,size=1m") != 0)
		return false;
	for (const Node& n : kNodes) {
		std::string at = std::string("/dev/") + n.name;
		if (mknod(at.c_str(), S_IFCHR | 0666, makedev(n.major, n.minor)) != 0 ||
			chmod(at.c_str(), 0666) != 0)
			return false;
	}
	for (const DevLink& l : kLinks)
		if (symlink(l.target, (std::string("/dev/") + l.name).c_str()) != 0)
			return false;
	return mkdir("/dev/shm", 01777) == 0 && chmod("/dev/shm", 01777) == 0 &&
	       mount("varnoxel-shm", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") == 0 &&
	       mkdir("/dev/pts", 0755) == 0 &&
	       mount("varnoxel-pts", "/dev/pts", "devpts", MS_NOSUID | MS_NOEXEC, "newinstance,ptmxmode=0666,mode=620") == 0;
}

// A mount made read-only where it stands, in this namespace only, its
// other flags kept.
bool ReadOnly(const std::string& at)
{
	struct statvfs v;
	if (statvfs(at.c_str(), &v) != 0)
		return false;
	unsigned long flags = MS_REMOUNT | MS_BIND | MS_RDONLY;
	if (v.f_flag & ST_NOSUID)
		flags |= MS_NOSUID;
	if (v.f_flag & ST_NODEV)
		flags |= MS_NODEV;
	if (v.f_flag & ST_NOEXEC)
		flags |= MS_NOEXEC;
	return mount(nullptr, at.c_str(), nullptr, flags, nullptr) == 0;
}

// /proc/sys on itself, then it and /sys with every mount below it
// read-only. The mount points of /proc/self/mountinfo's fifth field, whose
// spaces and the like it writes as octal escapes.
bool ReadOnlyKernelFiles()
{
	if (mount("/proc/sys", "/proc/sys", nullptr, MS_BIND, nullptr) != 0 || !ReadOnly("/proc/sys"))
		return false;
	std::ifstream info("/proc/self/mountinfo");
	for (std::string line; std::getline(info, line);) {
		std::istringstream fields(line);
		std::string id, parent, dev, root, at;
		fields >> id >> parent >> dev >> root >> at;
		if (at.find('\\') != std::string::npos)
			continue;
		if ((at == "/sys" || at.compare(0, 5, "/sys/") == 0) && !ReadOnly(at))
			return false;
	}
	return true;
}

}  // namespace

bool CopiesOfTheMachinesPaths()
{
	if (unshare(CLONE_NEWNS) != 0)
		return false;
	// Private from the root down, so that no mount made here reaches the
	// namespace it came from.
	if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
		return false;
	return OwnDev() && ReadOnlyKernelFiles();
}

bool CopiesCanBeMade()
{
	static int can = -1;
	if (can < 0) {
		pid_t pid = fork();
		if (pid == 0)
			_exit(CopiesOfTheMachinesPaths() ? 0 : 1);
		int st = 0;
		can = pid > 0 && waitpid(pid, &st, 0) == pid && WIFEXITED(st) && WEXITSTATUS(st) == 0;
	}
	return can == 1;
}

bool MachinePath(const std::string& path)
{
	for (const char* top : {"/dev", "/proc", "/sys"}) {
		size_t n = strlen(top);
		if (path.compare(0, n, top) == 0 && (path.size() == n || path[n] == '/'))
			return true;
	}
	return false;
}

std::string WrongMachinePath(const std::string& path)
{
	struct stat st;
	if (path.compare(0, 5, "/dev/") == 0) {
		std::string name = path.substr(5);
		for (const Node& n : kNodes) {
			if (name != n.name)
				continue;
			if (lstat(path.c_str(), &st) != 0)
				return path + " is not there, where it should be character device " +
				       std::to_string(n.major) + ", " + std::to_string(n.minor);
			if (!S_ISCHR(st.st_mode) || major(st.st_rdev) != n.major || minor(st.st_rdev) != n.minor)
				return path + " is not character device " + std::to_string(n.major) + ", " +
				       std::to_string(n.minor) + " (mode " + std::to_string(st.st_mode) + ")";
			return "";
		}
		for (const DevLink& l : kLinks) {
			if (name != l.name)
				continue;
			char to[256];
			ssize_t len = readlink(path.c_str(), to, sizeof to - 1);
			if (len < 0 || std::string(to, static_cast<size_t>(len)) != l.target)
				return path + " is not the link to " + l.target + " that it should be";
			return "";
		}
		return path + " is no path of the machine's that the tests know";
	}
	// The kernel's own files lie on file systems of their own, never on
	// the root's.
	struct stat root;
	if (stat("/", &root) != 0 || stat(path.c_str(), &st) != 0)
		return path + " is not there";
	if (st.st_dev == root.st_dev)
		return path + " lies on the root's file system, not on one of the kernel's own";
	return "";
}
