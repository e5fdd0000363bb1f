// Raw files on Windows (platform/records/raw.h): handles, each with its
// Windows path for the delete after its close, under the numbers the
// record layer knows them by; every read and write at its offset through
// OVERLAPPED.
#include <stdint.h>

#include "platform/hosted/runfiles.h"
#include "platform/os.h"
#include "platform/hosted/flatblocks.h"
#include "platform/records/raw.h"
#include "platform/util/stopnote.h"
#include "platform/win32/rawfile.h"
#include "platform/win32/win.h"

namespace {

struct RawFile {
	HANDLE h;
	bool open;
	bool work;  // created, with the right to delete it through h
	WidePath path;
};

RawFile g_raw[kRunFiles];

// The failure for a file that is not one to read records from, or none: a
// pipe has no size to read to (a seek error, as on Linux), and a device or
// a directory is access denied, as on DOS; failing to learn what the file
// is, is the size query's.
RawFailure NotDisk(HANDLE h, BY_HANDLE_FILE_INFORMATION* fi)
{
	DWORD type = GetFileType(h);
	if (type == FILE_TYPE_PIPE)
		return {kDosSeekError, kOpOpen};
	if (type != FILE_TYPE_DISK)
		return {kDosAccessDenied, kOpOpen};
	if (!GetFileInformationByHandle(h, fi))
		return {LastCode(), kOpSize};
	if (fi->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
		return {kDosAccessDenied, kOpOpen};
	return {kDosOk, kOpOpen};
}

bool Same(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b)
{
	return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
	       a.nFileIndexLow == b.nFileIndexLow;
}

// Whether the standard handle which is the disk file fi: a console, a
// pipe or a closed handle is no file of the run's.
bool IsStandard(DWORD which, const BY_HANDLE_FILE_INFORMATION& fi)
{
	HANDLE h = GetStdHandle(which);
	BY_HANDLE_FILE_INFORMATION s;
	if (h == nullptr || h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_DISK)
		return false;
	if (GetFileInformationByHandle(h, &s))
		return Same(s, fi);
	// A handle opened for writing alone may not say what file it is; the
	// same file opened anew for its attributes does.
	HANDLE r = ReOpenFile(h, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
	if (r != INVALID_HANDLE_VALUE) {
		bool same = GetFileInformationByHandle(r, &s) && Same(s, fi);
		CloseHandle(r);
		return same;
	}
	// Wine makes a handle of a Unix process's own redirection that tells
	// its file index alone, with volume 0: the index is taken then.
	FILE_ID_INFO id;
	if (!GetFileInformationByHandleEx(h, FileIdInfo, &id, sizeof id))
		return false;
	uint64_t index = 0;
	for (int i = 7; i >= 0; i--)
		index = index << 8 | id.FileId.Identifier[i];
	for (int i = 8; i < 16; i++)
		if (id.FileId.Identifier[i] != 0)
			return false;
	return (id.VolumeSerialNumber == 0 || id.VolumeSerialNumber == fi.dwVolumeSerialNumber) &&
	       index == (static_cast<uint64_t>(fi.nFileIndexHigh) << 32 | fi.nFileIndexLow);
}

// The file at p opened to read, by the rule for links: a reparse point at
// its name is opened as itself first, and followed only where LinkRule
// lets it; a file that its name does not lead to itself (a Unix link under
// Wine, which shows as a plain file) is not read. *h is the file, or
// INVALID_HANDLE_VALUE.
RawFailure OpenFollowing(const WidePath& p, HANDLE* h)
{
	*h = CreateFileW(p.w, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
		FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
	if (*h == INVALID_HANDLE_VALUE)
		return {LastCode(), kOpOpen};
	BY_HANDLE_FILE_INFORMATION fi;
	if (GetFileType(*h) == FILE_TYPE_DISK && GetFileInformationByHandle(*h, &fi) &&
		(fi.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
		DosCode e = LinkRule(*h);
		CloseHandle(*h);
		*h = INVALID_HANDLE_VALUE;
		if (e != kDosOk)
			return {e, kOpOpen};
		*h = CreateFileW(p.w, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
			FILE_ATTRIBUTE_NORMAL, nullptr);
		return {*h == INVALID_HANDLE_VALUE ? LastCode() : kDosOk, kOpOpen};
	}
	if (GetFileType(*h) == FILE_TYPE_DISK && !Itself(*h, p))
		return {kDosAccessDenied, kOpOpen};
	return {kDosOk, kOpOpen};
}

// A device is refused by its name, before it is opened: opening a port or
// the console has effects of its own. Wine opens a Unix device or FIFO
// at any open of it, and gives no attributes of one to a look by its
// name: such a file is refused before it is opened. The directories on
// the way follow the rule for links, as the file's own name does.
RawFailure Open(RawFile& r, FileId* id)
{
	if (DeviceName(r.path))
		return {kDosAccessDenied, kOpOpen};
	WIN32_FILE_ATTRIBUTE_DATA ad;
	if (!GetFileAttributesExW(r.path.w, GetFileExInfoStandard, &ad) && GetLastError() == ERROR_INVALID_PARAMETER)
		return {kDosAccessDenied, kOpOpen};
	Way way;
	DosCode walked = CheckWay(r.path, &way);
	HANDLE h = INVALID_HANDLE_VALUE;
	RawFailure e = walked != kDosOk ? RawFailure{walked, kOpOpen} : OpenFollowing(r.path, &h);
	CloseWay(&way);
	BY_HANDLE_FILE_INFORMATION fi;
	if (e.code == kDosOk)
		e = NotDisk(h, &fi);
	// Standard output or error that is the file itself would write into
	// it: the run's output, or the fatal stop's lines, over what it reads.
	// The stop's lines are not written there either.
	bool out = e.code == kDosOk && IsStandard(STD_OUTPUT_HANDLE, fi);
	bool err = e.code == kDosOk && IsStandard(STD_ERROR_HANDLE, fi);
	if (out)
		WithholdStopLine();
	if (err)
		WithholdStopConsole();
	if (out || err)
		e.code = kDosAccessDenied;
	if (e.code != kDosOk) {
		if (h != INVALID_HANDLE_VALUE)
			CloseHandle(h);
		return e;
	}
	*id = IdOf(fi);
	r.h = h;
	r.work = false;
	return e;
}

RawFailure Create(RawFile& r, FileId* id)
{
	HANDLE h;
	if (DosCode e = CreateWorkFile(r.path, &h))
		return {e, kOpCreate};
	BY_HANDLE_FILE_INFORMATION fi;
	if (!GetFileInformationByHandle(h, &fi))
		return {LastCode(), kOpSize};
	*id = IdOf(fi);
	r.h = h;
	r.work = true;
	return {kDosOk, kOpCreate};
}

OVERLAPPED At(FileOff off)
{
	OVERLAPPED ov = {};
	ov.Offset = static_cast<DWORD>(off);
	ov.OffsetHigh = static_cast<DWORD>(off >> 32);
	return ov;
}

}  // namespace

int FreeRaw()
{
	for (unsigned i = 0; i < kRunFiles; i++)
		if (!g_raw[i].open)
			return static_cast<int>(i);
	return -1;
}

RawFailure OpenRaw(int i, const Text& dos, bool create, FileCode file, FileId* id)
{
	RawFile& r = g_raw[i];
	NameFile(file, dos.c, dos.len);
	if (DosCode e = ToWindows(dos, &r.path))
		return {e, create ? kOpCreate : kOpOpen};
	RawFailure f = create ? Create(r, id) : Open(r, id);
	if (f.code != kDosOk)
		return f;
	r.open = true;
	return f;
}

HANDLE RawHandle(int id)
{
	return g_raw[id].h;
}

DosCode RawSize(int id, FileOff* size)
{
	LARGE_INTEGER n;
	if (!GetFileSizeEx(g_raw[id].h, &n))
		return LastCode();
	*size = static_cast<FileOff>(n.QuadPart);
	return kDosOk;
}

// A read at or past the end of the file is Windows' "end of file", which
// is no failure here: the read got what the file had.
DosCode RawRead(int id, FileOff off, uint8_t* buf, unsigned n, unsigned* got)
{
	*got = 0;
	while (*got < n) {
		OVERLAPPED ov = At(off + *got);
		DWORD r;
		if (!ReadFile(g_raw[id].h, buf + *got, n - *got, &r, &ov)) {
			DWORD e = GetLastError();
			return e == ERROR_HANDLE_EOF ? kDosOk : DosCodeOf(e);
		}
		if (r == 0)
			break;
		*got += r;
	}
	return kDosOk;
}

// One write: a disk file that takes fewer bytes than it was given is full.
DosCode WriteAt(int id, FileOff off, const uint8_t* buf, unsigned n, unsigned* put)
{
	OVERLAPPED ov = At(off);
	DWORD w = 0;
	BOOL ok = WriteFile(g_raw[id].h, buf, n, &w, &ov);
	*put = w;
	return ok ? kDosOk : LastCode();
}

DosCode RawClose(int id)
{
	RawFile& r = g_raw[id];
	r.open = false;
	return CloseHandle(r.h) ? kDosOk : LastCode();
}

DosCode RawDelete(int id)
{
	return DeleteFileW(g_raw[id].path.w) ? kDosOk : LastCode();
}

// A work file is marked for deletion through its own handle, which shares
// nothing with another run's open until it is closed: the file goes with
// the handle, and another run's file of that name never does. A file
// opened to read, shared and no run's own, is deleted by its name once
// closed.
DosCode RawErase(int id, OpCode* op)
{
	RawFile& r = g_raw[id];
	FILE_DISPOSITION_INFO gone = {TRUE};
	*op = kOpDelete;
	if (r.work && !SetFileInformationByHandle(r.h, FileDispositionInfo, &gone, sizeof gone))
		return LastCode();
	if (DosCode e = RawClose(id)) {
		*op = kOpClose;
		return e;
	}
	return r.work ? kDosOk : RawDelete(id);
}

void RawOwnerReads(int)
{
}
