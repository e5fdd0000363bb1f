// The DOS and Windows suites bring their build directory up to date with
// the checkout before they run its programs (tests/common/current.h): tried here
// on a scratch project of one generated file, configured by cmake.
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <string>

#include "tests/common/current.h"
#include "tests/common/support.h"
#include "tools/hostsim.h"

namespace {

class Current : public ::testing::Test {
protected:
	Scratch s;

	// A project whose one target copies in.txt to out.txt, configured in
	// build from src.
	void Project(const std::string& src)
	{
		MakeDir(src);
		WriteFileBytes(src + "/CMakeLists.txt",
			"cmake_minimum_required(VERSION 3.25)\nproject(p LANGUAGES NONE)\n"
			"add_custom_command(OUTPUT out.txt COMMAND ${CMAKE_COMMAND} -E copy "
			"${CMAKE_SOURCE_DIR}/in.txt out.txt DEPENDS ${CMAKE_SOURCE_DIR}/in.txt)\n"
			"add_custom_target(all_out ALL DEPENDS out.txt)\n");
		WriteFileBytes(src + "/in.txt", "first");
		Launch l = InDir(s.dir, {VARNOXEL_CMAKE, "-S", src, "-B", s / "build"});
		l.env = {{"PATH", "/usr/bin:/bin"}};
		Outcome o = Execute(l);
		ASSERT_EQ(o.status, 0) << o.out << o.err;
	}
};

TEST_F(Current, AStaleBuildIsBuiltBeforeItsProgramsRun)
{
	Project(s / "src");
	// Never built yet, then changed after its build.
	EXPECT_EQ(BringUpToDate(VARNOXEL_CMAKE, s / "build", s / "src"), "");
	EXPECT_EQ(ReadFile(s / "build/out.txt"), "first");
	WriteFileBytes(s / "src/in.txt", "second");
	EXPECT_EQ(BringUpToDate(VARNOXEL_CMAKE, s / "build", s / "src"), "");
	EXPECT_EQ(ReadFile(s / "build/out.txt"), "second");
}

TEST_F(Current, ABuildOfAnotherCheckoutOrOneThatFailsIsRefused)
{
	Project(s / "src");
	MakeDir(s / "other");
	std::string why = BringUpToDate(VARNOXEL_CMAKE, s / "build", s / "other");
	EXPECT_NE(why.find(s / "build was configured from " + s / "src, not from this checkout"), std::string::npos)
		<< why;
	EXPECT_FALSE(Exists(s / "build/out.txt"));
	remove((s / "src/in.txt").c_str());
	why = BringUpToDate(VARNOXEL_CMAKE, s / "build", s / "src");
	EXPECT_NE(why.find("could not be brought up to date"), std::string::npos) << why;
}

// A directory that is no CMake build, a copy of the programs, is taken as
// it is.
TEST_F(Current, ADirectoryThatIsNoBuildIsTakenAsItIs)
{
	MakeDir(s / "copy");
	WriteFileBytes(s / "copy/VARNOXEL.EXE", "MZ");
	EXPECT_EQ(BringUpToDate(VARNOXEL_CMAKE, s / "copy", s / "src"), "");
	EXPECT_EQ(ReadFile(s / "copy/VARNOXEL.EXE"), "MZ");
}

}  // namespace
