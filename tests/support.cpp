/*
 * Runs a program in a child process and collects what it prints and how it ended, with small file
 * helpers around that. Execute makes three pipes and forks; Child wires them to the standard
 * descriptors, applies the limits and replaces itself with the program. The parent then feeds
 * standard input, drains both outputs until they end, and only then reaps the child. A Scratch
 * directory lives as long as its object.
 */
#include "tests/support.h"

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
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>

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

static void Child(const Launch& l, int in[2], int out[2], int err[2])
{
	// An ignored signal stays ignored across execve, and Execute ignores SIGPIPE in the parent, so
	// later children would inherit that.
	signal(SIGPIPE, SIG_DFL);
	dup2(in[0], 0);
	dup2(err[1], 2);
	if (l.stdout_to_full) {
		int fd = open("/dev/full", O_WRONLY);
		dup2(fd, 1);
		close(fd);
	} else {
		dup2(out[1], 1);
	}
	for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
		close(fd);
	// Only the three standard descriptors go to the program, whatever the
	// test runner left open, so that descriptor limits mean the same.
	for (int fd = 3; fd < 1024; fd++)
		close(fd);
	if (l.close_stdout)
		close(1);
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
	std::vector<char*> argv;
	for (const std::string& a : l.args)
		argv.push_back(const_cast<char*>(a.c_str()));
	argv.push_back(nullptr);
	std::vector<std::string> envs;
	for (const auto& kv : l.env)
		envs.push_back(kv.first + "=" + kv.second);
	// Pointers are taken only once envs is complete, since its growth would move the strings.
	std::vector<char*> envp;
	for (const std::string& e : envs)
		envp.push_back(const_cast<char*>(e.c_str()));
	envp.push_back(nullptr);
	execve(argv[0], argv.data(), envp.data());
	// Reached only if execve fails; _exit skips the exit handlers and stdio buffers copied from
	// the parent.
	_exit(127);
}

Outcome Execute(const Launch& l)
{
	int in[2], out[2], err[2];
	if (pipe(in) || pipe(out) || pipe(err))
		throw std::runtime_error("pipe failed");
	pid_t pid = fork();
	if (pid == 0)
		Child(l, in, out, err);
	// While the parent held a write end, read would never report the end of output and the loop
	// below would hang.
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
	// Both pipes are drained together: a child blocked on one full pipe would never finish the
	// other.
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
	waitpid(pid, &st, 0);
	// A program killed by SIGKILL (9) gives 137.
	o.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
	return o;
}

std::string ReadFile(const std::string& path)
{
	// A file that cannot be opened reads as an empty string.
	std::ifstream f(path, std::ios::binary);
	std::stringstream s;
	s << f.rdbuf();
	return s.str();
}

bool Exists(const std::string& path)
{
	struct stat st;
	// lstat does not follow links, so a dangling symlink exists.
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
	// readdir promises no order.
	std::sort(names.begin(), names.end());
	return names;
}
