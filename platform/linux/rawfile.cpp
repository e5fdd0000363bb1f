// Raw files on Linux: descriptors, each with its resolved path, under the
// numbers the record layer knows them by. A closed file keeps its path
// until another open takes its number, for its delete.
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include "platform/hosted/flatblocks.h"
#include "platform/hosted/runfiles.h"
#include "platform/linux/create.h"
#include "platform/linux/error.h"
#include "platform/linux/kernelfs.h"
#include "platform/linux/path.h"
#include "platform/linux/rawfile.h"
#include "platform/linux/reader.h"
#include "platform/linux/runfiles.h"
#include "platform/linux/sysio.h"
#include "platform/linux/walk.h"
#include "platform/records/raw.h"
#include "platform/util/stopnote.h"
#include "platform/util/text.h"
#include "platform/util/where.h"

namespace {

struct RawFile {
	int fd = -1;
	std::string path;
	FileOff size = 0;  // at the open
	uid_t owner = 0;  // of the file opened to read
};

RawFile g_raw[kRunFiles];

// The code for a file that is not one to read records from, or 0: a pipe
// or a socket has no size to read to (a seek error), and a directory, a
// device or a file of the kernel's own, whose size says nothing of what it
// holds, is access denied, as a device is on DOS.
DosCode NotRegular(int fd, const struct stat& st)
{
	if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
		return kDosSeekError;
	if (!S_ISREG(st.st_mode))
		return kDosAccessDenied;
	struct statfs fs;
	if (fstatfs(fd, &fs) == 0 && KernelFs(fs.f_type))
		return kDosAccessDenied;
	return kDosOk;
}

// A log or configuration that standard output or error writes to
// (varnoxel 1 "" download.dat >>download.dat) would have the bulletin,
// the console or the runtime error line written into it: access denied,
// before a byte goes there.
DosCode Standard(int fd, const struct stat& st)
{
	int h = StandardHandleOf(st);
	if (h < 0)
		return kDosOk;
	if (h == STDOUT_FILENO)
		WithholdStopLine();
	if (h == STDERR_FILENO || WritesTo(STDERR_FILENO, st))
		WithholdStopConsole();
	close(fd);
	return kDosAccessDenied;
}

// The file that the handle at names, opened to read: through the handle
// itself, so that what opens is the file whose kind was checked, whatever
// stands at the path since. Without /proc, by its path, and only where
// that is still the same file.
int Reopen(int at, const struct stat& st, const std::string& path)
{
	int fd = TryOpen("/proc/self/fd/" + std::to_string(at), O_RDONLY);
	if (fd >= 0 || errno != ENOENT)
		return fd;
	struct stat now;
	if (stat("/proc/self/fd", &now) == 0) {
		errno = ENOENT;
		return -1;
	}
	fd = TryOpen(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
	if (fd >= 0 && (fstat(fd, &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino)) {
		close(fd);
		errno = EACCES;
		return -1;
	}
	return fd;
}

// The file's kind is known before it is opened: a device is never opened,
// whatever its opening would do.
RawFailure OpenToRead(RawFile& r, FileId* id)
{
	int at;
	struct stat st;
	if (DosCode e = FindToRead(r.path, ReaderAccount(), &at, &st))
		return {e, kOpOpen};
	DosCode code = NotRegular(at, st);
	int fd = code == kDosOk ? Reopen(at, st, r.path) : -1;
	if (code == kDosOk && fd < 0)
		code = DosError(errno, r.path, false);
	close(at);
	if (code != kDosOk)
		return {code, kOpOpen};
	if (fstat(fd, &st) != 0) {
		RawFailure f = {DosError(errno, r.path, false), kOpSize};
		close(fd);
		return f;
	}
	if (DosCode e = Standard(fd, st))
		return {e, kOpOpen};
	*id = IdOf(st);
	r.fd = fd;
	r.size = static_cast<FileOff>(st.st_size);
	r.owner = st.st_uid;
	return {kDosOk, kOpOpen};
}

// Under the rights of the account that a read is made for.
RawFailure Open(RawFile& r, FileId* id)
{
	DosCode e = TakeReader();
	RawFailure f = e == kDosOk ? OpenToRead(r, id) : RawFailure{e, kOpOpen};
	DropReader();
	return f;
}

RawFailure Create(RawFile& r, FileId* id)
{
	int fd;
	struct stat st;
	RawFailure f = CreateWorkFile(r.path, &fd, &st);
	if (f.code != kDosOk)
		return f;
	*id = IdOf(st);
	r.fd = fd;
	r.size = 0;
	return {kDosOk, kOpCreate};
}

}  // namespace

int FreeRaw()
{
	for (unsigned i = 0; i < kRunFiles; i++)
		if (g_raw[i].fd < 0)
			return static_cast<int>(i);
	return -1;
}

// The path is the only memory taken; running out of it is the failure of
// the open. The stop names the file by its Linux path.
RawFailure OpenRaw(int i, const Text& dos, bool create, FileCode file, FileId* id)
{
	OpCode op = create ? kOpCreate : kOpOpen;
	RawFile& r = g_raw[i];
	try {
		if (DosCode e = ResolvePath(dos, &r.path))
			return {e, op};
		NameFile(file, r.path.data(), static_cast<unsigned>(r.path.size()));
		return create ? Create(r, id) : Open(r, id);
	} catch (const std::bad_alloc&) {
		DropReader();
		return {kDosNoMemory, op};
	}
}

int RawDescriptor(int id)
{
	return g_raw[id].fd;
}

const std::string& RawPathOf(int id)
{
	return g_raw[id].path;
}

DosCode RawSize(int id, FileOff* size)
{
	*size = g_raw[id].size;
	return kDosOk;
}

DosCode RawRead(int id, FileOff off, uint8_t* buf, unsigned n, unsigned* got)
{
	size_t k;
	DosCode e = ReadAll(g_raw[id].fd, buf, n, static_cast<int64_t>(off), g_raw[id].path, &k);
	*got = static_cast<unsigned>(k);
	return e;
}

DosCode WriteAt(int id, FileOff off, const uint8_t* buf, unsigned n, unsigned* put)
{
	size_t k;
	DosCode e = WriteAll(g_raw[id].fd, buf, n, static_cast<int64_t>(off), g_raw[id].path, &k);
	*put = static_cast<unsigned>(k);
	return e;
}

void RawOwnerReads(int id)
{
	ReadAs(g_raw[id].owner);
}

DosCode RawClose(int id)
{
	RawFile& r = g_raw[id];
	int fd = r.fd;
	r.fd = -1;
	return CloseAll(fd, r.path);
}

DosCode RawDelete(int id)
{
	const std::string& path = g_raw[id].path;
	if (unlink(path.c_str()) != 0)
		return DosError(errno, path, true);
	return kDosOk;
}

// The name goes while the file's lock (create.h) is still held.
DosCode RawErase(int id, OpCode* op)
{
	RawFile& r = g_raw[id];
	struct stat held;
	DosCode e = kDosOk;
	*op = kOpDelete;
	if (fstat(r.fd, &held) != 0) {
		e = DosError(errno, r.path, false);
		*op = kOpSize;
	} else if (!Named(r.path, held)) {
		e = kDosFileNotFound;
	} else if (unlink(r.path.c_str()) != 0) {
		e = DosError(errno, r.path, true);
	}
	DosCode closed = RawClose(id);
	if (e == kDosOk && closed != kDosOk) {
		e = closed;
		*op = kOpClose;
	}
	return e;
}
