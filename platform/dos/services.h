// The int 21h services the DOS platform uses, each a thin wrapper that
// returns 0 or the DOS error code from AX (DOS sets the carry flag on a
// failure), and those of an XMS driver. Buffers are near unless a segment
// is given.
#pragma once

#include <stdint.h>

#include "platform/util/where.h"

struct DosRegs {
	uint16_t ax, bx, cx, dx, si, di, ds, es;
};

extern "C" {
int DosCall(DosRegs* r);
void FarCopy(uint16_t dseg, uint16_t doff, uint16_t sseg, uint16_t soff, unsigned n);
void FarZero(uint16_t seg, uint16_t off, unsigned n);
uint8_t FarByte(uint16_t seg, uint16_t off);

// The XMS driver's entry (segment in the high half) from int 2Fh, or 0
// when none is installed; the far call to it, at g_xms, with AH the
// function, DX a handle or a size and DS:SI a block. It returns AX, with
// DX in the high half.
uint32_t XmsEntry();
uint32_t XmsCall(uint16_t ax, uint16_t dx, const void* si);
extern uint32_t g_xms;

// The segment of the program's PSP, set by the startup.
extern uint16_t g_psp;

// Points int 23h (a break) and int 24h (a critical error) at the run's own
// handlers (call.S), for the run's life.
void DosHandlers();

// What the break handler calls: the run's break stop, which returns only
// once the run is stopping already (process.cpp).
void BreakStop();
}

constexpr uint16_t kStdout = 1;
constexpr uint16_t kStderr = 2;

// The data segment, which is also the stack's and ES.
uint16_t DataSeg();

// The offset of p in the data segment.
inline uint16_t Near(const void* p)
{
	return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
}

inline void FarGet(void* dst, uint16_t seg, uint16_t off, unsigned n)
{
	FarCopy(DataSeg(), Near(dst), seg, off, n);
}

inline void FarPut(uint16_t seg, uint16_t off, const void* src, unsigned n)
{
	FarCopy(seg, off, DataSeg(), Near(src), n);
}

DosCode DosOpen(const char* z, uint16_t* h);  // for reading
DosCode DosCreate(const char* z, uint16_t* h);	// read and write, emptied
DosCode DosCreateNew(const char* z, uint16_t* h);  // read and write; fails where z exists
DosCode DosClose(uint16_t h);
DosCode DosDelete(const char* z);

// Seeks to off from the start and reads n bytes into seg:buf; *got is what
// DOS read, fewer at the end of the file.
DosCode DosReadAt(uint16_t h, uint32_t off, uint16_t seg, uint16_t buf,
	uint16_t n, uint16_t* got);
DosCode DosWriteAt(uint16_t h, uint32_t off, uint16_t seg, uint16_t buf,
	uint16_t n, uint16_t* put);
DosCode DosWrite(uint16_t h, const void* buf, uint16_t n, uint16_t* put);

// A read (ah 3Fh) or a write (40h) as above, at off, or where the file's
// position stands for off kDosHere.
constexpr uint32_t kDosHere = ~uint32_t{0};
DosCode DosMoveAt(uint8_t ah, uint16_t h, uint32_t off, uint16_t seg, uint16_t buf,
	uint16_t n, uint16_t* done);

// The size of the open file: a seek to its end.
DosCode DosSize(uint16_t h, uint32_t* size);

// Whether handle h is a character device rather than a file (IOCTL 4400h).
DosCode DosIsDevice(uint16_t h, bool* dev);

// The canonical name of the path z (int 21h 60h, TRUENAME): 128 bytes.
DosCode DosTrueName(const char* z, char out[128]);

// The letter DOS knows drive (1 for A:) by now, as a drive number, where
// one drive has two (int 21h 440Eh, the logical drive map): 0 where it
// has one, or where DOS does not say.
uint8_t DosDriveName(uint8_t drive);

// Allocates paras paragraphs; when DOS has fewer, fails with 8 and sets
// *most to the largest block it has.
DosCode DosAlloc(uint16_t paras, uint16_t* seg, uint16_t* most);

[[noreturn]] void DosExit(int code);

// Whether an XMS driver is installed; the calls below need one.
bool XmsFound();

// The largest block of extended memory free, in KB.
inline uint16_t XmsLargest()
{
	return static_cast<uint16_t>(XmsCall(0x0800, 0, nullptr));
}

// An extended memory block of kb KB: its handle, or 0 when there is not
// that much free.
inline uint16_t XmsAlloc(uint16_t kb)
{
	uint32_t r = XmsCall(0x0900, kb, nullptr);
	return static_cast<uint16_t>((r & 0xFFFF) == 1 ? r >> 16 : 0);
}

// Gives the block back; false where the driver refused.
inline bool XmsFree(uint16_t handle)
{
	return (XmsCall(0x0A00, handle, nullptr) & 0xFFFF) == 1;
}

// The address in conventional memory that a move names with handle 0.
inline uint32_t RealAddr(uint16_t seg, uint16_t off)
{
	return static_cast<uint32_t>(seg) << 16 | off;
}

// Moves n bytes, an even number (XMS 3.0 refuses an odd one), from soff
// of block sh to doff of dh. A move the driver refuses ends the run:
// kXmsFailed, as a read of extended memory where dh is 0, else a write.
void XmsMove(uint16_t dh, uint32_t doff, uint16_t sh, uint32_t soff, uint32_t n);
