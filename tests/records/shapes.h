// The memory shapes that the tests on the fake system run the tally's
// code in (tests/records/fakesys.h): caches from one slot up, in memory
// whose views are its slots and in memory that copies them as DOS's does,
// and the shapes of DOS and Linux.
#pragma once

#include <ostream>

#include "tests/records/fakesys.h"

struct Shape {
	const char* name;
	FakeMemory memory;
};

inline std::ostream& operator<<(std::ostream& o, const Shape& s)
{
	return o << s.name;
}

inline const Shape kShapes[] = {
	{"OneSlot", {1, 30, false, 0}},
	{"OneSlotCopied", {1, 45, true, 2}},
	{"TwoSlotsOfOneRecord", {2, 15, false, 0}},
	{"TwoSlotsCopiedTwoViews", {2, 60, true, 2}},
	{"FiveSlotsCopied", {5, 150, true, 4}},
	{"AsOnDos", {22, 4096, true, 4}},
	{"AsOnLinux", {34, 65536, false, 0}},
};
