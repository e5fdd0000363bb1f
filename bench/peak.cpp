// peak PROG [ARG...]: runs PROG and writes "SECONDS PEAK_KIB USER SYSTEM"
// (wall time, peak resident size, and the processor time in user and in
// kernel mode) to standard error, then exits with PROG's status.
//
// A process forked from a large one starts with the large one's resident
// high-water mark, and exec keeps it, so the benchmark cannot measure from
// its own (big) process; this small one forks the program instead.
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
	if (argc < 2) {
		fprintf(stderr, "usage: peak PROG [ARG...]\n");
		return 2;
	}
	auto start = std::chrono::steady_clock::now();
	pid_t pid = fork();
	if (pid < 0) {
		perror("peak: fork");
		return 2;
	}
	if (pid == 0) {
		execvp(argv[1], argv + 1);
		perror("peak: exec");
		_exit(127);
	}
	int status;
	struct rusage ru;
	if (wait4(pid, &status, 0, &ru) < 0) {
		perror("peak: wait4");
		return 2;
	}
	std::chrono::duration<double> t = std::chrono::steady_clock::now() - start;
	auto secs = [](const struct timeval& v) { return v.tv_sec + v.tv_usec / 1e6; };
	fprintf(stderr, "%.6f %ld %.6f %.6f\n", t.count(), ru.ru_maxrss, secs(ru.ru_utime),
		secs(ru.ru_stime));
	return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
