// The run's inputs, the log and the node configuration, as the board's
// account can plant them: it owns the board's directories and config.1,
// and would have a root run read and publish what only root may read, or
// open a device for it. A link is followed only where root or the running
// account made it; a log that the board's configuration names is read
// with the board's rights; and nothing but a regular file is opened.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/attacks/small_board.h"
#include "tests/common/support.h"
#include "tools/hostsim.h"

namespace {

// Watches files for being opened or read: a handle that only names a
// file (O_PATH) opens nothing, and shows nothing here.
struct Watch {
	int fd;

	explicit Watch(const std::vector<std::string>& paths)
	{
		fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
		for (const std::string& p : paths)
			EXPECT_GE(inotify_add_watch(fd, p.c_str(), IN_OPEN | IN_ACCESS), 0) << p << ": " << strerror(errno);
	}

	// Whether any of them was opened or read since the last call.
	bool Touched()
	{
		char buf[4096];
		bool any = false;
		while (read(fd, buf, sizeof buf) > 0)
			any = true;
		return any;
	}

	~Watch() { close(fd); }
};

// A board beside root's files: home/config.1, data/download.dat and text/,
// all the board's account's (nobody's), and secret/, root's alone, whose
// log holds twenty names that no caller may see.
class Inputs : public SmallBoard {
protected:
	Account board;
	std::string secret;

	void SetUp() override
	{
		SmallBoard::SetUp();
		if (!Nobody(&board))
			GTEST_SKIP() << "needs root and a nobody account, for the board's own account: the inputs "
					"it could plant were not checked";
		ASSERT_EQ(chmod(s.dir.c_str(), 0755), 0);
		for (const char* d : {"home", "data", "text", "secret"})
			MakeDir(s / d);
		std::vector<std::string> names;
		for (int i = 0; i < 20; i++)
			names.push_back("C:\\ROOT\\SECRET" + std::to_string(i) + ".TXT");
		secret = LogBytes(names);
		WriteFileBytes(s / "secret/download.dat", secret);
		WriteFileBytes(s / "secret/config.1", ConfigFixture(s / "secret", 10000));
		ASSERT_EQ(chmod((s / "secret").c_str(), 0700), 0);
		ASSERT_EQ(chmod((s / "secret/download.dat").c_str(), 0600), 0);
		ASSERT_EQ(chmod((s / "secret/config.1").c_str(), 0600), 0);
		WriteFileBytes(s / "data/download.dat", log);
		WriteFileBytes(s / "home/config.1", ConfigFixture(s / "data", 10000));
		for (const char* f : {"home", "data", "text", "home/config.1", "data/download.dat"})
			Own(s / f, board.uid, board.gid);
	}

	Outcome Go(std::vector<std::string> args)
	{
		args.insert(args.begin(), VARNOXEL_BIN);
		Launch l = InDir(s.dir, args);
		l.env = {{"DESIRE", s / "home"}};
		return Execute(l);
	}

	// Replaces what stands at at with a link to target, owned by uid.
	void Plant(const std::string& target, const std::string& at, uid_t uid)
	{
		remove((s / at).c_str());
		ASSERT_EQ(symlink(target.c_str(), (s / at).c_str()), 0) << at;
		Own(s / at, uid, uid == 0 ? 0 : board.gid);
	}
};

// The board's account plants a link at its log or its configuration, or
// at a directory on the way, to root's files: the run stops at that
// file's open, before a byte of root's is opened, and shows nothing of
// them. Root's own links are followed.
TEST_F(Inputs, TheBoardsLinksToRootsFilesAreNotFollowed)
{
	struct {
		const char* what;
		std::string target, at;
		bool given;  // the log named on the command line
		std::string line;
	} cases[] = {
		{"a link at the log", s / "secret/download.dat", "data/download.dat", false, StopLine(5, 2, 1)},
		{"a link at the configuration", s / "secret/config.1", "home/config.1", false, StopLine(5, 1, 1)},
		{"a link at the log named", s / "secret/download.dat", "data/download.dat", true, StopLine(5, 2, 1)},
		{"a link on the way to the log named", s / "secret", "text/area", true, StopLine(5, 2, 1)},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		Plant(c.target, c.at, board.uid);
		Watch w({s / "secret/download.dat", s / "secret/config.1"});
		std::string named = c.at == "text/area" ? s / "text/area/download.dat" : s / c.at;
		Outcome o = c.given ? Go({"1", s / "text/topdl.bbs", named}) : Go({"1", s / "text/topdl.bbs"});
		EXPECT_EQ(o.status, 5);
		EXPECT_EQ(o.out, c.line);
		EXPECT_FALSE(w.Touched());
		EXPECT_FALSE(Exists(s / "text/topdl.bbs"));
		WriteFileBytes(s / "data/download.dat.new", log);
		Own(s / "data/download.dat.new", board.uid, board.gid);
		ASSERT_EQ(rename((s / "data/download.dat.new").c_str(), (s / "data/download.dat").c_str()), 0);
		WriteFileBytes(s / "home/config.1.new", ConfigFixture(s / "data", 10000));
		Own(s / "home/config.1.new", board.uid, board.gid);
		ASSERT_EQ(rename((s / "home/config.1.new").c_str(), (s / "home/config.1").c_str()), 0);
	}
	// Root's link at the log named is root's own choice.
	Plant(s / "secret/download.dat", "text/roots.dat", 0);
	Outcome o = Go({"1", s / "text/topdl.bbs", s / "text/roots.dat"});
	EXPECT_EQ(o.status, 0) << o.out;
	EXPECT_EQ(ReadFile(s / "text/topdl.bbs"), BulletinText(ModelRows(secret)));
}

// Where the board's configuration names the data directory, its log is
// read with the board's account's rights, its groups as the account
// database gives them and none of the run's own: what that account could
// not read, the run does not read for it either, whatever the path (no
// link needed). The board's own files and links work as ever. The run
// has a group of its own beside root's, which the board's account is not
// in.
TEST_F(Inputs, ALogThatTheBoardsConfigurationNamesIsReadWithTheBoardsRights)
{
	if (!Exists("/usr/bin/setpriv"))
		GTEST_SKIP() << "needs setpriv, for a run with a group of its own: the rights a log is read "
				"with were not checked";
	const gid_t kRunsGroup = 4242;
	MakeDir(s / "open");
	WriteFileBytes(s / "open/download.dat", log);
	WriteFileBytes(s / "open/group.dat", log);
	WriteFileBytes(s / "data/own.dat", log);
	ASSERT_EQ(chmod((s / "open/group.dat").c_str(), 0640), 0);
	Own(s / "open/group.dat", 0, kRunsGroup);
	ASSERT_EQ(chmod((s / "data/own.dat").c_str(), 0600), 0);
	Own(s / "data/own.dat", board.uid, board.gid);
	ASSERT_EQ(symlink("own.dat", (s / "data/mine.dat").c_str()), 0);
	Own(s / "data/mine.dat", board.uid, board.gid);
	struct {
		const char* what;
		std::string datadir;  // as config.1 names it
		const char* name;  // of the log there, made the log's name by a link of root's
		uid_t owner;  // of config.1
		int status;
	} cases[] = {
		{"root's directory", s / "secret", "download.dat", board.uid, 5},
		{"a file that only the run's group may read", s / "open", "group.dat", board.uid, 5},
		{"a file that anyone may read", s / "open", "download.dat", board.uid, 0},
		{"the board's own file", s / "data", "own.dat", board.uid, 0},
		{"the board's own link to its own file", s / "data", "mine.dat", board.uid, 0},
		{"root's directory, named by root's configuration", s / "secret", "download.dat", 0, 0},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		std::string dir = s / "log";
		remove(dir.c_str());
		if (std::string(c.name) == "download.dat") {
			ASSERT_EQ(symlink(c.datadir.c_str(), dir.c_str()), 0);
		} else {
			MakeDir(dir);
			ASSERT_EQ(symlink((c.datadir + "/" + c.name).c_str(), (dir + "/download.dat").c_str()), 0);
		}
		WriteFileBytes(s / "home/config.1", ConfigFixture(dir, 10000));
		Own(s / "home/config.1", c.owner, c.owner == 0 ? 0 : board.gid);
		Watch w({s / "secret/download.dat", s / "open/group.dat"});
		Launch l = InDir(s.dir, {"/usr/bin/setpriv", "--groups=" + std::to_string(kRunsGroup), VARNOXEL_BIN, "1",
						s / "text/topdl.bbs"});
		l.env = {{"DESIRE", s / "home"}};
		Outcome o = Execute(l);
		EXPECT_EQ(o.status, c.status) << o.out;
		if (c.status == 0) {
			EXPECT_EQ(ReadFile(s / "text/topdl.bbs"), BulletinText(ModelRows(c.owner == 0 ? secret : log)));
		} else {
			EXPECT_EQ(o.out, StopLine(5, 2, 1));
			EXPECT_FALSE(w.Touched());
			EXPECT_FALSE(Exists(s / "text/topdl.bbs"));
		}
		remove((s / "text/topdl.bbs").c_str());
		if (std::string(c.name) != "download.dat") {
			remove((dir + "/download.dat").c_str());
			rmdir(dir.c_str());
		}
	}
}

// A run that cannot take the rights of the account that owns its
// configuration (it runs as another account, not root) reads nothing for
// that account, though it could read the log itself.
TEST_F(Inputs, ARunThatCannotTakeTheBoardsRightsReadsNothingForIt)
{
	if (!Exists("/usr/bin/setpriv"))
		GTEST_SKIP() << "needs setpriv, for a run under a third account: a run that cannot take the "
				"board's rights was not checked";
	MakeDir(s / "run");
	WriteFileBytes(s / "run/varnoxel", ReadFile(VARNOXEL_BIN));
	ASSERT_EQ(chmod((s / "run/varnoxel").c_str(), 0755), 0);
	Own(s / "run", board.uid, board.gid);
	// The configuration and the log of a third account: uid 1, anyone may
	// read them.
	Own(s / "home/config.1", 1, 1);
	Launch l = InDir(s / "run", {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
					    "./varnoxel", "1", "out.bbs"});
	l.env = {{"DESIRE", s / "home"}};
	Outcome o = Execute(l);
	if (o.status == 126 || o.status == 127)
		GTEST_SKIP() << "the program cannot run as nobody here (" << o.err << ")";
	EXPECT_EQ(o.status, 5);
	EXPECT_EQ(o.out, StopLine(5, 2, 1));
	EXPECT_FALSE(Exists(s / "run/out.bbs"));
	// Its own configuration it reads with its own rights.
	Own(s / "home/config.1", board.uid, board.gid);
	o = Execute(l);
	EXPECT_EQ(o.status, 0) << o.out;
}

// A device at the log's or the configuration's name, or behind a link of
// root's there, is refused with 5 before it is opened: opening one may
// act by itself (a watchdog, a tape, a modem line). A FIFO is not opened
// either, and is a seek error (25) as before.
TEST_F(Inputs, DevicesAndFifosAreNeverOpened)
{
	if (!MakeFullDevice(s / "dev"))
		GTEST_SKIP() << "no device node can be made here (it needs root): a device as an input was "
				"not checked";
	ASSERT_EQ(mkfifo((s / "fifo").c_str(), 0600), 0);
	struct {
		const char* what;
		std::string at;	 // made a link of root's to the device or the FIFO
		std::string to;
		bool given;
		std::string line;
	} cases[] = {
		{"the device named as the log", "", s / "dev", true, StopLine(5, 2, 1)},
		{"root's link at the log", "data/download.dat", s / "dev", false, StopLine(5, 2, 1)},
		{"root's link at the configuration", "home/config.1", s / "dev", false, StopLine(5, 1, 1)},
		{"the FIFO named as the log", "", s / "fifo", true, StopLine(25, 2, 1)},
		{"root's link to the FIFO at the configuration", "home/config.1", s / "fifo", false,
			StopLine(25, 1, 1)},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		if (!c.at.empty())
			Plant(c.to, c.at, 0);
		Watch w({s / "dev", s / "fifo"});
		Outcome o = c.given ? Go({"1", s / "text/topdl.bbs", c.to}) : Go({"1", s / "text/topdl.bbs"});
		EXPECT_EQ(o.status, c.line == StopLine(5, 2, 1) || c.line == StopLine(5, 1, 1) ? 5 : 25);
		EXPECT_EQ(o.out, c.line);
		EXPECT_FALSE(w.Touched());
		remove((s / "varnoxel.1").c_str());
	}
}

}  // namespace
