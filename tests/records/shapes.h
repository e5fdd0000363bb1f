// The memory shapes that the tests on the fake system run the tally's
// code in (tests/records/fakesys.h): caches from the least the cache
// takes, four slots, up, in memory whose views are its slots and in
// memory that copies them as DOS's does, and the shapes of DOS and Linux.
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
	{"FourSlots", {4, 30, false, 0}},
	{"FourSlotsCopied", {4, 45, true, 4}},
	{"FourSlotsOfOneRecord", {4, 15, false, 0}},
	{"FiveSlotsCopiedOfFourRecords", {5, 60, true, 4}},
	{"FiveSlotsCopied", {5, 150, true, 4}},
	{"AsOnDos", {22, 4096, true, 4}},
	{"AsOnLinux", {34, 65536, false, 0}},
};
