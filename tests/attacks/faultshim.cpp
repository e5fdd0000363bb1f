// A fault-injecting shim over the system calls that the platform layer
// makes, preloaded into the program by the fault matrix test.
//
//   VARNOXEL_TRACE=FILE     appends one line per call:
//                           "INDEX OP FD RESULT PATH" (PATH for open, openat
//                           and unlink)
//   VARNOXEL_FAULT_AT=N     call N (from 1) fails ...
//   VARNOXEL_FAULT=E        ... with errno E, or "short" (a read or write that
//                           moves half the bytes), "eof" (a read that
//                           finds the end of the file) or "zero" (a write
//                           that stores nothing and reports no error)
//   VARNOXEL_STOP_BEFORE=N  the process stops itself (SIGSTOP) as call N
//                           is about to be made, ...
//   VARNOXEL_STOP_AFTER=N   ... or once call N has returned, so that a test
//                           acts while the run stands at a known point:
//                           another run beside it, or a kill
// Only calls made after the program's own code has started are counted:
// the dynamic loader's are not seen here.
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int g_trace = -1;
long g_at = 0;
char g_fault[32];  // plain storage: it is set before constructors of objects run
long g_count = 0;
long g_stop_before = 0, g_stop_after = 0;
bool g_ready = false;

template <typename F>
F Real(const char* name)
{
	return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

__attribute__((constructor)) void Init()
{
	const char* t = getenv("VARNOXEL_TRACE");
	if (t != nullptr)
		g_trace = Real<int (*)(const char*, int, ...)>("open")(t,
			O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
	const char* at = getenv("VARNOXEL_FAULT_AT");
	g_at = at ? atol(at) : 0;
	const char* f = getenv("VARNOXEL_FAULT");
	snprintf(g_fault, sizeof g_fault, "%s", f ? f : "");
	const char* before = getenv("VARNOXEL_STOP_BEFORE");
	g_stop_before = before ? atol(before) : 0;
	const char* after = getenv("VARNOXEL_STOP_AFTER");
	g_stop_after = after ? atol(after) : 0;
	g_ready = true;
}

// Called once call i has returned, before its caller sees it.
void Trace(long i, const char* op, int fd, long result, const char* path)
{
	if (i == g_stop_after)
		raise(SIGSTOP);
	if (g_trace < 0)
		return;
	char line[4200];
	int n = snprintf(line, sizeof line, "%ld %s %d %ld %s\n", i, op, fd, result,
		path ? path : "-");
	static auto w = Real<ssize_t (*)(int, const void*, size_t)>("write");
	if (n > 0 && w(g_trace, line, static_cast<size_t>(n)) < 0) {
	}
}

// Counts a call; true when this one is to fail, with errno set.
bool Hit(long* index)
{
	if (!g_ready)
		return false;
	*index = ++g_count;
	if (*index == g_stop_before)
		raise(SIGSTOP);
	if (*index != g_at || strcmp(g_fault, "short") == 0 || strcmp(g_fault, "eof") == 0 ||
		strcmp(g_fault, "zero") == 0)
		return false;
	errno = atoi(g_fault);
	return true;
}

bool Special(long index, const char* kind)
{
	return index == g_at && strcmp(g_fault, kind) == 0;
}

// The handles opened with O_PATH, by descriptor: they only name a file,
// for a walk along a path or a look at what a file is before it is opened,
// and read or write nothing, so neither their opens nor their status
// queries are counted.
constexpr int kNamers = 4096;
bool g_namer[kNamers];

bool Namer(int fd)
{
	return fd >= 0 && fd < kNamers && g_namer[fd];
}

// A file opened anew through the handle that names it (/proc/self/fd/N)
// is traced by the path of the file it is.
const char* Traced(const char* path, char* buf, size_t n)
{
	if (strncmp(path, "/proc/self/fd/", 14) != 0)
		return path;
	ssize_t k = readlink(path, buf, n - 1);
	if (k < 0)
		return path;
	buf[k] = '\0';
	return buf;
}

// An open relative to the directory dir (AT_FDCWD for open itself).
int Open(int dir, const char* path, int flags, mode_t mode)
{
	static auto real = Real<int (*)(int, const char*, int, ...)>("openat");
	if (flags & O_PATH) {
		int r = real(dir, path, flags, mode);
		if (r >= 0 && r < kNamers)
			g_namer[r] = true;
		return r;
	}
	char resolved[4096];
	const char* name = Traced(path, resolved, sizeof resolved);
	long i = 0;
	int r = Hit(&i) ? -1 : real(dir, path, flags, mode);
	int err = errno;
	if (i > 0)
		Trace(i, (flags & O_CREAT) ? "create" : "open", -1, r < 0 ? -err : r, name);
	errno = err;
	return r;
}

// A read or write of n bytes by call, which is given the count to move.
template <typename Call>
ssize_t Move(const char* op, bool reading, int fd, size_t n, Call call)
{
	long i = 0;
	ssize_t r;
	if (Hit(&i))
		r = -1;
	else if ((reading && Special(i, "eof")) || (!reading && Special(i, "zero")))
		r = 0;
	else
		r = call(Special(i, "short") && n > 1 ? n / 2 : n);
	int err = errno;
	if (i > 0)
		Trace(i, op, fd, r < 0 ? -err : r, nullptr);
	errno = err;
	return r;
}

}  // namespace

// The calls as the program makes them; each one counts, may fail, and is
// traced with its result (a negative errno on failure).
extern "C" {

int open(const char* path, int flags, ...)
{
	va_list ap;
	va_start(ap, flags);
	mode_t mode = (flags & O_CREAT) ? static_cast<mode_t>(va_arg(ap, int)) : 0;
	va_end(ap);
	return Open(AT_FDCWD, path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...)
{
	va_list ap;
	va_start(ap, flags);
	mode_t mode = (flags & O_CREAT) ? static_cast<mode_t>(va_arg(ap, int)) : 0;
	va_end(ap);
	return Open(dir, path, flags, mode);
}

ssize_t read(int fd, void* buf, size_t n)
{
	static auto real = Real<ssize_t (*)(int, void*, size_t)>("read");
	return Move("read", true, fd, n, [&](size_t k) { return real(fd, buf, k); });
}

ssize_t pread(int fd, void* buf, size_t n, off_t off)
{
	static auto real = Real<ssize_t (*)(int, void*, size_t, off_t)>("pread");
	return Move("read", true, fd, n, [&](size_t k) { return real(fd, buf, k, off); });
}

ssize_t write(int fd, const void* buf, size_t n)
{
	static auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
	return Move("write", false, fd, n, [&](size_t k) { return real(fd, buf, k); });
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t off)
{
	static auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
	return Move("write", false, fd, n, [&](size_t k) { return real(fd, buf, k, off); });
}

int close(int fd)
{
	static auto real = Real<int (*)(int)>("close");
	if (Namer(fd)) {
		g_namer[fd] = false;
		return real(fd);
	}
	long i = 0;
	int r = Hit(&i) ? -1 : real(fd);
	int err = errno;
	if (i > 0)
		Trace(i, "close", fd, r < 0 ? -err : r, nullptr);
	errno = err;
	return r;
}

int unlink(const char* path)
{
	static auto real = Real<int (*)(const char*)>("unlink");
	long i = 0;
	int r = Hit(&i) ? -1 : real(path);
	int err = errno;
	if (i > 0)
		Trace(i, "delete", -1, r < 0 ? -err : r, path);
	errno = err;
	return r;
}

// A map of a file's bytes; the anonymous memory that the program and its
// libraries take is not counted.
void* mmap(void* at, size_t n, int prot, int flags, int fd, off_t off)
{
	static auto real = Real<void* (*)(void*, size_t, int, int, int, off_t)>("mmap");
	if (fd < 0)
		return real(at, n, prot, flags, fd, off);
	long i = 0;
	void* r = Hit(&i) ? MAP_FAILED : real(at, n, prot, flags, fd, off);
	int err = errno;
	if (i > 0)
		Trace(i, "map", fd, r == MAP_FAILED ? -err : 0, nullptr);
	errno = err;
	return r;
}

int fstat(int fd, struct stat* st)
{
	static auto real = Real<int (*)(int, struct stat*)>("fstat");
	if (Namer(fd))
		return real(fd, st);
	long i = 0;
	int r = Hit(&i) ? -1 : real(fd, st);
	int err = errno;
	if (i > 0)
		Trace(i, "size", fd, r < 0 ? -err : r, nullptr);
	errno = err;
	return r;
}

}  // extern "C"
