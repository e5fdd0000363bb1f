/*
 * Turns a slot number into an address from the memory and shape given last, so UseFlatBlocks must
 * supply memory before a slot is used.
 */
#include "platform/hosted/flatblocks.h"

static uint8_t* g_mem;
static BlockShape g_shape;

void UseFlatBlocks(uint8_t* mem, const BlockShape& shape)
{
	g_mem = mem;
	g_shape = mem != nullptr ? shape : BlockShape{};
}

const BlockShape& FlatShape()
{
	return g_shape;
}

static uint8_t* Slot(unsigned s)
{
	// Widened before the multiplication: 65,536 slots of 64 KiB would wrap to 0 in 32 bits.
	return g_mem + static_cast<uint64_t>(s) * g_shape.bytes;
}

void ZeroBlock(unsigned s, unsigned from, unsigned n)
{
	__builtin_memset(Slot(s) + from, 0, n);
}

uint8_t* SlotWhere(unsigned s)
{
	return Slot(s);
}

uint8_t* TakeView(unsigned s)
{
	return Slot(s);
}

// Changes made through a view are already in the slot, so nothing is copied back.
void GiveView(unsigned, uint8_t*, unsigned, unsigned)
{
}

DosCode RawReadBlock(int id, FileOff off, unsigned s, unsigned n, unsigned* got)
{
	return RawRead(id, off, Slot(s), n, got);
}

DosCode RawWriteBlock(int id, FileOff off, unsigned s, unsigned n, unsigned* put)
{
	return WriteAt(id, off, Slot(s), n, put);
}
