// The host simulator, run as a sysop runs it: every file it writes and its
// standard output report a failed write.
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/common/support.h"
#include "tools/hostsim.h"

namespace {

class Host : public ::testing::Test {
protected:
	Scratch s;

	// A log of downloads whose names, one a line, pass the 1 MiB that the
	// names command holds before it writes; the names it must print.
	std::string BigLog()
	{
		std::string list, names;
		for (int i = 0; i < 120000; i++) {
			list += "C:\\AREA" + std::to_string(i % 7) + "\\N" + std::to_string(i) + ".ZIP\n";
			names += "N" + std::to_string(i) + ".ZIP\n";
		}
		WriteFileBytes(s / "list", list);
		EXPECT_EQ(Execute(InDir(s.dir, {HOST_BIN, "log", "big", "list"})).status, 0);
		return names;
	}
};

TEST_F(Host, NamesOfABigLog)
{
	std::string names = BigLog();
	ASSERT_GT(names.size(), 1u << 20);
	Outcome o = Execute(InDir(s.dir, {HOST_BIN, "names", "big"}));
	ASSERT_EQ(o.status, 0) << o.err;
	EXPECT_TRUE(o.out == names) << o.out.size() << " bytes, not " << names.size();
}

TEST_F(Host, WriteFailures)
{
	BigLog();
	WriteFileBytes(s / "small", LogBytes({"C:\\A\\DOOM.ZIP"}));
	MakeDir(s / "sub");
	// Every write to a full device fails; the device is the test's own.
	std::string full = s / "full";
	bool device = MakeFullDevice(full);
	struct {
		std::vector<std::string> args;
		bool to_full;  // standard output on the full device
		std::string err;
	} cases[] = {
		{{"config", full, "C:\\DATA"}, false, "write " + full + ": No space left on device"},
		{{"log", full, "list"}, false, "write " + full + ": No space left on device"},
		{{"generate", full, "10", "2"}, false, "write " + full + ": No space left on device"},
		{{"config", "sub", "C:\\DATA"}, false, "create sub: Is a directory"},
		{{"names", "small"}, true, "cannot write the names: No space left on device"},
		{{"names", "big"}, true, "cannot write the names: No space left on device"},
	};
	for (const auto& c : cases) {
		bool needs = c.to_full || c.args[1] == full;
		if (needs && !device)
			continue;
		Launch l = InDir(s.dir, c.args);
		l.args.insert(l.args.begin(), HOST_BIN);
		if (c.to_full)
			l.stdout_file = full;
		Outcome o = Execute(l);
		EXPECT_EQ(o.status, 1) << c.args[0] << " " << c.args[1];
		EXPECT_EQ(o.err, "varnoxel-host: " + c.err + "\n");
	}
	if (!device)
		GTEST_SKIP() << "no device node can be made here (it needs root): "
				"writes to a full file and a full standard output were not checked";
}

// A log that cannot be generated is a command line refused: a message and
// status 2, and no file; no downloads of any number of files is an empty
// log.
TEST_F(Host, GenerateRefusesDownloadsOfNoFiles)
{
	Outcome o = Execute(InDir(s.dir, {HOST_BIN, "generate", "g.dat", "10", "0"}));
	EXPECT_EQ(o.status, 2);
	EXPECT_EQ(o.err, "varnoxel-host: cannot generate 10 downloads of no files\n");
	EXPECT_FALSE(Exists(s / "g.dat"));
	for (const char* files : {"0", "5"}) {
		o = Execute(InDir(s.dir, {HOST_BIN, "generate", "g.dat", "0", files}));
		EXPECT_EQ(o.status, 0) << files << o.err;
		EXPECT_EQ(ReadFile(s / "g.dat"), "") << files;
	}
}

}  // namespace
