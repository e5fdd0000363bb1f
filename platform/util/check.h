// Contracts that check themselves: VX_ASSERT(cond, why) states what must
// hold at that point, why naming the rule it keeps (a line of os.h, or a
// numbered rule of platform/records/cache.cpp). The builds that check them (the
// tests on the fake system, the sanitizers' build, the fuzzing build, and
// any built with VARNOXEL_CHECKS) stop at the first that fails, with the
// file, the line and the rule on the console; the programs released check
// none, and carry no byte of them: the condition is not even evaluated.
//
// A broken contract is a fault of the program, never of its input: input
// that the program refuses ends the run through the fatal stop instead
// (os.h's Fatal), with the runtime error the sysop reads.
//
// Freestanding: this header needs no standard library.
#pragma once

#if defined(VARNOXEL_CHECKS)

// Writes "varnoxel: broken contract: " and what to the console, and ends
// the process at once, holding nothing back: no write-back, no runtime
// error line, so that a broken run never looks like one that failed.
[[noreturn]] void ContractBroken(const char* what);

#if defined(VARNOXEL_DOS)
// DOS's data segment has no room for the text of every check: what is
// told there is the line alone, "at line NNNNN".
[[noreturn]] void ContractBrokenAt(unsigned line);
#define VX_ASSERT(cond, why) ((cond) ? static_cast<void>(0) : ContractBrokenAt(__LINE__))
#else
#define VX_STRING2(x) #x
#define VX_STRING(x) VX_STRING2(x)
#define VX_ASSERT(cond, why) \
	((cond) ? static_cast<void>(0) : ContractBroken(__FILE__ ":" VX_STRING(__LINE__) ": " why ": " #cond))
#endif
constexpr bool kChecked = true;

#else

// Still compiled, so that a check that no longer builds is found at once,
// but never evaluated.
#define VX_ASSERT(cond, why) static_cast<void>(sizeof((cond) ? 1 : 0))
constexpr bool kChecked = false;

#endif
