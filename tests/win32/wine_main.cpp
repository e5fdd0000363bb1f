// The Windows suite's main. It first brings the Windows build up to date
// with the checkout (tests/common/current.h). Where no session can run (no Wine, no Windows
// build) every test skips, and the exit status says so to CTest, which
// reports the suite as skipped (SKIP_RETURN_CODE) rather than passed.
// With VARNOXEL_REQUIRE_WINDOWS=1 the tests fail instead, and so does this.
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

#include "tests/common/current.h"
#include "tests/win32/wine.h"

constexpr int kSkipped = 77;	// the suite's SKIP_RETURN_CODE

int main(int argc, char** argv)
{
	testing::InitGoogleTest(&argc, argv);
	// The programs it runs are the Windows build's, made from this checkout.
	const char* dir = getenv("VARNOXEL_WINDOWS_BUILD");
	std::string stale = BringUpToDate(VARNOXEL_CMAKE, dir != nullptr && *dir != '\0' ? dir : WINDOWS_BUILD,
	    VARNOXEL_SOURCE);
	if (!stale.empty()) {
		fprintf(stderr, "%s\n", stale.c_str());
		return 1;
	}
	int status = RUN_ALL_TESTS();
	const testing::UnitTest* unit = testing::UnitTest::GetInstance();
	if (status == 0 && unit->skipped_test_count() > 0 && !WineSession::Unavailable().empty())
		return kSkipped;
	return status;
}
