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

#include "platform/common/runfiles.h"
#include "platform/linux/create.h"
#include "platform/linux/error.h"
#include "platform/linux/kernelfs.h"
#include "platform/linux/path.h"
#include "platform/linux/runfiles.h"
#include "platform/linux/sysio.h"
#include "platform/records/flatblocks.h"
#include "platform/records/raw.h"
#include "platform/util/text.h"
#include "platform/util/where.h"

namespace {

struct RawFile {
	int fd = -1;
	std::string path;
	FileOff size = 0;  // at the open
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
	close(fd);
	return kDosAccessDenied;
}

RawFailure Open(RawFile& r, FileId* id)
{
	// Without waiting for a writer, should the path be a pipe.
	int fd = TryOpen(r.path, O_RDONLY | O_NONBLOCK);
	struct stat st;
	if (fd < 0 && errno == ENXIO && stat(r.path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
		return {kDosSeekError, kOpOpen};
	if (fd < 0)
		return {DosError(errno, r.path, false), kOpOpen};
	if (fstat(fd, &st) != 0)
		return {DosError(errno, r.path, false), kOpSize};
	if (DosCode code = NotRegular(fd, st))
		return {code, kOpOpen};
	if (DosCode code = Standard(fd, st))
		return {code, kOpOpen};
	*id = IdOf(st);
	r.fd = fd;
	r.size = static_cast<FileOff>(st.st_size);
	return {kDosOk, kOpOpen};
}

RawFailure Create(RawFile& r, FileId* id)
{
	int fd;
	if (DosCode e = CreateWorkFile(r.path, &fd))
		return {e, kOpCreate};
	struct stat st;
	if (fstat(fd, &st) != 0)
		return {DosError(errno, r.path, false), kOpSize};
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
// the open.
RawFailure OpenRaw(int i, const Text& dos, bool create, FileId* id)
{
	OpCode op = create ? kOpCreate : kOpOpen;
	RawFile& r = g_raw[i];
	try {
		if (DosCode e = ResolvePath(dos, &r.path))
			return {e, op};
		return create ? Create(r, id) : Open(r, id);
	} catch (const std::bad_alloc&) {
		return {kDosNoMemory, op};
	}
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
