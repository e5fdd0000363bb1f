#include "tests/common/devices.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sched.h>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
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
