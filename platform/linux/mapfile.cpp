// Files read where they lie on Linux (platform/records/raw.h's RawMap):
// each map of a file's bytes read-only and private, its pages brought in
// at once, and a handler of SIGBUS, which Linux raises when a mapped page
// that the file has lost since is read: within a map, the run stops there
// with the short read of the map's file; anywhere else, the signal does
// what it would have done.
#include <cerrno>
#include <csignal>
#include <stdint.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/hosted/maps.h"
#include "platform/linux/error.h"
#include "platform/linux/rawfile.h"
#include "platform/os.h"
#include "platform/records/raw.h"

namespace {

bool g_handling;

void OnBus(int sig, siginfo_t* info, void*)
{
	if (const MapEntry* m = MapEntryAt(info->si_addr))
		Fatal(kDosShortRead, m->fault);
	// Not a map's: what the signal would have done, once this returns.
	signal(sig, SIG_DFL);
	raise(sig);
}

bool Handle()
{
	if (g_handling)
		return true;
	struct sigaction sa = {};
	sa.sa_sigaction = OnBus;
	sa.sa_flags = SA_SIGINFO;
	sigemptyset(&sa.sa_mask);
	g_handling = sigaction(SIGBUS, &sa, nullptr) == 0;
	return g_handling;
}

}  // namespace

const uint8_t* RawMap(int id, FileOff off, unsigned n, Where fault, DosCode* code)
{
	static const FileOff page = static_cast<FileOff>(sysconf(_SC_PAGESIZE));
	MapEntry* m = FreeMapEntry();
	*code = kDosNoMemory;
	if (m == nullptr || n == 0 || !Handle())
		return nullptr;
	FileOff from = off / page * page;
	size_t len = static_cast<size_t>(off - from) + n;
	void* p = mmap(nullptr, len, PROT_READ, MAP_PRIVATE | MAP_POPULATE, RawDescriptor(id),
		static_cast<off_t>(from));
	if (p == MAP_FAILED) {
		*code = DosError(errno, RawPathOf(id), false);
		return nullptr;
	}
	*m = {static_cast<uint8_t*>(p), len, fault};
	return m->base + (off - from);
}

// The map's base is the page that p lies in.
void RawUnmap(const uint8_t* p, unsigned)
{
	if (MapEntry* m = MapEntryAt(p)) {
		munmap(m->base, m->len);
		*m = {};
	}
}

DosCode RawHolds(int id, FileOff n)
{
	struct stat st;
	if (fstat(RawDescriptor(id), &st) != 0)
		return DosError(errno, RawPathOf(id), false);
	return static_cast<FileOff>(st.st_size) < n ? kDosShortRead : kDosOk;
}
