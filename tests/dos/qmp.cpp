#include "tests/dos/qmp.h"

#include <chrono>
#include <cstdio>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "tests/common/support.h"

Qmp::Qmp(const std::string& sock)
{
	for (int i = 0; i < 200 && fd_ < 0; i++) {
		int fd = socket(AF_UNIX, SOCK_STREAM, 0);
		sockaddr_un a = {};
		a.sun_family = AF_UNIX;
		snprintf(a.sun_path, sizeof a.sun_path, "%s", sock.c_str());
		if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
			fd_ = fd;
			break;
		}
		close(fd);
		std::this_thread::sleep_for(std::chrono::milliseconds(25));
	}
	if (fd_ < 0)
		return;
	Line();	 // the greeting
	Ask("{\"execute\":\"qmp_capabilities\"}");
}

Qmp::~Qmp()
{
	if (fd_ >= 0)
		close(fd_);
}

std::string Qmp::Ask(const std::string& json)
{
	std::string m = json + "\n";
	if (fd_ < 0 || write(fd_, m.data(), m.size()) != static_cast<ssize_t>(m.size()))
		return "";
	for (;;) {
		std::string l = Line();
		if (l.empty() || l.find("\"event\"") == std::string::npos)
			return l;
	}
}

// One JSON object a line.
std::string Qmp::Line()
{
	for (;;) {
		size_t nl = buf_.find('\n');
		if (nl != std::string::npos) {
			std::string l = buf_.substr(0, nl);
			buf_.erase(0, nl + 1);
			return l;
		}
		char b[4096];
		ssize_t n = read(fd_, b, sizeof b);
		if (n <= 0)
			return "";
		buf_.append(b, static_cast<size_t>(n));
	}
}

// The guest memory at address, through a file that QEMU writes.
std::string Memory(Qmp& q, unsigned address, unsigned size, const std::string& file)
{
	std::string a = q.Ask("{\"execute\":\"pmemsave\",\"arguments\":{\"val\":" + std::to_string(address) +
			      ",\"size\":" + std::to_string(size) + ",\"filename\":\"" + file + "\"}}");
	if (a.find("\"return\"") == std::string::npos || !Exists(file))
		return "";
	return ReadFile(file);
}

// The text screen at B800:0000: 25 lines of 80 characters, each followed
// by its attribute byte; the lines as text, blanks at their ends dropped,
// NUL (memory the BIOS has not written yet) read as a blank.
std::vector<std::string> Screen(Qmp& q, const std::string& file)
{
	std::vector<std::string> lines;
	std::string b = Memory(q, 0xB8000, 4000, file);
	for (size_t r = 0; r < 25 && (r + 1) * 160 <= b.size(); r++) {
		std::string l;
		for (size_t c = 0; c < 80; c++)
			l += b[r * 160 + c * 2] == '\0' ? ' ' : b[r * 160 + c * 2];
		l.erase(l.find_last_not_of(" ") + 1);
		lines.push_back(l);
	}
	return lines;
}

// Types keys, sendkey's names blank-separated, one after another.
void Type(Qmp& q, const std::string& keys)
{
	for (size_t at = 0; at < keys.size();) {
		size_t end = keys.find(' ', at);
		if (end == std::string::npos)
			end = keys.size();
		q.Ask("{\"execute\":\"human-monitor-command\",\"arguments\":"
		      "{\"command-line\":\"sendkey " +
			keys.substr(at, end - at) + "\"}}");
		at = end + 1;
	}
}
