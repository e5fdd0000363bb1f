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

NodeFault CheckNode(const Text& s)
{
	unsigned i = 0;
	while (i < s.len && s.c[i] == ' ')
		i++;
	if (i == s.len)
		return NodeFault::kEmpty;
	bool neg = false;
	if (s.c[i] == '+' || s.c[i] == '-')
		neg = s.c[i++] == '-';
	unsigned base = 10;
	if (i < s.len && s.c[i] == '$') {
		base = 16;
		i++;
	}
	if (i == s.len)
		return NodeFault::kNoDigits;
	// The value so far stays within 32 bits: a digit that would take it
	// past the limit is refused before it is added, and the rest is still
	// looked at for a character that is no digit.
	uint32_t limit = base == 16 ? 0xFFFFFFFFu : neg ? 0x80000000u
							: 0x7FFFFFFFu;
	uint32_t v = 0;
	bool large = false;
	for (; i < s.len; i++) {
		int d = Digit(s.c[i], base);
		if (d < 0)
			return NodeFault::kNotDigit;
		uint32_t u = static_cast<uint32_t>(d);
		if (large || v > (limit - u) / base)
			large = true;
		else
			v = v * base + u;
	}
	return large ? NodeFault::kTooLarge : NodeFault::kNone;
}

bool ValidNode(const Text& s)
{
	return CheckNode(s) == NodeFault::kNone;
}
