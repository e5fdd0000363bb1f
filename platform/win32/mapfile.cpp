// Files read where they lie on Windows (platform/records/raw.h's RawMap):
// each map a read-only view of a section of the file, whose handle the
// view keeps, and a handler of the in-page error that Windows raises when
// a mapped page cannot be read, as when the file's disk fails or its
// share goes: within a map, the run stops there with the short read of the
// map's file; anywhere else, the error goes on to whatever handles it.
// While a view of it is mapped, no other process can cut the file short.
#include <stddef.h>
#include <stdint.h>

#include "platform/hosted/maps.h"
#include "platform/os.h"
#include "platform/records/raw.h"
#include "platform/win32/rawfile.h"
#include "platform/win32/win.h"

namespace {

bool g_handling;

LONG CALLBACK OnInPage(EXCEPTION_POINTERS* e)
{
	const EXCEPTION_RECORD* r = e->ExceptionRecord;
	if (r->ExceptionCode != EXCEPTION_IN_PAGE_ERROR || r->NumberParameters < 2)
		return EXCEPTION_CONTINUE_SEARCH;
	if (const MapEntry* m = MapEntryAt(reinterpret_cast<const void*>(r->ExceptionInformation[1])))
		Fatal(kDosShortRead, m->fault);
	return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

const uint8_t* RawMap(int id, FileOff off, unsigned n, Where fault, DosCode* code)
{
	static const FileOff granularity = [] {
		SYSTEM_INFO si;
		GetSystemInfo(&si);
		return static_cast<FileOff>(si.dwAllocationGranularity);
	}();
	MapEntry* m = FreeMapEntry();
	*code = kDosNoMemory;
	if (!g_handling)
		g_handling = AddVectoredExceptionHandler(1, OnInPage) != nullptr;
	if (m == nullptr || n == 0 || !g_handling)
		return nullptr;
	HANDLE section = CreateFileMappingW(RawHandle(id), nullptr, PAGE_READONLY, 0, 0, nullptr);
	if (section == nullptr) {
		*code = LastCode();
		return nullptr;
	}
	FileOff from = off / granularity * granularity;
	size_t len = static_cast<size_t>(off - from) + n;
	void* p = MapViewOfFile(section, FILE_MAP_READ, static_cast<DWORD>(from >> 32), static_cast<DWORD>(from), len);
	if (p == nullptr)
		*code = LastCode();
	CloseHandle(section);
	if (p == nullptr)
		return nullptr;
	*m = {static_cast<uint8_t*>(p), len, fault};
	return m->base + (off - from);
}

void RawUnmap(const uint8_t* p, unsigned)
{
	if (MapEntry* m = MapEntryAt(p)) {
		UnmapViewOfFile(m->base);
		*m = {};
	}
}

DosCode RawHolds(int id, FileOff n)
{
	LARGE_INTEGER size;
	if (!GetFileSizeEx(RawHandle(id), &size))
		return LastCode();
	return static_cast<FileOff>(size.QuadPart) < n ? kDosShortRead : kDosOk;
}
