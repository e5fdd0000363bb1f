// What the operator reads on the console.
#pragma once

#include "platform/os.h"

// Console text, written at once, and the same with a line end.
void Say(const char* z);
void SayLine(const char* z);

// The five banner lines.
void ShowBanner();

// "*** error : no DESIRE or SYSTEM environment set."
void ShowNoHost();

// The two usage lines, then exit status 1.
[[noreturn]] void ShowUsageAndExit();
