// The main of each emulator's suite (DOSBox, FreeDOS, Wine). It first
// brings the suite's build up to date with the checkout
// (tests/common/current.h): SUITE_BUILD, or the environment's
// SUITE_BUILD_VAR. Where no session can run (no emulator, no build) every
// test skips, and the exit status says so to CTest, which reports the
// suite as skipped (SKIP_RETURN_CODE) rather than passed. Where the suite
// is required the tests fail instead, and so does this.
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

#include "tests/common/current.h"
#include "tests/emu/harness.h"

constexpr int kSkipped = 77;  // the suites' SKIP_RETURN_CODE

int main(int argc, char** argv)
{
	testing::InitGoogleTest(&argc, argv);
	// The programs it runs are the suite's build's, made from this checkout.
	std::string stale = BringUpToDate(VARNOXEL_CMAKE, FromEnv(SUITE_BUILD_VAR, SUITE_BUILD), VARNOXEL_SOURCE);
	if (!stale.empty()) {
		fprintf(stderr, "%s\n", stale.c_str());
		return 1;
	}
	int status = RUN_ALL_TESTS();
	const testing::UnitTest* unit = testing::UnitTest::GetInstance();
	if (status == 0 && unit->skipped_test_count() > 0 && !SuiteUnavailable().empty())
		return kSkipped;
	return status;
}
