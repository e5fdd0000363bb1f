// A DOS program that calls the platform the way the core does, one
// service at a time, for the DOSBox suite (tests/dos/dos_test.cpp), or runs
// the core's own phases on it (tests/dos/phases.cpp). The first argument
// names what it does; its results go to standard output.
#include "tests/dos/probe.h"

#include "platform/dos/blocks.h"
#include "platform/dos/services.h"
#include "platform/dos/index.h"
#include "platform/os.h"
#include "tally/tally.h"
#include "platform/util/text.h"

static TextFile g_out;

void Print(const char* z)
{
	WriteText(g_out, z, ZLen(z));
}

static void PrintText(const Text& t)
{
	WriteText(g_out, t.c, t.len);
}

void PrintNum(uint32_t v)
{
	char d[10];
	WriteText(g_out, d, FormatDecimal(d, v, 0, ' '));
}

void PrintCache()
{
	Print("cache ");
	PrintNum(CacheBytes());
	Print(CacheInXms() ? " xms\r\n" : "\r\n");
}

uint32_t Num(int k)
{
	Text t;
	GetArg(k, t);
	uint32_t v = 0;
	for (unsigned i = 0; i < t.len; i++)
		v = v * 10 + static_cast<uint32_t>(t.c[i] - '0');
	return v;
}

static bool Is(const Text& t, const char* z)
{
	Text u;
	SetText(u, z, ZLen(z));
	return SameText(t, u);
}

static void Args()
{
	for (int k = 1; k <= 12; k++) {
		Text a;
		GetArg(k, a);
		Print("[");
		PrintText(a);
		Print("]\r\n");
	}
}

// The values of the variables named by the arguments from the k-th on.
static void Env(int k)
{
	for (;; k++) {
		Text a, v;
		GetArg(k, a);
		if (a.len == 0)
			return;
		char name[kTextMax + 1];
		__builtin_memcpy(name, a.c, a.len);
		name[a.len] = '\0';
		GetEnv(name, v);
		Print("[");
		PrintText(v);
		Print("]\r\n");
	}
}

// ENVIN paras text names: the environment block made a block of paras
// paragraphs from DOS that holds text, each "|" of it a NUL, and "." to
// its end, with no NUL after the text: a block that the size its memory
// control block gives ends, not its strings. Then the values of the
// variables named.
static void EnvIn()
{
	Text text;
	GetArg(3, text);
	uint16_t paras = static_cast<uint16_t>(Num(2)), seg, most;
	if (DosAlloc(paras, &seg, &most) != 0)
		return;
	for (unsigned i = 0; i < paras * 16u; i++) {
		char c = i < text.len ? (text.c[i] == '|' ? '\0' : text.c[i]) : '.';
		FarPut(seg, static_cast<uint16_t>(i), &c, 1);
	}
	FarPut(g_psp, 0x2C, &seg, 2);
	Env(4);
}

// A console line, then a line of standard output, each as many times as
// asked (once by default), then the exit status asked.
[[noreturn]] static void Talk()
{
	Text a, b;
	GetArg(2, a);
	GetArg(3, b);
	uint32_t times = Num(5) > 0 ? Num(5) : 1;
	for (uint32_t i = 0; i < times; i++) {
		ConsoleWrite(a.c, a.len);
		ConsoleEnd();
	}
	for (uint32_t i = 0; i < times; i++) {
		PrintText(b);
		Print("\r\n");
	}
	CloseText(g_out);
	ExitProcess(static_cast<int>(Num(4)));
}

static void State(RecFile& f)
{
	Print("count ");
	PrintNum(RecCount(f));
	Print(" pos ");
	PrintNum(RecPos(f));
	Print(RecEof(f) ? " eof\r\n" : " more\r\n");
}

// Reads n records of the file, in one request or one record a request.
static void Read(bool each)
{
	Text path;
	GetArg(2, path);
	unsigned size = Num(3), n = Num(4);
	RecFile f;
	OpenRec(f, path, size, kLogFile);
	static uint8_t buf[2048];
	if (each) {
		for (unsigned i = 0; i < n; i++)
			ReadRecs(f, buf, 1);
	} else {
		ReadRecs(f, buf, n);
	}
	State(f);
	CloseRec(f);
}

// Opens or creates path as the kind k says: O opens a record file, o
// opens one and closes it, C creates one, T creates a text file, writes
// its path into it and closes it.
static void Use(char k, const Text& path)
{
	static RecFile f[2];
	static unsigned n;
	if (k == 'T') {
		TextFile t;
		CreateText(t, path, kBulletinFile, nullptr);
		WriteText(t, path.c, path.len);
		CloseText(t);
		return;
	}
	if (k == 'C')
		CreateRec(f[n], path, 1, kTallyFile);
	else
		OpenRec(f[n], path, 1, kLogFile);
	if (k == 'o')
		CloseRec(f[n]);
	else
		n++;
}

static void Ok()
{
	ConsoleWrite("ok", 2);
	ConsoleEnd();
}

// Each pair of arguments after the first is a kind and a path; each that
// goes well says so on the console, which is written at once, and the end
// on standard output.
static void Files()
{
	for (int k = 2;; k += 2) {
		Text kind, path;
		GetArg(k, kind);
		GetArg(k + 1, path);
		if (kind.len == 0)
			break;
		Use(kind.c[0], path);
		Ok();
	}
	Print("done\r\n");
}

// A path that the 255-character limit cuts: the second argument, then the
// third until the text is full, then more.
static void Long()
{
	Text kind, path, rest;
	GetArg(2, kind);
	GetArg(3, path);
	GetArg(4, rest);
	while (!path.cut)
		AddText(path, rest);
	Use(kind.c[0], path);
	Ok();
}

// Fills a file of 512-byte records (C) or a text file (T) with kb
// kilobytes.
static void Fill()
{
	Text kind, path;
	GetArg(2, kind);
	GetArg(3, path);
	uint32_t kb = Num(4);
	static uint8_t block[512];
	for (unsigned i = 0; i < sizeof block; i++)
		block[i] = static_cast<uint8_t>(i);
	if (kind.c[0] == 'T') {
		TextFile t;
		CreateText(t, path, kBulletinFile, nullptr);
		for (uint32_t i = 0; i < 2 * kb; i++)
			WriteText(t, reinterpret_cast<const char*>(block), sizeof block);
		CloseText(t);
		return;
	}
	RecFile f;
	CreateRec(f, path, sizeof block, kTallyFile);
	for (uint32_t i = 0; i < 2 * kb; i++)
		WriteRecs(f, block, 1);
	CloseRec(f);
}

// Creates a record file and erases it: after its close (c), while it is
// open (o), or twice (2).
static void Erase()
{
	Text path, how;
	GetArg(2, path);
	GetArg(3, how);
	RecFile f;
	CreateRec(f, path, 15, kTallyFile);
	WriteRecs(f, "fifteen bytes..", 1);
	if (how.c[0] != 'o')
		CloseRec(f);
	EraseRec(f);
	if (how.c[0] == '2')
		EraseRec(f);
	Print("erased\r\n");
}

// Writes n records to a new file and leaves them held in the cache, then
// opens a missing file: the fatal stop must write them back first.
static void Held()
{
	Text path, missing;
	GetArg(2, path);
	GetArg(3, missing);
	RecFile f, g;
	CreateRec(f, path, 15, kTallyFile);
	uint8_t r[15];
	for (uint32_t i = 0; i < Num(4); i++) {
		for (unsigned j = 0; j < sizeof r; j++)
			r[j] = static_cast<uint8_t>(i + j);
		WriteRecs(f, r, 1);
	}
	OpenRec(g, missing, 151, kLogFile);
}

constexpr unsigned kMixMax = 512;

static void Pattern(uint8_t* r, unsigned size, uint32_t i)
{
	for (unsigned j = 0; j < size; j++)
		r[j] = static_cast<uint8_t>(i * 7 + j * 13);
	for (unsigned j = 0; j < 4; j++)
		r[j] = static_cast<uint8_t>(i >> (8 * j));
}

static void Swap4(uint8_t* a, uint8_t* b)
{
	for (unsigned j = 0; j < 4; j++) {
		uint8_t c = a[j];
		a[j] = b[j];
		b[j] = c;
	}
}

// Record services mixed on a file of n records of size bytes, the way the
// tally uses them; tests/dos/dos_test.cpp gives the bytes it must leave.
static void Mix()
{
	Text path, copy;
	GetArg(2, path);
	GetArg(3, copy);
	unsigned size = Num(4);
	uint32_t n = Num(5);
	static uint8_t r[kMixMax];
	RecFile f;
	CreateRec(f, path, size, kTallyFile);
	for (uint32_t i = 0; i < n; i++) {
		Pattern(r, size, i);
		WriteRecs(f, r, 1);
	}
	unsigned run;
	// Every record changed where it lies, and marked, a run at a time.
	for (uint32_t k = 0; k < n;) {
		uint8_t* p = PeekRecs(f, k, &run);
		for (unsigned i = 0; i < run; i++) {
			p[i * size + 4] ^= 0xFF;
			MarkWritten(f, p + i * size + 4);
		}
		k += run;
	}
	// Neighbours swapped through two pointers, which may lie in two
	// blocks.
	for (uint32_t k = 0; k + 1 < n; k += 2) {
		uint8_t* p = PeekRecs(f, k, &run);
		uint8_t* q = PeekRecs(f, k + 1, &run);
		Swap4(p, q);
		MarkWritten(f, p);
		MarkWritten(f, q);
	}
	// Byte 6 carried from the first record to the last, as the sort
	// carries a record: the record before is marked after the current
	// one, and must stay where it lies across the next peek.
	uint8_t* prev = PeekRecs(f, 0, &run);
	for (uint32_t k = 1; k < n; k++) {
		uint8_t* q = PeekRecs(f, k, &run);
		uint8_t c = prev[6];
		prev[6] = q[6];
		q[6] = c;
		MarkWritten(f, q);
		MarkWritten(f, prev);
		prev = q;
	}
	// Every third record read, changed and written back.
	for (uint32_t k = 0; k < n; k += 3) {
		SeekRec(f, k);
		ReadRecs(f, r, 1);
		r[5] = static_cast<uint8_t>(r[5] + 1);
		SeekRec(f, RecPos(f) - 1);
		WriteRecs(f, r, 1);
	}
	// The first record put past the end, over a gap of two records that
	// must read as zeros; then the first two read in one request while
	// writes are held, and put after it.
	SeekRec(f, 0);
	ReadRecs(f, r, 1);
	SeekRec(f, n + 2);
	WriteRecs(f, r, 1);
	SeekRec(f, 0);
	ReadRecs(f, r, 2);
	SeekRec(f, n + 3);
	WriteRecs(f, r, 2);
	State(f);
	CloseRec(f);

	RecFile in, out;
	OpenRec(in, path, size, kLogFile);
	CreateRec(out, copy, size, kTallyFile);
	while (!RecEof(in)) {
		ReadRecs(in, r, 1);
		WriteRecs(out, r, 1);
	}
	State(in);
	CloseRec(in);
	CloseRec(out);
	PrintCache();
}

// Counts the log's records by their length byte into n tally records,
// the way the run counts downloads: a read of the log, then a read and a
// write of one tally record, so that the tally's block is held in its
// window while the log's blocks pass through the cache.
static void Count()
{
	Text logpath, tallypath;
	GetArg(2, logpath);
	GetArg(3, tallypath);
	uint32_t n = Num(4);
	RecFile log, tally;
	OpenRec(log, logpath, 151, kLogFile);
	CreateRec(tally, tallypath, 15, kTallyFile);
	uint8_t r[151] = {};
	for (uint32_t k = 0; k < n; k++)
		WriteRecs(tally, r, 1);
	while (!RecEof(log)) {
		ReadRecs(log, r, 1);
		uint32_t k = r[0] % n;
		uint8_t t[15];
		SeekRec(tally, k);
		ReadRecs(tally, t, 1);
		unsigned c = (t[13] | t[14] << 8) + 1;
		t[13] = static_cast<uint8_t>(c);
		t[14] = static_cast<uint8_t>(c >> 8);
		SeekRec(tally, k);
		WriteRecs(tally, t, 1);
	}
	State(log);
	CloseRec(log);
	CloseRec(tally);
}

// The extended memory free, the largest block and all of it in KB, or
// that there is no XMS driver; with a path, once a record file created
// there has taken the cache, and the cache.
static void Xms()
{
	Text path;
	GetArg(2, path);
	if (path.len > 0) {
		RecFile f;
		CreateRec(f, path, 15, kTallyFile);
		CloseRec(f);
		PrintCache();
	}
	if (!XmsFound()) {
		Print("xms none\r\n");
		return;
	}
	uint32_t r = XmsCall(0x0800, 0, nullptr);
	Print("xms ");
	PrintNum(r & 0xFFFF);
	Print(" ");
	PrintNum(r >> 16);
	Print("\r\n");
}

static uint32_t SlotValue(uint32_t i)
{
	return i * 0x9E3779B1u + 1;
}

// The names of the plain files in the current directory that pattern
// matches, each after a blank, in the directory's order (int 21h 4Eh and
// 4Fh, into a disk transfer area of the probe's own, which holds the
// name from offset 1Eh).
static void PrintMatches(const char* pattern)
{
	static char dta[43];
	DosRegs r = {};
	r.ax = 0x1A00;
	r.dx = Near(dta);
	r.ds = r.es = DataSeg();
	DosCall(&r);
	for (uint16_t ah = 0x4E;; ah = 0x4F) {
		r = {};
		r.ax = static_cast<uint16_t>(ah << 8);
		r.dx = Near(pattern);
		r.ds = r.es = DataSeg();
		if (DosCall(&r) != 0)
			return;
		Print(" ");
		Print(dta + 0x1E);
	}
}

// The index memory as a run takes it, after the cache, beside a file of
// n records that fills the cache, the memory sized for recs records when
// they are given: each slot given a value of its own and each record a
// pattern, both read back; then a second take, whose slots must all be
// zero. Gives the slots of each take, what read back wrong, the cache's
// size, and where the index lies: in extended memory, or with slots in
// the scratch file, whose name follows.
static void Index()
{
	Text path;
	GetArg(2, path);
	uint32_t n = Num(3);
	if (uint32_t recs = Num(4))
		SizeTally(recs);
	RecFile f;
	CreateRec(f, path, 15, kTallyFile);
	uint8_t r[15];
	for (uint32_t k = 0; k < n; k++) {
		Pattern(r, sizeof r, k);
		WriteRecs(f, r, 1);
	}
	uint32_t slots = TakeIndex(), wrong = 0;
	for (uint32_t i = 0; i < slots; i++)
		SetIndexSlot(i, SlotValue(i));
	SeekRec(f, 0);
	for (uint32_t k = 0; k < n; k++) {
		uint8_t want[15];
		Pattern(want, sizeof want, k);
		ReadRecs(f, r, 1);
		wrong += __builtin_memcmp(r, want, sizeof r) != 0;
	}
	for (uint32_t i = 0; i < slots; i++)
		wrong += IndexSlot(i) != SlotValue(i);
	uint32_t again = TakeIndex();
	for (uint32_t i = 0; i < again; i++)
		wrong += IndexSlot(i) != 0;
	Print("index ");
	PrintNum(slots);
	Print(" again ");
	PrintNum(again);
	Print(" wrong ");
	PrintNum(wrong);
	Print(" cache ");
	PrintNum(CacheBytes());
	if (IndexInXms())
		Print(" xms");
	if (IndexInFile()) {
		Print(" file");
		PrintMatches("VXIDX*.TMP");
	}
	Print("\r\n");
	CloseRec(f);
}

struct Command {
	const char* name;
	void (*run)();
};

static const Command kCommands[] = {
	{"ARGS", Args},
	{"ENV", [] { Env(2); }},
	{"ENVIN", EnvIn},
	{"TALK", Talk},
	{"READ", [] { Read(false); }},
	{"READ1", [] { Read(true); }},
	{"FILES", Files},
	{"LONG", Long},
	{"FILL", Fill},
	{"HELD", Held},
	{"MIX", Mix},
	{"COUNT", Count},
	{"READS", Reads},
	{"LOOKUPS", Lookups},
	{"SHRINK", Shrink},
	{"ERASE", Erase},
	{"XMS", Xms},
	{"INDEX", Index},
};

int main(int argc, char** argv)
{
	StartProcess(argc, argv);
	AttachStdout(g_out);
	Text what;
	GetArg(1, what);
	for (const Command& c : kCommands)
		if (Is(what, c.name))
			c.run();
	CloseText(g_out);
	ExitProcess(0);
}
