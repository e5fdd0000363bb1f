/*
 * Reads and writes fixed-size records through two near windows per open file, each a copy of a
 * cache block. Start works out how many whole records a block holds, and Win brings the block of a
 * position into a window. Written data moves in two steps, from window to slot by WriteBack and
 * from slot to disk by FlushSlots, so windows are synced before slots are flushed. Positions and
 * sizes are kept in bytes, while callers count in records.
 */
#include "platform/dos/cache.h"
#include "platform/dos/dos.h"
#include "platform/dos/names.h"
#include "platform/dos/recstate.h"
#include "platform/os.h"

RecState g_rec[kRecFiles];

static int Index(const RecFile& f)
{
	return RunFileAt(f.id).rec;
}

static RecState& State(const RecFile& f)
{
	return g_rec[Index(f)];
}

static void Start(RecFile& f, const Text& path, unsigned recsize,
    uint16_t file, bool create)
{
	uint16_t op = create ? kOpCreate : kOpOpen;
	int fi = 0;
	while (fi < static_cast<int>(kRecFiles) && g_rec[fi].open)
		fi++;
	if (fi == static_cast<int>(kRecFiles))
		Fatal(kDosTooManyOpen, {file, op});
	if (int e = CacheInit())
		Fatal(e, {file, op});
	// A block holds whole records, one at the least: a cache too small
	// for that is no cache.
	unsigned bytes = SlotBytes() < kBlockMax ? SlotBytes() : kBlockMax;
	if (recsize == 0 || recsize > bytes)
		Fatal(kDosNoMemory, {file, op});
	RecState& s = g_rec[fi];
	int id;
	if (int e = OpenRunFile(path, create, false, &s.handle, &id))
		Fatal(e, {file, op});
	s.open = true;
	s.reading = !create;
	s.tag = file;
	s.recsize = recsize;
	s.blockrecs = bytes / recsize;
	// Only whole records count: with 4096 bytes and records of 100, a block has 40 records and
	// 4000 bytes, and no record straddles two blocks.
	s.blockbytes = s.blockrecs * recsize;
	s.pos = s.size = s.reads = 0;
	// The windows are not unbound here: a reused entry relies on CloseRec having done it.
	s.last = 0;
	if (!create)
		if (int e = DosSize(s.handle, &s.size))
			Fatal(e, {file, kOpSize});
	s.ondisk = s.size;
	RunFileAt(id).open = true;
	RunFileAt(id).rec = static_cast<uint8_t>(fi);
	RunFileAt(id).tag = file;
	f.id = id;
}

uint32_t BlocksRead(RecFile& f)
{
	return State(f).reads;
}

void OpenRec(RecFile& f, const Text& path, unsigned recsize, uint16_t file)
{
	Start(f, path, recsize, file, false);
}

void CreateRec(RecFile& f, const Text& path, unsigned recsize, uint16_t file)
{
	Start(f, path, recsize, file, true);
}

RecNo RecCount(RecFile& f)
{
	RecState& s = State(f);
	// A partial record at the end is not counted: 250 bytes in records of 100 give 2.
	return s.size / s.recsize;
}

RecNo RecPos(RecFile& f)
{
	RecState& s = State(f);
	return s.pos / s.recsize;
}

bool RecEof(RecFile& f)
{
	RecState& s = State(f);
	return s.pos >= s.size;
}

void SeekRec(RecFile& f, RecNo k)
{
	RecState& s = State(f);
	// A position past what 32 bits hold is past the end of any DOS file.
	s.pos = k <= 0xFFFFFFFFu / s.recsize ? k * s.recsize : 0xFFFFFFFFu;
}

// Copies a written window back into its far block.
static void WriteBack(Window& w, unsigned bytes)
{
	if (!w.bound || !w.dirty)
		return;
	FarPut(SlotSeg(w.slot), 0, w.data, bytes);
	// The slot must be marked as well, or FlushSlots would not know that it has bytes for the
	// disk.
	MarkSlot(w.slot);
	w.dirty = false;
}

static void Unbind(Window& w, unsigned bytes)
{
	// The copy back comes before the unpinning, since a slot without a pin may be evicted and hold
	// another block.
	WriteBack(w, bytes);
	if (w.bound)
		Pin(w.slot, -1);
	w.bound = false;
}

static void Sync(RecState& s)
{
	for (Window& w : s.win)
		WriteBack(w, s.blockbytes);
}

// The window that holds block b, which becomes the latest access; the
// window of the access before stays.
static Window& Win(int fi, uint32_t b)
{
	RecState& s = g_rec[fi];
	Window& a = s.win[s.last];
	if (a.bound && a.block == b)
		return a;
	// The older of the two windows is given up, so a pointer into the latest one outlives one move
	// to another block, but not necessarily a second.
	uint8_t other = static_cast<uint8_t>(1 - s.last);
	Window& w = s.win[other];
	s.last = other;
	if (w.bound && w.block == b)
		return w;
	Unbind(w, s.blockbytes);
	int slot = Fetch(fi, b);
	FarGet(w.data, SlotSeg(slot), 0, s.blockbytes);
	// The pin keeps the slot in place for as long as the window may have to be copied back to it.
	Pin(slot, 1);
	w.bound = true;
	w.slot = static_cast<uint8_t>(slot);
	w.block = b;
	return w;
}

static bool Held(int fi)
{
	const RecState& s = g_rec[fi];
	return s.win[0].dirty || s.win[1].dirty || HoldsWrites(fi);
}

// A request for many records at once (the node configuration's) is read
// from the file as asked, and no byte beyond it.
static void ReadDirect(RecState& s, uint8_t* out, uint32_t want)
{
	uint32_t left = s.pos < s.size ? s.size - s.pos : 0;
	uint32_t take = want < left ? want : left;
	while (take > 0) {
		uint16_t n = static_cast<uint16_t>(take < 0x8000 ? take : 0x8000);
		uint16_t got;
		uint16_t buf = Near(out);
		if (int e = DosReadAt(s.handle, s.pos, DataSeg(), buf, n, &got))
			Fatal(e, {s.tag, kOpRead});
		s.pos += got;
		out += got;
		want -= got;
		take -= got;
		// A short read ends the loop, which would otherwise repeat for ever on reads of 0 bytes;
		// what is still wanted then stops the run below.
		if (got < n)
			break;
	}
	if (want > 0)
		Fatal(kDosShortRead, {s.tag, kOpRead});
}

void ReadRecs(RecFile& f, void* buf, unsigned n)
{
	int fi = Index(f);
	RecState& s = g_rec[fi];
	uint32_t want = n * s.recsize;
	uint8_t* out = static_cast<uint8_t*>(buf);
	// Held writes may not have reached the disk, so a direct read could return old bytes; such a
	// file is read through its windows.
	if (n > 1 && !Held(fi)) {
		ReadDirect(s, out, want);
		return;
	}
	while (want > 0) {
		if (s.pos >= s.size)
			Fatal(kDosShortRead, {s.tag, kOpRead});
		uint32_t b = s.pos / s.blockbytes;
		Window& w = Win(fi, b);
		if (s.pos >= s.size)
			Fatal(kDosShortRead, {s.tag, kOpRead});
		// With blocks of 4000 bytes, 200 bytes wanted at 7900 take 100 from offset 3900 of block
		// 1, then 100 from the start of block 2.
		uint32_t off = s.pos - b * s.blockbytes;
		uint32_t take = s.blockbytes - off;
		if (take > s.size - s.pos)
			take = s.size - s.pos;
		if (take > want)
			take = want;
		__builtin_memcpy(out, w.data + off, take);
		out += take;
		s.pos += take;
		want -= take;
	}
}

void WriteRecs(RecFile& f, const void* buf, unsigned n)
{
	int fi = Index(f);
	RecState& s = g_rec[fi];
	uint32_t left = n * s.recsize;
	const uint8_t* in = static_cast<const uint8_t*>(buf);
	while (left > 0) {
		uint32_t b = s.pos / s.blockbytes;
		// The block is fetched even when it will be overwritten, because WriteBack copies it whole
		// and must not lose the bytes around the new ones.
		Window& w = Win(fi, b);
		uint32_t off = s.pos - b * s.blockbytes;
		uint32_t take = s.blockbytes - off;
		if (take > left)
			take = left;
		__builtin_memcpy(w.data + off, in, take);
		w.dirty = true;
		in += take;
		s.pos += take;
		left -= take;
		if (s.pos > s.size)
			s.size = s.pos;
	}
}

// Leaves the file's position alone. The pointer is good only while its window keeps the block, and
// changes made through it need MarkWritten.
uint8_t* PeekRecs(RecFile& f, RecNo k, unsigned* run)
{
	int fi = Index(f);
	RecState& s = g_rec[fi];
	uint32_t b = k / s.blockrecs;
	Window& w = Win(fi, b);
	RecNo count = s.size / s.recsize;
	if (k >= count)
		Fatal(kDosShortRead, {s.tag, kOpRead});
	uint32_t first = k - b * s.blockrecs;
	// With 40 records a block and 90 in the file, k 85 is record 5 of block 2: 35 places remain
	// there, but *run is 5.
	uint32_t r = s.blockrecs - first;
	*run = r < count - k ? r : count - k;
	return w.data + first * s.recsize;
}

void MarkWritten(RecFile& f, const uint8_t* p)
{
	RecState& s = State(f);
	// A pointer whose window has since taken another block cannot be told apart, so this must be
	// called before further accesses move the windows.
	for (Window& w : s.win)
		if (w.bound && p >= w.data && p < w.data + s.blockbytes)
			w.dirty = true;
}

void FlushRec(RecFile& f)
{
	int fi = Index(f);
	RecState& s = g_rec[fi];
	Sync(s);
	if (int e = FlushSlots(fi))
		Fatal(e, {s.tag, kOpWrite});
}

void FlushAllRecs()
{
	for (unsigned fi = 0; fi < kRecFiles; fi++) {
		if (!g_rec[fi].open)
			continue;
		Sync(g_rec[fi]);
		// The result is dropped, so that a failure in one file does not keep the next from being
		// flushed.
		FlushSlots(static_cast<int>(fi));
	}
}

void CloseRec(RecFile& f)
{
	int fi = Index(f);
	RecState& s = g_rec[fi];
	// Flushing comes first because DropSlots forgets blocks without writing them; unbinding then
	// releases the pins.
	FlushRec(f);
	for (Window& w : s.win)
		Unbind(w, s.blockbytes);
	DropSlots(fi);
	s.open = false;
	RunFileAt(f.id).open = false;
	if (int e = DosClose(s.handle))
		Fatal(e, {s.tag, kOpClose});
}

void EraseRec(RecFile& f)
{
	RunFile& r = RunFileAt(f.id);
	// The name and tag stay in the run's file table after the close, so the delete can still use
	// them.
	if (r.open)
		CloseRec(f);
	if (int e = DosDelete(r.name))
		Fatal(e, {r.tag, kOpDelete});
}
