// The 255-character limit of texts at its edge: a path or name of exactly
// 255 characters is whole and names its file; one of 256 lost a character
// and names none ("path not found"), even where the 255 kept would.
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <string>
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

}  // namespace
