// The kernel's own file systems (/proc, /sys and their kind), whose sizes
// say nothing of what their files hold: every one of them is known, and a
// real file of each is refused as a log ("access denied"), never read as
// an empty one.
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mntent.h>
#include <ostream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <vector>

#include "platform/linux/kernelfs.h"
#include "tests/common/support.h"
#include "tools/hostsim.h"

namespace {

struct KernelType {
	const char* name;  // as /proc/self/mounts names it
	long magic;  // statfs's f_type, written out here
	// Whether a test may mount one of its own: a mount of cgroup v1 makes
	// a hierarchy of its own, which moves controllers for the whole system.
	bool mountable;
};

const KernelType kKernelTypes[] = {
	{"proc", 0x9fa0, true},
	{"sysfs", 0x62656572, true},
	{"debugfs", 0x64626720, true},
	{"tracefs", 0x74726163, true},
	{"securityfs", 0x73636673, true},
	{"cgroup", 0x27e0eb, false},
	{"cgroup2", 0x63677270, true},
	{"bpf", 0xcafe4a11, true},
	{"efivarfs", 0xde5e81e4, true},
	{"pstore", 0x6165676c, true},
};

void PrintTo(const KernelType& t, std::ostream* os)
{
	*os << t.name;
}

TEST(KernelFs, EveryKernelTypeAndNoOther)
{
	for (const KernelType& t : kKernelTypes)
		EXPECT_TRUE(KernelFs(t.magic)) << t.name;
	// File systems that hold what their sizes say, the devices' among
	// them: ext4, tmpfs (and devtmpfs), xfs, btrfs, overlay, NFS, FUSE,
	// ramfs, FAT, devpts, and no type at all.
	for (long other : {0xef53L, 0x01021994L, 0x58465342L, 0x9123683eL, 0x794c7630L,
		     0x6969L, 0x65735546L, 0x858458f6L, 0x4d44L, 0x1cd1L, 0L})
		EXPECT_FALSE(KernelFs(other)) << std::hex << other;
}

// Some of the kernel's files cannot be opened at all (bpf's iterators
// without their programs); the run gives those the open's own error.
bool Opens(const std::string& path)
{
	int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0)
		return false;
	close(fd);
	return true;
}

// A regular file under root and on its file system that no one may write:
// the first in name order at the least depth. Only ever opened to be
// refused, never read nor written.
std::string FileUnder(const std::string& root)
{
	struct stat top;
	if (stat(root.c_str(), &top) != 0)
		return "";
	std::vector<std::string> level = {root};
	for (int depth = 0; depth < 4 && !level.empty(); depth++) {
		std::vector<std::string> next;
		for (const std::string& dir : level) {
			for (const std::string& name : ListDir(dir)) {
				std::string p = dir + "/" + name;
				struct stat st;
				if (lstat(p.c_str(), &st) != 0 || st.st_dev != top.st_dev)
					continue;
				if (S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0 &&
					(st.st_mode & 0444) != 0 && Opens(p))
					return p;
				if (S_ISDIR(st.st_mode) && next.size() < 200)
					next.push_back(p);
			}
		}
		level = next;
	}
	return "";
}

// A file of the type on a file system the machine has mounted.
std::string MountedFile(const KernelType& t)
{
	FILE* m = setmntent("/proc/self/mounts", "r");
	if (m == nullptr)
		return "";
	std::string found;
	while (struct mntent* e = getmntent(m)) {
		if (std::string(e->mnt_type) != t.name)
			continue;
		found = FileUnder(e->mnt_dir);
		if (!found.empty())
			break;
	}
	endmntent(m);
	return found;
}

class KernelFiles : public ::testing::TestWithParam<KernelType> {
protected:
	Scratch s;

	// What a run with file as its log gives: its status, its line, and
	// whether the bulletin already there stayed as it was.
	std::string Run(const std::string& file)
	{
		struct statfs fs;
		if (statfs(file.c_str(), &fs) != 0 || fs.f_type != GetParam().magic)
			return "not on " + std::string(GetParam().name);
		WriteFileBytes(s / "out.bbs", "the good bulletin");
		Outcome o = Execute(InDir(s / "run", {VARNOXEL_BIN, "1", s / "out.bbs", file}));
		std::string r = "status " + std::to_string(o.status) + ", " + o.out;
		if (ReadFile(s / "out.bbs") == "the good bulletin")
			r += "the bulletin kept";
		return r;
	}
};

const char kRefused[] = "status 5, Runtime error 005 at 0002:0001.\r\nthe bulletin kept";

// The machine's own mounts first; a type it lacks is mounted, read-only,
// where only this test sees it, as root can.
TEST_P(KernelFiles, AreRefusedAsALog)
{
	const KernelType& t = GetParam();
	MakeDir(s / "run");
	std::string file = MountedFile(t);
	if (!file.empty()) {
		EXPECT_EQ(Run(file), kRefused) << file;
		return;
	}
	std::string why = std::string(": no file of ") + t.name + " was refused (the table "
								  "holds the type all the same)";
	if (!t.mountable)
		GTEST_SKIP() << "none mounted here holds a file that opens, and a test may not mount "
				"one"
			     << why;
	MakeDir(s / "mnt");
	bool made = false;
	// The file, a line feed, and what the run gave.
	std::string report = InOwnMounts([&] {
		if (mount("varnoxel-test", (s / "mnt").c_str(), t.name, MS_RDONLY, nullptr) != 0)
			return std::string("skip: none mounted here holds a file that opens, and none can be mounted");
		std::string f = FileUnder(s / "mnt");
		if (f.empty())
			return std::string("skip: the one mounted for the test holds no file that opens");
		return f + "\n" + Run(f);
	},
		&made);
	if (!made)
		GTEST_SKIP() << "none mounted here holds a file that opens, and mounting one needs "
				"root, allowed to mount"
			     << why;
	if (report.compare(0, 6, "skip: ") == 0)
		GTEST_SKIP() << report.substr(6) << why;
	size_t nl = report.find('\n');
	ASSERT_NE(nl, std::string::npos) << report;
	EXPECT_EQ(report.substr(nl + 1), kRefused) << report.substr(0, nl);
}

INSTANTIATE_TEST_SUITE_P(Types, KernelFiles, ::testing::ValuesIn(kKernelTypes),
	[](const ::testing::TestParamInfo<KernelType>& info) { return std::string(info.param.name); });

}  // namespace
