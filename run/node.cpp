#include "run/node.h"

#include <stdint.h>

static int Digit(char c, unsigned base)
{
	int d = -1;
	if (c >= '0' && c <= '9')
		d = c - '0';
	else if (base == 16 && c >= 'a' && c <= 'f')
		d = c - 'a' + 10;
	else if (base == 16 && c >= 'A' && c <= 'F')
		d = c - 'A' + 10;
	return d < static_cast<int>(base) ? d : -1;
}

bool ValidNode(const Text& s)
{
	unsigned i = 0;
	while (i < s.len && s.c[i] == ' ')
		i++;
	bool neg = false;
	if (i < s.len && (s.c[i] == '+' || s.c[i] == '-'))
		neg = s.c[i++] == '-';
	unsigned base = 10;
	if (i < s.len && s.c[i] == '$') {
		base = 16;
		i++;
	}
	// The value so far stays within 32 bits: a digit that would take it
	// past the limit is refused before it is added.
	uint32_t limit = base == 16 ? 0xFFFFFFFFu : neg ? 0x80000000u
							: 0x7FFFFFFFu;
	uint32_t v = 0;
	unsigned first = i;
	for (; i < s.len; i++) {
		int d = Digit(s.c[i], base);
		if (d < 0)
			return false;
		uint32_t u = static_cast<uint32_t>(d);
		if (v > (limit - u) / base)
			return false;
		v = v * base + u;
	}
	return i > first;
}
