#include "platform/posix/recfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/statfs.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/create.h"
#include "platform/posix/doserr.h"
#include "platform/posix/inputs.h"
#include "platform/posix/kernelfs.h"
#include "platform/posix/path.h"
#include "platform/posix/sysio.h"

// The work file's cache holds a tally of 100,000 names and more; a file
// opened for reading is read through, and needs a block besides the one
// being read only for the access before.
static constexpr size_t kSlots = 32;
static constexpr size_t kReadSlots = 2;
static constexpr size_t kBlockBytes = 64 * 1024;
static size_t g_slots = kSlots;
static size_t g_blockbytes = kBlockBytes;
static constexpr uint64_t kRecMax = 0xFFFFFFFF;

void SetCacheShape(size_t slots, size_t blockbytes)
{
	g_slots = std::max<size_t>(slots, 2);
	g_blockbytes = blockbytes;
}

void DefaultCacheShape()
{
	SetCacheShape(kSlots, kBlockBytes);
}

// The record files of the run: the configuration or the log, and the
// tally, with room to spare. A slot in use is open.
constexpr int kFiles = 4;
static PosixFile g_files[kFiles];

static PosixFile& F(RecFile& f)
{
	return g_files[f.id];
}

static int FreeSlot(Where where)
{
	for (int i = 0; i < kFiles; i++)
		if (g_files[i].fd < 0)
			return i;
	Fatal(kDosTooManyOpen, where);
}

static void Setup(RecFile& rf, int fd, const std::string& path, size_t recsize,
    size_t nslots, Where where)
{
	int id = FreeSlot(where);
	PosixFile& f = g_files[id];
	f.tag = where.file;
	f.path = path;
	f.recsize = recsize;
	f.blockrecs = std::max<size_t>(g_blockbytes / recsize, 1);
	f.blockbytes = f.blockrecs * recsize;
	f.pos = 0;
	f.clock = 0;
	f.nslots = nslots;
	f.reads = 0;
	// Left uninitialised, so that only the blocks in use become resident.
	f.mem.reset(new (std::nothrow) uint8_t[f.nslots * f.blockbytes]);
	f.slots.reset(new (std::nothrow) CacheSlot[f.nslots]);
	if (f.mem == nullptr || f.slots == nullptr)
		Fatal(kDosNoMemory, where);
	for (size_t i = 0; i < f.nslots; i++)
		f.slots[i].data = f.mem.get() + i * f.blockbytes;
	f.last = nullptr;
	f.fd = fd;
	rf.id = id;
}

// The code for a file that is not one to read records from, or 0: a pipe
// or a socket has no size to read to (a seek error), and a directory, a
// device or a file of the kernel's own, whose size says nothing of what it
// holds, is access denied, as a device is on DOS.
static int NotRegular(int fd, const struct stat& st)
{
	if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
		return kDosSeekError;
	if (!S_ISREG(st.st_mode))
		return kDosAccessDenied;
	struct statfs fs;
	if (fstatfs(fd, &fs) == 0 && KernelFs(fs.f_type))
		return kDosAccessDenied;
	return 0;
}

static void Open(RecFile& rf, const Text& dos, unsigned recsize, Where where)
{
	uint16_t tag = where.file;
	std::string path = Resolve(dos, where);
	// Without waiting for a writer, should the path be a pipe.
	int fd = TryOpen(path, O_RDONLY | O_NONBLOCK);
	struct stat st;
	if (fd < 0 && errno == ENXIO && stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
		Fatal(kDosSeekError, where);
	if (fd < 0)
		Fatal(DosError(errno, path, false), where);
	if (fstat(fd, &st) != 0)
		Fatal(DosError(errno, path, false), {tag, kOpSize});
	if (int code = NotRegular(fd, st))
		Fatal(code, where);
	RememberFile(st);
	Setup(rf, fd, path, recsize, kReadSlots, where);
	F(rf).size = F(rf).ondisk = static_cast<uint64_t>(st.st_size);
	F(rf).recs = F(rf).size / recsize;
}

static void Create(RecFile& rf, const Text& dos, unsigned recsize, Where where)
{
	uint16_t tag = where.file;
	std::string path = Resolve(dos, where);
	int fd = CreateWorkFile(path, where);
	struct stat st;
	if (fstat(fd, &st) != 0)
		Fatal(DosError(errno, path, false), {tag, kOpSize});
	RememberFile(st);
	Setup(rf, fd, path, recsize, g_slots, where);
	F(rf).size = F(rf).ondisk = F(rf).recs = 0;
}

// The paths are the only memory taken besides the cache; running out of
// it is the fatal stop of the operation that needed it.
void OpenRec(RecFile& rf, const Text& dos, unsigned recsize, uint16_t tag)
{
	try {
		Open(rf, dos, recsize, {tag, kOpOpen});
	} catch (const std::bad_alloc&) {
		Fatal(kDosNoMemory, {tag, kOpOpen});
	}
}

void CreateRec(RecFile& rf, const Text& dos, unsigned recsize, uint16_t tag)
{
	try {
		Create(rf, dos, recsize, {tag, kOpCreate});
	} catch (const std::bad_alloc&) {
		Fatal(kDosNoMemory, {tag, kOpCreate});
	}
}

// Record numbers are 32 bits, as on DOS, whose files stop short of 4 GB;
// a larger file counts as many records as a number holds.
RecNo RecCount(RecFile& rf)
{
	PosixFile& f = F(rf);
	return static_cast<RecNo>(std::min<uint64_t>(f.recs, kRecMax));
}

RecNo RecPos(RecFile& rf)
{
	PosixFile& f = F(rf);
	return static_cast<RecNo>(std::min<uint64_t>(f.pos / f.recsize, kRecMax));
}

bool RecEof(RecFile& rf)
{
	return F(rf).pos >= F(rf).size;
}

void SeekRec(RecFile& rf, RecNo k)
{
	F(rf).pos = static_cast<uint64_t>(k) * F(rf).recsize;
}

static void WriteBack(PosixFile& f, CacheSlot& s)
{
	uint64_t start = s.block * f.blockbytes;
	uint64_t end = std::min<uint64_t>(start + f.blockbytes, f.size);
	WriteFully(f.fd, s.data, end - start, static_cast<int64_t>(start),
	    {f.tag, kOpWrite}, f.path);
	f.ondisk = std::max(f.ondisk, end);
	s.dirty = false;
}

// The slot that holds block b, brought in from the file when needed. Bytes
// past the end of the file on disk are zero: anything written there since
// is held in a dirty slot, never only on disk.
//
// A full cache gives up the block used most recently, other than the one
// of the access before. Every lookup scans the tally from its first record,
// and every pass of the sort from the first too: for a file larger than
// the cache, the blocks that such a scan needs again first are the ones it
// read first, and the least recently used of them, which plain LRU would
// give up, is always the next one needed. So the cache keeps the file's
// first blocks, and a scan past them costs a read per block that does not
// fit, no more.
static CacheSlot& Slot(PosixFile& f, uint64_t b)
{
	if (f.last != nullptr && f.last->block == b) {
		f.last->stamp = ++f.clock;
		return *f.last;
	}
	CacheSlot* victim = nullptr;
	CacheSlot* unused = nullptr;
	for (size_t i = 0; i < f.nslots; i++) {
		CacheSlot& s = f.slots[i];
		if (s.used && s.block == b) {
			s.stamp = ++f.clock;
			f.last = &s;
			return s;
		}
		if (!s.used)
			unused = &s;
		else if (&s != f.last && (victim == nullptr || s.stamp > victim->stamp))
			victim = &s;
	}
	if (unused != nullptr)
		victim = unused;
	if (victim->used && victim->dirty)
		WriteBack(f, *victim);
	uint64_t start = b * f.blockbytes;
	size_t got = 0;
	if (start < f.ondisk) {
		size_t want = static_cast<size_t>(
		    std::min<uint64_t>(f.blockbytes, f.ondisk - start));
		got = ReadFully(f.fd, victim->data, want, static_cast<int64_t>(start),
		    {f.tag, kOpRead}, f.path);
		f.reads++;
		// The file shrank under the run: what it held is gone.
		if (got < want)
			Fatal(kDosShortRead, {f.tag, kOpRead});
	}
	memset(victim->data + got, 0, f.blockbytes - got);
	victim->block = b;
	victim->used = true;
	victim->dirty = false;
	victim->stamp = ++f.clock;
	f.last = victim;
	return *victim;
}

static bool Dirty(const PosixFile& f)
{
	for (size_t i = 0; i < f.nslots; i++)
		if (f.slots[i].used && f.slots[i].dirty)
			return true;
	return false;
}

void ReadRecs(RecFile& rf, void* buf, unsigned n)
{
	PosixFile& f = F(rf);
	uint64_t want = static_cast<uint64_t>(n) * f.recsize;
	uint8_t* out = static_cast<uint8_t*>(buf);
	// A request for many records at once (the node configuration's) is
	// read from the file as asked, and no byte beyond it.
	if (n > 1 && !Dirty(f)) {
		uint64_t left = f.pos < f.size ? f.size - f.pos : 0;
		size_t take = static_cast<size_t>(std::min(want, left));
		size_t got = ReadFully(f.fd, out, take, static_cast<int64_t>(f.pos),
		    {f.tag, kOpRead}, f.path);
		f.pos += got;
		if (got < want)
			Fatal(kDosShortRead, {f.tag, kOpRead});
		return;
	}
	while (want > 0) {
		if (f.pos >= f.size)
			Fatal(kDosShortRead, {f.tag, kOpRead});
		CacheSlot& s = Slot(f, f.pos / f.blockbytes);
		size_t off = static_cast<size_t>(f.pos % f.blockbytes);
		uint64_t avail = std::min<uint64_t>(f.blockbytes - off, f.size - f.pos);
		if (avail == 0)
			Fatal(kDosShortRead, {f.tag, kOpRead});
		size_t take = static_cast<size_t>(std::min(avail, want));
		memcpy(out, s.data + off, take);
		out += take;
		f.pos += take;
		want -= take;
	}
}

void WriteRecs(RecFile& rf, const void* buf, unsigned n)
{
	PosixFile& f = F(rf);
	uint64_t left = static_cast<uint64_t>(n) * f.recsize;
	if ((f.pos + left) / f.recsize > kRecMax)
		Fatal(kDosShortWrite, {f.tag, kOpWrite});
	const uint8_t* in = static_cast<const uint8_t*>(buf);
	while (left > 0) {
		CacheSlot& s = Slot(f, f.pos / f.blockbytes);
		size_t off = static_cast<size_t>(f.pos % f.blockbytes);
		size_t take = static_cast<size_t>(
		    std::min<uint64_t>(f.blockbytes - off, left));
		memcpy(s.data + off, in, take);
		s.dirty = true;
		in += take;
		f.pos += take;
		left -= take;
	}
	if (f.pos > f.size) {
		f.size = f.pos;
		f.recs = f.size / f.recsize;
	}
}

uint8_t* PeekRecs(RecFile& rf, RecNo k, unsigned* run)
{
	PosixFile& f = F(rf);
	// Within the block of the access before, as most peeks are, without
	// a division.
	uint64_t b = f.last != nullptr && k - f.last->block * f.blockrecs < f.blockrecs
	    ? f.last->block : k / f.blockrecs;
	CacheSlot& s = Slot(f, b);
	uint64_t first = k - b * f.blockrecs;
	*run = static_cast<unsigned>(std::min<uint64_t>(f.blockrecs - first, RecCount(rf) - k));
	return s.data + first * f.recsize;
}

static bool Holds(const PosixFile& f, const CacheSlot& s, const uint8_t* p)
{
	return s.used && p >= s.data && p < s.data + f.blockbytes;
}

void MarkWritten(RecFile& rf, const uint8_t* p)
{
	PosixFile& f = F(rf);
	if (f.last != nullptr && Holds(f, *f.last, p)) {
		f.last->dirty = true;
		return;
	}
	for (size_t i = 0; i < f.nslots; i++)
		if (Holds(f, f.slots[i], p))
			f.slots[i].dirty = true;
}

static void Flush(PosixFile& f)
{
	// In block order, so that a file extended by several blocks grows on
	// disk without holes.
	for (;;) {
		CacheSlot* next = nullptr;
		for (size_t i = 0; i < f.nslots; i++) {
			CacheSlot& s = f.slots[i];
			if (s.used && s.dirty && (next == nullptr || s.block < next->block))
				next = &s;
		}
		if (next == nullptr)
			return;
		WriteBack(f, *next);
	}
}

void FlushRec(RecFile& rf)
{
	Flush(F(rf));
}

void CloseRec(RecFile& rf)
{
	PosixFile& f = F(rf);
	Flush(f);
	CloseFully(f.fd, {f.tag, kOpClose}, f.path);
	f.fd = -1;
	f.mem.reset();
	f.slots.reset();
	f.last = nullptr;
}

void EraseRec(RecFile& rf)
{
	PosixFile& f = F(rf);
	if (unlink(f.path.c_str()) != 0)
		Fatal(DosError(errno, f.path, true), {f.tag, kOpDelete});
	rf.id = -1;
}

bool HoldsWrites(RecFile& rf)
{
	return Dirty(F(rf));
}

uint64_t BlocksRead(RecFile& rf)
{
	return F(rf).reads;
}

void WriteBackAll()
{
	for (PosixFile& file : g_files) {
		PosixFile* f = &file;
		if (f->fd < 0)
			continue;
		for (size_t i = 0; i < f->nslots; i++) {
			CacheSlot& s = f->slots[i];
			if (!s.used || !s.dirty)
				continue;
			uint64_t start = s.block * f->blockbytes;
			uint64_t end = std::min<uint64_t>(start + f->blockbytes, f->size);
			if (!TryWrite(f->fd, s.data, end - start, static_cast<int64_t>(start)))
				break;
		}
	}
}
