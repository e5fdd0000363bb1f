#include "platform/util/where.h"

#include "platform/util/text.h"

// The line with its places for the code, the file and the operation.
static const char kLine[] = "Runtime error 000 at 0000:0000.\r\n";
constexpr unsigned kCodeAt = 14;
constexpr unsigned kFileAt = 21;
constexpr unsigned kOpAt = 26;

unsigned FormatRuntimeError(char out[40], DosCode code, Where where)
{
	for (unsigned i = 0; i < sizeof kLine; i++)
		out[i] = kLine[i];
	// Codes are 0 to 255 on every system; three digits hold them.
	FormatDecimal(out + kCodeAt, static_cast<unsigned>(code) % 1000, 3, '0');
	// The file and the operation, four hex digits each, the colon between.
	uint32_t v = static_cast<uint32_t>(where.file) << 16 | where.op;
	for (char* p = out + kOpAt + 3; p >= out + kFileAt; p--) {
		if (*p == ':')
			continue;
		unsigned d = v & 0xF;
		*p = static_cast<char>(d < 10 ? '0' + d : 'A' - 10 + d);
		v >>= 4;
	}
	return sizeof kLine - 1;
}
