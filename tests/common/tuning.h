// Every knob of the tests' (tally/index_test_helper.h,
// tally/kernels_test_helper.h, platform/hosted/sizing_test_helper.h) back to
// the program's own, and the last sizing forgotten, for a Linux or Windows
// test's start and end (tests/common/tuning.cpp).
#pragma once

#include "platform/hosted/sizing_test_helper.h"
#include "tally/index_test_helper.h"
#include "tally/kernels_test_helper.h"

void ResetTuning();
