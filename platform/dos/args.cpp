#include <stdint.h>

#include "platform/dos/services.h"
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
// NUL after the last; DOS keeps it under 32 KB. A block that a program
// built itself may lack the last NUL: the block's memory control block,
// the paragraph before it, gives its size, and no byte past that is read.
//   offset 3  2 bytes  the block's size in paragraphs
constexpr uint16_t kEnvMax = 0x8000;
constexpr uint16_t kMcbSize = 3;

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

// The environment block's byte at p, a NUL past its end.
static uint16_t g_env, g_envend;

static char EnvByte(uint16_t p)
{
	return p < g_envend ? static_cast<char>(FarByte(g_env, p)) : '\0';
}

void GetEnv(const char* name, Text& out)
{
	SetText(out, "", 0);
	g_env = static_cast<uint16_t>(FarByte(g_psp, kPspEnv) | FarByte(g_psp, kPspEnv + 1) << 8);
	if (g_env == 0)
		return;
	uint16_t mcb = static_cast<uint16_t>(g_env - 1);
	uint16_t paras = static_cast<uint16_t>(FarByte(mcb, kMcbSize) | FarByte(mcb, kMcbSize + 1) << 8);
	g_envend = paras < kEnvMax / 16 ? static_cast<uint16_t>(paras * 16) : kEnvMax;
	uint16_t at = 0;
	while (EnvByte(at) != '\0') {
		uint16_t p = at;
		unsigned i = 0;
		while (name[i] != '\0' && AsciiUpper(EnvByte(p)) == AsciiUpper(name[i])) {
			i++;
			p++;
		}
		bool hit = name[i] == '\0' && EnvByte(p) == '=';
		if (hit)
			p++;
		for (char c; (c = EnvByte(p)) != '\0'; p++)
			if (hit)
				AddText(out, &c, 1);
		if (hit)
			return;
		at = static_cast<uint16_t>(p + 1);
	}
}
