#include "tests/common/launch.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

#include "tests/common/devices.h"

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

static void Child(const Launch& l, bool copies, int in[2], int out[2], int err[2])
{
	signal(SIGPIPE, SIG_DFL);
	if (copies && !CopiesOfTheMachinesPaths()) {
		static const char kNone[] = "the run's own mount namespace could not be made\n";
		if (write(err[1], kNone, sizeof kNone - 1) < 0) {
		}
		_exit(119);
	}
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
	ExecList argv(l.args);
	ExecList envp(l.env);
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
	if (!whole || memcmp(h, "\x7f"
				"ELF",
			      4) != 0)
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

// The machine's own paths that a launch hands the program: those of its
// arguments and its standard handles' files, and /dev/null, which the
// program puts in place of a standard handle closed.
static std::vector<std::string> MachinePaths(const Launch& l)
{
	std::vector<std::string> paths;
	for (const std::string& p : l.args)
		if (MachinePath(p))
			paths.push_back(p);
	for (const std::string& p : {l.stdout_file, l.stderr_file})
		if (MachinePath(p))
			paths.push_back(p);
	if (l.close_stdin || l.close_stdout || l.close_stderr)
		paths.push_back("/dev/null");
	return paths;
}

// Every program runs where a faulty build can harm only copies of the
// machine's paths (CopiesOfTheMachinesPaths). Where none can be made, a
// path of the machine's that the launch hands the program must be what it
// should be, or the test fails before the run, saying so.
static void CheckMachinePaths(const Launch& l)
{
	for (const std::string& p : MachinePaths(l)) {
		std::string wrong = WrongMachinePath(p);
		if (!wrong.empty())
			throw std::runtime_error(wrong + "; no mount namespace of the run's own could be made here "
							 "(it needs root, allowed to unshare and mount) to hand the "
							 "program a copy, so it is not run");
	}
}

ExecList::ExecList(std::vector<std::string> all)
    : strings(std::move(all))
{
	for (std::string& s : strings)
		ptrs.push_back(&s[0]);
	ptrs.push_back(nullptr);
}

static std::vector<std::string> Assignments(const std::map<std::string, std::string>& env)
{
	std::vector<std::string> all;
	for (const auto& kv : env)
		all.push_back(kv.first + "=" + kv.second);
	return all;
}

ExecList::ExecList(const std::map<std::string, std::string>& env)
    : ExecList(Assignments(env)) {}

Outcome Execute(const Launch& launch)
{
	Launch l = Emulated(launch);
	bool copies = l.copies && CopiesCanBeMade();
	if (l.copies && !copies)
		CheckMachinePaths(l);
	int in[2], out[2], err[2];
	if (pipe(in) || pipe(out) || pipe(err))
		throw std::runtime_error("pipe failed");
	// The reader goes before the program starts: closed after the fork, a
	// write of the program's could still reach the pipe first and succeed.
	if (l.close_stdout_read) {
		close(out[0]);
		out[0] = -1;
	}
	pid_t pid = fork();
	if (pid == 0)
		Child(l, copies, in, out, err);
	close(in[0]);
	close(out[1]);
	close(err[1]);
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
