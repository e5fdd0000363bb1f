// RUNCASE CASEFILE: runs one case of the DOSBox suite. DOSBox's shell can
// neither redirect handle 2 nor show an exit status exactly, so this does
// both: it sends the program's handles 1 and 2 to files, runs it, and
// writes its exit status to a third file.
//
// The case file holds one "KEY value" line for each of:
//   RUN     the program's path
//   TAIL    its command tail (at most 126 characters, may be empty)
//   OUT     the file for its handle 1, or "-" to leave the handle closed
//   ERR     the file for its handle 2, or "-"
//   STATUS  the file that gets the exit status: "NNN" CR LF, or
//           "exec NNN" CR LF when DOS could not run the program
//   FREE    optional: paragraphs of memory left free beyond what the
//           program needs to load
//   XMS     optional: KB of extended memory left free in the largest
//           block the XMS driver has, the rest taken for the program's
//           run and given back after it
//   ENV     optional, any number of lines: the strings, in order, of an
//           environment block built here and given to the program instead
//           of a copy of this one's, the names as they stand: a program
//           that builds its own block leaves them so, where the shell's
//           SET would have upper-cased them
#include <stdint.h>

#include "platform/dos/services.h"
#include "platform/util/text.h"
#include "tests/dos/exec.h"

static char g_case[1024];
static unsigned g_caselen;

struct Field {
	const char* at = nullptr;
	unsigned len = 0;
};

static bool Key(unsigned at, const char* key, unsigned* after)
{
	unsigned i = 0;
	for (; key[i] != '\0'; i++)
		if (at + i >= g_caselen || g_case[at + i] != key[i])
			return false;
	if (at + i < g_caselen && g_case[at + i] != ' ' && g_case[at + i] != '\r' &&
		g_case[at + i] != '\n')
		return false;
	if (at + i < g_caselen && g_case[at + i] == ' ')
		i++;
	*after = at + i;
	return true;
}

// The value of the first line from offset *at on that holds key; *at
// becomes the offset after that line.
static Field Get(const char* key, unsigned* at)
{
	Field f;
	while (*at < g_caselen) {
		unsigned end = *at;
		while (end < g_caselen && g_case[end] != '\r' && g_case[end] != '\n')
			end++;
		unsigned v;
		bool hit = Key(*at, key, &v) && v <= end;
		*at = end + 1;
		if (hit) {
			f.at = g_case + v;
			f.len = end - v;
			return f;
		}
	}
	return f;
}

static Field Get(const char* key)
{
	unsigned at = 0;
	return Get(key, &at);
}

static void Z(const Field& f, char* z, unsigned max)
{
	unsigned n = f.len < max - 1 ? f.len : max - 1;
	for (unsigned i = 0; i < n; i++)
		z[i] = f.at[i];
	z[n] = '\0';
}

static uint16_t Num(const Field& f)
{
	uint16_t v = 0;
	for (unsigned i = 0; i < f.len; i++)
		v = static_cast<uint16_t>(v * 10 + (f.at[i] - '0'));
	return v;
}

static void Put(uint16_t h, const char* z)
{
	uint16_t put;
	unsigned n = 0;
	while (z[n] != '\0')
		n++;
	DosWrite(h, z, static_cast<uint16_t>(n), &put);
}

[[noreturn]] static void Fail(const char* what)
{
	Put(kStdout, "RUNCASE: ");
	Put(kStdout, what);
	Put(kStdout, "\r\n");
	DosExit(255);
}

static int Call(uint16_t ax, uint16_t bx, uint16_t cx, DosRegs* r)
{
	*r = {};
	r->ax = ax;
	r->bx = bx;
	r->cx = cx;
	r->ds = r->es = DataSeg();
	return DosCall(r);
}

static uint16_t Dup(uint16_t h)
{
	DosRegs r;
	if (Call(0x4500, h, 0, &r))
		Fail("cannot duplicate a handle");
	return r.ax;
}

static void Force(uint16_t from, uint16_t to)
{
	DosRegs r;
	if (Call(0x4600, from, to, &r))
		Fail("cannot redirect a handle");
}

// Points handle to at the file the field names, created empty, or closes
// it for "-".
static void Redirect(const Field& f, uint16_t to)
{
	char z[128];
	Z(f, z, sizeof z);
	if (z[0] == '-' && z[1] == '\0') {
		DosClose(to);
		return;
	}
	uint16_t h;
	if (DosCreate(z, &h))
		Fail("cannot create an output file");
	Force(h, to);
	DosClose(h);
}

// The paragraphs DOS needs to load the .EXE at path: its PSP, its image
// and the minimum its header asks for.
static uint16_t LoadParas(const char* path)
{
	uint16_t h, got;
	uint8_t hd[28];
	if (DosOpen(path, &h) || DosReadAt(h, 0, DataSeg(), Near(hd), sizeof hd, &got) ||
		got < sizeof hd)
		Fail("cannot read the program's header");
	DosClose(h);
	uint32_t last = hd[2] | hd[3] << 8;
	uint32_t pages = hd[4] | hd[5] << 8;
	uint32_t header = hd[8] | hd[9] << 8;
	uint32_t extra = hd[10] | hd[11] << 8;
	uint32_t bytes = pages * 512 - (last != 0 ? 512 - last : 0) - header * 16;
	return static_cast<uint16_t>(16 + (bytes + 15) / 16 + extra);
}

// The segment of this program's environment block.
static uint16_t OwnEnv()
{
	return static_cast<uint16_t>(FarByte(g_psp, 0x2C) | FarByte(g_psp, 0x2D) << 8);
}

// The block of the case's ENV lines, in memory from DOS, or 0 when it has
// none.
static uint16_t BuildEnv()
{
	static char env[1024];
	unsigned n = 0;
	for (unsigned at = 0;;) {
		Field f = Get("ENV", &at);
		if (f.at == nullptr)
			break;
		if (n + f.len + 2 > sizeof env)
			Fail("an environment block too large");
		for (unsigned i = 0; i < f.len; i++)
			env[n++] = f.at[i];
		env[n++] = '\0';
	}
	if (n == 0)
		return 0;
	env[n++] = '\0';
	uint16_t seg, most;
	if (DosAlloc(static_cast<uint16_t>((n + 15) / 16), &seg, &most))
		Fail("no memory for the environment block");
	FarPut(seg, 0, env, n);
	return seg;
}

// The paragraphs of the environment block DOS makes for a child: a copy
// of the block at seg, with DOSBox's 83 bytes to spare for the program's
// name.
static uint16_t EnvParas(uint16_t seg)
{
	uint16_t n = 0;
	while (FarByte(seg, n) != 0 || FarByte(seg, static_cast<uint16_t>(n + 1)) != 0)
		n++;
	return static_cast<uint16_t>((n + 2 + 83 + 15) / 16);
}

// Takes memory from DOS so that its largest free block holds exactly what
// the program needs to load, its environment, and free paragraphs more.
static void Leave(const char* path, uint16_t env, uint16_t free)
{
	uint16_t seg, most;
	DosAlloc(0xFFFF, &seg, &most);
	uint32_t leave = static_cast<uint32_t>(EnvParas(env)) + 1 + LoadParas(path) + free;
	if (most < leave + 2)
		Fail("less memory free than the case leaves");
	if (DosAlloc(static_cast<uint16_t>(most - leave - 1), &seg, &most))
		Fail("cannot take memory");
}

// Takes extended memory so that the driver's largest free block holds kb
// KB; returns the handle of what it took, or 0.
static uint16_t LeaveXms(uint16_t kb)
{
	if (!XmsFound())
		Fail("no XMS driver for the case's XMS line");
	uint16_t most = XmsLargest();
	if (most < kb)
		Fail("less extended memory free than the case leaves");
	if (most == kb)
		return 0;
	uint16_t h = XmsAlloc(static_cast<uint16_t>(most - kb));
	if (h == 0)
		Fail("cannot take extended memory");
	return h;
}

static void Number(char* z, unsigned v)
{
	z[FormatDecimal(z, v, 0, ' ')] = '\0';
}

int main(int, char**)
{
	char name[128];
	unsigned n = FarByte(g_psp, 0x80);
	for (unsigned i = 0; i < n && i + 1 < sizeof name; i++)
		name[i] = static_cast<char>(FarByte(g_psp, static_cast<uint16_t>(0x81 + i)));
	unsigned s = 0, e = n < sizeof name ? n : sizeof name - 1;
	while (s < e && name[s] == ' ')
		s++;
	while (e > s && (name[e - 1] == ' ' || name[e - 1] == '\r'))
		e--;
	name[e] = '\0';
	uint16_t h;
	if (DosOpen(name + s, &h))
		Fail("cannot open the case file");
	uint16_t got;
	if (DosReadAt(h, 0, DataSeg(), Near(g_case),
		    sizeof g_case, &got))
		Fail("cannot read the case file");
	DosClose(h);
	g_caselen = got;

	char run[128], status[128];
	Z(Get("RUN"), run, sizeof run);
	Z(Get("STATUS"), status, sizeof status);
	Field tail = Get("TAIL");
	static char cmd[128];
	cmd[0] = static_cast<char>(tail.len < 126 ? tail.len : 126);
	for (unsigned i = 0; i < static_cast<unsigned>(cmd[0]); i++)
		cmd[1 + i] = tail.at[i];
	cmd[1 + cmd[0]] = '\r';
	uint16_t env = BuildEnv();
	Field free = Get("FREE");
	if (free.at != nullptr)
		Leave(run, env != 0 ? env : OwnEnv(), Num(free));

	Field xms = Get("XMS");
	uint16_t taken = xms.at != nullptr ? LeaveXms(Num(xms)) : 0;

	uint16_t out = Dup(kStdout), err = Dup(kStderr);
	Redirect(Get("OUT"), kStdout);
	Redirect(Get("ERR"), kStderr);
	static uint8_t fcb[37];
	ExecBlock b = {env, Near(cmd), DataSeg(),
		Near(fcb), DataSeg(),
		Near(fcb), DataSeg()};
	int fail = DosExec(run, &b);
	Force(out, kStdout);
	Force(err, kStderr);
	DosClose(out);
	DosClose(err);
	if (taken != 0)
		XmsFree(taken);

	char line[32] = "exec ";
	if (fail) {
		Number(line + 5, static_cast<unsigned>(fail));
	} else {
		DosRegs r;
		Call(0x4D00, 0, 0, &r);
		Number(line, r.ax & 0xFF);
		if (r.ax >> 8 != 0) {
			unsigned k = 0;
			while (line[k] != '\0')
				k++;
			__builtin_memcpy(line + k, " type ", 7);
			Number(line + k + 6, r.ax >> 8);
		}
	}
	if (DosCreate(status, &h))
		Fail("cannot create the status file");
	Put(h, line);
	Put(h, "\r\n");
	DosClose(h);
	DosExit(0);
}
