// Paths as a board's files often stand on Linux: behind symbolic links, in
// loops of links, and on several file systems whose inode numbers repeat.
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/attacks/small_board.h"
#include "tests/common/support.h"
#include "tools/hostsim.h"

namespace {

class Links : public SmallBoard {
protected:
	Outcome Go(const std::string& dir, std::vector<std::string> args)
	{
		args.insert(args.begin(), VARNOXEL_BIN);
		return Execute(InDir(dir, args));
	}
};

// The bulletin a board shows is often a link into its text directory: the
// bulletin is written through the link, which stays a link.
TEST_F(Links, BulletinThroughALink)
{
	MakeDir(s / "text");
	WriteFileBytes(s / "text/topdl.bbs", std::string(5000, 'z'));
	ASSERT_EQ(symlink("text/topdl.bbs", (s / "topdl.bbs").c_str()), 0);
	Outcome o = Go(s.dir, {"1", "topdl.bbs", "dl"});
	EXPECT_EQ(o.status, 0) << o.out;
	EXPECT_EQ(o.out, "");
	EXPECT_EQ(ReadFile(s / "text/topdl.bbs"), BulletinText(ModelRows(log)));
	struct stat st;
	ASSERT_EQ(lstat((s / "topdl.bbs").c_str(), &st), 0);
	EXPECT_TRUE(S_ISLNK(st.st_mode));
	EXPECT_EQ(ListDir(s.dir), (std::vector<std::string>{"dl", "text", "topdl.bbs"}));
}

// Links that lead to each other lead to no file: "path not found", whether
// the loop stands for the log, the configuration or the bulletin.
TEST_F(Links, LoopOfLinksIsPathNotFound)
{
	MakeDir(s / "home");
	ASSERT_EQ(symlink("b", (s / "a").c_str()), 0);
	ASSERT_EQ(symlink("a", (s / "b").c_str()), 0);
	ASSERT_EQ(symlink("config.1", (s / "home/config.2").c_str()), 0);
	ASSERT_EQ(symlink("config.2", (s / "home/config.1").c_str()), 0);
	struct {
		std::vector<std::string> args;
		const char* line;
	} cases[] = {
		{{"1", "", "a"}, "Runtime error 003 at 0002:0001.\r\n"},
		{{"1"}, "Runtime error 003 at 0001:0001.\r\n"},
		{{"1", "b", "dl"}, "Runtime error 003 at 0004:0002.\r\n"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.args.size());
		Launch l = InDir(s.dir, c.args);
		l.args.insert(l.args.begin(), VARNOXEL_BIN);
		l.env = {{"DESIRE", s / "home"}};
		Outcome o = Execute(l);
		EXPECT_EQ(o.status, 3);
		EXPECT_EQ(o.out, c.line);
		remove((s / "varnoxel.1").c_str());
	}
}

// The run's own files are told apart by device and inode together: two
// file systems of the same kind number their files alike, and a bulletin
// whose inode number is the log's, on another file system, is another
// file. Each tmpfs numbers its first file 2.
TEST_F(Links, SameInodeNumberOnTwoFileSystems)
{
	for (const char* d : {"logs", "text", "run"})
		MakeDir(s / d);
	bool made = false;
	std::string report = InOwnMounts([&] {
		for (const char* d : {"logs", "text", "run"})
			if (mount("varnoxel-test", (s / d).c_str(), "tmpfs", 0, "size=1m") != 0)
				return std::string("skip: no tmpfs can be mounted here");
		WriteFileBytes(s / "logs/dl", log);
		WriteFileBytes(s / "text/topdl.bbs", "old");
		struct stat a, b;
		if (stat((s / "logs/dl").c_str(), &a) != 0 || stat((s / "text/topdl.bbs").c_str(), &b) != 0)
			return std::string("cannot stat the files");
		if (a.st_ino != b.st_ino)
			return "skip: the two tmpfs gave inodes " + std::to_string(a.st_ino) + " and " +
			       std::to_string(b.st_ino);
		if (a.st_dev == b.st_dev)
			return std::string("one file system for both");
		Outcome o = Go(s / "run", {"1", s / "text/topdl.bbs", s / "logs/dl"});
		std::string r = "status " + std::to_string(o.status) + "\n" + o.out;
		if (ReadFile(s / "text/topdl.bbs") == BulletinText(ModelRows(log)))
			r += "the bulletin";
		return r;
	},
		&made);
	if (!made)
		GTEST_SKIP() << "no mount namespace can be made here (it needs root, allowed to mount): "
				"files on two file systems with one inode number were not checked";
	if (report.compare(0, 6, "skip: ") == 0)
		GTEST_SKIP() << report.substr(6) << ": files on two file systems with one inode "
						    "number were not checked";
	EXPECT_EQ(report, "status 0\nthe bulletin");
}

}  // namespace
