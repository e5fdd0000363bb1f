// The bulletin's create beside directories that the board's account can
// write, end to end: links that another account planted, a link swapped
// while the run opens it, links to the board's own files, standard output
// or error on the run's inputs, and FIFOs or sockets at the bulletin's path.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/attacks/small_board.h"
#include "tests/common/support.h"
#include "tools/hostsim.h"

namespace {

// The bulletin's create refused: "access denied" at 0004:0002.
const std::string kRefused = StopLine(5, 4, 2);

// The console of a run that stopped at the bulletin's create, refused: the
// stop's line names it by its path, a Linux path as given.
std::string AtCreate(const std::string& bulletin)
{
	return Stopped("*** reading datafile .. done\r\n"
		       "*** finding varnoxel files (may take a while) .. done\r\n"
		       "*** creating bulletin " +
			       bulletin + " .. ",
		"bulletin", bulletin, "access denied");
}

class BulletinOpen : public SmallBoard {
protected:
	Launch Cmd(std::vector<std::string> args)
	{
		args.insert(args.begin(), VARNOXEL_BIN);
		return InDir(s.dir, args);
	}

	Outcome Go(std::vector<std::string> args) { return Execute(Cmd(args)); }

	std::string Bulletin() { return BulletinText(ModelRows(log)); }

	void Link(const std::string& target, const std::string& at)
	{
		ASSERT_EQ(symlink(target.c_str(), (s / at).c_str()), 0) << at;
	}
};

// A link at the bulletin's path, or on the way to it, that another account
// made is never followed by a root run: an account that can write beside
// the board could otherwise have root write the bulletin, whose names it
// partly chooses, over any file. Root's own links work.
TEST_F(BulletinOpen, OtherAccountsLinksAreRefused)
{
	Account nobody;
	if (!Nobody(&nobody))
		GTEST_SKIP() << "needs root and a nobody account, for links that another account "
				"made: the refusal of those links was not checked";
	MakeDir(s / "secret");
	MakeDir(s / "text");
	WriteFileBytes(s / "secret/victim", "root's own");
	WriteFileBytes(s / "text/real.bbs", "old bulletin");
	Own(s / "text", nobody.uid, nobody.gid);
	Link(s / "secret/victim", "text/topdl.bbs");
	Link(s / "secret", "text/area");
	Link(s / "secret/new.bbs", "text/dangling.bbs");
	Link("topdl.bbs", "text/chain.bbs");
	Link("real.bbs", "text/roots.bbs");
	for (const char* l : {"text/topdl.bbs", "text/area", "text/dangling.bbs"})
		Own(s / l, nobody.uid, nobody.gid);
	struct {
		const char* bulletin;
		const char* why;
	} refused[] = {
		{"text/topdl.bbs", "the last name is nobody's link"},
		{"text/area/victim", "a directory on the way is nobody's link"},
		{"text/dangling.bbs", "nobody's link to a file that does not exist yet"},
		{"text/chain.bbs", "root's link to nobody's link"},
	};
	for (const auto& c : refused) {
		SCOPED_TRACE(c.why);
		Outcome o = Go({"1", c.bulletin, "dl"});
		EXPECT_EQ(o.status, 5);
		EXPECT_EQ(o.out, kRefused);
		EXPECT_EQ(AfterBanner(o.err), AtCreate(c.bulletin));
		EXPECT_EQ(ReadFile(s / "secret/victim"), "root's own");
		EXPECT_EQ(ListDir(s / "secret"), std::vector<std::string>{"victim"});
		remove((s / "varnoxel.1").c_str());
	}
	Outcome o = Go({"1", "text/roots.bbs", "dl"});
	EXPECT_EQ(o.status, 0) << o.out;
	EXPECT_EQ(ReadFile(s / "text/real.bbs"), Bulletin());
}

// A bulletin of more than one name is refused before a byte of it
// changes: written through the one, it changes under the others, and the
// board's account can give its own files a second name in its text
// directory whatever the kernel's fs.protected_hardlinks says, another
// node's configuration or another board's log; where the kernel lets
// anyone link any file (protected_hardlinks=0, as root links here), a file
// of root's alone. A second name of a link of root's would pass for root's
// own link, and lead wherever its text leads from its new place.
TEST_F(BulletinOpen, FilesOfMoreThanOneNameAreRefused)
{
	Account nobody;
	if (!Nobody(&nobody) || !Exists("/usr/bin/setpriv"))
		GTEST_SKIP() << "needs root, setpriv and a nobody account, for the board's own hard links: "
				"files of more than one name were not checked";
	ASSERT_EQ(chmod(s.dir.c_str(), 0755), 0);
	MakeDir(s / "text");
	MakeDir(s / "node2");
	MakeDir(s / "secret");
	WriteFileBytes(s / "node2/config.2", "node two");
	WriteFileBytes(s / "node2/download.dat", "another board's log");
	WriteFileBytes(s / "secret/shadow", "root's alone");
	ASSERT_EQ(chmod((s / "secret/shadow").c_str(), 0600), 0);
	Link(s / "secret/shadow", "secret/link");
	Link(s / "secret", "secret/dirlink");
	for (const char* f : {"text", "node2", "node2/config.2", "node2/download.dat"})
		Own(s / f, nobody.uid, nobody.gid);
	// The board's own links, as its account makes them.
	for (const char* f : {"config.2", "download.dat"}) {
		Outcome o = Execute(InDir(s / "text", {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup",
							      "--clear-groups", "/bin/ln", s / "node2/" + f, std::string("by-board.") + f}));
		ASSERT_EQ(o.status, 0) << o.err;
	}
	ASSERT_EQ(link((s / "secret/shadow").c_str(), (s / "text/shadow.bbs").c_str()), 0);
	ASSERT_EQ(link((s / "secret/link").c_str(), (s / "text/link.bbs").c_str()), 0);
	ASSERT_EQ(link((s / "secret/dirlink").c_str(), (s / "text/area").c_str()), 0);
	struct {
		const char* bulletin;
		std::string file;  // that it names
		const char* was;
	} cases[] = {
		{"text/by-board.config.2", s / "node2/config.2", "node two"},
		{"text/by-board.download.dat", s / "node2/download.dat", "another board's log"},
		{"text/shadow.bbs", s / "secret/shadow", "root's alone"},
		{"text/link.bbs", s / "secret/shadow", "root's alone"},
		{"text/area/shadow", s / "secret/shadow", "root's alone"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.bulletin);
		Outcome o = Go({"1", c.bulletin, "dl"});
		EXPECT_EQ(o.status, 5);
		EXPECT_EQ(o.out, kRefused);
		EXPECT_EQ(AfterBanner(o.err), AtCreate(c.bulletin));
		EXPECT_EQ(ReadFile(c.file), c.was);
		remove((s / "varnoxel.1").c_str());
	}
	// The one name left, the file is a bulletin again.
	ASSERT_EQ(unlink((s / "node2/config.2").c_str()), 0);
	Outcome o = Go({"1", "text/by-board.config.2", "dl"});
	EXPECT_EQ(o.status, 0) << o.out;
	EXPECT_EQ(ReadFile(s / "text/by-board.config.2"), Bulletin());
}

// A run under the board's account follows that account's links, and
// root's, but not a third account's.
TEST_F(BulletinOpen, OwnLinksWorkForTheAccountThatMadeThem)
{
	Account nobody;
	if (!Nobody(&nobody) || !Exists("/usr/bin/setpriv"))
		GTEST_SKIP() << "needs root, setpriv and a nobody account, for a run under another "
				"account: its own links were not checked";
	// The run as nobody: its program, log and bulletin in a directory
	// nobody can reach, named from there.
	ASSERT_EQ(chmod(s.dir.c_str(), 0755), 0);
	MakeDir(s / "run");
	WriteFileBytes(s / "run/varnoxel", ReadFile(VARNOXEL_BIN));
	ASSERT_EQ(chmod((s / "run/varnoxel").c_str(), 0755), 0);
	WriteFileBytes(s / "run/dl", log);
	MakeDir(s / "run/text");
	for (const char* f : {"own.bbs", "roots.bbs", "third.bbs"})
		WriteFileBytes(s / "run/text/" + f, "old bulletin");
	for (const char* f : {"", "/dl", "/text", "/text/own.bbs", "/text/roots.bbs", "/text/third.bbs"})
		Own(s / "run" + f, nobody.uid, nobody.gid);
	Link("text/own.bbs", "run/own");
	Link("text/roots.bbs", "run/roots");
	Link("text/third.bbs", "run/third");
	Own(s / "run/own", nobody.uid, nobody.gid);
	// A third account: uid 1, neither root nor nobody.
	Own(s / "run/third", 1, 1);
	auto as_nobody = [&](const std::string& bulletin) {
		return Execute(InDir(s / "run", {"/usr/bin/setpriv", "--reuid=nobody",
							"--regid=nogroup", "--clear-groups", "./varnoxel", "1", bulletin, "dl"}));
	};
	Outcome probe = as_nobody("");
	if (probe.status == 126 || probe.status == 127)
		GTEST_SKIP() << "the program cannot run as nobody here (" << probe.err
			     << "): its own links were not checked";
	for (const char* b : {"own", "roots"}) {
		SCOPED_TRACE(b);
		Outcome o = as_nobody(b);
		EXPECT_EQ(o.status, 0) << o.out;
		EXPECT_EQ(ReadFile(s / "run/text/" + b + ".bbs"), Bulletin());
	}
	Outcome o = as_nobody("third");
	EXPECT_EQ(o.status, 5);
	EXPECT_EQ(o.out, kRefused);
	EXPECT_EQ(ReadFile(s / "run/text/third.bbs"), "old bulletin");
}

// A process that puts at topdl.bbs in the directory dir, in turn, a new
// file and a link to the file named to, until it is ended (here, or with
// the test's process).
struct Swapper {
	pid_t pid;

	Swapper(const std::string& dir, const char* to)
	{
		pid = fork();
		if (pid != 0)
			return;
		prctl(PR_SET_PDEATHSIG, SIGKILL);
		if (chdir(dir.c_str()) != 0)
			_exit(1);
		for (bool link = false;; link = !link) {
			int fd = link ? symlink(to, "next") : open("next", O_WRONLY | O_CREAT | O_EXCL, 0644);
			if (fd < 0 || (!link && close(fd) != 0) || rename("next", "topdl.bbs") != 0)
				_exit(1);
		}
	}

	// True when it was still swapping.
	bool End()
	{
		if (pid <= 0)
			return false;
		kill(pid, SIGKILL);
		int st;
		bool killed = waitpid(pid, &st, 0) == pid && WIFSIGNALED(st);
		pid = 0;
		return killed;
	}

	~Swapper() { End(); }
};

// Another process swaps a file and a link to the run's own log at the
// bulletin's path, as fast as it can, while the program runs again and
// again: a link that stands there by the open, though a file stood there
// at the check, is walked along like any other. The identity is that of
// the file opened, so the log is never emptied or written, whichever the
// path names at the open, and every run either writes the file or is
// refused the log, never stops otherwise.
TEST_F(BulletinOpen, SwappedLinkNeverReachesTheLog)
{
	Swapper swapper(s.dir, "dl");
	ASSERT_GT(swapper.pid, 0);
	int done = 0, refused = 0, runs = 0;
	auto until = std::chrono::steady_clock::now() + std::chrono::seconds(6);
	for (; runs < 2000 && std::chrono::steady_clock::now() < until; runs++) {
		Outcome o = Go({"1", "topdl.bbs", "dl"});
		ASSERT_EQ(ReadFile(s / "dl"), log) << "run " << runs << ": status " << o.status;
		if (o.status == 0) {
			done++;
			continue;
		}
		ASSERT_EQ(o.status, 5) << "run " << runs << ": " << o.out;
		ASSERT_EQ(o.out, kRefused);
		refused++;
		remove((s / "varnoxel.1").c_str());
	}
	EXPECT_TRUE(swapper.End()) << "the swapper stopped by itself";
	// Both were at the path at some open.
	EXPECT_GT(done, 0) << runs << " runs";
	EXPECT_GT(refused, 0) << runs << " runs";
}

// A link to the board's log or a node configuration is refused by the
// name of the file it leads to, whether or not this run reads that file:
// here the run reads a copy of the log.
TEST_F(BulletinOpen, BoardFilesBehindALink)
{
	MakeDir(s / "data");
	MakeDir(s / "home");
	MakeDir(s / "text");
	WriteFileBytes(s / "data/download.dat", log);
	WriteFileBytes(s / "data/DOWNLOAD.DAT", log);
	WriteFileBytes(s / "home/config.1", "node one");
	WriteFileBytes(s / "home/CONFIG.$1F", "node 31");
	WriteFileBytes(s / "home/CONFIG.BBS", "not a node's");
	struct {
		std::string target;  // of text/topdl.bbs
		const char* file;  // what it leads to; "" for none
		const char* was;
	} cases[] = {
		{"../data/download.dat", "data/download.dat", nullptr},
		{s / "data/download.dat", "data/download.dat", nullptr},
		{"../data/DOWNLOAD.DAT", "data/DOWNLOAD.DAT", nullptr},
		{"../home/config.1", "home/config.1", "node one"},
		{"../home/CONFIG.$1F", "home/CONFIG.$1F", "node 31"},
		{"../home/config.7", "", nullptr},
		{"more.bbs", "data/download.dat", nullptr},
	};
	Link("../data/download.dat", "text/more.bbs");
	for (const auto& c : cases) {
		SCOPED_TRACE(c.target);
		remove((s / "text/topdl.bbs").c_str());
		Link(c.target, "text/topdl.bbs");
		Outcome o = Go({"1", "text/topdl.bbs", "dl"});
		EXPECT_EQ(o.status, 5);
		EXPECT_EQ(o.out, kRefused);
		EXPECT_EQ(AfterBanner(o.err), AtCreate("text/topdl.bbs"));
		if (*c.file != '\0') {
			EXPECT_EQ(ReadFile(s / c.file), c.was ? c.was : log);
		}
		EXPECT_FALSE(Exists(s / "home/config.7"));
		remove((s / "varnoxel.1").c_str());
	}
	// A name of the board's that is no node's configuration is a bulletin.
	remove((s / "text/topdl.bbs").c_str());
	Link("../home/CONFIG.BBS", "text/topdl.bbs");
	Outcome o = Go({"1", "text/topdl.bbs", "dl"});
	EXPECT_EQ(o.status, 0) << o.out;
	EXPECT_EQ(ReadFile(s / "home/CONFIG.BBS"), Bulletin());
}

// Standard output or error that writes to the run's own log or
// configuration stops the run at that file's open, with nothing written
// to it: not the bulletin, not the runtime error line, which is withheld
// where standard output is that file, nor the stop's console line, which
// is withheld where standard error is. A banner already written to a
// standard error that is that file stays there, before the stop.
TEST_F(BulletinOpen, StandardHandlesOnTheRunsFiles)
{
	MakeDir(s / "home");
	MakeDir(s / "data");
	std::string config = ConfigFixture(s / "data", 10000);
	WriteFileBytes(s / "home/config.1", config);
	WriteFileBytes(s / "data/download.dat", log);
	struct {
		std::vector<std::string> args;
		std::string out, err;  // the files of standard output and error
		bool append;
		std::string stop;  // the runtime error line on standard output
		std::string file;  // the file that must stay as it was
		bool banner;  // the banner was appended to it
	} cases[] = {
		// varnoxel 1 "" dl >> dl
		{{"1", "", "dl"}, s / "dl", "", true, "", s / "dl", false},
		// varnoxel 1 /dev/stdout dl 1<> dl
		{{"1", "/dev/stdout", "dl"}, s / "dl", "", false, "", s / "dl", false},
		// varnoxel 1 out.bbs dl 2>> dl
		{{"1", "out.bbs", "dl"}, "", s / "dl", true, StopLine(5, 2, 1), s / "dl", true},
		// DESIRE=home varnoxel 1 >> home/config.1
		{{"1"}, s / "home/config.1", "", true, "", s / "home/config.1", false},
		// DESIRE=home varnoxel 1 out.bbs 2>> home/config.1
		{{"1", "out.bbs"}, "", s / "home/config.1", true, StopLine(5, 1, 1), s / "home/config.1",
			true},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.args.size() > 1 ? c.args[1] + " " + c.out + " " + c.err : c.out);
		std::string was = ReadFile(c.file);
		Launch l = Cmd(c.args);
		l.env = {{"DESIRE", s / "home"}};
		l.stdout_file = c.out;
		l.stderr_file = c.err;
		l.append = c.append;
		Outcome o = Execute(l);
		EXPECT_EQ(o.status, 5);
		EXPECT_EQ(o.out, c.stop);
		std::string now = ReadFile(c.file);
		ASSERT_GE(now.size(), was.size());
		EXPECT_EQ(now.substr(0, was.size()), was);
		std::string added = now.substr(was.size());
		if (c.banner) {
			EXPECT_EQ(Lines(added).size(), 5u) << added;
			EXPECT_EQ(AfterBanner(added), "");
		} else {
			// Standard error is the console of the test's own, and names
			// the file that standard output writes to.
			EXPECT_EQ(added, "");
			EXPECT_EQ(AfterBanner(o.err), Stopped("", c.args.size() > 2 ? "download log" : "node configuration",
							      c.args.size() > 2 ? c.args[2] : c.file, "access denied"));
		}
		EXPECT_FALSE(Exists(s / "out.bbs"));
		EXPECT_FALSE(Exists(s / "varnoxel.1"));
		WriteFileBytes(c.file, was);
	}
	// /dev/stdout as the bulletin, where standard output is a file: the
	// bulletin goes there, unless that file is named as the board's log
	// is, though this run reads another; the runtime error line is added
	// to it, as to any file standard output appends to.
	WriteFileBytes(s / "screen", "old");
	Launch l = Cmd({"1", "/dev/stdout", "dl"});
	l.stdout_file = s / "screen";
	Outcome o = Execute(l);
	EXPECT_EQ(o.status, 0);
	EXPECT_EQ(ReadFile(s / "screen"), Bulletin());
	l.stdout_file = s / "data/download.dat";
	l.append = true;
	o = Execute(l);
	EXPECT_EQ(o.status, 5);
	EXPECT_EQ(AfterBanner(o.err), AtCreate("/dev/stdout"));
	EXPECT_EQ(ReadFile(s / "data/download.dat").substr(0, log.size()), log);
	EXPECT_EQ(ReadFile(s / "data/download.dat").substr(log.size()), kRefused);
}

// A FIFO or a socket at the bulletin's path is refused at once, with no
// wait for a reader and nothing written into it, as the log's open
// refuses them; the stop leaves the node's tally as any stop does, and
// the next run for the node completes. A device such as /dev/null is a
// good bulletin; a file of the kernel's own is not.
TEST_F(BulletinOpen, FifoOrSocketAsTheBulletin)
{
	ASSERT_EQ(mkfifo((s / "fifo").c_str(), 0600), 0);
	ASSERT_EQ(mkfifo((s / "read.fifo").c_str(), 0600), 0);
	int reader = open((s / "read.fifo").c_str(), O_RDONLY | O_NONBLOCK);
	ASSERT_GE(reader, 0);
	int sock = BindSocket(s / "sock");
	ASSERT_GE(sock, 0) << strerror(errno);
	ASSERT_EQ(listen(sock, 1), 0);
	Link("fifo", "fifo.link");
	for (const char* b : {"fifo", "read.fifo", "sock", "fifo.link", "/proc/self/comm"}) {
		SCOPED_TRACE(b);
		Launch l = Cmd({"1", b, "dl"});
		l.timeout = 20;
		Outcome o = Execute(l);
		EXPECT_EQ(o.status, 5);
		EXPECT_EQ(o.out, kRefused);
		EXPECT_EQ(AfterBanner(o.err), AtCreate(b));
		char c;
		EXPECT_LE(read(reader, &c, 1), 0);
		EXPECT_TRUE(Exists(s / "varnoxel.1"));
		o = Go({"1", "out.bbs", "dl"});
		EXPECT_EQ(o.status, 0) << o.out;
		EXPECT_EQ(ReadFile(s / "out.bbs"), Bulletin());
		EXPECT_FALSE(Exists(s / "varnoxel.1"));
		remove((s / "out.bbs").c_str());
	}
	close(reader);
	close(sock);
	Outcome o = Go({"1", "/dev/null", "dl"});
	EXPECT_EQ(o.status, 0) << o.out;
	EXPECT_EQ(o.out, "");
}

}  // namespace
