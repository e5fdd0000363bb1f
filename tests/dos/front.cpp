/*
 * Splits the command tail into words, then runs a program with the remainder. Both steps share one
 * cursor, so words must be taken before RunRest.
 */
#include "tests/dos/front.h"

#include <stdint.h>

#include "platform/dos/services.h"
#include "tests/dos/exec.h"

static char g_tail[128];
static unsigned g_len, g_at;
static bool g_read;

static void Put(const char* z)
{
	unsigned n = 0;
	while (z[n] != '\0')
		n++;
	uint16_t put;
	DosWrite(kStdout, z, static_cast<uint16_t>(n), &put);
}

[[noreturn]] void FrontFail(const char* who, const char* what)
{
	Put(who);
	Put(": ");
	Put(what);
	Put("\r\n");
	DosExit(255);
}

void TailWord(char* out, unsigned max)
{
	if (!g_read) {
		g_read = true;
		g_len = FarByte(g_psp, 0x80);
		// At 126 characters, the length byte, text and carriage return exactly fill the 128 bytes
		// of cmd in RunRest.
		if (g_len > 126)
			g_len = 126;
		FarGet(g_tail, g_psp, 0x81, g_len);
	}
	while (g_at < g_len && g_tail[g_at] == ' ')
		g_at++;
	unsigned n = 0;
	while (g_at < g_len && g_tail[g_at] != ' ' && n + 1 < max)
		out[n++] = g_tail[g_at++];
	out[n] = '\0';
}

unsigned WordNumber(const char* word, unsigned base)
{
	unsigned v = 0;
	for (unsigned i = 0; word[i] != '\0'; i++) {
		char c = word[i];
		// Setting bit 20h folds case: 'F' becomes 66h, less 61h plus 10 gives 15.
		unsigned d = c >= '0' && c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
		v = v * base + d;
	}
	return v;
}

void RunRest(const char* who, const char* path, void (*install)(), void (*remove)())
{
	static char cmd[128];
	unsigned k = g_len - g_at;
	cmd[0] = static_cast<char>(k);
	for (unsigned i = 0; i < k; i++)
		cmd[1 + i] = g_tail[g_at + i];
	cmd[1 + k] = '\r';
	static uint8_t fcb[37];
	ExecBlock b = {0, Near(cmd), DataSeg(), Near(fcb), DataSeg(), Near(fcb), DataSeg()};
	install();
	int e = DosExec(path, &b);
	// Comes before the error check, since FrontFail never returns.
	remove();
	if (e != 0)
		FrontFail(who, "cannot run the program");
	DosRegs r = {};
	// AL returns the exit code and AH how the program ended, so AH is masked off.
	r.ax = 0x4D00;
	DosCall(&r);
	DosExit(r.ax & 0xFF);
}
