#include "tally/kernels.h"

static Finder g_find = ChosenFinder();
static Passer g_pass = ChosenPasser();

unsigned FindName(const uint8_t* p, unsigned run, const uint8_t* key)
{
	return g_find(p, run, key);
}

bool PassRun(uint8_t* dst, uint8_t* q, unsigned n, Carry& c)
{
	return g_pass(dst, q, n, c);
}

Finder RunningFinder()
{
	return g_find;
}

Passer RunningPasser()
{
	return g_pass;
}

void UseForms(Finder find, Passer pass)
{
	g_find = find;
	g_pass = pass;
}
