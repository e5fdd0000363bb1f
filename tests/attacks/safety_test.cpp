// The board's files and the run's own, kept safe end to end: the tally is
// made safely where other accounts can write, one run per node holds it, a
// run never writes over its inputs, and only regular files are read.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/attacks/small_board.h"
#include "tests/common/support.h"
#include "tools/hostsim.h"

namespace {

const std::vector<std::string> kNobody = {"/usr/bin/setpriv", "--reuid=nobody",
	"--regid=nogroup", "--clear-groups"};

bool AsRoot()
{
	return geteuid() == 0 && Exists("/usr/bin/setpriv");
}

class Safety : public SmallBoard {
protected:
	void SetUp() override
	{
		SmallBoard::SetUp();
		MakeDir(s / "run");
	}

	Outcome Go(std::vector<std::string> args, std::map<std::string, std::string> env = {})
	{
		args.insert(args.begin(), VARNOXEL_BIN);
		Launch l = InDir(s / "run", args);
		l.env = env;
		return Execute(l);
	}

	// Runs args as nobody in dir.
	void AsNobody(const std::string& dir, std::vector<std::string> args)
	{
		std::vector<std::string> all = kNobody;
		all.insert(all.end(), args.begin(), args.end());
		Outcome o = Execute(InDir(dir, all));
		ASSERT_EQ(o.status, 0) << o.err;
	}
};

// A link planted by another account in a directory that anyone may write,
// under the tally's name or the same name in another case, is removed, not
// followed: what it points to is untouched, and the run completes.
TEST_F(Safety, LinkAtTheTallyNameIsNeverFollowed)
{
	if (!AsRoot())
		GTEST_SKIP() << "needs root and setpriv, for a second account: a link that another "
				"account planted at the tally's name was not checked";
	MakeDir(s / "secret");
	WriteFileBytes(s / "secret/file", "root's own");
	ASSERT_EQ(chmod((s / "run").c_str(), 0777), 0);
	for (const char* name : {"varnoxel.1", "VARNOXEL.1"}) {
		SCOPED_TRACE(name);
		AsNobody(s / "run", {"/bin/ln", "-s", s / "secret/file", name});
		Outcome o = Go({"1", s / "out.bbs", s / "dl"});
		EXPECT_EQ(o.status, 0) << o.out;
		EXPECT_EQ(ReadFile(s / "secret/file"), "root's own");
		EXPECT_EQ(ListDir(s / "run"), std::vector<std::string>{});
		EXPECT_EQ(Lines(ReadFile(s / "out.bbs")).size(), 19u);
	}
}

// A file another account placed at the tally's name, with a second name
// it keeps, is replaced by a new file, never written through; the new one
// is this account's alone.
TEST_F(Safety, PlantedFileIsReplacedNotWrittenThrough)
{
	if (!AsRoot())
		GTEST_SKIP() << "needs root and setpriv, for a second account: a file that another "
				"account planted at the tally's name was not checked";
	ASSERT_EQ(chmod((s / "run").c_str(), 0777), 0);
	AsNobody(s / "run", {"/bin/sh", "-c", "echo planted > keep && chmod 666 keep && ln keep varnoxel.1"});
	// A cut record stops the run after counting, so the tally stays.
	WriteFileBytes(s / "dl", log + "cut");
	Outcome o = Go({"1", "", s / "dl"});
	EXPECT_EQ(o.status, 100) << o.out;
	EXPECT_EQ(ReadFile(s / "run/keep"), "planted\n");
	struct stat st;
	ASSERT_EQ(lstat((s / "run/varnoxel.1").c_str(), &st), 0);
	EXPECT_TRUE(S_ISREG(st.st_mode));
	EXPECT_EQ(st.st_uid, 0u);
	EXPECT_EQ(st.st_mode & 0777, 0600u);
	EXPECT_EQ(st.st_nlink, 1u);
	EXPECT_EQ(ReadFile(s / "run/varnoxel.1").size(), 2 * 15u);
}

// A tally that another run holds locked stops this run at the tally's
// create, and nothing is touched: not that tally, not a bulletin.
TEST_F(Safety, LockedTallyIsAccessDenied)
{
	std::string held = std::string(15 * 4, '\x07');
	for (const char* name : {"varnoxel.1", "VARNOXEL.1"}) {
		SCOPED_TRACE(name);
		std::string path = s / "run/" + name;
		WriteFileBytes(path, held);
		int fd = open(path.c_str(), O_RDONLY);
		ASSERT_GE(fd, 0);
		ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
		Outcome o = Go({"1", s / "out.bbs", s / "dl"});
		EXPECT_EQ(o.status, 5);
		EXPECT_EQ(o.out, "Runtime error 005 at 0003:0002.\r\n");
		EXPECT_EQ(AfterBanner(o.err), Stopped("", "tally", name, "access denied"));
		EXPECT_EQ(ReadFile(path), held);
		EXPECT_FALSE(Exists(s / "out.bbs"));
		close(fd);
		// Once the other run has let go, the stale file is replaced.
		EXPECT_EQ(Go({"1", s / "out.bbs", s / "dl"}).status, 0);
		EXPECT_EQ(ListDir(s / "run"), std::vector<std::string>{});
		remove((s / "out.bbs").c_str());
	}
}

// Two real runs for one node: the first is held at its bulletin, with its
// tally locked, by a full pipe on its standard output; the second stops at
// once, and the first then completes with the right bulletin.
TEST_F(Safety, SecondRunForTheSameNode)
{
	int p[2];
	ASSERT_EQ(pipe(p), 0);
	ASSERT_EQ(fcntl(p[1], F_SETFL, O_NONBLOCK), 0);
	std::string junk(4096, 'j');
	size_t filled = 0;
	for (ssize_t w; (w = write(p[1], junk.data(), junk.size())) > 0;)
		filled += static_cast<size_t>(w);
	ASSERT_EQ(errno, EAGAIN);
	ASSERT_EQ(fcntl(p[1], F_SETFL, 0), 0);
	std::string err = s / "first.err";
	ExecList argv(EmulatedArgs({VARNOXEL_BIN, "1", "", s / "dl"}, s / "run"));
	pid_t pid = fork();
	if (pid == 0) {
		int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		if (e < 0 || dup2(p[1], 1) < 0 || dup2(e, 2) < 0 || chdir((s / "run").c_str()) != 0)
			_exit(120);
		close(p[0]);
		execv(argv[0], argv.data());
		_exit(127);
	}
	close(p[1]);
	bool held = false;
	for (int i = 0; i < 3000 && !held; i++) {
		held = ReadFile(err).find("*** creating bulletin  .. ") != std::string::npos;
		if (!held)
			usleep(10000);
	}
	ASSERT_TRUE(held) << ReadFile(err);
	std::string tally = ReadFile(s / "run/varnoxel.1");
	Outcome second = Go({"1", s / "two.bbs", s / "dl"});
	EXPECT_EQ(second.status, 5);
	EXPECT_EQ(second.out, "Runtime error 005 at 0003:0002.\r\n");
	EXPECT_EQ(ReadFile(s / "run/varnoxel.1"), tally);
	EXPECT_FALSE(Exists(s / "two.bbs"));
	std::string out;
	char buf[65536];
	for (ssize_t n; (n = read(p[0], buf, sizeof buf)) > 0;)
		out.append(buf, static_cast<size_t>(n));
	close(p[0]);
	int st;
	ASSERT_EQ(waitpid(pid, &st, 0), pid);
	EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
	ASSERT_GE(out.size(), filled);
	std::vector<std::string> l = Lines(out.substr(filled));
	ASSERT_EQ(l.size(), 19u);
	EXPECT_EQ(l[6], Row(1, "ONE.ZIP", 2, nullptr, 0));
	EXPECT_EQ(l[7], Row(2, "TWO.ZIP", 1, nullptr, 0));
	EXPECT_FALSE(Exists(s / "run/varnoxel.1"));
}

// A bulletin or tally path that names one of the run's inputs, or a
// bulletin path that is the tally, is refused at its create, before the
// file is touched; a bulletin named as the board's log or configuration,
// before the run opens anything. The console names the file the run
// refused and why.
TEST_F(Safety, NeverWritesOverItsInputs)
{
	MakeDir(s / "home");
	MakeDir(s / "data");
	std::string config = ConfigFixture(s / "data", 10000);
	WriteFileBytes(s / "home/config.1", config);
	WriteFileBytes(s / "data/DOWNLOAD.DAT", log);
	ASSERT_EQ(link((s / "data/DOWNLOAD.DAT").c_str(), (s / "hard.dat").c_str()), 0);
	ASSERT_EQ(symlink((s / "home/config.1").c_str(), (s / "soft.cfg").c_str()), 0);
	WriteFileBytes(s / "run/varnoxel.1.log", log);
	std::map<std::string, std::string> desire = {{"DESIRE", s / "home"}};
	const std::string kSwapped = "refused, named as the board's log or a node's configuration: arguments swapped?";
	const std::string kRan = "*** reading datafile .. done\r\n*** finding varnoxel files (may take a while) .. done\r\n";
	auto at_bulletin = [&](const std::string& arg, const std::string& path) {
		return Stopped(kRan + "*** creating bulletin " + arg + " .. ", "bulletin", path, "access denied");
	};
	struct {
		std::vector<std::string> args;
		std::map<std::string, std::string> env;
		const char* line;
		std::string console;  // after the banner
	} cases[] = {
		// The arguments in the wrong order: the log as the bulletin.
		{{"1", s / "data/DOWNLOAD.DAT"}, desire, "Runtime error 005 at 0004:0002.\r\n",
			Stopped("", "bulletin", s / "data/DOWNLOAD.DAT", kSwapped)},
		{{"1", s / "data/download.dat"}, desire, "Runtime error 005 at 0004:0002.\r\n",
			Stopped("", "bulletin", s / "data/download.dat", kSwapped)},
		{{"1", s / "hard.dat"}, desire, "Runtime error 005 at 0004:0002.\r\n", at_bulletin(s / "hard.dat", s / "hard.dat")},
		{{"1", s / "home/CONFIG.1"}, desire, "Runtime error 005 at 0004:0002.\r\n",
			Stopped("", "bulletin", s / "home/CONFIG.1", kSwapped)},
		{{"1", s / "soft.cfg"}, desire, "Runtime error 005 at 0004:0002.\r\n", at_bulletin(s / "soft.cfg", s / "soft.cfg")},
		{{"1", "", s / "data/download.dat"}, {}, nullptr, ""},
		// The bulletin is the tally, in either case.
		{{"1", "varnoxel.1", s / "hard.dat"}, {}, "Runtime error 005 at 0004:0002.\r\n",
			at_bulletin("varnoxel.1", "varnoxel.1")},
		{{"1", "VARNOXEL.1", s / "hard.dat"}, {}, "Runtime error 005 at 0004:0002.\r\n",
			at_bulletin("VARNOXEL.1", "varnoxel.1")},
		// A log named like the tally.
		{{"1", s / "b.bul", "varnoxel.1"}, {}, "Runtime error 005 at 0003:0002.\r\n",
			Stopped("", "tally", "varnoxel.1", "access denied")},
		// A link at the tally's name to the log.
		{{"1", s / "b.bul", s / "data/DOWNLOAD.DAT"}, {}, "Runtime error 005 at 0003:0002.\r\n",
			Stopped("", "tally", "varnoxel.1", "access denied")},
	};
	for (auto& c : cases) {
		SCOPED_TRACE(c.args[1]);
		if (c.args.size() == 3 && c.args[2] == "varnoxel.1") {
			ASSERT_EQ(rename((s / "run/varnoxel.1.log").c_str(), (s / "run/varnoxel.1").c_str()), 0);
		}
		bool linked = c.args.size() == 3 && c.args[2] == s / "data/DOWNLOAD.DAT";
		if (linked) {
			ASSERT_EQ(symlink("../data/DOWNLOAD.DAT", (s / "run/varnoxel.1").c_str()), 0);
		}
		Outcome o = Go(c.args, c.env);
		EXPECT_EQ(ReadFile(s / "data/DOWNLOAD.DAT"), log);
		EXPECT_EQ(ReadFile(s / "home/config.1"), config);
		if (c.line == nullptr) {
			EXPECT_EQ(o.status, 0);
			continue;
		}
		EXPECT_EQ(o.status, 5);
		EXPECT_EQ(o.out, c.line);
		EXPECT_FALSE(Exists(s / "b.bul"));
		if (c.args.size() == 3 && (c.args[2] == "varnoxel.1" || linked)) {
			EXPECT_EQ(ReadFile(s / "run/varnoxel.1"), log);
		}
		EXPECT_EQ(AfterBanner(o.err), c.console);
		remove((s / "run/varnoxel.1").c_str());
	}
}

// Only regular files are read: a pipe or socket is a seek error (25), a
// device or a file of the kernel's own is access denied (5), at the
// open, at once; the good bulletin stays as it was.
TEST_F(Safety, OnlyRegularFilesAreRead)
{
	ASSERT_EQ(mkfifo((s / "fifo").c_str(), 0600), 0);
	int sock = BindSocket(s / "sock");
	ASSERT_GE(sock, 0) << strerror(errno);
	// A link to a socket, as /dev/log is on many systems.
	ASSERT_EQ(symlink("sock", (s / "socklink").c_str()), 0);
	MakeDir(s / "home");
	struct {
		std::string log;  // the log; the configuration when empty
		std::string config;  // what config.1 is, when the log is empty
		int status;
		const char* line;
	} cases[] = {
		{s / "fifo", "", 25, "Runtime error 025 at 0002:0001.\r\n"},
		{s / "sock", "", 25, "Runtime error 025 at 0002:0001.\r\n"},
		{s / "socklink", "", 25, "Runtime error 025 at 0002:0001.\r\n"},
		{"/dev/stdin", "", 25, "Runtime error 025 at 0002:0001.\r\n"},
		{"/dev/zero", "", 5, "Runtime error 005 at 0002:0001.\r\n"},
		{"/dev/null", "", 5, "Runtime error 005 at 0002:0001.\r\n"},
		{"/proc/self/status", "", 5, "Runtime error 005 at 0002:0001.\r\n"},
		{"/sys/kernel/mm/transparent_hugepage/enabled", "", 5, "Runtime error 005 at 0002:0001.\r\n"},
		{"", s / "fifo", 25, "Runtime error 025 at 0001:0001.\r\n"},
		{"", s / "sock", 25, "Runtime error 025 at 0001:0001.\r\n"},
		{"", "/dev/zero", 5, "Runtime error 005 at 0001:0001.\r\n"},
		{"", "/proc/self/environ", 5, "Runtime error 005 at 0001:0001.\r\n"},
	};
	const std::string kNotAFile = "seek error, not a file: a pipe, a FIFO or a socket";
	std::string missing;
	for (const auto& c : cases) {
		std::string what = c.log.empty() ? c.config : c.log;
		SCOPED_TRACE(what);
		// Not every container shows /sys.
		if (!Exists(what) && what.compare(0, 5, "/sys/") == 0) {
			missing += " " + what;
			continue;
		}
		WriteFileBytes(s / "out.bbs", "the good bulletin");
		std::vector<std::string> args = {VARNOXEL_BIN, "1", s / "out.bbs"};
		Launch l = InDir(s / "run", args);
		if (c.log.empty()) {
			remove((s / "home/config.1").c_str());
			ASSERT_EQ(symlink(c.config.c_str(), (s / "home/config.1").c_str()), 0);
			l.env = {{"DESIRE", s / "home"}};
		} else {
			l.args.push_back(c.log);
		}
		// A real log on a pipe is refused all the same.
		l.in = log;
		Outcome o = Execute(l);
		EXPECT_EQ(o.status, c.status);
		EXPECT_EQ(o.out, c.line);
		EXPECT_EQ(AfterBanner(o.err), Stopped("", c.log.empty() ? "node configuration" : "download log",
						      c.log.empty() ? s / "home/config.1" : c.log,
						      c.status == 25 ? kNotAFile : "access denied"));
		EXPECT_EQ(ReadFile(s / "out.bbs"), "the good bulletin");
		EXPECT_EQ(ListDir(s / "run"), std::vector<std::string>{});
	}
	close(sock);
	if (!missing.empty())
		GTEST_SKIP() << "not on this machine:" << missing << ": that file as the log was not "
								     "checked (the other cases were)";
}

// A text that the 255-character limit cut names no file, even where the
// characters kept would name one: the run stops with "path not found".
TEST_F(Safety, CutPathsNameNoFile)
{
	// Directories deep enough that a path of exactly n characters can be
	// made, ending in a name of our choice.
	auto path = [&](size_t n, const std::string& tail) {
		std::string p = s.dir + "/";
		while (p.size() + tail.size() + 101 < n) {
			p += std::string(99, 'd') + "/";
			MakeDir(p);
		}
		p += std::string(n - p.size() - tail.size(), 'e');
		MakeDir(p);
		return p + tail;
	};
	MakeDir(s / "home");
	std::string d250 = path(250, "");
	// What the cut log path "<dir>\down" would name, and the directory
	// itself, which a 255-character directory leaves of it.
	WriteFileBytes(d250 + "/down", log);
	std::string d255 = path(255, "");
	std::string node(250, '0');
	node.back() = '1';
	struct {
		std::string datadir;
		std::vector<std::string> args;
		const char* line;
	} cases[] = {
		{d250, {"1"}, "Runtime error 003 at 0002:0001.\r\n"},
		{d255, {"1"}, "Runtime error 003 at 0002:0001.\r\n"},
		// "varnoxel." and a 250-character node: two such nodes would share
		// one cut name.
		{"", {node, "", s / "dl"}, "Runtime error 003 at 0003:0002.\r\n"},
		{"", {"1", std::string(256, 'b'), s / "dl"}, "Runtime error 003 at 0004:0002.\r\n"},
		{"", {"1", "", s.dir + "/" + std::string(300 - s.dir.size(), 'l')}, "Runtime error 003 at 0002:0001.\r\n"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.datadir.size());
		WriteFileBytes(s / "home/config.1", ConfigFixture(c.datadir, 10000));
		Outcome o = Go(c.args, {{"DESIRE", s / "home"}});
		EXPECT_EQ(o.status, 3);
		EXPECT_EQ(o.out, c.line);
		// Only the bulletin's stop comes after the tally is made.
		remove((s / "run/varnoxel.1").c_str());
		EXPECT_EQ(ListDir(s / "run"), std::vector<std::string>{});
	}
}

// Out of memory is the fatal stop with code 8, never an abort: each run
// under a tighter limit on its address space either completes, or stops
// with status 8 at the memory's own location and says so on the console,
// or cannot even be loaded.
TEST_F(Safety, OutOfMemory)
{
#if defined(__SANITIZE_ADDRESS__)
	GTEST_SKIP() << "the address sanitizer needs far more address space than any limit here: "
			"the stop on running out of memory was not checked";
#endif
	// QEMU's user mode sets no address-space limit that its program asks
	// for, since the limit would bind the emulator too (its code buffer
	// alone is 128 MiB).
	if (*Emulator() != '\0')
		GTEST_SKIP() << "under the emulator " << Emulator() << ", which sets no address-space "
								       "limit for the program: the stop on running out of memory was not checked";
	WriteFileBytes(s / "dl", LogBytes(GeneratePaths(3000, 300, true, 2)));
	int stops = 0, done = 0;
	for (long long mib = 1; mib <= 64; mib++) {
		Launch l = InDir(s / "run", {VARNOXEL_BIN, "1", s / "out.bbs", s / "dl"});
		l.as = mib << 20;
		Outcome o = Execute(l);
		SCOPED_TRACE(std::to_string(mib) + " MiB: " + o.out + o.err);
		if (o.status == 127 && o.err.find("error while loading") != std::string::npos)
			continue;
		if (o.status == 0) {
			done++;
			continue;
		}
		ASSERT_EQ(o.status, 8);
		EXPECT_EQ(o.out, "Runtime error 008 at 0009:000A.\r\n");
		const std::string note = "\r\n*** memory: out of memory, too little free for the run\r\n";
		ASSERT_GE(o.err.size(), note.size());
		EXPECT_EQ(o.err.substr(o.err.size() - note.size()), note);
		stops++;
		remove((s / "run/varnoxel.1").c_str());
	}
	EXPECT_GT(stops, 0);
	EXPECT_GT(done, 0);
}

}  // namespace
