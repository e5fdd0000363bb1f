#include "platform/util/where.h"

#include "platform/util/text.h"

// The line with its places for the code, the file and the operation.
static const char kLine[] = "Runtime error 000 at 0000:0000.\r\n";
constexpr unsigned kCodeAt = 14;
constexpr unsigned kFileAt = 21;
constexpr unsigned kOpAt = 26;

static void Hex4(char* p, unsigned v)
{
	for (int shift = 12; shift >= 0; shift -= 4)
		*p++ = "0123456789ABCDEF"[(v >> shift) & 0xF];
}

unsigned FormatRuntimeError(char out[40], DosCode code, Where where)
{
	for (unsigned i = 0; i < sizeof kLine; i++)
		out[i] = kLine[i];
	// Codes are 0 to 255 on every system; three digits hold them.
	FormatDecimal(out + kCodeAt, static_cast<unsigned>(code) % 1000, 3, '0');
	Hex4(out + kFileAt, where.file);
	Hex4(out + kOpAt, where.op);
	return sizeof kLine - 1;
}
