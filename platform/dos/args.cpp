#include "platform/dos/dos.h"
#include "platform/dos/start.h"
#include "platform/os.h"

// The PSP's fields:
//   offset 0x2C  2 bytes    segment of the environment block
//   offset 0x80  1 byte     length of the command tail (at most 126)
//   offset 0x81  127 bytes  the command tail, ended by CR
constexpr uint16_t kPspEnv = 0x2C;
constexpr uint16_t kPspTailLen = 0x80;
constexpr uint16_t kPspTail = 0x81;
constexpr unsigned kTailMax = 126;

// The environment block is "NAME=value" strings, each ended by NUL, and a
// NUL after the last; DOS keeps it under 32 KB.
constexpr uint16_t kEnvMax = 0x8000;

static char g_tail[kTailMax];
static unsigned g_len;

void StartArgs()
{
	unsigned n = FarByte(g_psp, kPspTailLen);
	if (n > kTailMax)
		n = kTailMax;
	FarGet(g_tail, g_psp, kPspTail, n);
	g_len = 0;
	while (g_len < n && g_tail[g_len] != '\r')
		g_len++;
}

static bool Blank(char c)
{
	return c == ' ' || c == '\t';
}

// Arguments are split on blanks, as DOS programs split them; a double
// quote starts or ends a stretch in which blanks do not split, and is not
// part of the argument, so that "" is an empty one.
void GetArg(int k, Text& out)
{
	SetText(out, "", 0);
	unsigned i = 0;
	for (int a = 1; a <= k; a++) {
		while (i < g_len && Blank(g_tail[i]))
			i++;
		if (i == g_len)
			return;
		bool quoted = false;
		for (; i < g_len && (quoted || !Blank(g_tail[i])); i++) {
			if (g_tail[i] == '"')
				quoted = !quoted;
			else if (a == k)
				AddText(out, &g_tail[i], 1);
		}
	}
}

static char Upper(char c)
{
	return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

void GetEnv(const char* name, Text& out)
{
	SetText(out, "", 0);
	uint16_t seg = static_cast<uint16_t>(FarByte(g_psp, kPspEnv) |
	    FarByte(g_psp, kPspEnv + 1) << 8);
	if (seg == 0)
		return;
	uint16_t at = 0;
	while (at < kEnvMax && FarByte(seg, at) != 0) {
		uint16_t p = at;
		unsigned i = 0;
		while (name[i] != '\0' && Upper(static_cast<char>(FarByte(seg, p))) == Upper(name[i])) {
			i++;
			p++;
		}
		bool hit = name[i] == '\0' && FarByte(seg, p) == '=';
		if (hit)
			p++;
		for (char c; p < kEnvMax && (c = static_cast<char>(FarByte(seg, p))) != 0; p++)
			if (hit)
				AddText(out, &c, 1);
		if (hit)
			return;
		at = static_cast<uint16_t>(p + 1);
	}
}
