// Raw files on Linux: descriptors, each with its resolved path, under the
// numbers the record layer knows them by. A closed file keeps its path
// until another open takes its number, for its delete.
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include "platform/linux/create.h"
#include "platform/linux/error.h"
#include "platform/linux/kernelfs.h"
#include "platform/linux/path.h"
#include "platform/linux/runfiles.h"
#include "platform/linux/sysio.h"
#include "platform/records/flatblocks.h"

namespace {

struct RawFile {
	int fd = -1;
	std::string path;
	FileOff size = 0;	// at the open
};

RawFile g_raw[kRunFiles];

// The code for a file that is not one to read records from, or 0: a pipe
// or a socket has no size to read to (a seek error), and a directory, a
// device or a file of the kernel's own, whose size says nothing of what it
// holds, is access denied, as a device is on DOS.
int NotRegular(int fd, const struct stat& st)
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

// A log or configuration that standard output or error writes to
// (varnoxel 1 "" download.dat >>download.dat) would have the bulletin,
// the console or the runtime error line written into it: access denied,
// before a byte goes there.
int Standard(int fd, const struct stat& st)
{
	int h = StandardHandleOf(st);
	if (h < 0)
		return 0;
	if (h == STDOUT_FILENO)
		WithholdStopLine();
	close(fd);
	return kDosAccessDenied;
}

int Open(RawFile& r, FileId* id, uint16_t* op)
{
	// Without waiting for a writer, should the path be a pipe.
	int fd = TryOpen(r.path, O_RDONLY | O_NONBLOCK);
	struct stat st;
	if (fd < 0 && errno == ENXIO && stat(r.path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
		return kDosSeekError;
	if (fd < 0)
		return DosError(errno, r.path, false);
	if (fstat(fd, &st) != 0) {
		*op = kOpSize;
		return DosError(errno, r.path, false);
	}
	if (int code = NotRegular(fd, st))
		return code;
	if (int code = Standard(fd, st))
		return code;
	*id = IdOf(st);
	r.fd = fd;
	r.size = static_cast<FileOff>(st.st_size);
	return 0;
}

int Create(RawFile& r, FileId* id, uint16_t* op)
{
	int fd;
	if (int e = CreateWorkFile(r.path, &fd))
		return e;
	struct stat st;
	if (fstat(fd, &st) != 0) {
		*op = kOpSize;
		return DosError(errno, r.path, false);
	}
	*id = IdOf(st);
	r.fd = fd;
	r.size = 0;
	return 0;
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
int OpenRaw(int i, const Text& dos, bool create, FileId* id, uint16_t* op)
{
	RawFile& r = g_raw[i];
	try {
		if (int e = ResolvePath(dos, &r.path))
			return e;
		return create ? Create(r, id, op) : Open(r, id, op);
	} catch (const std::bad_alloc&) {
		return kDosNoMemory;
	}
}

int RawSize(int id, FileOff* size)
{
	*size = g_raw[id].size;
	return 0;
}

int RawRead(int id, FileOff off, uint8_t* buf, unsigned n, unsigned* got)
{
	size_t k;
	int e = ReadAll(g_raw[id].fd, buf, n, static_cast<int64_t>(off), g_raw[id].path, &k);
	*got = static_cast<unsigned>(k);
	return e;
}

int WriteAt(int id, FileOff off, const uint8_t* buf, unsigned n, unsigned* put)
{
	size_t k;
	int e = WriteAll(g_raw[id].fd, buf, n, static_cast<int64_t>(off), g_raw[id].path, &k);
	*put = static_cast<unsigned>(k);
	return e;
}

int RawClose(int id)
{
	RawFile& r = g_raw[id];
	int fd = r.fd;
	r.fd = -1;
	return CloseAll(fd, r.path);
}

int RawDelete(int id)
{
	const std::string& path = g_raw[id].path;
	if (unlink(path.c_str()) != 0)
		return DosError(errno, path, true);
	return 0;
}
