// One node's tally among many runs at once: the lock that a run holds on
// its tally from its create to its delete lets one run count at a time,
// and no run ever deletes the tally of another.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/attacks/small_board.h"
#include "tests/common/support.h"
#include "tools/hostsim.h"

namespace {

// A run as the test holds it: its console on a pipe that is nearly full,
// so that the run stops at a console write until the test reads the pipe.
struct Held {
	pid_t pid = -1;
	int console = -1;  // the pipe's end to read, not waiting
	bool released = false;	// its pipe read, so that it runs on
	int status = -1;
	std::string out;  // its standard output's file
	std::string bulletin;  // the bulletin's file
};

// Starts the program in dir with args, its console on a pipe of the
// system's least size that junk bytes already fill, its standard output
// on the file out; sets *room to what is left in the pipe.
Held Start(const std::string& dir, const std::vector<std::string>& args, const std::string& out, size_t junk,
	size_t* room)
{
	ExecList argv(EmulatedArgs(args, dir));
	Held r;
	int p[2];
	if (pipe2(p, O_CLOEXEC) != 0)
		return r;
	int size = fcntl(p[1], F_SETPIPE_SZ, 4096);
	std::string fill(junk, 'j');
	if (size < 0 || static_cast<size_t>(size) < junk || write(p[1], fill.data(), junk) != static_cast<ssize_t>(junk)) {
		close(p[0]);
		close(p[1]);
		return r;
	}
	*room = static_cast<size_t>(size) - junk;
	posix_spawn_file_actions_t fa;
	posix_spawn_file_actions_init(&fa);
	posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	posix_spawn_file_actions_adddup2(&fa, p[1], 2);
	posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
	if (posix_spawn(&r.pid, argv[0], &fa, nullptr, argv.data(), environ) != 0)
		r.pid = -1;
	posix_spawn_file_actions_destroy(&fa);
	close(p[1]);
	fcntl(p[0], F_SETFL, O_NONBLOCK);
	r.console = p[0];
	r.out = out;
	return r;
}

// The bytes that the run's console holds now, unread.
size_t Unread(const Held& r)
{
	int n = 0;
	return ioctl(r.console, FIONREAD, &n) == 0 ? static_cast<size_t>(n) : 0;
}

void Drain(const Held& r)
{
	char buf[4096];
	while (read(r.console, buf, sizeof buf) > 0) {
	}
}

// Runs for node 1 in one directory, as many at once as a sysop's
// schedulers and a board's events could start: each run either counts
// alone and completes, or finds the tally held and stops at its create.
// No run ends at the tally's delete (its name gone, or another run's):
// each removes its tally's name while its lock still holds it, and
// removes a stale one only once it holds that one's lock and the name
// still leads there. And two runs never hold a tally at once: each run's
// console is held back at the bulletin's line, past its count and before
// its delete, until every other run that has begun to count is held
// there too or has ended; two runs held there at once are two runs that
// hold a tally at once. A held run is let go with runs arriving, so that
// their creates meet its delete.
TEST_F(SmallBoard, ManyRunsForOneNodeCountOneAtATime)
{
	MakeDir(s / "run");
	MakeDir(s / "out");
	const std::string bulletin = BulletinText(ModelRows(log));
	// The console up to its first line with the tally made, and up to
	// the bulletin's line, where the run is held.
	Outcome clean = Execute(InDir(s / "run", {VARNOXEL_BIN, "1", s / "out/clean.bbs", s / "dl"}));
	ASSERT_EQ(clean.status, 0) << clean.out;
	const size_t counting = clean.err.find("*** reading datafile .. ");
	const size_t gate = clean.err.find("*** creating bulletin ");
	ASSERT_NE(gate, std::string::npos);
	// Room for the console up to the gate, and for less than the line
	// there: its write waits for the test.
	const size_t junk = 4096 - gate - 10;
	// Enough runs that a delete met by another run's create is all but
	// sure to be seen; fewer in an emulator, where each run is slow.
	const int kRuns = *Emulator() == '\0' ? 4000 : 400, kAtOnce = 4;
	std::vector<Held> runs;
	std::vector<size_t> live;
	int started = 0;
	while (started < kRuns || !live.empty()) {
		while (started < kRuns && static_cast<int>(live.size()) < kAtOnce) {
			std::string at = s / "out/" + std::to_string(started++);
			size_t room = 0;
			runs.push_back(Start(s / "run", {VARNOXEL_BIN, "1", at + ".bbs", s / "dl"}, at + ".out", junk, &room));
			ASSERT_GT(runs.back().pid, 0);
			ASSERT_EQ(room, gate + 10) << "the pipe's least size is not a page here";
			runs.back().bulletin = at + ".bbs";
			live.push_back(runs.size() - 1);
		}
		usleep(50);
		// Held at the gate, and past their counts' start but short of it.
		std::vector<size_t> gated;
		int begun = 0;
		std::vector<size_t> still;
		for (size_t i : live) {
			Held& r = runs[i];
			int st;
			if (waitpid(r.pid, &st, WNOHANG) == r.pid) {
				r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
				Drain(r);
				close(r.console);
				if (r.status == 0) {
					EXPECT_EQ(ReadFile(r.bulletin), bulletin) << r.bulletin;
				}
				std::string out = ReadFile(r.out);
				remove(r.bulletin.c_str());
				remove(r.out.c_str());
				r.out = out;
				continue;
			}
			still.push_back(i);
			if (r.released)
				continue;
			size_t shown = Unread(r) - junk;
			if (shown == gate)
				gated.push_back(i);
			else if (shown > counting)
				begun++;
		}
		live = still;
		ASSERT_LE(gated.size(), 1u) << "runs " << gated[0] << " and " << gated[1] << " hold a tally at once";
		if (!gated.empty() && begun == 0) {
			runs[gated[0]].released = true;
			Drain(runs[gated[0]]);
		}
	}
	int completed = 0;
	for (size_t i = 0; i < runs.size(); i++) {
		const Held& r = runs[i];
		if (r.status == 0) {
			completed++;
			continue;
		}
		ASSERT_EQ(r.status, 5) << "run " << i << ": " << r.out;
		ASSERT_EQ(r.out, StopLine(5, 3, 2)) << "run " << i;
	}
	EXPECT_EQ(ListDir(s / "run"), std::vector<std::string>{});
	EXPECT_GT(completed, 0);
}

}  // namespace
