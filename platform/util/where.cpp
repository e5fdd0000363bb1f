/*
 * Builds the error line left to right, each helper returning the position after its last
 * character, where the next piece starts.
 */
#include "platform/util/where.h"

static char* Put(char* p, const char* z)
{
	while (*z != '\0')
		*p++ = *z++;
	return p;
}

static char* Hex4(char* p, unsigned v)
{
	// Highest digit first, leading zeros kept: 0x0002 prints as 0002.
	for (int shift = 12; shift >= 0; shift -= 4)
		*p++ = "0123456789ABCDEF"[(v >> shift) & 0xF];
	return p;
}

unsigned FormatRuntimeError(char out[40], DosCode code, Where where)
{
	// Codes are 0 to 255 on every system; three digits hold them.
	unsigned c = static_cast<unsigned>(code) % 1000;
	char* p = Put(out, "Runtime error ");
	*p++ = static_cast<char>('0' + c / 100);
	*p++ = static_cast<char>('0' + c / 10 % 10);
	*p++ = static_cast<char>('0' + c % 10);
	p = Put(p, " at ");
	p = Hex4(p, where.file);
	*p++ = ':';
	p = Hex4(p, where.op);
	p = Put(p, ".\r\n");
	*p = '\0';
	// The NUL is not counted: 14 + 3 + 4 + 9 + 3 gives 33.
	return static_cast<unsigned>(p - out);
}
