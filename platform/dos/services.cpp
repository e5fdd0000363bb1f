/*
 * Fills a register block through Regs, sends it through Call to int 21h and takes any results from
 * the registers that come back. A read or write at an offset runs through DosMoveAt, which seeks
 * first and transfers second, since DOS moves bytes at the file's own position. Extended memory
 * goes through the driver entry kept in g_xms, so XmsFound must have succeeded before a move.
 */
#include "platform/dos/services.h"

#include "platform/os.h"

extern "C" {
uint16_t g_psp;
uint32_t g_xms;
}

static DosRegs Regs(uint16_t ax)
{
	DosRegs r = {};
	r.ax = ax;
	// Names and buffers are passed as near offsets, which DOS pairs with DS or ES, so both must
	// name the data segment.
	r.ds = r.es = DataSeg();
	return r;
}

static DosCode Call(DosRegs& r)
{
	// AX is an error code only after a failure; after a success it may be a handle or a count.
	return DosCall(&r) ? static_cast<DosCode>(r.ax) : kDosOk;
}

uint16_t DataSeg()
{
	uint16_t s;
	asm("movw %%ds, %0"
		: "=r"(s));
	return s;
}

DosCode DosOpen(const char* z, uint16_t* h)
{
	DosRegs r = Regs(0x3D00);
	r.dx = Near(z);
	DosCode e = Call(r);
	*h = r.ax;
	return e;
}

static DosCode Make(uint16_t ax, const char* z, uint16_t* h)
{
	DosRegs r = Regs(ax);
	r.dx = Near(z);
	DosCode e = Call(r);
	*h = r.ax;
	return e;
}

DosCode DosCreate(const char* z, uint16_t* h)
{
	return Make(0x3C00, z, h);
}

// Create new (5Bh): the create of a file that must not exist yet, which DOS
// refuses (80, "file exists") rather than empty one that does.
DosCode DosCreateNew(const char* z, uint16_t* h)
{
	return Make(0x5B00, z, h);
}

DosCode DosClose(uint16_t h)
{
	DosRegs r = Regs(0x3E00);
	r.bx = h;
	return Call(r);
}

DosCode DosDelete(const char* z)
{
	DosRegs r = Regs(0x4100);
	r.dx = Near(z);
	return Call(r);
}

static DosCode Seek(uint16_t h, uint8_t how, uint32_t off, uint32_t* pos)
{
	DosRegs r = Regs(static_cast<uint16_t>(0x4200 | how));
	r.bx = h;
	// CX takes the high half and DX the low: offset 12345h goes as CX 1, DX 2345h. The new
	// position comes back split the same way in DX:AX.
	r.cx = static_cast<uint16_t>(off >> 16);
	r.dx = static_cast<uint16_t>(off);
	DosCode e = Call(r);
	*pos = static_cast<uint32_t>(r.dx) << 16 | r.ax;
	return e;
}

static DosCode Transfer(uint16_t ah, uint16_t h, uint16_t seg, uint16_t buf,
	uint16_t n, uint16_t* done)
{
	DosRegs r = Regs(static_cast<uint16_t>(ah << 8));
	r.bx = h;
	r.cx = n;
	r.dx = buf;
	// Replaces the default segment for this call, as the buffer may lie outside the data segment.
	r.ds = seg;
	*done = 0;
	DosCode e = Call(r);
	// After a failure AX holds the error code, which must not pass for a byte count.
	if (e == 0)
		*done = r.ax;
	return e;
}

DosCode DosMoveAt(uint8_t ah, uint16_t h, uint32_t off, uint16_t seg,
	uint16_t buf, uint16_t n, uint16_t* done)
{
	uint32_t pos;
	*done = 0;
	if (off != kDosHere)
		if (DosCode e = Seek(h, 0, off, &pos))
			return e;
	return Transfer(ah, h, seg, buf, n, done);
}

DosCode DosReadAt(uint16_t h, uint32_t off, uint16_t seg, uint16_t buf,
	uint16_t n, uint16_t* got)
{
	return DosMoveAt(0x3F, h, off, seg, buf, n, got);
}

DosCode DosWriteAt(uint16_t h, uint32_t off, uint16_t seg, uint16_t buf,
	uint16_t n, uint16_t* put)
{
	return DosMoveAt(0x40, h, off, seg, buf, n, put);
}

DosCode DosWrite(uint16_t h, const void* buf, uint16_t n, uint16_t* put)
{
	return Transfer(0x40, h, DataSeg(), Near(buf), n, put);
}

DosCode DosSize(uint16_t h, uint32_t* size)
{
	// Leaves the file's position at the end, so a caller must seek before reading from elsewhere.
	return Seek(h, 2, 0, size);
}

DosCode DosIsDevice(uint16_t h, bool* dev)
{
	DosRegs r = Regs(0x4400);
	r.bx = h;
	DosCode e = Call(r);
	*dev = e == 0 && (r.dx & 0x80) != 0;
	return e;
}

DosCode DosTrueName(const char* z, char out[128])
{
	DosRegs r = Regs(0x6000);
	r.si = Near(z);
	r.di = Near(out);
	return Call(r);
}

DosCode DosAlloc(uint16_t paras, uint16_t* seg, uint16_t* most)
{
	DosRegs r = Regs(0x4800);
	r.bx = paras;
	DosCode e = Call(r);
	*seg = e == 0 ? r.ax : 0;
	*most = e == 0 ? paras : r.bx;
	return e;
}

uint8_t DosDriveName(uint8_t drive)
{
	DosRegs r = Regs(0x440E);
	r.bx = drive;
	return Call(r) == 0 ? static_cast<uint8_t>(r.ax) : 0;
}

[[noreturn]] void DosExit(int code)
{
	// DOS takes the exit status in AL, so only the low byte survives: 259 exits as 3.
	DosRegs r = Regs(static_cast<uint16_t>(0x4C00 | (code & 0xFF)));
	Call(r);
	for (;;) {
	}
}

bool XmsFound()
{
	// A zero entry is not remembered as an answer: the driver is looked for again on the next
	// call.
	if (g_xms == 0)
		g_xms = XmsEntry();
	return g_xms != 0;
}

// The move's block, as the driver reads it at DS:SI:
//   offset 0   4 bytes  length
//   offset 4   2 bytes  source handle
//   offset 6   4 bytes  source offset
//   offset 10  2 bytes  destination handle
//   offset 12  4 bytes  destination offset
struct XmsBlock {
	// Packed, or the compiler would align soff to offset 8 where the driver reads it at 6.
	uint32_t n;
	uint16_t sh;
	uint32_t soff;
	uint16_t dh;
	uint32_t doff;
} __attribute__((packed));

void XmsMove(uint16_t dh, uint32_t doff, uint16_t sh, uint32_t soff, uint32_t n)
{
	XmsBlock b = {n, sh, soff, dh, doff};
	// The low half is AX, 1 on success; the mask drops DX from the high half.
	if ((XmsCall(0x0B00, 0, &b) & 0xFFFF) != 1)
		Fatal(kXmsFailed, {kXmsMemory, dh == 0 ? kOpRead : kOpWrite});
}
