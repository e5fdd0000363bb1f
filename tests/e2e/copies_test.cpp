// A program that a test runs sees copies of the machine's own paths
// (tests/common/devices.h), so that a faulty build under test can harm
// nothing of the machine's: one that replaces /dev/stdout and /dev/null,
// as a bulletin written over in a faulty way would, and writes the
// kernel's settings, leaves the machine's as they were.
#include <gtest/gtest.h>
#include <string>

#include "tests/common/support.h"

namespace {

TEST(MachinePaths, AFaultyRunReplacesOnlyCopies)
{
	if (!CopiesCanBeMade())
		GTEST_SKIP() << "no mount namespace of a run's own can be made here (it needs root, allowed to "
				"unshare and mount): each run is handed the machine's paths after a check of them";
	Scratch s;
	const char kFaulty[] =
		"rm -f /dev/stdout /dev/null && echo faulty >/dev/stdout && echo faulty >/dev/null && "
		"cat /dev/stdout; "
		"for f in /proc/sys/kernel/hostname /sys/kernel/mm/transparent_hugepage/enabled; do "
		"[ ! -e $f ] || [ ! -w $f ] || echo $f writable; done; "
		"stat -f -c %T /dev";
	Outcome o = Execute(InDir(s.dir, {"/bin/sh", "-c", kFaulty}));
	EXPECT_EQ(o.status, 0) << o.err;
	EXPECT_EQ(o.out, "faulty\ntmpfs\n") << o.err;
	for (const char* p : {"/dev/stdout", "/dev/null", "/dev/full", "/dev/zero", "/dev/stdin", "/dev/stderr"})
		EXPECT_EQ(WrongMachinePath(p), "");
}

// Each path that a run may be handed is what a Linux machine has there,
// here too, where the tests run; and one that the tests know nothing of
// is never taken for good.
TEST(MachinePaths, TheMachinesAreKnownForWhatTheyAre)
{
	for (const char* p : {"/dev/stdin", "/dev/stdout", "/dev/stderr", "/dev/null", "/dev/zero", "/dev/full",
		     "/proc/self/status", "/sys/kernel"})
		EXPECT_EQ(WrongMachinePath(p), "") << p;
	EXPECT_NE(WrongMachinePath("/dev/sda"), "");
	EXPECT_NE(WrongMachinePath("/dev/no-such-device"), "");
	EXPECT_NE(WrongMachinePath("/proc/no-such-file"), "");
	EXPECT_TRUE(MachinePath("/dev/null"));
	EXPECT_TRUE(MachinePath("/proc"));
	EXPECT_FALSE(MachinePath("/devices/x"));
	EXPECT_FALSE(MachinePath("dev/null"));
}

}  // namespace
