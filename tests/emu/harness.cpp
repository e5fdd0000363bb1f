/*
 * Starts a machine's program as a child process, watches it until it exits or a limit ends it, and
 * reads back what its cases left on the host's disk. A session's case directories come from one
 * numbering, so the host path and the C: path of case k name the same place. RunWatched forks, the
 * child side sets up its surroundings and becomes the program, and the parent polls it. Two
 * helpers turn a reason in words into a skipped or failed test.
 */
#include "tests/emu/harness.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

std::string FromEnv(const char* name, const std::string& fallback)
{
	const char* v = getenv(name);
	return v != nullptr && *v != '\0' ? v : fallback;
}

std::string OnPath(const std::vector<std::string>& names, const std::string& extra)
{
	std::string path = FromEnv("PATH", "/usr/bin:/bin") + (extra.empty() ? "" : ":" + extra);
	// The order of names outranks the order of directories: the second name is tried once the
	// first has been sought everywhere.
	for (const std::string& name : names)
		for (size_t at = 0; at <= path.size();) {
			// The last directory has no colon after it, so its end is the string's; at then
			// becomes size + 1 and the loop stops.
			size_t end = path.find(':', at);
			if (end == std::string::npos)
				end = path.size();
			std::string cand = path.substr(at, end - at) + "/" + name;
			if (access(cand.c_str(), X_OK) == 0)
				return cand;
			at = end + 1;
		}
	return "";
}

bool Required(const char* var)
{
	return FromEnv(var, "") == "1";
}

bool Ready(const std::string& why, bool required)
{
	if (why.empty())
		return true;
	// In lambdas: the macros return from the function they stand in.
	if (required)
		[&] { FAIL() << why; }();
	else
		[&] { GTEST_SKIP() << why; }();
	return false;
}

bool Ran(const std::string& failed)
{
	if (failed.empty())
		return true;
	[&] { FAIL() << failed; }();
	return false;
}

static std::string CaseName(size_t k)
{
	// Case 0 is K001 and case 11 is K012.
	char n[16];
	snprintf(n, sizeof n, "K%03zu", k + 1);
	return n;
}

CaseSession::CaseSession()
{
	MakeDir(s_ / "C");
	MakeDir(s_ / "C/CASES");
}

std::string CaseSession::Dir(size_t k) const
{
	return s_ / "C/CASES/" + CaseName(k);
}

std::string CaseSession::DosDir(size_t k) const
{
	return "C:\\CASES\\" + CaseName(k);
}

std::string CaseSession::OnHost(const std::string& dos) const
{
	return UnderDriveC(s_.dir, dos);
}

void CaseSession::MakeCase(size_t k) const
{
	MakeDir(Dir(k));
}

CaseOutcome CaseSession::Read(const std::string& dir, const std::string& out, const std::string& err)
{
	CaseOutcome d;
	std::vector<std::string> st = Lines(ReadFile(dir + "/STATUS.TXT"));
	d.line = st.empty() ? "" : st[0];
	// Only a line wholly of digits is an exit status: "3" gives 3, while an empty line or a
	// message leaves -1, with the text kept in line.
	if (!d.line.empty() && d.line.find_first_not_of("0123456789") == std::string::npos)
		d.status = std::stoi(d.line);
	if (!out.empty())
		d.out = ReadFile(out);
	if (!err.empty())
		d.err = ReadFile(err);
	return d;
}

// The child's side: a process group of its own, so that the watch ends
// the machine with every process it started; input empty, output to log,
// no other descriptor of the tests' own.
[[noreturn]] static void StartWatched(ExecList& argv, ExecList& envp, const std::string& cwd,
	const std::string& log)
{
	setpgid(0, 0);
	// Ended with the thread that watches it, should the tests end first;
	// a timeout(1) in front passes the signal on to the machine.
	prctl(PR_SET_PDEATHSIG, SIGTERM);
	int in = open("/dev/null", O_RDONLY), out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0)
		_exit(126);
	for (int fd = 3; fd < 1024; fd++)
		close(fd);
	if (!cwd.empty() && chdir(cwd.c_str()) != 0)
		_exit(126);
	// A size of 1 is the closing null alone, meaning no variables were given, so the program
	// inherits this process's.
	if (envp.size() > 1)
		execve(argv[0], argv.data(), envp.data());
	else
		execv(argv[0], argv.data());
	_exit(127);
}

Watched RunWatched(const std::vector<std::string>& args, const std::string& cwd,
	const std::map<std::string, std::string>& env, const std::string& log, const Watch& watch,
	const std::function<bool()>& progress)
{
	// Both lists are made before the fork: sessions run in threads, and a child forked from one
	// could hang on an allocator lock that another thread held.
	ExecList argv(args);
	ExecList envp(env);
	pid_t pid = fork();
	if (pid < 0)
		throw std::runtime_error("fork failed");
	if (pid == 0)
		StartWatched(argv, envp, cwd, log);
	setpgid(pid, pid);  // as the child does, whichever comes first

	using Clock = std::chrono::steady_clock;
	const Clock::time_point start = Clock::now();
	Clock::time_point moved = start;
	Watched w;
	for (;;) {
		int st;
		if (waitpid(pid, &st, WNOHANG) == pid) {
			w.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
			break;
		}
		Clock::time_point now = Clock::now();
		if (progress())
			moved = now;
		// Progress moves this limit but not the ceiling: with a stall of 45, work last seen at 100
		// s lets the run go on to 145 s.
		if (now - moved > std::chrono::seconds(watch.stall))
			w.ended = "no progress for " + std::to_string(watch.stall) + " s";
		else if (now - start > std::chrono::seconds(watch.ceiling))
			w.ended = "not done within " + std::to_string(watch.ceiling) + " s";
		if (!w.ended.empty()) {
			// The negative pid signals the whole group; the wait after it reaps the child, and
			// status stays -1.
			kill(-pid, SIGKILL);
			waitpid(pid, &st, 0);
			break;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
	}
	return w;
}

std::string FilesIn(const std::vector<std::string>& dirs)
{
	std::string seen;
	for (const std::string& d : dirs)
		for (const std::string& name : ListDir(d)) {
			struct stat st;
			if (stat((d + "/" + name).c_str(), &st) == 0)
				seen += name + " " + std::to_string(st.st_size) + "\n";
		}
	return seen;
}

size_t FirstWithoutStatus(const std::vector<std::string>& dirs)
{
	for (size_t k = 0; k < dirs.size(); k++)
		if (ReadFile(dirs[k] + "/STATUS.TXT").empty())
			return k;
	return dirs.size();
}
