// Critical errors under DOSBox, whose own DOS never calls the critical
// error handler (int 24h), through FAKEDOS.EXE in front of it, which
// calls it at a chosen call on a drive as a DOS kernel calls it for a
// disk that fails: the run stops with the cause's own code, at the
// operation, as it does on FreeDOS's real disks (tests/dos/freedos_test.cpp).
// Each case's drive is its own directory, mounted under a letter of its
// own.
#include <cstddef>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/dos/dosbox.h"
#include "tests/common/support.h"
#include "tools/hostsim.h"

namespace {

constexpr unsigned kLog = 2, kBulletin = 4;
constexpr unsigned kOpen = 1, kCreate = 2, kRead = 3, kWrite = 4;

const std::string kReading = "*** reading datafile .. ";
const std::string kCounted = kReading + "done\r\n*** finding varnoxel files (may take a while) .. done\r\n";

struct CriticalCase {
	const char* what;
	std::string front;  // FAKEDOS's words; %X: the drive's letter
	std::string tail;  // VARNOXEL's
	int status;
	std::string out, console;
	bool tally;  // the tally left behind
	bool made;  // BULL.TXT made, empty: DOS failed its write, not its create
	size_t k = 0;
	std::string drive = "";
};

// The driver's codes: 0 write-protected, 2 not ready, 8 sector not
// found, 10 write fault; DOS's are 19 more. The stop's line names the file
// and the cause in words.
std::vector<CriticalCase> g_critical = {
	{"the bulletin on a write-protected disk", "CRIT 3C %X 0", "1 %X:\\BULL.TXT LOG.DAT", 19,
		StopLine(19, kBulletin, kCreate),
		Stopped(kCounted + "*** creating bulletin %X:\\BULL.TXT .. ", "bulletin", "%X:\\BULL.TXT", "write-protected"),
		true, false},
	{"the log on a drive that is not ready", "CRIT 3D %X 2", "1 BULL.TXT %X:\\LOG.DAT", 21,
		StopLine(21, kLog, kOpen), Stopped("", "download log", "%X:\\LOG.DAT", "drive not ready"), false, false},
	{"a sector of the log that is not found", "CRIT 3F %X 8", "1 BULL.TXT %X:\\LOG.DAT", 27,
		StopLine(27, kLog, kRead), Stopped(kReading, "download log", "%X:\\LOG.DAT", "sector not found"), true,
		false},
	{"the bulletin's write on a disk that fails", "CRIT 40 %X 10", "1 %X:\\BULL.TXT LOG.DAT", 29,
		StopLine(29, kBulletin, kWrite),
		Stopped(kCounted + "*** creating bulletin %X:\\BULL.TXT .. ", "bulletin", "%X:\\BULL.TXT", "write fault"), true,
		true},
};

std::string Filled(std::string s, const std::string& letter)
{
	for (size_t at; (at = s.find("%X")) != std::string::npos;)
		s.replace(at, 2, letter);
	return s;
}

const std::string& Log()
{
	static const std::string log = LogBytes(GeneratePaths(3000, 300, true, 9));
	return log;
}

void AddCritical(DosSession& b)
{
	for (CriticalCase& c : g_critical) {
		DosCase d;
		d.program = "FAKEDOS.EXE";
		c.k = b.Add(d);
		c.drive = b.Mount(b.Dir(c.k)).substr(0, 1);
		b.Case(c.k).tail = Filled(c.front, c.drive) + " C:\\VARNOXEL.EXE " + Filled(c.tail, c.drive);
		WriteFileBytes(b.Dir(c.k) + "/LOG.DAT", Log());
	}
}

[[maybe_unused]] const bool g_added = AddToSuite(AddCritical);

using DosCritical = DosSuite;

TEST_F(DosCritical, StopsWithTheCausesCodeAtTheOperation)
{
	for (const CriticalCase& c : g_critical) {
		SCOPED_TRACE(c.what);
		const DosOutcome& o = box_->Outcome(c.k);
		EXPECT_EQ(o.status, c.status) << o.line << o.out;
		EXPECT_EQ(o.out, c.out);
		EXPECT_EQ(AfterBanner(o.err), Filled(c.console, c.drive));
		EXPECT_EQ(Exists(box_->Dir(c.k) + "/VARNOXEL.1"), c.tally);
		EXPECT_EQ(Exists(box_->Dir(c.k) + "/BULL.TXT"), c.made);
		if (c.made) {
			EXPECT_EQ(ReadFile(box_->Dir(c.k) + "/BULL.TXT"), "");
		}
		EXPECT_EQ(ReadFile(box_->Dir(c.k) + "/LOG.DAT"), Log());
	}
}

}  // namespace
