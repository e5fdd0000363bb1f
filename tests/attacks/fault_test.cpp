// The fault matrix: every system call that a run makes on its files, the
// console and standard output is made to fail in turn, with each error that
// matters for it, by a preloaded shim. The calls are found by tracing a
// clean run, so an operation added later is covered without a change here.
// Then the same for the calls of the ranking phase, in a run whose cache is
// far smaller than its tally.
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "tests/common/support.h"
#include "tools/hostsim.h"

namespace {

struct Call {
	long index;
	std::string op;
	int fd;
	long result;
	std::string path;
	std::string file;  // what the call works on: "config", "log", ...
	std::string name;  // the path it was opened by; none for the console and standard output
};

std::vector<Call> ReadTrace(const std::string& path)
{
	std::vector<Call> calls;
	std::map<int, std::string> names = {{1, "stdout"}, {2, "console"}};
	std::map<int, std::string> paths;
	std::ifstream in(path);
	std::string line;
	while (std::getline(in, line)) {
		std::istringstream s(line);
		Call c;
		s >> c.index >> c.op >> c.fd >> c.result >> c.path;
		std::string file = "other";
		if (c.path.find("config.") != std::string::npos)
			file = "config";
		else if (c.path.find("download.dat") != std::string::npos)
			file = "log";
		else if (c.path.find("varnoxel.") != std::string::npos)
			file = "tally";
		else if (c.path.find("out.bbs") != std::string::npos)
			file = "bulletin";
		if (c.op == "open" || c.op == "create") {
			c.file = file;
			c.name = c.path;
			if (c.result >= 0) {
				names[static_cast<int>(c.result)] = file;
				paths[static_cast<int>(c.result)] = c.path;
			}
		} else if (c.op == "delete") {
			c.file = file;
			c.name = c.path;
		} else {
			c.file = names.count(c.fd) ? names[c.fd] : "other";
			c.name = paths.count(c.fd) ? paths[c.fd] : "";
		}
		calls.push_back(c);
	}
	return calls;
}

// A fault to inject: the shim's word for it and the DOS code it must give.
struct Fault {
	const char* what;
	int code;  // 0: the run must succeed all the same
};

// The errors that matter for each operation, with the codes they map to.
// A write or read that moves only part of its bytes is carried on, as
// Unix asks, so the run succeeds; a map refused leaves the log to be read,
// and the run succeeds too.
std::vector<Fault> FaultsFor(const std::string& op)
{
	if (op == "open")
		return {{"2", 2}, {"13", 5}, {"24", 4}, {"5", 30}};
	if (op == "create")
		return {{"2", 2}, {"13", 5}, {"28", 101}, {"24", 4}, {"30", 5}};
	if (op == "read")
		return {{"5", 30}, {"9", 6}, {"eof", 100}, {"short", 0}};
	if (op == "write")
		return {{"28", 101}, {"5", 29}, {"27", 101}, {"32", 29}, {"short", 0}, {"zero", 101}};
	if (op == "close")
		return {{"5", 29}};
	if (op == "delete")
		return {{"13", 5}, {"5", 29}};
	if (op == "size")
		return {{"5", 30}};
	if (op == "map")
		return {{"12", 0}, {"13", 0}};
	return {};
}

const std::map<std::string, int> kFileCode = {{"config", 1}, {"log", 2}, {"tally", 3},
	{"bulletin", 4}, {"console", 5}, {"stdout", 6}};
const std::map<std::string, int> kOpCode = {{"open", 1}, {"create", 2}, {"read", 3},
	{"write", 4}, {"size", 6}, {"close", 8}, {"delete", 9}};

// The console's line of the stop at c with code, written out here: the
// file in words, the path it was opened by, and the cause for the code, or
// for the code at that file and operation where the program says more.
std::string Note(const std::string& before, int code, const Call& c)
{
	const std::map<std::string, std::string> file = {{"config", "node configuration"}, {"log", "download log"},
		{"tally", "tally"}, {"bulletin", "bulletin"}, {"stdout", "standard output"}};
	const std::map<int, std::string> cause = {{2, "file not found"}, {4, "too many open files"},
		{5, "access denied"}, {6, "invalid handle"}, {29, "write fault"}, {30, "read fault"},
		{100, "read short"}, {101, "write short, the disk is full or a size limit is reached"}};
	std::string why = cause.at(code);
	if (code == 100 && c.file == "log")
		why = "read short, the log ends inside a record";
	if (code == 100 && c.file == "config")
		why = "read short, the file is shorter than 10,000 bytes";
	if (code == 29 && c.file == "stdout")
		why = "write fault, or the reader of its pipe has gone";
	return Stopped(before, file.at(c.file), c.name, why);
}

std::string Line(int code, const Call& c)
{
	char s[64];
	snprintf(s, sizeof s, "Runtime error %03d at %04X:%04X.\r\n", code, kFileCode.at(c.file),
		kOpCode.at(c.op));
	return s;
}

class FaultMatrix : public ::testing::TestWithParam<bool> {
protected:
	Scratch s;
	std::string config, log;

	// A board found through DESIRE, with a log of several blocks; the
	// bulletin goes to out.bbs, or to standard output for the parameter.
	void SetUp() override
	{
		MakeDir(s / "home");
		MakeDir(s / "data");
		MakeDir(s / "run");
		config = ConfigFixture(s / "data", 12000);
		WriteFileBytes(s / "home/config.1", config);
		log = LogBytes(GeneratePaths(2000, 300, true, 7));
		WriteFileBytes(s / "data/download.dat", log);
	}

	Outcome Go(const std::string& at, const std::string& fault)
	{
		Launch l = InDir(s / "run", {VARNOXEL_BIN, "1"});
		if (!GetParam())
			l.args.push_back("out.bbs");
		l.env = {{"DESIRE", s / "home"}, {"LD_PRELOAD", FAULTSHIM},
			{"VARNOXEL_TRACE", s / "trace"}, {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
		if (!at.empty()) {
			l.env["VARNOXEL_FAULT_AT"] = at;
			l.env["VARNOXEL_FAULT"] = fault;
		}
		remove((s / "trace").c_str());
		return Execute(l);
	}
};

TEST_P(FaultMatrix, EveryCallWithEveryError)
{
	bool tostdout = GetParam();
	Outcome clean = Go("", "");
	ASSERT_EQ(clean.status, 0) << clean.out;
	std::string bulletin = tostdout ? clean.out : ReadFile(s / "run/out.bbs");
	std::vector<Call> calls = ReadTrace(s / "trace");
	ASSERT_GT(calls.size(), 15u);
	long created = 0, deleted = 0;
	std::set<std::string> seen;
	for (const Call& c : calls) {
		if (c.file == "tally" && c.op == "create")
			created = c.index;
		if (c.file == "tally" && c.op == "delete")
			deleted = c.index;
		ASSERT_NE(c.file, "other") << c.op << " " << c.fd << " " << c.path;
		seen.insert(c.file + " " + c.op);
		// Exactly the configuration's first 10,000 bytes are read, in one
		// request, and nothing is written to it or to the log.
		if (c.file == "config" && c.op == "read") {
			EXPECT_EQ(c.result, 10000);
		}
		EXPECT_FALSE((c.file == "config" || c.file == "log") && c.op == "write");
	}
	// What a run does, so that the sweep below is known to cover it.
	for (const char* want : {"config open", "config size", "config read", "config close",
		     "log open", "log size", "log map", "log close", "tally create", "tally write",
		     "tally close", "tally delete", "console write"})
		EXPECT_TRUE(seen.count(want)) << want;
	EXPECT_TRUE(seen.count(tostdout ? "stdout write" : "bulletin write"));

	for (const Call& c : calls) {
		for (const Fault& f : FaultsFor(c.op)) {
			SCOPED_TRACE("call " + std::to_string(c.index) + ": " + c.file + " " + c.op +
				     " fails with " + f.what);
			remove((s / "run/varnoxel.1").c_str());
			remove((s / "run/out.bbs").c_str());
			Outcome o = Go(std::to_string(c.index), f.what);
			std::vector<Call> got = ReadTrace(s / "trace");
			ASSERT_GE(got.size(), static_cast<size_t>(c.index));
			EXPECT_EQ(got[c.index - 1].op, c.op);
			EXPECT_EQ(ReadFile(s / "data/download.dat"), log);
			EXPECT_EQ(ReadFile(s / "home/config.1"), config);
			if (f.code == 0) {
				EXPECT_EQ(o.status, 0);
				EXPECT_EQ(o.err, clean.err);
				EXPECT_EQ(tostdout ? o.out : ReadFile(s / "run/out.bbs"), bulletin);
				EXPECT_FALSE(Exists(s / "run/varnoxel.1"));
				continue;
			}
			EXPECT_EQ(o.status, f.code);
			std::string line = Line(f.code, c);
			ASSERT_GE(o.out.size(), line.size());
			EXPECT_EQ(o.out.substr(o.out.size() - line.size()), line);
			EXPECT_EQ(o.out.find("Runtime error"), o.out.size() - line.size());
			// The console holds what was written before the failure, and
			// then the stop's line, unless the console itself failed.
			size_t before = 0;
			for (const Call& g : got)
				if (g.index < c.index && g.file == "console" && g.op == "write" && g.result > 0)
					before += static_cast<size_t>(g.result);
			std::string shown = clean.err.substr(0, before);
			EXPECT_EQ(o.err, c.file == "console" ? shown : Note(shown, f.code, c));
			EXPECT_EQ(Exists(s / "run/varnoxel.1"), created < c.index && c.index <= deleted);
		}
	}
}

// A run of the benchmark's build in s/run on the log s/dl, with a cache of
// two blocks of ten records beside the log's (VARNOXEL_BENCH_CACHE), under
// the fault shim, which traces every call to s/trace and, where at is not
// empty, fails the call numbered at with fault. The trace and the tally of
// an earlier run go first.
Outcome SmallCacheRun(const Scratch& s, const std::string& at, const std::string& fault)
{
	Launch l = InDir(s / "run", {VARIANT_BIN, "1", "out.bbs", s / "dl"});
	l.env = {{"LD_PRELOAD", FAULTSHIM}, {"VARNOXEL_TRACE", s / "trace"},
		{"VARNOXEL_BENCH_CACHE", "2,150"}, {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
	if (!at.empty()) {
		l.env["VARNOXEL_FAULT_AT"] = at;
		l.env["VARNOXEL_FAULT"] = fault;
	}
	for (const char* f : {"trace", "run/varnoxel.1", "run/varnoxel.1.kept"})
		remove((s / f).c_str());
	return Execute(l);
}

// The ranking phase's calls of a run whose tally is many times its cache:
// the benchmark's build of the program, which takes the cache's shape from
// VARNOXEL_BENCH_CACHE, here two blocks of ten records beside the log's,
// so that the sort reads and writes the tally's blocks. Each call between
// the phase's message and its "done" fails in turn with each error that
// matters for it: the run stops there with the code and the tally's read
// or write, the console ends with the message cut off by the stop's line,
// and the tally stays; a
// transfer of part of the bytes is carried on, and the run is as it was.
TEST(SortFaults, EveryCallOfTheRankingPhase)
{
	Scratch s;
	MakeDir(s / "run");
	std::string log = LogBytes(GeneratePaths(900, 400, true, 3));
	WriteFileBytes(s / "dl", log);
	auto go = [&](const std::string& at, const std::string& fault) {
		remove((s / "run/out.bbs").c_str());
		return SmallCacheRun(s, at, fault);
	};
	Outcome clean = go("", "");
	ASSERT_EQ(clean.status, 0) << clean.out;
	std::string bulletin = ReadFile(s / "run/out.bbs");
	size_t tally = ReadFile(s / "run/varnoxel.1.kept").size();
	ASSERT_GT(tally, 0u);
	const std::string message = "*** finding varnoxel files (may take a while) .. ";
	size_t upto = clean.err.find(message);
	ASSERT_NE(upto, std::string::npos);
	upto += message.size();
	// The calls after the console write that ends the message, up to the
	// next one: the sort's and the flush's after it.
	std::vector<Call> phase;
	size_t shown = 0;
	for (const Call& c : ReadTrace(s / "trace")) {
		if (c.file == "console" && c.op == "write") {
			if (shown >= upto)
				break;
			shown += static_cast<size_t>(std::max(c.result, 0L));
			continue;
		}
		if (shown == upto)
			phase.push_back(c);
	}
	std::set<std::string> kinds;
	for (const Call& c : phase) {
		ASSERT_EQ(c.file, "tally") << c.op;
		kinds.insert(c.op);
	}
	ASSERT_EQ(kinds, (std::set<std::string>{"read", "write"}));
	// Every read and write once is too many runs: the first and the last of
	// each, and six between.
	std::vector<Call> chosen;
	for (const char* op : {"read", "write"}) {
		std::vector<Call> of;
		for (const Call& c : phase)
			if (c.op == op)
				of.push_back(c);
		for (size_t k = 0; k < 8; k++)
			chosen.push_back(of[k * (of.size() - 1) / 7]);
	}
	for (const Call& c : chosen) {
		for (const Fault& f : FaultsFor(c.op)) {
			SCOPED_TRACE("call " + std::to_string(c.index) + ": tally " + c.op + " fails with " + f.what);
			Outcome o = go(std::to_string(c.index), f.what);
			EXPECT_EQ(ReadFile(s / "dl"), log);
			if (f.code == 0) {
				EXPECT_EQ(o.status, 0);
				EXPECT_EQ(o.err, clean.err);
				EXPECT_EQ(ReadFile(s / "run/out.bbs"), bulletin);
				EXPECT_FALSE(Exists(s / "run/varnoxel.1"));
				continue;
			}
			EXPECT_EQ(o.status, f.code);
			EXPECT_EQ(o.out, Line(f.code, c));
			EXPECT_EQ(o.err, Note(clean.err.substr(0, upto), f.code, c));
			EXPECT_EQ(ReadFile(s / "run/varnoxel.1").size(), tally);
			EXPECT_FALSE(Exists(s / "run/out.bbs"));
		}
	}
}

// A run under the shim that stops itself at a call (VARNOXEL_STOP_BEFORE
// or VARNOXEL_STOP_AFTER in its environment): while it stands there, act
// runs, and the run is then let go where act returns true, or killed
// (SIGKILL). Its standard output and console go to the files out and err.
// *stopped is false where it ended without stopping.
Outcome Stopping(const Launch& launch, const std::string& out, const std::string& err,
	const std::function<bool()>& act, bool* stopped)
{
	Launch l = launch;
	l.args = EmulatedArgs(l.args, l.cwd);
	ExecList argv(l.args);
	ExecList envp(l.env);
	pid_t pid = fork();
	if (pid == 0) {
		int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 || chdir(l.cwd.c_str()) != 0)
			_exit(120);
		alarm(l.timeout);
		execve(argv[0], argv.data(), envp.data());
		_exit(127);
	}
	Outcome o;
	int st;
	*stopped = false;
	if (pid > 0 && waitpid(pid, &st, WUNTRACED) == pid && WIFSTOPPED(st)) {
		*stopped = true;
		kill(pid, act() ? SIGCONT : SIGKILL);
		waitpid(pid, &st, 0);
	}
	o.status = pid < 0 ? -1 : WIFEXITED(st) ? WEXITSTATUS(st)
						: 128 + WTERMSIG(st);
	o.out = ReadFile(out);
	o.err = ReadFile(err);
	return o;
}

// The calls of a clean run of the launch under the shim, traced to the
// file trace.
std::vector<Call> Traced(Launch l, const std::string& trace)
{
	l.env["LD_PRELOAD"] = FAULTSHIM;
	l.env["VARNOXEL_TRACE"] = trace;
	l.env["ASAN_OPTIONS"] = "verify_asan_link_order=0";
	remove(trace.c_str());
	Outcome o = Execute(l);
	EXPECT_EQ(o.status, 0) << o.out;
	return ReadTrace(trace);
}

// A run that stands between its last use of the tally and the tally's
// delete holds the tally still: a second run for the node stops at once at
// the tally's create, and touches nothing. Were the tally's lock let go
// before its name, the second run would take the name, and the first run's
// delete would then find it gone or remove the second run's tally.
TEST(TallyFaults, ARunAtItsTallysDeleteStillHoldsIt)
{
	Scratch s;
	MakeDir(s / "run");
	std::string log = LogBytes({"C:\\A\\ONE.ZIP", "C:\\A\\TWO.ZIP", "C:\\B\\ONE.ZIP"});
	WriteFileBytes(s / "dl", log);
	Launch first = InDir(s / "run", {VARNOXEL_BIN, "1", s / "one.bbs", s / "dl"});
	long erase = 0;
	for (const Call& c : Traced(first, s / "trace"))
		if (c.file == "tally" && c.op == "delete")
			erase = c.index;
	ASSERT_NE(erase, 0);
	first.env = {{"LD_PRELOAD", FAULTSHIM}, {"ASAN_OPTIONS", "verify_asan_link_order=0"},
		{"VARNOXEL_STOP_BEFORE", std::to_string(erase)}};
	Outcome second;
	bool stopped;
	Outcome o = Stopping(
		first, s / "one.out", s / "one.err", [&] {
			second = Execute(InDir(s / "run", {VARNOXEL_BIN, "1", s / "two.bbs", s / "dl"}));
			return true;
		},
		&stopped);
	ASSERT_TRUE(stopped);
	EXPECT_EQ(second.status, 5) << second.out;
	EXPECT_EQ(second.out, StopLine(5, 3, 2));
	EXPECT_FALSE(Exists(s / "two.bbs"));
	EXPECT_EQ(o.status, 0) << o.out;
	EXPECT_EQ(o.out, "");
	EXPECT_EQ(ReadFile(s / "one.bbs"), BulletinText(ModelRows(log)));
	EXPECT_EQ(ListDir(s / "run"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Bulletin, FaultMatrix, ::testing::Values(false, true),
	[](const ::testing::TestParamInfo<bool>& i) { return i.param ? "ToStdout" : "ToFile"; });

// A bulletin over an older and longer file: the file ends as one emptied
// and then written, whether the run completes, carries on after a write
// that stored part, or stops before or at the bulletin's first write, when
// it is left empty, as a partly written bulletin of no bytes. The tally is
// many times the cache (as in the ranking's faults above), so that the
// bulletin's ranks read a block of it after the bulletin is opened.
TEST(BulletinFaults, AnOlderLongerBulletinEndsAsIfEmptiedFirst)
{
	Scratch s;
	MakeDir(s / "run");
	WriteFileBytes(s / "dl", LogBytes(GeneratePaths(900, 400, true, 3)));
	const std::string older(5000, 'X');
	auto go = [&](const std::string& at, const std::string& fault) {
		WriteFileBytes(s / "run/out.bbs", older);
		return SmallCacheRun(s, at, fault);
	};
	remove((s / "run/out.bbs").c_str());
	Outcome fresh = go("", "");
	ASSERT_EQ(fresh.status, 0) << fresh.out;
	std::string bulletin = ReadFile(s / "run/out.bbs");
	ASSERT_LT(bulletin.size(), older.size());
	long opened = 0, read = 0, written = 0;
	for (const Call& c : ReadTrace(s / "trace")) {
		if (written == 0 && c.file == "bulletin" && (c.op == "open" || c.op == "create") && c.result >= 0)
			opened = c.index;
		if (opened != 0 && read == 0 && c.file == "tally" && c.op == "read")
			read = c.index;
		if (written == 0 && c.file == "bulletin" && c.op == "write")
			written = c.index;
	}
	ASSERT_NE(opened, 0);
	ASSERT_GT(read, opened) << "no block of the tally is read once the bulletin is open";
	ASSERT_GT(written, read);
	struct {
		const char* what;
		long at;
		const char* fault;
		int status;
		std::string left;
	} cases[] = {
		{"a complete run", 0, "", 0, bulletin},
		{"a bulletin write that stores part", written, "short", 0, bulletin},
		{"a stop at the tally's read before the bulletin's write", read, "5", 30, ""},
		{"a bulletin write that stores nothing", written, "zero", 101, ""},
		{"a bulletin write on a full disk", written, "28", 101, ""},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		Outcome o = c.at == 0 ? go("", "") : go(std::to_string(c.at), c.fault);
		EXPECT_EQ(o.status, c.status) << o.out;
		EXPECT_EQ(ReadFile(s / "run/out.bbs"), c.left);
	}
}

// A run killed while it writes the bulletin over an older and longer one
// (SIGKILL, as a power loss would end it) leaves the bulletin cut short:
// empty before its first write, as far as its writes went after them,
// never the new bytes over the old bulletin's tail. The bulletin is
// emptied as soon as its checks have passed, before a byte of it is
// written.
TEST(BulletinFaults, AKilledRunLeavesItCutShortNeverMixed)
{
	Scratch s;
	MakeDir(s / "run");
	std::string log = LogBytes(GeneratePaths(900, 400, true, 3));
	WriteFileBytes(s / "dl", log);
	const std::string older(5000, 'X');
	const std::string bulletin = BulletinText(ModelRows(log));
	ASSERT_LT(bulletin.size(), older.size());
	Launch l = InDir(s / "run", {VARNOXEL_BIN, "1", "out.bbs", s / "dl"});
	long written = 0;
	for (const Call& c : Traced(l, s / "trace"))
		if (written == 0 && c.file == "bulletin" && c.op == "write")
			written = c.index;
	ASSERT_NE(written, 0);
	struct {
		const char* what;
		const char* stop;
		const char* fault;  // of the bulletin's first write
		std::string left;
	} cases[] = {
		{"killed before the bulletin's first write", "VARNOXEL_STOP_BEFORE", "", ""},
		{"killed after it", "VARNOXEL_STOP_AFTER", "", bulletin},
		{"killed after a first write that stored half", "VARNOXEL_STOP_AFTER", "short",
			bulletin.substr(0, bulletin.size() / 2)},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		WriteFileBytes(s / "run/out.bbs", older);
		remove((s / "run/varnoxel.1").c_str());
		l.env = {{"LD_PRELOAD", FAULTSHIM}, {"ASAN_OPTIONS", "verify_asan_link_order=0"},
			{c.stop, std::to_string(written)}};
		if (*c.fault != '\0') {
			l.env["VARNOXEL_FAULT_AT"] = std::to_string(written);
			l.env["VARNOXEL_FAULT"] = c.fault;
		}
		bool stopped;
		Outcome o = Stopping(
			l, s / "out", s / "err", [] { return false; }, &stopped);
		ASSERT_TRUE(stopped);
		EXPECT_EQ(o.status, 128 + SIGKILL);
		EXPECT_EQ(ReadFile(s / "run/out.bbs"), c.left);
	}
}

}  // namespace
