// The fatal stop of the fuzz targets and their replays, linked in place of
// the program's own (platform/common/fatal.cpp), which ends the process.
//
// A stop that a target expects of its input (a log cut short stops with
// 100 at its read) is the program working: it returns to the target, which
// checks what the run leaves and goes on to the next input. Any other stop
// is a finding: its runtime error line goes to standard error and the
// process aborts, so that libFuzzer keeps the input (crash-<sha1> under
// -artifact_prefix) and a replay of that file stops the same way.
#pragma once

#include "platform/os.h"

// Runs body(arg) and returns false; or, when body comes to the fatal stop
// that code and where name, returns true at once, the held writes of the
// record files written back first as the program's own stop does. Only
// that stop returns: any other aborts the process. With the environment
// variable VARNOXEL_FUZZ_STRICT set and not empty, no stop returns.
bool RunToStop(void (*body)(void*), void* arg, int code, Where where);
