#include "tally/kernels.h"

#include "tally/kernels_test_helper.h"

// Null until the first lookup that scans, which takes the form chosen,
// unless the benchmark named one: a constant start, since the freestanding
// core runs no code before main.
static Finder g_find;

Finder RunningFinder()
{
	if (g_find == nullptr)
		g_find = ChosenFinder();
	return g_find;
}

unsigned FindName(const uint8_t* p, unsigned run, const uint8_t* key)
{
	return RunningFinder()(p, run, key);
}

void UseFinder(Finder find)
{
	g_find = find;
}
