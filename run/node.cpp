#include "run/node.h"

#include <cstdint>

static int Digit(char c, int base)
{
	int d = -1;
	if (c >= '0' && c <= '9')
		d = c - '0';
	else if (base == 16 && c >= 'a' && c <= 'f')
		d = c - 'a' + 10;
	else if (base == 16 && c >= 'A' && c <= 'F')
		d = c - 'A' + 10;
	return d < base ? d : -1;
}

bool ValidNode(const std::string& s)
{
	size_t i = 0;
	while (i < s.size() && s[i] == ' ')
		i++;
	bool neg = false;
	if (i < s.size() && (s[i] == '+' || s[i] == '-'))
		neg = s[i++] == '-';
	int base = 10;
	if (i < s.size() && s[i] == '$') {
		base = 16;
		i++;
	}
	uint64_t limit = base == 16 ? 0xFFFFFFFFull : neg ? 0x80000000ull : 0x7FFFFFFFull;
	uint64_t v = 0;
	size_t first = i;
	for (; i < s.size(); i++) {
		int d = Digit(s[i], base);
		if (d < 0)
			return false;
		v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
		if (v > limit)
			return false;
	}
	return i > first;
}
