#include "tally/kernels.h"

unsigned FindName(const uint8_t* p, unsigned run, const uint8_t* key)
{
	return FindNameScalar(p, run, key);
}

bool PassRun(uint8_t* dst, uint8_t* q, unsigned n, Carry& c)
{
	return PassRunScalar(dst, q, n, c);
}
