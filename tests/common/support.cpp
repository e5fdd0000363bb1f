#include "tests/common/support.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <map>

Scratch::Scratch()
{
	char tmpl[] = "/tmp/varnoxel-test-XXXXXX";
	if (mkdtemp(tmpl) == nullptr)
		throw std::runtime_error("mkdtemp failed");
	dir = tmpl;
}

Scratch::~Scratch()
{
	std::string cmd = "rm -rf '" + dir + "'";
	if (system(cmd.c_str()) != 0)
		fprintf(stderr, "cannot remove %s\n", dir.c_str());
}

// Puts the existing file at path on descriptor to, or the pipe end p.
static void Redirect(const std::string& path, bool append, int p, int to)
{
	if (path.empty()) {
		dup2(p, to);
		return;
	}
	int fd = open(path.c_str(), O_WRONLY | (append ? O_APPEND : 0));
	if (fd < 0)
		_exit(121);
	dup2(fd, to);
	close(fd);
}

static void Child(const Launch& l, int in[2], int out[2], int err[2])
{
	signal(SIGPIPE, SIG_DFL);
	dup2(in[0], 0);
	Redirect(l.stderr_file, l.append, err[1], 2);
	Redirect(l.stdout_file, l.append, out[1], 1);
	for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
		close(fd);
	// Only the three standard descriptors go to the program, whatever the
	// test runner left open, so that descriptor limits mean the same.
	for (int fd = 3; fd < 1024; fd++)
		close(fd);
	if (l.close_stdin)
		close(0);
	if (l.close_stdout)
		close(1);
	if (l.close_stderr)
		close(2);
	if (!l.cwd.empty() && chdir(l.cwd.c_str()) != 0)
		_exit(120);
	if (l.nofile >= 0) {
		struct rlimit r = {static_cast<rlim_t>(l.nofile), static_cast<rlim_t>(l.nofile)};
		setrlimit(RLIMIT_NOFILE, &r);
	}
	if (l.fsize >= 0) {
		struct rlimit r = {static_cast<rlim_t>(l.fsize), static_cast<rlim_t>(l.fsize)};
		setrlimit(RLIMIT_FSIZE, &r);
	}
	if (l.as >= 0) {
		struct rlimit r = {static_cast<rlim_t>(l.as), static_cast<rlim_t>(l.as)};
		setrlimit(RLIMIT_AS, &r);
	}
	// The alarm outlives exec: a hung run ends with 128 + SIGALRM.
	alarm(l.timeout);
	std::vector<char*> argv;
	for (const std::string& a : l.args)
		argv.push_back(const_cast<char*>(a.c_str()));
	argv.push_back(nullptr);
	std::vector<std::string> envs;
	for (const auto& kv : l.env)
		envs.push_back(kv.first + "=" + kv.second);
	std::vector<char*> envp;
	for (const std::string& e : envs)
		envp.push_back(const_cast<char*>(e.c_str()));
	envp.push_back(nullptr);
	execve(argv[0], argv.data(), envp.data());
	_exit(127);
}

Launch InDir(const std::string& cwd, std::vector<std::string> args)
{
	Launch l;
	l.args = std::move(args);
	l.cwd = cwd;
	return l;
}

std::vector<std::string> Lines(const std::string& text)
{
	std::vector<std::string> lines;
	size_t at = 0;
	for (size_t e; (e = text.find("\r\n", at)) != std::string::npos; at = e + 2)
		lines.push_back(text.substr(at, e - at));
	if (at < text.size())
		lines.push_back(text.substr(at));
	return lines;
}

// The ELF machine of the file at path, relative to cwd; 0 for a file that
// is not an ELF program. The header's e_machine is at offset 18, two
// bytes, little-endian on both processors the tests run on.
static unsigned Machine(const std::string& path, const std::string& cwd)
{
	std::string full = path[0] == '/' || cwd.empty() ? path : cwd + "/" + path;
	int fd = open(full.c_str(), O_RDONLY);
	if (fd < 0)
		return 0;
	unsigned char h[20];
	bool whole = read(fd, h, sizeof h) == static_cast<ssize_t>(sizeof h);
	close(fd);
	if (!whole || memcmp(h, "\x7f" "ELF", 4) != 0)
		return 0;
	return h[18] | h[19] << 8;
}

const char* Emulator()
{
	const char* e = getenv("VARNOXEL_EMULATOR");
#ifdef VARNOXEL_TEST_EMULATOR
	if (e == nullptr)
		e = VARNOXEL_TEST_EMULATOR;
#endif
	return e == nullptr ? "" : e;
}

// With VARNOXEL_EMULATOR set to a command, its program by its full path
// ("/usr/bin/qemu-x86_64-static -cpu qemu64"), each program a test starts
// runs in it, on the processor it emulates. Running the tests themselves
// in the emulator would not do: a program they start leaves it at exec.
// Unset, it is the emulator that a cross build's tests run in, if any.
// It goes before the first word that names a program for the tests' own
// processor, so that a host's program that starts one (setpriv) runs as
// it is. That processor is read from the tests' own program, which the
// emulator shows as the program it runs, not as itself.
std::vector<std::string> EmulatedArgs(const std::vector<std::string>& args, const std::string& cwd)
{
	const char* e = Emulator();
	if (*e == '\0')
		return args;
	unsigned own = Machine("/proc/self/exe", "");
	size_t at = 0;
	while (at < args.size() && (args[at].empty() || Machine(args[at], cwd) != own))
		at++;
	if (at == args.size())
		return args;
	std::vector<std::string> el = args;
	std::istringstream words(e);
	std::vector<std::string> pre;
	for (std::string w; words >> w;)
		pre.push_back(w);
	el.insert(el.begin() + static_cast<long>(at), pre.begin(), pre.end());
	return el;
}

static Launch Emulated(const Launch& l)
{
	Launch el = l;
	el.args = EmulatedArgs(l.args, l.cwd);
	return el;
}

Outcome Execute(const Launch& launch)
{
	Launch l = Emulated(launch);
	int in[2], out[2], err[2];
	if (pipe(in) || pipe(out) || pipe(err))
		throw std::runtime_error("pipe failed");
	pid_t pid = fork();
	if (pid == 0)
		Child(l, in, out, err);
	close(in[0]);
	close(out[1]);
	close(err[1]);
	if (l.close_stdout_read) {
		close(out[0]);
		out[0] = -1;
	}
	// Standard input is small; a program that does not read it is fine.
	signal(SIGPIPE, SIG_IGN);
	if (!l.in.empty() && write(in[1], l.in.data(), l.in.size()) < 0) {
	}
	close(in[1]);
	Outcome o;
	struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
	std::string* sinks[2] = {&o.out, &o.err};
	int open = (out[0] >= 0) + 1;
	if (out[0] < 0)
		fds[0].fd = -1;
	while (open > 0) {
		if (poll(fds, 2, -1) < 0 && errno != EINTR)
			break;
		for (int i = 0; i < 2; i++) {
			if (fds[i].fd < 0 || fds[i].revents == 0)
				continue;
			char buf[65536];
			ssize_t n = read(fds[i].fd, buf, sizeof buf);
			if (n > 0) {
				sinks[i]->append(buf, static_cast<size_t>(n));
			} else {
				close(fds[i].fd);
				fds[i].fd = -1;
				open--;
			}
		}
	}
	int st;
	struct rusage ru;
	wait4(pid, &st, 0, &ru);
	o.peak_kib = ru.ru_maxrss;
	o.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
	return o;
}

std::string ConfigFixture(const std::string& datadir, size_t size)
{
	std::string b(std::max<size_t>(size, 724 + datadir.size()), '\0');
	for (size_t i = 0; i < b.size(); i++)
		b[i] = static_cast<char>(0x80 | (i * 7 & 0x7F));
	b[723] = static_cast<char>(datadir.size());
	b.replace(724, datadir.size(), datadir);
	b.resize(size);
	return b;
}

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

std::string ReadFile(const std::string& path)
{
	std::ifstream f(path, std::ios::binary);
	std::stringstream s;
	s << f.rdbuf();
	return s.str();
}

bool Exists(const std::string& path)
{
	struct stat st;
	return lstat(path.c_str(), &st) == 0;
}

void MakeDir(const std::string& path)
{
	if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
		throw std::runtime_error("mkdir " + path + ": " + strerror(errno));
}

std::vector<std::string> ListDir(const std::string& dir)
{
	std::vector<std::string> names;
	DIR* d = opendir(dir.c_str());
	if (d == nullptr)
		return names;
	while (struct dirent* e = readdir(d))
		if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
			names.push_back(e->d_name);
	closedir(d);
	std::sort(names.begin(), names.end());
	return names;
}

std::string ShownName(const std::string& name)
{
	std::string shown;
	for (unsigned char c : name)
		shown += c < 0x20 || c == 0x7f || c == '@' ? '?' : static_cast<char>(c);
	return shown;
}

std::string Row(unsigned i, const char* a, unsigned ca, const char* b, unsigned cb)
{
	auto cell = [](const char* n) {
		char s[64];
		if (n == nullptr)
			snprintf(s, sizeof s, "            ");
		else
			snprintf(s, sizeof s, "@X07%-12s@X03", ShownName(n).c_str());
		return std::string(s);
	};
	char s[256];
	snprintf(s, sizeof s, "   @X05%2u@X02.@X03 -  %s   -@X05%5u@X03 gets.@X05     %2u@X02.@X03 -  %s   -@X05%5u@X03 gets.",
	    i, cell(a).c_str(), ca, i + 10, cell(b).c_str(), cb);
	return s;
}

std::string BulletinText(const std::vector<std::string>& rows)
{
	const char* const head[] = {
		"@CLS@@X07  __   __    __     _____   _   _    ___   __  __  ____   _                   ",
		"  \\ \\ / /   /  \\   |  _  ) | \\ | |  / _ \\  \\ \\/ / |  __| | |     top twenty   ",
		"   \\ V /   / /\\ \\  |    /  |  \\| | | (_) |  >  <  |  _|  | |__   downloads    ",
		"    \\_/   /_/  \\_\\ |_|\\_\\  |_|\\__|  \\___/  /_/\\_\\ |____| |____|               @X03/",
		"@X01-@X03\\@X01-----------------@X07 ----/@X01 -----------------------------------@X07 ----/ @X01---------@X03/@X01-",
		"@X03  \\",
	};
	const char* const foot[] = {
		"@X03                                                                            \\",
		"@X01-@X03/@X01---------------------------------------------------------------------------@X03\\@X01-",
		"@X03/@X05    v a r n o x e l   1 . 0 .@X07",
	};
	std::string b;
	for (const char* l : head)
		b += std::string(l) + "\r\n";
	for (const std::string& r : rows)
		b += r + "\r\n";
	for (const char* l : foot)
		b += std::string(l) + "\r\n";
	return b;
}

std::vector<std::string> ModelRows(const std::string& log)
{
	std::map<std::string, unsigned> counts;
	std::vector<std::string> order;
	for (size_t at = 0; at + 151 <= log.size(); at += 151) {
		size_t n = std::min<size_t>(static_cast<unsigned char>(log[at]), 150);
		std::string path = log.substr(at + 1, n);
		size_t slash = path.rfind('\\');
		std::string name = (slash == std::string::npos ? path : path.substr(slash + 1)).substr(0, 12);
		if (counts.find(name) == counts.end())
			order.push_back(name);
		unsigned& c = counts[name];
		c = std::min(c + 1, 65535u);
	}
	std::stable_sort(order.begin(), order.end(),
	    [&](const std::string& x, const std::string& y) { return counts[x] > counts[y]; });
	// Descending and stable keeps the earlier name first among ties; the
	// later one must rank first.
	std::vector<std::string> ranked;
	for (size_t i = 0; i < order.size();) {
		size_t j = i;
		while (j < order.size() && counts[order[j]] == counts[order[i]])
			j++;
		for (size_t k = j; k > i; k--)
			ranked.push_back(order[k - 1]);
		i = j;
	}
	std::vector<std::string> rows;
	for (unsigned i = 1; i <= 10; i++) {
		const std::string* a = i <= ranked.size() ? &ranked[i - 1] : nullptr;
		const std::string* b = i + 10 <= ranked.size() ? &ranked[i + 9] : nullptr;
		// Names may hold NUL bytes, which printf would stop at; pad by hand.
		auto cell = [&](const std::string* n) {
			return n ? "@X07" + ShownName(*n) + std::string(12 - n->size(), ' ') + "@X03"
				 : std::string(12, ' ');
		};
		std::string row = Row(i, "", a ? counts[*a] : 0, "", b ? counts[*b] : 0);
		std::string empty = "@X07            @X03";
		size_t p = row.find(empty);
		row.replace(p, empty.size(), cell(a));
		p = row.find(empty, p + cell(a).size());
		row.replace(p, empty.size(), cell(b));
		rows.push_back(row);
	}
	return rows;
}

Text ToText(const std::string& s)
{
	Text t;
	SetText(t, s.data(), static_cast<unsigned>(s.size()));
	return t;
}

std::string Str(const Text& t)
{
	return std::string(t.c, t.len);
}

std::string Str(Span s)
{
	return std::string(reinterpret_cast<const char*>(s.p), s.n);
}

Span ToSpan(const std::string& s)
{
	return {reinterpret_cast<const uint8_t*>(s.data()), static_cast<unsigned>(s.size())};
}

std::string UnderDriveC(const std::string& root, const std::string& dos)
{
	if (dos.size() < 3 || dos.substr(0, 3) != "C:\\")
		throw std::runtime_error("not a path from the root of C: " + dos);
	std::string path = root + "/C";
	for (size_t at = 3;;) {
		size_t end = dos.find('\\', at);
		if (end == std::string::npos)
			return path + "/" + dos.substr(at);
		path += "/" + dos.substr(at, end - at);
		MakeDir(path);
		at = end + 1;
	}
}

std::string StopLine(int code, unsigned file, unsigned op)
{
	char s[64];
	snprintf(s, sizeof s, "Runtime error %03d at %04X:%04X.\r\n", code, file, op);
	return s;
}

std::string AfterBanner(const std::string& console)
{
	size_t at = 0;
	for (int i = 0; i < 5; i++) {
		size_t e = console.find("\r\n", at);
		if (e == std::string::npos)
			return "<short banner: " + console + ">";
		at = e + 2;
	}
	return console.substr(at);
}
