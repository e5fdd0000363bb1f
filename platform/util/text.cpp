/*
 * Every append ends in the counted AddText, which alone clips at kTextMax, so len never outgrows
 * its byte.
 */
#include "platform/util/text.h"

unsigned ZLen(const char* z)
{
	unsigned n = 0;
	while (z[n] != '\0')
		n++;
	return n;
}

unsigned FormatDecimal(char* out, unsigned n, unsigned width, char fill)
{
	char digits[10];
	unsigned k = 0;
	// The test comes last so that 0 still gives a digit; 407 is held as 7, 0, 4 and copied out
	// backwards.
	do {
		digits[k++] = static_cast<char>('0' + n % 10);
		n /= 10;
	} while (n > 0);
	unsigned len = 0;
	while (len + k < width)
		out[len++] = fill;
	while (k > 0)
		out[len++] = digits[--k];
	return len;
}

void SetText(Text& t, const char* s, unsigned n)
{
	t.len = 0;
	t.cut = false;
	AddText(t, s, n);
}

void AddText(Text& t, const char* s, unsigned n)
{
	unsigned room = kTextMax - t.len;
	// With len 250 and n 10, room is 5: five characters go in and cut is set.
	if (n > room) {
		n = room;
		t.cut = true;
	}
	for (unsigned i = 0; i < n; i++)
		t.c[t.len + i] = s[i];
	t.len = static_cast<uint8_t>(t.len + n);
}

void AddZ(Text& t, const char* z)
{
	AddText(t, z, ZLen(z));
}

void AddText(Text& t, const Text& u)
{
	AddText(t, u.c, u.len);
	if (u.cut)
		t.cut = true;
}

bool SameText(const Text& a, const Text& b)
{
	if (a.len != b.len)
		return false;
	for (unsigned i = 0; i < a.len; i++)
		if (a.c[i] != b.c[i])
			return false;
	return true;
}
