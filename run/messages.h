// What the operator reads on the console.
#pragma once

// The five banner lines.
void ShowBanner();

// "*** error : no DESIRE or SYSTEM environment set."
void ShowNoHost();

// The two usage lines, then exit status 1.
[[noreturn]] void ShowUsageAndExit();
