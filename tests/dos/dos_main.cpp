// The main of the DOSBox suite, and of the FreeDOS suite where
// DOS_SUITE_FREEDOS is defined. It first brings the DOS build up to date
// with the checkout (tests/common/current.h). Where no session can run (no dosbox or
// QEMU, no DOS build) every test skips, and the exit status says so to
// CTest, which reports the suite as skipped (SKIP_RETURN_CODE) rather than
// passed. With VARNOXEL_REQUIRE_DOS=1 (VARNOXEL_REQUIRE_FREEDOS=1) the
// tests fail instead, and so does this.
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

#include "tests/common/current.h"
#include "tests/dos/dosbox.h"

constexpr int kSkipped = 77;	// the suite's SKIP_RETURN_CODE

#if defined(DOS_SUITE_FREEDOS)
constexpr DosMachine kMachine = DosMachine::kFreeDos;
#else
constexpr DosMachine kMachine = DosMachine::kDosBox;
#endif

int main(int argc, char** argv)
{
	testing::InitGoogleTest(&argc, argv);
	// The programs it runs are the DOS build's, made from this checkout.
	const char* dir = getenv("VARNOXEL_DOS_BUILD");
	std::string stale = BringUpToDate(VARNOXEL_CMAKE, dir != nullptr && *dir != '\0' ? dir : DOS_BUILD,
	    VARNOXEL_SOURCE);
	if (!stale.empty()) {
		fprintf(stderr, "%s\n", stale.c_str());
		return 1;
	}
	int status = RUN_ALL_TESTS();
	const testing::UnitTest* unit = testing::UnitTest::GetInstance();
	if (status == 0 && unit->skipped_test_count() > 0 && !DosSession::Unavailable(kMachine).empty())
		return kSkipped;
	return status;
}
