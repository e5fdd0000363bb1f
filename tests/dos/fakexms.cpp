// FAKEXMS MODE N PROGRAM [TAIL]: runs PROGRAM with TAIL under a fake XMS
// driver of its own, in front of the real one, and ends with PROGRAM's
// exit status; the driver goes with it. The fake refuses moves of odd
// length (A7h), as a driver that keeps to XMS 3.0 does and DOSBox's does
// not, and fails what MODE says, passing everything else to the real
// driver:
//   MOVE N  the Nth move from the start (0: none)
//   FREE N  the Nth free from the start (0: every free), said to fail
//           once the real driver has done it
// It is found as any driver is, through int 2Fh 4310h (tests/dos/fakexms.S).
#include "platform/dos/dos.h"
#include "tests/dos/exec.h"

extern "C" {
void FakeInstall(uint32_t real, uint16_t fail_move, uint16_t fail_free);
void FakeRemove();
}

static char g_tail[128];
static unsigned g_len, g_at;

static void Put(const char* z)
{
	unsigned n = 0;
	while (z[n] != '\0')
		n++;
	uint16_t put;
	DosWrite(kStdout, z, static_cast<uint16_t>(n), &put);
}

[[noreturn]] static void Fail(const char* what)
{
	Put("FAKEXMS: ");
	Put(what);
	Put("\r\n");
	DosExit(255);
}

// The next blank-separated word of the tail into out, NUL-ended.
static void Word(char* out, unsigned max)
{
	while (g_at < g_len && g_tail[g_at] == ' ')
		g_at++;
	unsigned n = 0;
	while (g_at < g_len && g_tail[g_at] != ' ' && n + 1 < max)
		out[n++] = g_tail[g_at++];
	out[n] = '\0';
}

int main(int, char**)
{
	g_len = FarByte(g_psp, 0x80);
	if (g_len > 126)
		g_len = 126;
	FarGet(g_tail, g_psp, 0x81, g_len);
	char mode[8], num[8], prog[80];
	Word(mode, sizeof mode);
	Word(num, sizeof num);
	Word(prog, sizeof prog);
	uint16_t n = 0;
	for (unsigned i = 0; num[i] != '\0'; i++)
		n = static_cast<uint16_t>(n * 10 + (num[i] - '0'));
	bool free = mode[0] == 'F';
	if (prog[0] == '\0' || (!free && mode[0] != 'M'))
		Fail("usage: FAKEXMS MOVE|FREE N PROGRAM [TAIL]");
	uint32_t real = XmsEntry();
	if (real == 0)
		Fail("no XMS driver to stand in front of");

	// The child's tail: the rest, its blank before it kept.
	static char cmd[128];
	unsigned k = g_len - g_at;
	cmd[0] = static_cast<char>(k);
	for (unsigned i = 0; i < k; i++)
		cmd[1 + i] = g_tail[g_at + i];
	cmd[1 + k] = '\r';
	static uint8_t fcb[37];
	ExecBlock b = {0, Near(cmd), DataSeg(), Near(fcb), DataSeg(), Near(fcb), DataSeg()};
	FakeInstall(real, free ? 0 : n, !free ? 0 : n != 0 ? n
							   : 0xFFFF);
	int e = DosExec(prog, &b);
	FakeRemove();
	if (e != 0)
		Fail("cannot run the program");
	DosRegs r = {};
	r.ax = 0x4D00;
	DosCall(&r);
	DosExit(r.ax & 0xFF);
}
