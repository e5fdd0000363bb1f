// The Windows suite's main. Where no session can run (no Wine, no Windows
// build) every test skips, and the exit status says so to CTest, which
// reports the suite as skipped (SKIP_RETURN_CODE) rather than passed.
// With VARNOXEL_REQUIRE_WINDOWS=1 the tests fail instead, and so does this.
#include <gtest/gtest.h>

#include "tests/wine.h"

constexpr int kSkipped = 77;	// the suite's SKIP_RETURN_CODE

int main(int argc, char** argv)
{
	testing::InitGoogleTest(&argc, argv);
	int status = RUN_ALL_TESTS();
	const testing::UnitTest* unit = testing::UnitTest::GetInstance();
	if (status == 0 && unit->skipped_test_count() > 0 && !WineSession::Unavailable().empty())
		return kSkipped;
	return status;
}
