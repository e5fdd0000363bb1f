// The record files of platform/os.h over the cache
// (platform/records/cache.h), for every system.
#include <stdint.h>

#include "platform/os.h"
#include "platform/records/cache.h"
#include "platform/records/mapped.h"
#include "platform/records/raw.h"
#include "platform/records/records_test_helper.h"
#include "platform/records/writeback.h"
#include "platform/util/check.h"
#include "platform/util/stopnote.h"

// Record numbers are 32 bits, as on DOS, whose files stop short of 4 GB;
// a larger file counts as many records as a number holds.
constexpr RecNo kRecMax = 0xFFFFFFFF;

// The state of the file f names, open or closed since. Out of line on
// DOS, where a copy of the cache's call in every operation costs more code
// than a call of this; elsewhere the optimiser inlines both.
#if defined(VARNOXEL_DOS)
__attribute__((noinline))
#endif
static RecState&
Named(RecFile& f)
{
	VX_ASSERT(f.id >= 0 && static_cast<unsigned>(f.id) < kRecFiles, "os.h: a RecFile that an open or a create set");
	return FileState(f.id);
}

static RecState& State(RecFile& f)
{
	RecState& s = Named(f);
	VX_ASSERT(s.open, "os.h: an operation on a record file that is open");
	return s;
}

static int FreeState()
{
	for (unsigned i = 0; i < FilesMax(); i++)
		if (!FileState(static_cast<int>(i)).open)
			return static_cast<int>(i);
	return -1;
}

// Until the system has its own name for the file, the stop names it by
// the path given, which stays while the open is made.
static void Start(RecFile& rf, const Text& path, unsigned recsize, FileCode file, bool create)
{
	OpCode op = create ? kOpCreate : kOpOpen;
	NameFile(file, path.c, path.len);
	// Memory for the cache is the run's own, whichever file's open first
	// asks for it: the stop names the memory, not the file.
	if (DosCode e = ReadyCache(recsize))
		Fatal(e, {kMemoryFile, kOpTake});
	int fi = FreeState();
	if (fi < 0)
		Fatal(kDosTooManyOpen, {file, op});
	// A block holds whole records, one at the least: a cache too small
	// for that is no cache.
	if (recsize == 0 || recsize > BlockBytes())
		Fatal(kDosNoMemory, {kMemoryFile, kOpTake});
	int raw;
	RawFailure failed = RawOpen(path, create, file, &raw);
	if (failed.code == kDosNoMemory)
		Fatal(kDosNoMemory, {kMemoryFile, kOpTake});
	if (failed.code != kDosOk)
		Fatal(failed.code, {file, failed.op});
	FileOff size = 0;
	if (!create)
		if (DosCode e = RawSize(raw, &size))
			Fatal(e, {file, kOpSize});
	// Records that no record number could name, which a count of them
	// would take minutes to reach (DOS's files stop short of them).
	if (size / recsize > kRecMax)
		Fatal(kTooManyRecords, {file, kOpOpen});
	RecState& f = FileState(fi);
	f = {};
	f.open = true;
	f.reading = !create;
	f.raw = raw;
	f.filecode = file;
	f.recsize = recsize;
	f.blockrecs = BlockBytes() / recsize;
	f.blockbytes = f.blockrecs * recsize;
	f.size = f.ondisk = size;
	f.recs = size / recsize;
	f.seekmax = kOffMax / recsize;
	rf.id = fi;
	if (create)
		StartInMemory(fi);
}

void OpenRec(RecFile& f, const Text& path, unsigned recsize, FileCode file)
{
	Start(f, path, recsize, file, false);
}

void CreateRec(RecFile& f, const Text& path, unsigned recsize, FileCode file)
{
	Start(f, path, recsize, file, true);
}

RecNo RecCount(RecFile& rf)
{
	RecState& f = State(rf);
	return f.recs < kRecMax ? static_cast<RecNo>(f.recs) : kRecMax;
}

RecNo RecPos(RecFile& rf)
{
	RecState& f = State(rf);
	FileOff k = f.pos / f.recsize;
	return k < kRecMax ? static_cast<RecNo>(k) : kRecMax;
}

bool RecEof(RecFile& rf)
{
	RecState& f = State(rf);
	if (f.pos < f.size)
		return false;
	if (kRawMaps && f.reading)
		EndMapped(rf.id);
	return true;
}

// A position past what an offset holds is past the end of any file.
void SeekRec(RecFile& rf, RecNo k)
{
	RecState& f = State(rf);
	f.pos = k <= f.seekmax ? static_cast<FileOff>(k) * f.recsize : kOffMax;
}

// A request for many records at once (the node configuration's) is read
// from the file as asked, and no byte beyond it.
static void ReadDirect(RecState& f, uint8_t* out, FileOff want)
{
	FileOff left = f.pos < f.size ? f.size - f.pos : 0;
	unsigned take = static_cast<unsigned>(want < left ? want : left);
	unsigned got;
	if (DosCode e = RawRead(f.raw, f.pos, out, take, &got))
		Fatal(e, {f.filecode, kOpRead});
	f.pos += got;
	if (got < want)
		Fatal(kDosShortRead, {f.filecode, kOpRead});
}

void ReadRecs(RecFile& rf, void* buf, unsigned n)
{
	RecState& f = State(rf);
	VX_ASSERT(buf != nullptr || n == 0, "os.h: ReadRecs reads into a buffer");
	FileOff want = static_cast<FileOff>(n) * f.recsize;
	uint8_t* out = static_cast<uint8_t*>(buf);
	if (n > 1 && !AnyDirty(rf.id)) {
		ReadDirect(f, out, want);
		return;
	}
	while (want > 0) {
		if (f.pos >= f.size)
			Fatal(kDosShortRead, {f.filecode, kOpRead});
		FileOff b = f.pos / f.blockbytes;
		View& v = Access(rf.id, b);
		unsigned off = static_cast<unsigned>(f.pos - b * f.blockbytes);
		FileOff take = f.blockbytes - off;
		if (take > f.size - f.pos)
			take = f.size - f.pos;
		if (take > want)
			take = want;
		__builtin_memcpy(out, v.p + off, static_cast<unsigned>(take));
		out += take;
		f.pos += take;
		want -= take;
	}
}

// An append of a file in memory to the block that holds its end, where it
// lies, marked by the block's bit (cache rule 10): the tally's new names.
// A created file's size is always whole records.
static bool AppendInMemory(RecState& f, const uint8_t* in, unsigned n)
{
	FileOff start = static_cast<FileOff>(f.endblock) * f.blockbytes;
	unsigned bytes = n * f.recsize;
	if (f.endat == nullptr || f.pos != f.size || f.pos - start + bytes > f.blockbytes || f.recs + n > kRecMax)
		return false;
	VX_ASSERT(f.pos >= start && f.size == f.recs * f.recsize, "cache rule 6");
	__builtin_memcpy(f.endat + (f.pos - start), in, bytes);
	f.dirty[f.endblock] = 1;
	f.pos += bytes;
	f.size = f.pos;
	f.recs += n;
	NearInMemory(f);
	return true;
}

void WriteRecs(RecFile& rf, const void* buf, unsigned n)
{
	RecState& f = State(rf);
	VX_ASSERT(buf != nullptr || n == 0, "os.h: WriteRecs writes from a buffer");
	if (kTableBlocks != 0 && f.inmemory && AppendInMemory(f, static_cast<const uint8_t*>(buf), n))
		return;
	FileOff left = static_cast<FileOff>(n) * f.recsize;
	if (left > kOffMax - f.pos || (f.pos + left) / f.recsize > kRecMax)
		Fatal(kDosShortWrite, {f.filecode, kOpWrite});
	const uint8_t* in = static_cast<const uint8_t*>(buf);
	while (left > 0) {
		FileOff b = f.pos / f.blockbytes;
		View& v = Access(rf.id, b);
		unsigned off = static_cast<unsigned>(f.pos - b * f.blockbytes);
		FileOff take = f.blockbytes - off;
		if (take > left)
			take = left;
		__builtin_memcpy(v.p + off, in, static_cast<unsigned>(take));
		MarkView(v, off, static_cast<unsigned>(take));
		in += take;
		f.pos += take;
		left -= take;
		// Before the next block is fetched, whose eviction may stop the
		// run: the stop writes back what was written up to here.
		if (f.pos > f.size) {
			f.size = f.pos;
			f.recs = f.size / f.recsize;
			NearInMemory(f);
		}
		if (kTableBlocks != 0 && f.inmemory && f.pos == f.size) {
			f.endblock = static_cast<uint32_t>(b);
			f.endat = v.p;
		}
	}
	VX_ASSERT(f.ondisk <= f.size && f.recs == f.size / f.recsize, "cache rule 6");
}

// A peek that a file in memory does not answer: through the cache, its
// views and its blocks; out of line where files lie in memory, so that the
// answer from memory takes no more than it needs, and in line on DOS,
// whose every peek comes here.
#if !defined(VARNOXEL_DOS)
__attribute__((noinline))
#endif
static uint8_t*
PeekThroughCache(RecFile& rf, RecNo k, unsigned* run)
{
	RecState& f = State(rf);
	RecNo count = RecCount(rf);
	if (k >= count)
		Fatal(kDosShortRead, {f.filecode, kOpRead});
	if (kRawMaps && f.reading)
		if (uint8_t* p = PeekMapped(rf.id, k, run))
			return p;
	// Within the block of the access before, as most peeks are, without
	// a division.
	const View& a = f.views[f.last];
	FileOff b = a.bound && k - a.block * f.blockrecs < f.blockrecs ? a.block : k / f.blockrecs;
	View& v = Access(rf.id, b);
	if (kTableBlocks != 0 && f.inmemory)
		SeenInMemory(f, static_cast<uint32_t>(b), v.p);
	unsigned first = static_cast<unsigned>(k - b * f.blockrecs);
	unsigned r = f.blockrecs - first;
	*run = r < count - k ? r : count - k;
	return v.p + first * f.recsize;
}

uint8_t* PeekRecs(RecFile& rf, RecNo k, unsigned* run)
{
	RecState& f = State(rf);
	VX_ASSERT(run != nullptr, "os.h: PeekRecs sets *run");
	// A file in memory: the block's address in its table, and no view.
	if (kTableBlocks != 0)
		if (uint8_t* p = PeekInMemory(f, k, run))
			return p;
	return PeekThroughCache(rf, k, run);
}

void HintRec(RecFile& rf, RecNo k)
{
	RecState& f = State(rf);
	if (kTableBlocks != 0 && f.inmemory) {
		uint32_t b;
		if (const uint8_t* p = InMemoryAt(f, k, &b))
			__builtin_prefetch(p);
		return;
	}
	if (k >= f.recs)
		return;
	if (const uint8_t* p = Resident(rf.id, k))
		__builtin_prefetch(p);
}

void MarkWritten(RecFile& rf, const uint8_t* p)
{
	RecState& f = State(rf);
	if (kTableBlocks != 0 && f.inmemory && MarkInMemory(f, p))
		return;
	bool marked = false;
	for (View& v : f.views)
		if (v.bound && p >= v.p && p < v.p + f.blockbytes) {
			unsigned at = static_cast<unsigned>(p - v.p) / f.recsize * f.recsize;
			MarkView(v, at, f.recsize);
			marked = true;
		}
	VX_ASSERT(marked, "os.h: MarkWritten points into a record that PeekRecs gave, still good");
	static_cast<void>(marked);
}

void FlushRec(RecFile& rf)
{
	if (DosCode e = FlushFile(rf.id))
		Fatal(e, {State(rf).filecode, kOpWrite});
}

void CloseRec(RecFile& rf)
{
	RecState& f = State(rf);
	FlushRec(rf);
	DropFile(rf.id);
	if (kRawMaps && f.reading)
		DropMapped(rf.id);
	f.open = false;
	if (DosCode e = RawClose(f.raw))
		Fatal(e, {f.filecode, kOpClose});
}

// The state keeps the file's name after its close, until another open.
void EraseRec(RecFile& rf)
{
	RecState& f = Named(rf);
	OpCode op = kOpDelete;
	DosCode e;
#if defined(VARNOXEL_DOS)
	// One run at a time on DOS: no other takes the name between the close
	// and the delete, and the pair costs less code there than an erase.
	if (f.open)
		CloseRec(rf);
	e = RawDelete(f.raw);
#else
	if (f.open) {
		FlushRec(rf);
		DropFile(rf.id);
		f.open = false;
		e = RawErase(f.raw, &op);
	} else {
		e = RawDelete(f.raw);
	}
#endif
	if (e != kDosOk)
		Fatal(e, {f.filecode, op});
}

#if !defined(VARNOXEL_DOS)
void ReadAsOwnerOf(RecFile& rf)
{
	RawOwnerReads(State(rf).raw);
}
#endif

bool HoldsWrites(RecFile& f)
{
	return AnyDirty(f.id);
}

uint32_t BlocksRead(RecFile& f)
{
	return Named(f).reads;
}
