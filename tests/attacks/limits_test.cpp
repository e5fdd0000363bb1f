// The 255-character limit of texts at its edge: a path or name of exactly
// 255 characters is whole and names its file; one of 256 lost a character
// and names none ("path not found"), even where the 255 kept would. And
// the record numbers' limit: a file of more records than they count is
// refused at its open.
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/attacks/small_board.h"
#include "tests/common/support.h"
#include "tools/hostsim.h"

namespace {

class Limits : public SmallBoard {
protected:
	void SetUp() override
	{
		SmallBoard::SetUp();
		MakeDir(s / "run");
		MakeDir(s / "home");
	}

	// A path of exactly n characters that ends in tail, its directories
	// made, in steps of 100 characters; fill names the last directory.
	std::string Exactly(size_t n, const std::string& tail, char fill)
	{
		std::string p = s.dir + "/";
		while (p.size() + tail.size() + 101 < n) {
			p += std::string(99, 'd') + "/";
			MakeDir(p);
		}
		p += std::string(n - p.size() - tail.size(), fill);
		MakeDir(p);
		return p + tail;
	}
};

TEST_F(Limits, TextsOf255CharactersAreWholeAnd256AreCut)
{
	// The log given as a path.
	std::string log255 = Exactly(255, "/dl", 'a');
	std::string log256 = Exactly(256, "/dl", 'b');
	WriteFileBytes(log255, log);
	WriteFileBytes(log256, log);
	WriteFileBytes(log256.substr(0, 255), log);
	// The data directory and "\download.dat", 13 characters.
	std::string dir255 = Exactly(242, "", 'c');
	std::string dir256 = Exactly(243, "", 'e');
	WriteFileBytes(dir255 + "/download.dat", log);
	WriteFileBytes(dir256 + "/download.dat", log);
	WriteFileBytes(dir256 + "/download.da", log);
	// The tally, "varnoxel." and the node.
	std::string node255 = std::string(245, '0') + "1";
	std::string node256 = std::string(246, '0') + "1";
	// The bulletin.
	std::string bull255 = Exactly(255, "/bb", 'f');
	std::string bull256 = Exactly(256, "/bb", 'g');
	struct {
		const char* what;
		std::vector<std::string> args;
		std::string datadir;
		std::string bulletin;  // where the bulletin goes; standard output when empty
		const char* line;  // the stop, for 256 characters
	} cases[] = {
		{"log 255", {"1", "", log255}, "", "", nullptr},
		{"log 256", {"1", "", log256}, "", "", "Runtime error 003 at 0002:0001.\r\n"},
		{"data directory 255", {"1"}, dir255, "", nullptr},
		{"data directory 256", {"1"}, dir256, "", "Runtime error 003 at 0002:0001.\r\n"},
		{"tally 255", {node255, "", s / "dl"}, "", "", nullptr},
		{"tally 256", {node256, "", s / "dl"}, "", "", "Runtime error 003 at 0003:0002.\r\n"},
		{"bulletin 255", {"1", bull255, s / "dl"}, "", bull255, nullptr},
		{"bulletin 256", {"1", bull256, s / "dl"}, "", bull256, "Runtime error 003 at 0004:0002.\r\n"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		WriteFileBytes(s / "home/config.1", ConfigFixture(c.datadir, 10000));
		Launch l = InDir(s / "run", c.args);
		l.args.insert(l.args.begin(), VARNOXEL_BIN);
		l.env = {{"DESIRE", s / "home"}};
		Outcome o = Execute(l);
		if (c.line == nullptr) {
			EXPECT_EQ(o.status, 0) << o.out;
			std::string bulletin = c.bulletin.empty() ? o.out : ReadFile(c.bulletin);
			EXPECT_EQ(bulletin, BulletinText(ModelRows(log)));
		} else {
			EXPECT_EQ(o.status, 3);
			EXPECT_EQ(o.out, c.line);
			if (!c.bulletin.empty()) {
				EXPECT_FALSE(Exists(c.bulletin));
				EXPECT_FALSE(Exists(c.bulletin.substr(0, 255)));
			}
			// Only the bulletin's stop comes after the tally is made.
			remove((s / "run/varnoxel.1").c_str());
		}
		EXPECT_EQ(ListDir(s / "run"), std::vector<std::string>{});
	}
}

// A file of more records than a record number counts (2^32 - 1) is
// refused at its open with 104, before a byte of it is read: a sparse log
// of 1 TiB, which a count would read for minutes, and a configuration of
// 2^32 one-byte records. One of 2^32 - 1 records is read as any other.
TEST_F(Limits, FilesPastWhatTheRecordNumbersCountAreRefusedAtTheirOpen)
{
	auto sparse = [&](const std::string& path, const std::string& head, long long size) {
		WriteFileBytes(path, head);
		return truncate(path.c_str(), static_cast<off_t>(size)) == 0;
	};
	if (!sparse(s / "big.dat", "", 1LL << 40))
		GTEST_SKIP() << "no file of 1 TiB can be made here: the record numbers' limit was not checked";
	MakeDir(s / "data");
	WriteFileBytes(s / "data/download.dat", log);
	ASSERT_TRUE(sparse(s / "home/config.1", ConfigFixture(s / "data", 10000), 1LL << 32));
	ASSERT_TRUE(sparse(s / "home/config.2", ConfigFixture(s / "data", 10000), (1LL << 32) - 1));
	const std::string kTooLarge = "too large, more records than a record number counts";
	struct {
		std::vector<std::string> args;
		int status;
		std::string out;
		std::string console;  // after the banner, where the run stops
	} cases[] = {
		{{"1", s / "out.bbs", s / "big.dat"}, 104, StopLine(104, 2, 1),
			Stopped("", "download log", s / "big.dat", kTooLarge)},
		{{"1", s / "out.bbs"}, 104, StopLine(104, 1, 1),
			Stopped("", "node configuration", s / "home/config.1", kTooLarge)},
		{{"2", s / "out.bbs"}, 0, "", ""},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 2 ? c.args[2] : ""));
		std::vector<std::string> args = c.args;
		args.insert(args.begin(), VARNOXEL_BIN);
		Launch l = InDir(s / "run", args);
		l.env = {{"DESIRE", s / "home"}};
		l.timeout = 30;
		Outcome o = Execute(l);
		EXPECT_EQ(o.status, c.status);
		EXPECT_EQ(o.out, c.out);
		if (c.status != 0) {
			EXPECT_EQ(AfterBanner(o.err), c.console);
		}
		EXPECT_EQ(Exists(s / "out.bbs"), c.status == 0);
		EXPECT_EQ(ListDir(s / "run"), std::vector<std::string>{});
	}
	EXPECT_EQ(ReadFile(s / "out.bbs"), BulletinText(ModelRows(log)));
}

}  // namespace
