// Damaged and hostile input, end to end: whatever the board's files hold,
// the run either writes the right bulletin and exits 0, or stops with the
// runtime error line and its code, in bounded time and memory.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/common/reference_node.h"
#include "tests/common/support.h"
#include "tools/hostsim.h"

namespace {

class Hostile : public ::testing::Test {
protected:
	Scratch s;

	Outcome Go(const std::string& log, std::vector<std::string> args = {"1", "", "dl"})
	{
		WriteFileBytes(s / "dl", log);
		args.insert(args.begin(), VARNOXEL_BIN);
		return Execute(InDir(s.dir, args));
	}

	// A complete run whose ranking rows are the model's.
	void ExpectRight(const std::string& log, const std::string& what)
	{
		Outcome o = Go(log);
		ASSERT_EQ(o.status, 0) << what << o.out;
		std::vector<std::string> l = Lines(o.out);
		ASSERT_EQ(l.size(), 19u) << what;
		std::vector<std::string> want = ModelRows(log);
		for (size_t i = 0; i < 10; i++)
			EXPECT_EQ(l[6 + i], want[i]) << what << ", row " << i + 1;
		EXPECT_FALSE(Exists(s / "varnoxel.1"));
	}
};

std::string RandomBytes(std::mt19937_64& rng, size_t n)
{
	std::string b(n, '\0');
	for (char& c : b)
		c = static_cast<char>(rng() & 0xFF);
	return b;
}

TEST_F(Hostile, RandomLogs)
{
	std::mt19937_64 rng(11);
	for (int round = 0; round < 20; round++) {
		size_t records = rng() % 300;
		std::string log = RandomBytes(rng, records * 151);
		// Some backslashes, so that names are cut out of the noise.
		for (size_t i = 0; i < log.size(); i += 1 + rng() % 20)
			if (i % 151 != 0)
				log[i] = '\\';
		ExpectRight(log, "round " + std::to_string(round));
		Outcome o = Go(log + RandomBytes(rng, 1 + rng() % 150));
		EXPECT_EQ(o.status, 100);
		EXPECT_EQ(o.out, "Runtime error 100 at 0002:0003.\r\n");
	}
}

TEST_F(Hostile, EveryLengthByte)
{
	// Record k has length byte k over a path that ends in a name at every
	// place, so each length cuts another name; above 150 the record's own
	// 150 bytes are read.
	std::string log;
	std::string text;
	for (int i = 0; text.size() < 150; i++)
		text += "\\N" + std::to_string(i % 10);
	text.resize(150);
	for (int len = 0; len <= 255; len++)
		log += RawLogRecord(static_cast<uint8_t>(len), text);
	ExpectRight(log, "lengths 0 to 255");
}

TEST_F(Hostile, RecordCutAtEveryLength)
{
	std::string whole = LogBytes({"C:\\A.ZIP", "C:\\B.ZIP", "C:\\A.ZIP"});
	std::string next = LogRecordBytes("C:\\C.ZIP");
	for (size_t cut = 0; cut < 151; cut++) {
		Outcome o = Go(whole + next.substr(0, cut));
		if (cut == 0) {
			EXPECT_EQ(o.status, 0);
			continue;
		}
		EXPECT_EQ(o.status, 100) << cut;
		EXPECT_EQ(o.out, "Runtime error 100 at 0002:0003.\r\n") << cut;
		EXPECT_NE(o.err.find("*** reading datafile .. "), std::string::npos);
		EXPECT_EQ(o.err.find("done"), std::string::npos) << cut;
		EXPECT_TRUE(Exists(s / "varnoxel.1"));
	}
}

TEST_F(Hostile, NamesOfAnyBytes)
{
	std::vector<std::string> names = {
		std::string("\0\0\0", 3),
		"\x01\x02\x1b[2J",
		"\x7f\xff\xfe\x80",
		"@CLS@",
		"@X0F@X4E",
		"A\rB",
		"B\nC",
		"%s%n%x",
		"..",
		"...\\..",
		std::string(12, '\xff'),
		"\t \t",
	};
	std::vector<std::string> paths;
	for (size_t i = 0; i < names.size(); i++)
		for (size_t k = 0; k <= i; k++)
			paths.push_back("C:\\X\\" + names[i]);
	std::string log;
	for (const std::string& p : paths)
		log += RawLogRecord(static_cast<uint8_t>(p.size()), p);
	ExpectRight(log, "odd names");
	// The names reach the bulletin with their controls, DEL and "@" marked.
	Outcome o = Go(log);
	EXPECT_NE(o.out.find("@X07?CLS?       @X03"), std::string::npos);
	EXPECT_NE(o.out.find(std::string("@X07?\xff\xfe\x80        @X03")), std::string::npos);
	EXPECT_EQ(o.out.find("@CLS@", 1), std::string::npos);
}

TEST_F(Hostile, MillionRecords)
{
	std::vector<std::string> paths = GeneratePaths(1000, 50, true, 5);
	std::string block = LogBytes(paths);
	{
		FILE* f = fopen((s / "dl").c_str(), "wb");
		ASSERT_NE(f, nullptr);
		for (int i = 0; i < 1000; i++)
			ASSERT_EQ(fwrite(block.data(), 1, block.size(), f), block.size());
		ASSERT_EQ(fclose(f), 0);
	}
	Outcome o = Execute(InDir(s.dir, {VARNOXEL_BIN, "1", "out", "dl"}));
	ASSERT_EQ(o.status, 0);
	std::vector<std::string> lines = Lines(ReadFile(s / "out"));
	ASSERT_EQ(lines.size(), 19u);
	// Counts are those of the first thousand records, a thousand times over.
	std::vector<std::string> small = ModelRows(block);
	auto count = [](const std::string& row) {
		size_t at = row.find("-@X05") + 5;
		return std::stoul(row.substr(at, 5));
	};
	for (size_t i = 0; i < 10; i++)
		EXPECT_EQ(count(lines[6 + i]), std::min(count(small[i]) * 1000, 65535ul)) << lines[6 + i];
	// Far below the log's 151 MB; a sanitizer build alone takes about 70 MiB.
	EXPECT_LT(o.peak_kib, 128 * 1024);
}

TEST_F(Hostile, DataDirectoryLengthPastItsText)
{
	// The length byte says 255; the directory's text is followed by the
	// host's own bytes, which become part of the path, and "\download.dat"
	// no longer fits: the path names no file.
	MakeDir(s / "home");
	std::string cfg = ConfigFixture(s / "home", 10000);
	cfg[723] = static_cast<char>(255);
	WriteFileBytes(s / "home/config.1", cfg);
	WriteFileBytes(s / "dl", LogBytes({"A"}));
	Launch l = InDir(s.dir, {VARNOXEL_BIN, "1"});
	l.env = {{"DESIRE", s / "home"}};
	Outcome o = Execute(l);
	EXPECT_EQ(o.status, 3);
	EXPECT_EQ(o.out, "Runtime error 003 at 0002:0001.\r\n");
	// A NUL in the directory cuts nothing short: no Linux name holds one.
	cfg = ConfigFixture(s / "home", 10000);
	std::string dir = s.dir + std::string("\0", 1) + "x";
	cfg[723] = static_cast<char>(dir.size());
	cfg.replace(724, dir.size(), dir);
	WriteFileBytes(s / "home/config.1", cfg);
	o = Execute(l);
	EXPECT_EQ(o.status, 3);
	EXPECT_EQ(o.out, "Runtime error 003 at 0002:0001.\r\n");
}

TEST_F(Hostile, NodeTextsOfAnyBytes)
{
	std::mt19937_64 rng(3);
	const std::string alphabet = "0123456789+-$ aFfG\x01\xff\t.";
	WriteFileBytes(s / "dl", "");
	for (int i = 0; i < 150; i++) {
		std::string node;
		for (size_t n = 1 + rng() % 10; n > 0; n--)
			node += alphabet[rng() % alphabet.size()];
		Outcome o = Execute(InDir(s.dir, {VARNOXEL_BIN, node, "out", "dl"}));
		EXPECT_EQ(o.status, ReferenceNode(node) ? 0 : 1) << "'" << node << "'";
	}
	// The edges, each held to its own status, and the model with them.
	struct {
		const char* node;
		int status;
	} edges[] = {
		{"-2147483648", 0},
		{"2147483648", 1},
		{"$0000FFFFFFFF", 0},
		{"$a00000000", 1},
		{"$ffffffff", 0},
		{"-2147483649", 1},
	};
	for (const auto& e : edges) {
		Outcome o = Execute(InDir(s.dir, {VARNOXEL_BIN, e.node, "out", "dl"}));
		EXPECT_EQ(o.status, e.status) << e.node;
		EXPECT_EQ(ReferenceNode(e.node), e.status == 0) << e.node;
	}
}

}  // namespace
