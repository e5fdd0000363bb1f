// The lookup's index past conventional memory, on a machine without XMS:
// its slots past the 16,384 there lie in a scratch file beside the tally.
// A board of more names than conventional memory indexes gives the
// bulletin of the model of the counting and the ranking, its names all
// indexed; a stop leaves the tally the model gives and no scratch file; a
// disk without room for the file at its creation gives the same bulletin,
// through the scan past the index in memory.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/dos/dos_model.h"
#include "tests/dos/dosbox.h"
#include "tests/common/support.h"
#include "tools/hostsim.h"

namespace {

// 20,000 names, 30,000 downloads: the log calls for 40,002 slots, the
// 16,384 of conventional memory take 12,288 names.
const std::string& Wide()
{
	static const std::string log = LogBytes(GeneratePaths(30000, 20000, false, 11));
	return log;
}

// A record cut short at the end: the reading stops with 100.
const std::string& WideCut()
{
	static const std::string log = Wide() + std::string(40, 'C');
	return log;
}

struct FileCase {
	const char* what;
	const std::string& (*log)();
	const char* tail;  // from the case's directory, the current one
	int status;
	std::string out;  // standard output: the stop's line
	std::string stop;  // the console's stop line, %D the case's directory
	Reach reach;
	bool xms;  // the session with a driver, none of its memory free
	bool planted = false;  // the scratch file's first names taken beside the board
	const char* front = "";	 // FAKEDOS's words, for a run behind it
	size_t k = 0;
};

// What someone beside the board put at the scratch file's first two
// names: a file, and a directory. Both stay as they are.
const std::string kPlanted = "the board's own file";

std::vector<FileCase> g_cases = {
	{"a board of more names than conventional memory indexes", Wide, "1 B.BBS LOG.DAT", 0, "", "",
		Reach::kDone, false},
	{"the same, a driver with no memory free", Wide, "1 B.BBS LOG.DAT", 0, "", "", Reach::kDone, true},
	{"a log cut short: the tally counted, no scratch file", WideCut, "1 B.BBS LOG.DAT", 100,
		"Runtime error 100 at 0002:0003.\r\n",
		"*** download log %D\\LOG.DAT: read short, the log ends inside a record\r\n", Reach::kReading, false},
	{"a bulletin in a missing directory: the tally sorted, no scratch file", Wide,
		"1 C:\\NODIR\\B.BBS LOG.DAT", 3, "Runtime error 003 at 0004:0002.\r\n",
		"*** bulletin C:\\NODIR\\B.BBS: path not found\r\n", Reach::kBulletin, false},
	{"a file and a directory at the scratch file's first names: both passed over and kept", Wide,
		"1 B.BBS LOG.DAT", 0, "", "", Reach::kDone, false, true},
	// DOS takes a break at a call with BREAK=ON, the close too: the stop
	// that it makes removes the file all the same.
	{"a break at the scratch file's close, once the bulletin is made", Wide, "1 B.BBS LOG.DAT", 103,
		"Runtime error 103 at 0005:0003.\r\n", "*** console: ended by Ctrl-C or Ctrl-Break\r\n", Reach::kDone,
		false, false, "BREAK"},
};

// The lookups alone, the memory sized from the log as the run sizes it:
// names met once each, then the last again and again.
struct LookupCase {
	unsigned files, repeats;
	size_t k = 0;
};

std::vector<LookupCase> g_lookups = {{20000, 2000}};

std::string LookupsLog(const LookupCase& c)
{
	std::vector<std::string> paths;
	for (unsigned i = 0; i < c.files; i++)
		paths.push_back("C:\\FILES\\F" + std::to_string(100000 + i) + ".ZIP");
	paths.insert(paths.end(), c.repeats, paths.back());
	return LogBytes(paths);
}

// The run's current directory on a 360 KB floppy with 300 clusters (KB)
// free: room for the tally of 14,000 names (210,000 bytes), none for the
// index's file of 361,136 bytes that 80,000 downloads call for.
struct FullCase {
	size_t k = 0;
	std::string drive;
	std::string log;
};

FullCase g_full;

// The index memory taken twice by the probe, sized for 13,000 records,
// with a file at the scratch file's first name.
size_t g_twice;

void AddFileCases(DosSession& b, bool xms)
{
	for (FileCase& c : g_cases) {
		if (c.xms != xms)
			continue;
		DosCase d;
		d.program = *c.front != '\0' ? "FAKEDOS.EXE" : "VARNOXEL.EXE";
		d.tail = *c.front != '\0' ? std::string(c.front) + " C:\\VARNOXEL.EXE " + c.tail : c.tail;
		if (xms)
			d.xms = 0;
		c.k = b.Add(d);
		WriteFileBytes(b.Dir(c.k) + "/LOG.DAT", c.log());
		if (c.planted) {
			WriteFileBytes(b.Dir(c.k) + "/VXIDX000.TMP", kPlanted);
			MakeDir(b.Dir(c.k) + "/VXIDX001.TMP");
		}
	}
	if (xms)
		return;
	for (LookupCase& c : g_lookups) {
		DosCase d;
		d.tail = "LOOKUPS LOG.DAT 1 SIZED";
		c.k = b.Add(d);
		WriteFileBytes(b.Dir(c.k) + "/LOG.DAT", LookupsLog(c));
	}
	DosCase twice;
	twice.tail = "INDEX T.DAT 100 13000";
	g_twice = b.Add(twice);
	WriteFileBytes(b.Dir(g_twice) + "/VXIDX000.TMP", kPlanted);
	DosCase d;
	g_full.k = b.Add(d);
	g_full.drive = b.FullDisk(300);
	g_full.log = LogBytes(GeneratePaths(80000, 14000, false, 5));
	std::string dir = b.DosDir(g_full.k), host = b.Dir(g_full.k);
	WriteFileBytes(host + "/LOG.DAT", g_full.log);
	WriteFileBytes(host + "/FULL.TXT", "RUN C:\\VARNOXEL.EXE\r\nTAIL 1 " + dir + "\\B.BBS " + dir +
						   "\\LOG.DAT\r\nOUT " + dir + "\\OUT.TXT\r\nERR " + dir + "\\ERR.TXT\r\nSTATUS " + dir +
						   "\\STATUS.TXT\r\n");
	b.Case(g_full.k).shell = {g_full.drive, "C:\\RUNCASE.EXE " + dir + "\\FULL.TXT"};
}

[[maybe_unused]] const bool g_added = AddToSuite([](DosSession& b) { AddFileCases(b, true); });
[[maybe_unused]] const bool g_plain = AddToSuite([](DosSession& b) { AddFileCases(b, false); }, false);

bool IsDir(const std::string& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The case's directory, names upper-cased, the harness's own files left out.
std::set<std::string> Left(const std::string& dir)
{
	std::set<std::string> names;
	for (std::string f : ListDir(dir)) {
		for (char& ch : f)
			ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
		if (f != "CASE.TXT" && f != "STATUS.TXT" && f != "OUT.TXT" && f != "ERR.TXT" && f != "LOG.DAT" &&
			f != "FULL.TXT")
			names.insert(f);
	}
	return names;
}

using DosIndexFile = DosSuite;

TEST_F(DosIndexFile, NamesPastConventionalMemoryGiveTheModelsBulletinAndLeaveNoFile)
{
	for (const FileCase& c : g_cases) {
		SCOPED_TRACE(c.what);
		DosSession* s = c.xms ? box_ : plain_;
		const DosOutcome& o = s->Outcome(c.k);
		std::string dir = s->Dir(c.k);
		EXPECT_EQ(o.status, c.status) << o.line << o.out;
		std::string tail = c.tail, bulletin = tail.substr(2, tail.find(' ', 2) - 2);
		std::string stop = c.stop;
		if (stop.find("%D") != std::string::npos)
			stop.replace(stop.find("%D"), 2, s->DosDir(c.k));
		// A phase line that the stop cut off is ended before the stop's.
		std::string want = ModelConsole(c.reach, bulletin);
		if (!stop.empty())
			want += (want.empty() || want.back() == '\n' ? "" : "\r\n") + stop;
		EXPECT_EQ(AfterBanner(o.err), want);
		std::set<std::string> left = Left(dir);
		if (c.planted) {
			EXPECT_EQ(ReadFile(dir + "/VXIDX000.TMP"), kPlanted);
			EXPECT_TRUE(IsDir(dir + "/VXIDX001.TMP"));
			left.erase("VXIDX000.TMP");
			left.erase("VXIDX001.TMP");
		}
		if (c.reach == Reach::kDone) {
			EXPECT_EQ(o.out, c.out);
			EXPECT_EQ(ReadFile(dir + "/B.BBS"), BulletinText(ModelRows(c.log())));
			EXPECT_EQ(left, std::set<std::string>({"B.BBS"}));
			continue;
		}
		EXPECT_EQ(o.out, c.out);
		EXPECT_EQ(ReadFile(dir + "/VARNOXEL.1"), ModelTally(c.log(), c.reach == Reach::kBulletin));
		EXPECT_EQ(left, std::set<std::string>({"VARNOXEL.1"})) << "a scratch file left after the stop";
	}
}

// Every name indexed, through the file: the index in memory alone would
// take 12,288 and leave the rest, and each of the repeated lookups of the
// last, to the scan. Through the index the tally's blocks are read a few
// times each, not once a lookup.
TEST_F(DosIndexFile, EveryNameOfTheLogIndexedThroughTheFile)
{
	for (const LookupCase& c : g_lookups) {
		const DosOutcome& o = plain_->Outcome(c.k);
		ASSERT_EQ(o.status, 0) << o.out;
		unsigned long tally, indexed, records, cache;
		char in[8] = "";
		ASSERT_EQ(sscanf(o.out.c_str(), "tally %lu indexed %lu of %lu cache %lu %4s", &tally, &indexed,
				  &records, &cache, in),
			5)
			<< o.out;
		EXPECT_EQ(std::string(in), "file");
		EXPECT_EQ(records, c.files);
		EXPECT_EQ(indexed, c.files);
		unsigned blocks = (c.files + 272) / 273;
		EXPECT_LE(tally, 3 * blocks);
		EXPECT_EQ(Left(plain_->Dir(c.k)), std::set<std::string>()) << "the scratch file left";
	}
}

// The scratch file is named VXIDX000.TMP, or the first name from
// VXIDX001.TMP on that no file has; and a second take of the index finds each of its
// slots zero, those in the file as well as those in memory, whatever the
// first take's held.
TEST_F(DosIndexFile, TheFilesNameIsTheFirstFreeAndASecondTakeFindsItZero)
{
	const DosOutcome& o = plain_->Outcome(g_twice);
	ASSERT_EQ(o.status, 0) << o.out;
	unsigned long slots, again, wrong, cache;
	char first[16] = "", second[16] = "";
	ASSERT_EQ(sscanf(o.out.c_str(), "index %lu again %lu wrong %lu cache %lu file %15s %15s", &slots, &again,
			  &wrong, &cache, first, second),
		6)
		<< o.out;
	// 13,000 + 4,333 + 2 slots, the 16,384 of conventional memory and
	// 951 in the file.
	EXPECT_EQ(slots, 17335u);
	EXPECT_EQ(again, slots);
	EXPECT_EQ(wrong, 0u);
	EXPECT_EQ(std::set<std::string>({first, second}), std::set<std::string>({"VXIDX000.TMP", "VXIDX001.TMP"}));
	std::string dir = plain_->Dir(g_twice);
	EXPECT_EQ(ReadFile(dir + "/VXIDX000.TMP"), kPlanted);
	EXPECT_EQ(Left(dir), std::set<std::string>({"T.DAT", "VXIDX000.TMP"})) << "the scratch file left";
}

// No room for the file when it is made: the run goes on with the index in
// memory and the scan past it, and gives the same bulletin.
TEST_F(DosIndexFile, AFullDiskAtTheFilesCreationGivesTheSameBulletin)
{
	std::string dir = plain_->Dir(g_full.k);
	std::vector<std::string> status = Lines(ReadFile(dir + "/STATUS.TXT"));
	ASSERT_FALSE(status.empty());
	EXPECT_EQ(status[0], "0");
	EXPECT_EQ(ReadFile(dir + "/OUT.TXT"), "");
	EXPECT_EQ(AfterBanner(ReadFile(dir + "/ERR.TXT")),
		ModelConsole(Reach::kDone, plain_->DosDir(g_full.k) + "\\B.BBS"));
	EXPECT_EQ(ReadFile(dir + "/B.BBS"), BulletinText(ModelRows(g_full.log)));
	EXPECT_EQ(Left(dir), std::set<std::string>({"B.BBS"}));
}

}  // namespace
