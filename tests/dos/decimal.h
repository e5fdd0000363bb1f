// Numbers written out in decimal by the suite's DOS programs.
#pragma once

#include <stdint.h>

// The digits of v into out, without a NUL; returns how many.
inline unsigned Decimal(char out[10], uint32_t v)
{
	char d[10];
	unsigned n = 0;
	do {
		d[n++] = static_cast<char>('0' + v % 10);
		v /= 10;
	} while (v > 0);
	for (unsigned i = 0; i < n; i++)
		out[i] = d[n - 1 - i];
	return n;
}
