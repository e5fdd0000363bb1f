#include "platform/recfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/statfs.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/create.h"
#include "platform/doserr.h"
#include "platform/inputs.h"
#include "platform/kernelfs.h"
#include "platform/sysio.h"

static size_t g_slots = 16;
static size_t g_blockbytes = 64 * 1024;

void SetCacheShape(size_t slots, size_t blockbytes)
{
	g_slots = std::max<size_t>(slots, 2);
	g_blockbytes = blockbytes;
}

// The record files open now, for the fatal stop's write-back.
static RecFile* g_open[4];

static void Register(RecFile* f)
{
	for (RecFile*& slot : g_open)
		if (slot == nullptr || slot == f) {
			slot = f;
			return;
		}
}

static void Unregister(RecFile* f)
{
	for (RecFile*& slot : g_open)
		if (slot == f)
			slot = nullptr;
}

static void Setup(RecFile& f, int fd, const std::string& path, size_t recsize,
    Where where)
{
	f.fd = fd;
	f.tag = where.file;
	f.path = path;
	f.recsize = recsize;
	f.blockrecs = std::max<size_t>(g_blockbytes / recsize, 1);
	f.blockbytes = f.blockrecs * recsize;
	f.pos = 0;
	f.clock = 0;
	f.nslots = g_slots;
	// Left uninitialised, so that only the blocks in use become resident.
	f.mem.reset(new (std::nothrow) uint8_t[f.nslots * f.blockbytes]);
	f.slots.reset(new (std::nothrow) CacheSlot[f.nslots]);
	if (f.mem == nullptr || f.slots == nullptr)
		Fatal(kDosNoMemory, where);
	for (size_t i = 0; i < f.nslots; i++)
		f.slots[i].data = f.mem.get() + i * f.blockbytes;
	f.last = nullptr;
	Register(&f);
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

void OpenRec(RecFile& f, const std::string& dos, size_t recsize, uint16_t tag)
{
	Where where = {tag, kOpOpen};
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
	Setup(f, fd, path, recsize, where);
	f.size = f.ondisk = static_cast<uint64_t>(st.st_size);
}

void CreateRec(RecFile& f, const std::string& dos, size_t recsize, uint16_t tag)
{
	Where where = {tag, kOpCreate};
	std::string path = Resolve(dos, where);
	int fd = CreateWorkFile(path, where);
	struct stat st;
	if (fstat(fd, &st) != 0)
		Fatal(DosError(errno, path, false), {tag, kOpSize});
	RememberFile(st);
	Setup(f, fd, path, recsize, where);
	f.size = f.ondisk = 0;
}

uint64_t RecCount(const RecFile& f)
{
	return f.size / f.recsize;
}

uint64_t RecPos(const RecFile& f)
{
	return f.pos / f.recsize;
}

bool RecEof(const RecFile& f)
{
	return f.pos >= f.size;
}

void SeekRec(RecFile& f, uint64_t k)
{
	f.pos = k * f.recsize;
}

static void WriteBack(RecFile& f, CacheSlot& s)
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
static CacheSlot& Slot(RecFile& f, uint64_t b)
{
	if (f.last != nullptr && f.last->block == b) {
		f.last->stamp = ++f.clock;
		return *f.last;
	}
	CacheSlot* victim = &f.slots[0];
	for (size_t i = 0; i < f.nslots; i++) {
		CacheSlot& s = f.slots[i];
		if (s.used && s.block == b) {
			s.stamp = ++f.clock;
			f.last = &s;
			return s;
		}
		if (!s.used || (victim->used && s.stamp < victim->stamp))
			victim = &s;
	}
	if (victim->used && victim->dirty)
		WriteBack(f, *victim);
	uint64_t start = b * f.blockbytes;
	size_t got = 0;
	if (start < f.ondisk) {
		size_t want = static_cast<size_t>(
		    std::min<uint64_t>(f.blockbytes, f.ondisk - start));
		got = ReadFully(f.fd, victim->data, want, static_cast<int64_t>(start),
		    {f.tag, kOpRead}, f.path);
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

static bool Dirty(const RecFile& f)
{
	for (size_t i = 0; i < f.nslots; i++)
		if (f.slots[i].used && f.slots[i].dirty)
			return true;
	return false;
}

void ReadRecs(RecFile& f, void* buf, size_t n)
{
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

void WriteRecs(RecFile& f, const void* buf, size_t n)
{
	uint64_t left = static_cast<uint64_t>(n) * f.recsize;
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
		f.size = std::max(f.size, f.pos);
	}
}

uint8_t* PeekRecs(RecFile& f, uint64_t k, uint64_t* run)
{
	uint64_t b = k / f.blockrecs;
	CacheSlot& s = Slot(f, b);
	uint64_t first = k - b * f.blockrecs;
	*run = std::min<uint64_t>(f.blockrecs - first, RecCount(f) - k);
	return s.data + first * f.recsize;
}

static bool Holds(const RecFile& f, const CacheSlot& s, const uint8_t* p)
{
	return s.used && p >= s.data && p < s.data + f.blockbytes;
}

void MarkWritten(RecFile& f, const uint8_t* p)
{
	if (f.last != nullptr && Holds(f, *f.last, p)) {
		f.last->dirty = true;
		return;
	}
	for (size_t i = 0; i < f.nslots; i++)
		if (Holds(f, f.slots[i], p))
			f.slots[i].dirty = true;
}

void FlushRec(RecFile& f)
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

void CloseRec(RecFile& f)
{
	FlushRec(f);
	CloseFully(f.fd, {f.tag, kOpClose}, f.path);
	Unregister(&f);
	f.fd = -1;
	f.mem.reset();
	f.slots.reset();
	f.last = nullptr;
}

void EraseFile(const std::string& path, uint16_t tag)
{
	if (unlink(path.c_str()) != 0)
		Fatal(DosError(errno, path, true), {tag, kOpDelete});
}

void WriteBackAll()
{
	for (RecFile* f : g_open) {
		if (f == nullptr)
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
