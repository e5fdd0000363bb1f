// The DOS platform under DOSBox, through the probe program: every case of
// the suite runs in one DOSBox session, set up before the first test.
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/dos/dos_model.h"
#include "tests/dos/dosbox.h"
#include "tests/common/support.h"
#include "tests/emu/harness.h"
#include "tools/hostsim.h"

std::string SuiteUnavailable()
{
	return DosSession::Unavailable();
}

namespace {

constexpr unsigned kConfig = 1, kLog = 2, kTally = 3, kBulletin = 4, kConsole = 5, kStdout = 6, kMemory = 9;
constexpr unsigned kOpen = 1, kCreate = 2, kRead = 3, kWrite = 4, kDelete = 9, kTake = 10;

// A 30-byte file: four records of 7 bytes and two bytes more.
const std::string kThirty = "abcdefghijklmnopqrstuvwxyz0123";

// The records the probe's HELD leaves.
std::string Held(unsigned n)
{
	std::string b;
	for (unsigned i = 0; i < n; i++)
		for (unsigned j = 0; j < 15; j++)
			b += static_cast<char>(i + j);
	return b;
}

// The bytes the probe's MIX must leave, worked out on a string.
std::string Mixed(unsigned size, unsigned n)
{
	std::vector<std::string> r(n, std::string(size, '\0'));
	for (unsigned i = 0; i < n; i++) {
		for (unsigned j = 0; j < size; j++)
			r[i][j] = static_cast<char>(i * 7 + j * 13);
		for (unsigned j = 0; j < 4; j++)
			r[i][j] = static_cast<char>(i >> (8 * j));
		r[i][4] = static_cast<char>(r[i][4] ^ 0xFF);
	}
	for (unsigned k = 0; k + 1 < n; k += 2)
		for (unsigned j = 0; j < 4; j++)
			std::swap(r[k][j], r[k + 1][j]);
	for (unsigned k = 1; k < n; k++)
		std::swap(r[k - 1][6], r[k][6]);
	for (unsigned k = 0; k < n; k += 3)
		r[k][5] = static_cast<char>(r[k][5] + 1);
	r.push_back(std::string(size, '\0'));
	r.push_back(std::string(size, '\0'));
	r.push_back(r[0]);
	std::string first = r[0], second = r[1];
	r.push_back(first);
	r.push_back(second);
	std::string all;
	for (const std::string& s : r)
		all += s;
	return all;
}

struct ArgCase {
	std::string tail;  // after "ARGS "
	std::vector<std::string> args;
	size_t k = 0;
};

std::vector<ArgCase> g_args = {
	{"a b c", {"a", "b", "c"}},
	{"   a  \t b   ", {"a", "b"}},
	{"a\tb", {"a", "b"}},
	{"1 \"\" C:\\BBS\\DATA\\DOWNLOAD.DAT", {"1", "", "C:\\BBS\\DATA\\DOWNLOAD.DAT"}},
	{"\"C:\\MY BBS\\TOP.BBS\" x", {"C:\\MY BBS\\TOP.BBS", "x"}},
	{"e\"f g\"h a\"\"b", {"ef gh", "ab"}},
	{"\"\" \"\" \"\"", {"", "", ""}},
	{"x \"open to the end  ", {"x", "open to the end  "}},
	{"C:\\BBS\\ 'a b'", {"C:\\BBS\\", "'a", "b'"}},
	{"", {}},
	{std::string(121, 'L'), {std::string(121, 'L')}},
};

struct EnvCase {
	std::vector<std::pair<std::string, std::string>> sets;
	std::string names;  // after "ENV "
	std::vector<std::string> values;
	std::vector<std::string> block = {};  // built by RUNCASE, the names as they stand
	size_t k = 0;
};

std::vector<EnvCase> g_env = {
	{{{"XDESIRE", "wrong"}, {"DESIRE", "C:\\BBS"}, {"SYSTEM", "C:\\MY BBS"}, {"EQ", "a=b"}},
		"DESIRE desire Desire DESIR DESIRED SYSTEM EQ NOSUCH",
		{"C:\\BBS", "C:\\BBS", "C:\\BBS", "", "", "C:\\MY BBS", "a=b", ""}},
	{{{"desire", "lower"}}, "DESIRE dEsIrE", {"lower", "lower"}},
	{{}, "DESIRE SYSTEM", {"", ""}},
	// DOSBox's SET upper-cases a name; a block built by a program keeps
	// it as written, as NTVDM does.
	{{}, "DESIRE desire SYSTEM XDESIRE PATH", {"C:\\BBS", "C:\\BBS", "C:\\MY BBS", "wrong", ""},
		{"xdesire=wrong", "desire=C:\\BBS", "System=C:\\MY BBS", "pAtH"}},
};

// An environment block whose memory control block ends it before any
// double NUL: the probe's ENVIN, the block's paragraphs, its text ("|" a
// NUL, "." to its end), the names looked up and their values.
struct EnvInCase {
	std::string tail;
	std::vector<std::string> values;
	size_t k = 0;
};

std::vector<EnvInCase> g_envin = {
	{"1 DESIRE=ABCDEFGHI DESIRE", {"ABCDEFGHI"}},
	{"2 A=1|DESIRE=xy DESIRE A", {"xy" + std::string(19, '.'), "1"}},
	{"1 A=1|DESIRE=x SYSTEM DESIRE", {"", "x" + std::string(4, '.')}},
	{"2 A=1|SYSTEM=C:\\BBS|| SYSTEM A", {"C:\\BBS", "1"}},
};

struct TalkCase {
	std::string tail;  // after "TALK "
	std::string err, out;
	int status;
	size_t k = 0;
};

std::vector<TalkCase> g_talk = {
	{"hello world 0", "hello\r\n", "world\r\n", 0},
	{"\"two words\" x 7", "two words\r\n", "x\r\n", 7},
	{"\"\" \"\" 255", "\r\n", "\r\n", 255},
};

// A case that ends in a runtime error or not: its command tail (%D stands
// for the case's own DOS directory), its handles, the files laid out
// before it, and what it must give.
struct StopCase {
	std::string what;
	std::string tail;
	std::string out;  // handle 1's whole text
	int status;
	std::string err = "";  // handle 2's whole text, when it went to C:
	std::function<void(DosSession&, DosCase&)> setup = nullptr;
	std::function<void(const std::string& dir)> check = nullptr;
	size_t k = 0;
};

void Board(const std::string& dir)
{
	WriteFileBytes(dir + "/LOG.DAT", kThirty);
	WriteFileBytes(dir + "/OLD.DAT", kThirty);
	WriteFileBytes(dir + "/CONFIG.1", ConfigBytes("C:\\BBS\\DATA", 1000));
	MakeDir(dir + "/SUB");
}

// Each setup of a case on a full disk: handle 1, handle 2 or a file there.
std::function<void(DosSession&, DosCase&)> OnFullDisk(const char* which)
{
	return [which](DosSession& box, DosCase& c) {
		std::string d = box.FullDisk();
		std::string w = which;
		if (w == "out")
			c.out = d + "\\OUT.TXT";
		else if (w == "err")
			c.err = d + "\\ERR.TXT";
		size_t at = c.tail.find("%F");
		if (at != std::string::npos)
			c.tail.replace(at, 2, d);
	};
}

std::function<void(DosSession&, DosCase&)> Closed(const char* which)
{
	return [which](DosSession&, DosCase& c) {
		(std::string(which) == "out" ? c.out : c.err) = "-";
	};
}

std::function<void(DosSession&, DosCase&)> InSub()
{
	return [](DosSession&, DosCase& c) { c.cwd = "SUB"; };
}

std::function<void(DosSession&, DosCase&)> Free(int paragraphs)
{
	return [paragraphs](DosSession&, DosCase& c) { c.free = paragraphs; };
}

std::function<void(const std::string&)> Unchanged(const char* name, const std::string& bytes)
{
	return [name, bytes](const std::string& dir) {
		EXPECT_EQ(ReadFile(dir + "/" + name), bytes) << name;
	};
}

std::function<void(const std::string&)> Absent(const char* name)
{
	return [name](const std::string& dir) { EXPECT_FALSE(Exists(dir + "/" + name)) << name; };
}

const std::string kOk = "ok\r\n";

// The log SHRINK reads: 100 records, four blocks of 27 in the cache.
std::vector<std::string> ShrinkPaths()
{
	std::vector<std::string> paths;
	for (unsigned i = 0; i < 100; i++)
		paths.push_back("C:\\FILES\\F" + std::to_string(i % 7) + ".ZIP");
	return paths;
}

// Lays the log out as C:\dir\LOG.DAT; %L in the tail stands for it.
std::function<void(DosSession&, DosCase&)> ShrinkLog(const char* dir)
{
	return [dir](DosSession& box, DosCase& c) {
		std::string log = std::string("C:\\") + dir + "\\LOG.DAT";
		WriteFileBytes(box.OnHost(log), LogBytes(ShrinkPaths()));
		c.tail.replace(c.tail.find("%L"), 2, log);
	};
}

std::string Times(const std::string& s, int n)
{
	std::string t;
	while (n-- > 0)
		t += s;
	return t;
}

// The stop's line on the console (tests/common/model.h): the DOS programs
// name a file by the canonical name DOS gives it, %D the case's directory
// and %F the full disk, as in the tail.
std::string N(const std::string& file, const std::string& path, const std::string& cause)
{
	return Stopped("", file, path, cause);
}

const std::string kFull = "write short, the disk is full or a size limit is reached";
const std::string kCutLog = "read short, the log ends inside a record";
const std::string kDenied = "access denied";

std::vector<StopCase> g_stops = {
	{"a missing file", "FILES O MISSING.DAT", StopLine(2, kLog, kOpen), 2,
		N("download log", "%D\\MISSING.DAT", "file not found")},
	{"a missing directory", "FILES O NODIR\\LOG.DAT", StopLine(3, kLog, kOpen), 3,
		N("download log", "%D\\NODIR\\LOG.DAT", "path not found")},
	{"a create in a missing directory", "FILES C NODIR\\T.DAT", StopLine(3, kTally, kCreate), 3,
		N("tally", "%D\\NODIR\\T.DAT", "path not found")},
	{"a text create in a missing directory", "FILES T NODIR\\B.TXT", StopLine(3, kBulletin, kCreate), 3,
		N("bulletin", "%D\\NODIR\\B.TXT", "path not found")},
	{"a directory opened as a file, refused by DOSBox", "FILES O SUB", StopLine(5, kLog, kOpen), 5,
		N("download log", "%D\\SUB", kDenied)},
	{"a create over a directory, refused by DOSBox", "FILES C SUB", StopLine(2, kTally, kCreate), 2,
		N("tally", "%D\\SUB", "file not found")},
	{"a device opened", "FILES O NUL", StopLine(5, kLog, kOpen), 5, N("download log", "%D\\NUL", kDenied)},
	{"the console opened", "FILES O CON", StopLine(5, kLog, kOpen), 5, N("download log", "%D\\CON", kDenied)},
	{"a device created", "FILES C NUL", StopLine(5, kTally, kCreate), 5, N("tally", "%D\\NUL", kDenied)},
	{"a device as the text file, as /dev/null can be on Linux", "FILES T NUL", "done\r\n", 0, kOk},

	{"whole records and two bytes in one request", "READ LOG.DAT 7 4", "count 4 pos 4 more\r\n", 0},
	{"whole records one a request to the end", "READ1 LOG.DAT 10 3", "count 3 pos 3 eof\r\n", 0},
	{"a short read in one request", "READ LOG.DAT 7 5", StopLine(100, kLog, kRead), 100,
		N("download log", "%D\\LOG.DAT", kCutLog)},
	{"a short read one record a request", "READ1 LOG.DAT 7 5", StopLine(100, kLog, kRead), 100,
		N("download log", "%D\\LOG.DAT", kCutLog)},

	{"record writes on a full disk", "FILL C %F\\T.DAT 16", StopLine(101, kTally, kWrite), 101,
		N("tally", "%F\\T.DAT", kFull), OnFullDisk("file")},
	{"text writes on a full disk", "FILL T %F\\B.TXT 16", StopLine(101, kBulletin, kWrite), 101,
		N("bulletin", "%F\\B.TXT", kFull), OnFullDisk("file")},
	{"the console on a full disk", "TALK hello world 0 300", StopLine(101, kConsole, kWrite), 101, "",
		OnFullDisk("err")},
	{"standard output on a full disk", "TALK hello world 0 300", "", 101,
		Times("hello\r\n", 300) + N("standard output", "", kFull), OnFullDisk("out")},

	// The memory's own stop, whichever file's open asked for it.
	{"no memory for the cache", "MIX T.DAT U.DAT 15 10", StopLine(8, kMemory, kTake), 8,
		N("memory", "", "out of memory, too little free for the run"), Free(0), Absent("T.DAT")},

	// A cut path is named as far as it goes.
	{"a cut path opened", "LONG O LOG.DAT X", StopLine(3, kLog, kOpen), 3,
		N("download log", "LOG.DAT" + std::string(248, 'X'), "path not found")},
	{"a cut path created", "LONG C T.DAT X", StopLine(3, kTally, kCreate), 3,
		N("tally", "T.DAT" + std::string(250, 'X'), "path not found"), nullptr, Absent("T.DAT")},
	{"a cut path as the text file", "LONG T B.TXT X", StopLine(3, kBulletin, kCreate), 3,
		N("bulletin", "B.TXT" + std::string(250, 'X'), "path not found")},

	{"a create of the file opened", "FILES O LOG.DAT C LOG.DAT", StopLine(5, kTally, kCreate), 5,
		kOk + N("tally", "%D\\LOG.DAT", kDenied), nullptr, Unchanged("LOG.DAT", kThirty)},
	{"a text create of the file opened, in lower case", "FILES O LOG.DAT T log.dat",
		StopLine(5, kBulletin, kCreate), 5, kOk + N("bulletin", "%D\\LOG.DAT", kDenied), nullptr,
		Unchanged("LOG.DAT", kThirty)},
	{"a text create of the file opened, spelt another way", "FILES O LOG.DAT T .\\SUB\\..\\LOG.DAT",
		StopLine(5, kBulletin, kCreate), 5, kOk + N("bulletin", "%D\\LOG.DAT", kDenied), nullptr,
		Unchanged("LOG.DAT", kThirty)},
	{"a create of the file opened, by its full path", "FILES O LOG.DAT C %D\\LOG.DAT",
		StopLine(5, kTally, kCreate), 5, kOk + N("tally", "%D\\LOG.DAT", kDenied), nullptr,
		Unchanged("LOG.DAT", kThirty)},
	{"a text create of the file opened and closed", "FILES o CONFIG.1 T CONFIG.1",
		StopLine(5, kBulletin, kCreate), 5, kOk + N("bulletin", "%D\\CONFIG.1", kDenied), nullptr,
		Unchanged("CONFIG.1", ConfigBytes("C:\\BBS\\DATA", 1000))},
	{"a text create of the file created", "FILES C T.DAT T T.DAT", StopLine(5, kBulletin, kCreate), 5,
		kOk + N("bulletin", "%D\\T.DAT", kDenied)},
	{"creates of other files", "FILES O LOG.DAT C T.DAT T B.TXT", "done\r\n", 0, kOk + kOk + kOk,
		nullptr, Unchanged("B.TXT", "B.TXT")},

	// The record layer refuses the third before DOS is asked: the stop
	// names it as given.
	{"a third record file open at once", "FILES O LOG.DAT O OLD.DAT O CONFIG.1", StopLine(4, kLog, kOpen), 4,
		kOk + kOk + N("download log", "CONFIG.1", "too many open files")},
	{"a create empties the file there", "FILES C OLD.DAT", "done\r\n", 0, kOk, nullptr,
		Unchanged("OLD.DAT", "")},
	{"paths from the working directory", "FILES O ..\\LOG.DAT T B.TXT", "done\r\n", 0, kOk + kOk,
		InSub(), Unchanged("SUB/B.TXT", "B.TXT")},
	{"a record file erased after its close", "ERASE T.DAT c", "erased\r\n", 0, "", nullptr,
		Absent("T.DAT")},
	{"a record file erased while open", "ERASE T.DAT o", "erased\r\n", 0, "", nullptr,
		Absent("T.DAT")},
	{"a record file erased twice", "ERASE T.DAT 2", StopLine(2, kTally, kDelete), 2,
		N("tally", "%D\\T.DAT", "file not found"), nullptr, Absent("T.DAT")},

	{"held records written back at a stop", "HELD H.DAT MISSING.DAT 10", StopLine(2, kLog, kOpen), 2,
		N("download log", "%D\\MISSING.DAT", "file not found"), nullptr, Unchanged("H.DAT", Held(10))},
	{"a closed standard output taken by no file", "FILES T B.TXT", "", 6,
		kOk + N("standard output", "", "invalid handle, it is closed"), Closed("out"),
		Unchanged("B.TXT", "B.TXT")},
	{"a closed console taken by no file", "TALK hello world 0", StopLine(6, kConsole, kWrite), 6, "",
		Closed("err")},

	// What the run read of the log before the cut is gone from the disk
	// too: a read past the cut stops, rather than count zeros.
	{"a log cut under the run, within the block read next", "SHRINK %L 1 4530", StopLine(100, kLog, kRead),
		100, N("download log", "C:\\CUT1\\LOG.DAT", kCutLog), ShrinkLog("CUT1")},
	{"a log cut under the run, at the end of the block read", "SHRINK %L 1 4077", StopLine(100, kLog, kRead),
		100, N("download log", "C:\\CUT2\\LOG.DAT", kCutLog), ShrinkLog("CUT2")},
	{"a log cut under the run to nothing", "SHRINK %L 1 0", StopLine(100, kLog, kRead), 100,
		N("download log", "C:\\CUT3\\LOG.DAT", kCutLog), ShrinkLog("CUT3")},
	{"a log cut under the run to its own size", "SHRINK %L 1 15100",
		BulletinText(ModelRows(LogBytes(ShrinkPaths()))), 0, "", ShrinkLog("CUT4")},
};

// Each case runs on the machine with an XMS driver and, unless it leaves
// extended memory of its own, on the one without.
struct MixCase {
	unsigned size, n;
	int free;  // paragraphs; -1: all
	int xms = -1;  // KB of extended memory free; -1: all
	size_t k[2] = {};  // without the driver, with it
};

// The least conventional memory for 22 slots of 4 KB (5632 paragraphs),
// in one block behind the program's own, which the block's header
// paragraph precedes: DOS's largest free block holds what FREE leaves but
// that paragraph.
constexpr int kFewWholeSlots = 5632 + 1;

unsigned Largest(int free)
{
	return static_cast<unsigned>(free - 1);
}

// DOSBox's 16 MB leave 15 MB of extended memory, more than the cache
// takes.
constexpr long kXmsAll = 15 * 1024;

std::vector<MixCase> g_mix = {
	{15, 1, -1},
	{15, 50, -1},
	{15, 7000, -1},
	{151, 700, -1},
	{15, 7000, kFewWholeSlots},
	{15, 7000, kFewWholeSlots - 1},
	{15, 7000, 2048},
	{151, 300, 300},
	{15, 7000, 2048, 88},
	{151, 700, 2048, 88},
	{15, 7000, 2048, 84},
	{15, 7000, 2048, 0},
	{15, 7000, 256, -1},
	{15, 7000, 257, -1},
};

// The lookup's index memory, taken after the cache from what is left, of
// the shape that tests/dos/dos_model.h works out: in conventional memory up to
// 16,384 slots, in extended memory up to 2^18 where the driver has room
// for more. Where the cache took the whole block behind the program's, the
// index gets no more than a block that DOSBox keeps free elsewhere, of a
// few paragraphs: 64 slots at most. A run with all of conventional memory
// stands for one of 0xA000 paragraphs, which leave the index its whole
// 64 KB beside the cache as all of it does.
struct IndexCase {
	const char* what;
	int free;
	int xms;  // KB; -1: all
	size_t k = 0;
	size_t after = 0;  // the probe's XMS after it
};

// 4,416 KB: the cache's whole, in extended memory. DOSBox's driver gives
// its memory in pages of 4 KB, so the sizes left free here are whole pages.
constexpr int kXmsCache = 4416;

std::vector<IndexCase> g_index = {
	{"conventional memory, all of it", -1, 0},
	{"conventional memory, the whole index beside the least cache", kWholeCache + 1 + 4096, 0},
	{"conventional memory, a paragraph short of the whole index", kWholeCache + 1 + 4095, 0},
	{"conventional memory, 64 paragraphs beside the least cache", kWholeCache + 1 + 64, 0},
	{"conventional memory, none beside the least cache", kWholeCache, 0},
	{"conventional memory, none beside a cache of small slots", 2048, 0},
	{"extended memory, all of it", -1, -1},
	{"extended memory, 68 KB beside the cache's", -1, kXmsCache + 68},
	{"extended memory of 64 KB beside the cache's: conventional memory instead", -1, kXmsCache + 64},
	{"extended memory too little for the cache, room for the index", -1, 84},
	{"extended memory, conventional memory for the cache's buffer alone", 257, -1},
	{"extended memory of 4 KB beside the cache's, and no conventional memory", 257, kXmsCache + 4},
	{"the cache in extended memory, the index in conventional memory", kWholeCache + 1 + 2048, 200},
};

// A log and a tally open at once: the log read record by record while
// one tally record is read and written for each.
struct CountCase {
	unsigned records, tally;
	int free;
	size_t k = 0;
};

std::vector<CountCase> g_count = {
	{800, 10, -1},
	{800, 30, 300},
};

std::vector<std::string> CountPaths(unsigned records)
{
	std::vector<std::string> paths;
	for (unsigned i = 0; i < records; i++)
		paths.push_back("C:\\" + std::string(i * 37 % 140, 'D') + "\\X.ZIP");
	return paths;
}

// The tally COUNT leaves: record k counts the log records whose length
// byte is k modulo the tally's size.
std::string Counted(const std::vector<std::string>& paths, unsigned tally)
{
	std::vector<unsigned> c(tally);
	for (const std::string& p : paths)
		c[p.size() % tally]++;
	std::string b;
	for (unsigned n : c)
		b += std::string(13, '\0') + static_cast<char>(n & 0xFF) + static_cast<char>(n >> 8);
	return b;
}

size_t g_xmsbefore = 0;	 // the probe's XMS before the index cases

DosCase Probe(const std::string& tail)
{
	DosCase d;
	d.tail = tail;
	return d;
}

void AddProbeCases(DosSession& b)
{
	for (ArgCase& c : g_args)
		c.k = b.Add(Probe("ARGS " + c.tail));
	for (EnvCase& c : g_env) {
		DosCase d = Probe("ENV " + c.names);
		d.env = c.sets;
		d.block = c.block;
		c.k = b.Add(d);
	}
	for (EnvInCase& c : g_envin)
		c.k = b.Add(Probe("ENVIN " + c.tail));
	for (TalkCase& c : g_talk)
		c.k = b.Add(Probe("TALK " + c.tail));
	for (StopCase& c : g_stops) {
		DosCase d = Probe(c.tail);
		if (c.setup)
			c.setup(b, d);
		// The full disk's letter stands where %F stood in the tail.
		size_t full = c.tail.find("%F");
		c.k = b.Add(d);
		std::string& t = b.Case(c.k).tail;
		for (const auto& mark : {std::make_pair("%D", b.DosDir(c.k)),
			     std::make_pair("%F", full == std::string::npos ? "" : t.substr(full, 2))})
			for (size_t m; (m = c.err.find(mark.first)) != std::string::npos;)
				c.err.replace(m, 2, mark.second);
		size_t at = t.find("%D");
		if (at != std::string::npos)
			t.replace(at, 2, b.DosDir(c.k));
		Board(b.Dir(c.k));
	}
	g_xmsbefore = b.Add(Probe("XMS"));
	for (IndexCase& c : g_index) {
		DosCase d = Probe("INDEX T.DAT 5000");
		d.free = c.free;
		d.xms = c.xms;
		c.k = b.Add(d);
		c.after = b.Add(Probe("XMS"));
	}
	for (CountCase& c : g_count) {
		std::string log = "C:\\BBS" + std::to_string(b.Count()) + "\\DATA\\DOWNLOAD.DAT";
		DosCase d = Probe("COUNT " + log + " T.DAT " + std::to_string(c.tally));
		d.free = c.free;
		c.k = b.Add(d);
		WriteFileBytes(b.OnHost(log), LogBytes(CountPaths(c.records)));
	}
}

void AddMix(DosSession& b, bool xms)
{
	for (MixCase& c : g_mix) {
		if (!xms && c.xms >= 0)
			continue;
		DosCase d = Probe("MIX T.DAT U.DAT " + std::to_string(c.size) + " " +
				  std::to_string(c.n));
		d.free = c.free;
		d.xms = c.xms;
		c.k[xms] = b.Add(d);
	}
}

[[maybe_unused]] const bool g_added = AddToSuite(AddProbeCases);
[[maybe_unused]] const bool g_mixed = AddToSuite([](DosSession& b) { AddMix(b, true); });
[[maybe_unused]] const bool g_plain = AddToSuite([](DosSession& b) { AddMix(b, false); }, false);

class Dos : public DosSuite {
protected:
	const DosOutcome& Of(size_t k) { return box_->Outcome(k); }
};

std::string Bracketed(std::vector<std::string> v, size_t slots)
{
	v.resize(slots);
	std::string s;
	for (const std::string& a : v)
		s += "[" + a + "]\r\n";
	return s;
}

TEST_F(Dos, ArgumentsAreSplitAsDosProgramsSplitThem)
{
	for (const ArgCase& c : g_args) {
		std::vector<std::string> want = c.args;
		want.insert(want.begin(), "ARGS");
		EXPECT_EQ(Of(c.k).out, Bracketed(want, 12)) << c.tail;
		EXPECT_EQ(Of(c.k).status, 0) << c.tail;
	}
}

TEST_F(Dos, EnvironmentNamesMatchWhateverTheirCase)
{
	for (const EnvCase& c : g_env) {
		EXPECT_EQ(Of(c.k).out, Bracketed(c.values, c.values.size())) << c.names;
		EXPECT_EQ(Of(c.k).status, 0) << c.names;
	}
}

// Nothing past the block's own memory is read as its strings: the next
// paragraph is the next block's control block, 'M' or 'Z'.
TEST_F(Dos, EnvironmentEndsWhereItsMemoryBlockEnds)
{
	for (const EnvInCase& c : g_envin) {
		EXPECT_EQ(Of(c.k).out, Bracketed(c.values, c.values.size())) << c.tail;
		EXPECT_EQ(Of(c.k).status, 0) << c.tail;
	}
}

TEST_F(Dos, ConsoleIsHandleTwoWithCrLfAndStatusIsExact)
{
	for (const TalkCase& c : g_talk) {
		EXPECT_EQ(Of(c.k).err, c.err) << c.tail;
		EXPECT_EQ(Of(c.k).out, c.out) << c.tail;
		EXPECT_EQ(Of(c.k).status, c.status) << c.tail;
	}
}

TEST_F(Dos, StopsGiveTheDosCodeAndTheirLine)
{
	for (const StopCase& c : g_stops) {
		const DosOutcome& o = Of(c.k);
		EXPECT_EQ(o.status, c.status) << c.what << ": " << o.line;
		EXPECT_EQ(o.out, c.out) << c.what;
		EXPECT_EQ(o.err, c.err) << c.what;
		if (c.check)
			c.check(box_->Dir(c.k));
	}
}

// The cache each takes is the one worked out from the memory it is given;
// where DOS has all its memory free, conventional memory gives whole slots,
// fewer than 640 KB of them but the reserve.
TEST_F(Dos, RecordServicesMixedOnFilesLargerThanTheCache)
{
	bool larger[2] = {};
	for (const MixCase& c : g_mix) {
		for (bool xms : {false, true}) {
			if (!xms && c.xms >= 0)
				continue;
			std::string what = std::to_string(c.n) + " records of " + std::to_string(c.size) +
					   " bytes, " + std::to_string(c.free) + " paragraphs free, " +
					   (xms ? std::to_string(c.xms) + " KB of extended memory" : "no XMS");
			const DosOutcome& o = (xms ? box_ : plain_)->Outcome(c.k[xms]);
			ASSERT_EQ(o.status, 0) << what << ": " << o.out;
			std::vector<std::string> l = Lines(o.out);
			ASSERT_EQ(l.size(), 3u) << what << ": " << o.out;
			std::string end = "count " + std::to_string(c.n + 5) + " pos " + std::to_string(c.n + 5) +
					  " eof";
			EXPECT_EQ(l[0], end) << what;
			EXPECT_EQ(l[1], end) << what;
			std::string want = Mixed(c.size, c.n);
			if (c.free >= 0 || xms) {
				CacheShape m = ModelCache(c.free >= 0 ? Largest(c.free) : 0xA000,
					xms ? (c.xms >= 0 ? c.xms : kXmsAll) : -1);
				EXPECT_EQ(l[2], "cache " + std::to_string(m.Total()) + (m.xms ? " xms" : "")) << what;
				larger[xms] = larger[xms] || want.size() > m.Total();
			} else {
				unsigned long cache = std::stoul(l[2].substr(6));
				EXPECT_EQ(l[2], "cache " + std::to_string(cache)) << what;
				EXPECT_EQ(cache % 4096, 0u) << what;
				EXPECT_GT(cache, 22u * 4096) << what;
				EXPECT_LE(cache, 576u * 1024) << what;
			}
			std::string dir = (xms ? box_ : plain_)->Dir(c.k[xms]);
			EXPECT_EQ(ReadFile(dir + "/T.DAT"), want) << what;
			EXPECT_EQ(ReadFile(dir + "/U.DAT"), want) << what << ", copied one record at a time";
		}
	}
	EXPECT_TRUE(larger[false]);
	EXPECT_TRUE(larger[true]);
}

// Every slot holds what was put in it, beside a file that fills the
// cache, whose records hold theirs: the index lies clear of the cache's
// memory; and a second take gives the same slots, zero again. The driver
// has as much free after each run as before the first: the index's block
// goes back with the cache's.
TEST_F(Dos, IndexMemoryFromWhatTheCacheLeaves)
{
	const std::string before = Of(g_xmsbefore).out;
	ASSERT_EQ(before.rfind("xms ", 0), 0u) << before;
	for (const IndexCase& c : g_index) {
		const DosOutcome& o = Of(c.k);
		ASSERT_EQ(o.status, 0) << c.what << ": " << o.out;
		unsigned long slots, again, wrong, cache;
		char in[8] = "";
		ASSERT_GE(sscanf(o.out.c_str(), "index %lu again %lu wrong %lu cache %lu %3s", &slots, &again, &wrong,
				  &cache, in),
			4)
			<< c.what << ": " << o.out;
		long xms = c.xms >= 0 ? c.xms : kXmsAll;
		unsigned paras = c.free >= 0 ? Largest(c.free) : 0xA000;
		IndexShape m = ModelIndex(paras, xms);
		if (m.slots == 0) {
			EXPECT_LE(slots, 64u) << c.what;
		} else {
			EXPECT_EQ(slots, m.slots) << c.what;
		}
		EXPECT_EQ(std::string(in), m.xms ? "xms" : "") << c.what;
		EXPECT_EQ(again, slots) << c.what;
		EXPECT_EQ(wrong, 0u) << c.what;
		if (c.free >= 0) {
			EXPECT_EQ(cache, ModelCache(paras, xms).Total()) << c.what;
		}
		EXPECT_EQ(Of(c.after).out, before) << "after " << c.what;
	}
}

TEST_F(Dos, LogAndTallyShareTheCache)
{
	for (const CountCase& c : g_count) {
		std::string what = std::to_string(c.records) + " log records into " +
				   std::to_string(c.tally) + ", " + std::to_string(c.free) + " paragraphs free";
		const DosOutcome& o = Of(c.k);
		ASSERT_EQ(o.status, 0) << what << ": " << o.out;
		std::string n = std::to_string(c.records);
		EXPECT_EQ(o.out, "count " + n + " pos " + n + " eof\r\n") << what;
		EXPECT_EQ(ReadFile(box_->Dir(c.k) + "/T.DAT"), Counted(CountPaths(c.records), c.tally)) << what;
	}
}

// Without XMS, the 500 KB of conventional memory that a board's nightly
// event commonly leaves hold the program, the 64 KB it leaves free, the
// whole index of 16,384 slots (64 KB), which takes 12,288 names, and 64
// slots of 4 KB: the tally of 10,000 names (150,000 bytes, 37 blocks of
// 273 records) beside the log's two blocks and room to spare. Each block
// DOS gives has a header paragraph; the environment's copy, a few hundred
// bytes, comes on top.
TEST_F(Dos, ProgramCacheAndIndexFitIn500Kilobytes)
{
	for (const char* exe : {"VARNOXEL.EXE", "PROBE.EXE"}) {
		unsigned need = LoadParagraphs(exe) + 1 + 64 * 256 + 1 + 4096 + 4096;
		printf("%s loads in %u bytes and runs with 64 slots and the whole index in %u\n", exe,
			LoadParagraphs(exe) * 16, need * 16);
		EXPECT_LE(need * 16, 500u * 1024) << exe;
		unsigned largest = need - LoadParagraphs(exe) - 1;
		EXPECT_EQ(ModelCache(largest, -1).slots, 64u) << exe;
		EXPECT_EQ(ModelIndex(largest, -1).slots, 16384u) << exe;
	}
}

}  // namespace
