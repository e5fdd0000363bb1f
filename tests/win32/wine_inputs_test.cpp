// What the board's account could plant for varnoxel.exe's inputs under
// Wine, each case held to bytes written out here: Unix links at the log,
// at the configuration and on the way to the log, which Wine cannot tell
// the owner of and which are not followed; Unix devices and FIFOs at an
// input's name, or behind a link there, which are refused before they are
// opened; a device by a name that is no device's as the bulletin; and a
// log past what the record numbers count.
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/common/support.h"
#include "tests/emu/agree.h"
#include "tests/win32/wine.h"
#include "tools/hostsim.h"

namespace {

const std::string kLog = LogBytes(GeneratePaths(200, 30, true, 13));
const std::string kSecret = LogBytes({"C:\\ROOT\\SECRET.TXT", "C:\\ROOT\\SHADOW.TXT"});

// A case whose directory holds the log DOWNLOAD.DAT, a CONFIG.1 that names
// that directory, and SECRET.DAT, a log that no caller may see; what plant
// lays beside them. %D in an argument or a variable is the case's
// directory as Z: names it.
using Plant = void (*)(const std::string& dir);

struct Input {
	std::string what;
	std::vector<std::string> args;
	std::vector<std::pair<std::string, std::string>> env;
	int status;
	std::string out;
	std::string console;  // after the banner
	Plant plant;
	size_t k = 0;
};

const std::string kDone =
	"*** reading datafile .. done\r\n*** finding varnoxel files (may take a while) .. done\r\n";

void Link(const std::string& dir, const char* to, const char* name)
{
	ASSERT_EQ(symlink(to, (dir + "/" + name).c_str()), 0) << name;
}

void Device(const std::string& dir, const char* name)
{
	ASSERT_TRUE(MakeFullDevice(dir + "/" + name)) << name;
}

std::vector<Input> g_inputs = {
	{"a Unix link at the log", {"1", "", "LINK.DAT"}, {}, 5, StopLine(5, 2, 1), "",
		[](const std::string& d) { Link(d, "SECRET.DAT", "LINK.DAT"); }},
	{"a Unix link at the configuration", {"1"}, {{"DESIRE", "%D\\HOME"}}, 5, StopLine(5, 1, 1), "",
		[](const std::string& d) {
			MakeDir(d + "/HOME");
			Link(d, "../CONFIG.1", "HOME/CONFIG.1");
		}},
	{"a Unix link to a directory on the way to the log", {"1", "", "LINKED\\DOWNLOAD.DAT"}, {}, 5,
		StopLine(5, 2, 1), "",
		[](const std::string& d) {
			MakeDir(d + "/REAL");
			WriteFileBytes(d + "/REAL/DOWNLOAD.DAT", kSecret);
			Link(d, "REAL", "LINKED");
		}},
	{"a Unix device as the log", {"1", "", "DEV.DAT"}, {}, 5, StopLine(5, 2, 1), "",
		[](const std::string& d) { Device(d, "DEV.DAT"); }},
	{"a Unix link to a device as the log", {"1", "", "LINK.DAT"}, {}, 5, StopLine(5, 2, 1), "",
		[](const std::string& d) {
			Device(d, "DEV");
			Link(d, "DEV", "LINK.DAT");
		}},
	{"a Unix device as the configuration", {"1"}, {{"DESIRE", "%D\\HOME"}}, 5, StopLine(5, 1, 1), "",
		[](const std::string& d) {
			MakeDir(d + "/HOME");
			Device(d, "HOME/CONFIG.1");
		}},
	// Wine shows a FIFO as it shows a device: no attributes without an
	// open, which it is refused before.
	{"a FIFO as the log", {"1", "", "FIFO.DAT"}, {}, 5, StopLine(5, 2, 1), "",
		[](const std::string& d) { ASSERT_EQ(mkfifo((d + "/FIFO.DAT").c_str(), 0600), 0); }},
	{"a device by a name that is no device's as the bulletin", {"1", "DEV.BBS", "DOWNLOAD.DAT"}, {}, 5,
		StopLine(5, 4, 2), kDone + "*** creating bulletin DEV.BBS .. ", [](const std::string& d) { Device(d, "DEV.BBS"); }},
	{"a Unix link to a device as the bulletin", {"1", "LINK.BBS", "DOWNLOAD.DAT"}, {}, 5, StopLine(5, 4, 2),
		kDone + "*** creating bulletin LINK.BBS .. ", [](const std::string& d) {
			Device(d, "DEV");
			Link(d, "DEV", "LINK.BBS");
		}},
	{"a log past what the record numbers count", {"1", "", "BIG.DAT"}, {}, 104, StopLine(104, 2, 1), "", [](const std::string& d) {
		 WriteFileBytes(d + "/BIG.DAT", "");
		 ASSERT_EQ(truncate((d + "/BIG.DAT").c_str(), 1LL << 40), 0) << strerror(errno);
	 }},
	{"the log itself, by its name", {"1", "", "DOWNLOAD.DAT"}, {}, 0, BulletinText(ModelRows(kLog)), kDone + "*** creating bulletin  .. done\r\n", nullptr},
};

// Watches the devices and FIFOs that the cases give as inputs for being
// opened, from their making to the cases' end: each watch's case.
int g_watch = -1;
std::map<int, std::string> g_watched;

void AddInputs(WineSession& w)
{
	g_watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
	for (Input& c : g_inputs) {
		c.k = w.Add(WinCase());
		std::string dir = w.Dir(c.k);
		WriteFileBytes(dir + "/DOWNLOAD.DAT", kLog);
		WriteFileBytes(dir + "/SECRET.DAT", kSecret);
		WriteFileBytes(dir + "/CONFIG.1", ConfigFixture(w.WinDir(c.k), 10000));
		if (c.plant != nullptr)
			c.plant(dir);
		// A device given as the bulletin is opened, to be written, and
		// refused by its kind then.
		for (const char* f : {"DEV", "DEV.DAT", "HOME/CONFIG.1", "FIFO.DAT"}) {
			struct stat st;
			if (c.out != StopLine(5, 4, 2) && lstat((dir + "/" + f).c_str(), &st) == 0 &&
				(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)))
				g_watched[inotify_add_watch(g_watch, (dir + "/" + f).c_str(), IN_OPEN)] = c.what;
		}
		Marks marks = {{"%D", w.WinDir(c.k)}};
		for (const std::string& a : c.args)
			w.Case(c.k).args.push_back(Fill(a, marks));
		for (const auto& e : c.env)
			w.Case(c.k).env.push_back({e.first, Fill(e.second, marks)});
	}
}

[[maybe_unused]] const bool g_inputs_added = AddToWineSuite(AddInputs);

using WineInputs = WineSuite;

TEST_F(WineInputs, RefusedBeforeAByteIsRead)
{
	for (const Input& c : g_inputs) {
		SCOPED_TRACE(c.what);
		const WinOutcome& o = win_->Outcome(c.k);
		EXPECT_EQ(o.status, c.status) << o.line;
		EXPECT_EQ(o.out, c.out);
		EXPECT_EQ(AfterBanner(o.err), c.console);
		EXPECT_EQ(ReadFile(win_->Dir(c.k) + "/DOWNLOAD.DAT"), kLog);
		EXPECT_EQ(ReadFile(win_->Dir(c.k) + "/SECRET.DAT"), kSecret);
	}
}

// An input is looked at before it is opened: Wine opens a Unix device or
// FIFO at any open of it.
TEST_F(WineInputs, NoDeviceOrFifoIsOpenedAsAnInput)
{
	ASSERT_FALSE(g_watched.empty());
	char buf[4096];
	for (ssize_t n; (n = read(g_watch, buf, sizeof buf)) > 0;)
		for (char* p = buf; p < buf + n;) {
			auto* e = reinterpret_cast<struct inotify_event*>(p);
			ADD_FAILURE() << g_watched[e->wd] << ": opened";
			p += sizeof *e + e->len;
		}
}

}  // namespace
