#include "tally/kernels.h"

static Finder g_find = ChosenFinder();

unsigned FindName(const uint8_t* p, unsigned run, const uint8_t* key)
{
	return g_find(p, run, key);
}

Finder RunningFinder()
{
	return g_find;
}

void UseForms(Finder find)
{
	g_find = find;
}
