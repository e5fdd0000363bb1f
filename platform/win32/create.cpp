// Creating files safely where other accounts may write, on Windows: the
// work file's create (CreateWorkFile), and the bulletin's open. The
// bulletin is opened without emptying it and without following a link at
// its name; the handle, not the path, is then checked (what kind of file,
// which file by volume and file index, the name Windows keeps for it,
// whose link led there), so that nothing swapped at the path between a
// check and the open is written; and only then is it emptied.
#include "platform/os.h"
#include "platform/win32/win.h"

namespace {

// Besides writing: the owner of a link, and what the file is.
constexpr DWORD kAccess = GENERIC_WRITE | READ_CONTROL | FILE_READ_ATTRIBUTES;

// Opens the entry at p without emptying it, and makes a new file only
// where no entry is: OPEN_ALWAYS would make the file that a dangling link
// points to, wherever that is. Something that is neither a file to open
// nor room for a new one (a dangling link that the system does not show
// as one) is refused.
// The code for an open of p that failed with e. A file that this run
// holds without sharing, its tally, cannot be opened beside it: it is one
// of the run's own files, refused as such, not a file in use.
DosCode Refusal(DWORD e, const WidePath& p)
{
	if (e == ERROR_SHARING_VIOLATION && IsRunFile(p))
		return kDosAccessDenied;
	return DosCodeOf(e);
}

DosCode OpenEntry(const WidePath& p, HANDLE* h)
{
	for (int tries = 0; tries < 4; tries++) {
		*h = CreateFileW(p.w, kAccess, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
			FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
		if (*h != INVALID_HANDLE_VALUE)
			return kDosOk;
		DWORD e = GetLastError();
		if (e != ERROR_FILE_NOT_FOUND)
			return Refusal(e, p);
		*h = CreateFileW(p.w, kAccess, FILE_SHARE_READ, nullptr, CREATE_NEW,
			FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
		if (*h != INVALID_HANDLE_VALUE)
			return kDosOk;
		e = GetLastError();
		if (e != ERROR_FILE_EXISTS && e != ERROR_ALREADY_EXISTS)
			return DosCodeOf(e);
	}
	return kDosAccessDenied;
}

// The checks on the open handle h for the path p; *link is set when h is
// a link or other reparse point opened as itself, which is to be followed
// (where its owner passes) and the file it leads to checked in turn.
// followed: h is that file.
DosCode Check(HANDLE h, const WidePath& p, NameRule refused, bool followed, bool* link)
{
	DWORD type = GetFileType(h);
	// A device is written as it is (NUL, PRN), where the name says one; a
	// character device reached any other way is not what the name says.
	if (type == FILE_TYPE_CHAR)
		return DeviceName(p) ? kDosOk : kDosAccessDenied;
	// A pipe, or a FIFO under Wine, throws the bulletin away or blocks the
	// run.
	if (type != FILE_TYPE_DISK)
		return kDosAccessDenied;
	BY_HANDLE_FILE_INFORMATION fi;
	if (!GetFileInformationByHandle(h, &fi))
		return LastCode();
	if (IsRunFile(fi))
		return kDosAccessDenied;
	if (!followed && (fi.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
		*link = true;
		return LinkRule(h);
	}
	// Windows refuses to empty a read-only file, whoever runs it; said
	// here too, for a system that lets an administrator do it (Wine as
	// root).
	if (fi.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))
		return kDosAccessDenied;
	// Written through one name, a file with more is changed under the
	// others, and which they are Windows does not say everywhere (Wine has
	// no FindFirstFileNameW).
	if (fi.nNumberOfLinks > 1)
		return kDosAccessDenied;
	if (DosCode e = FinalNameRefused(h, refused))
		return e;
	// A link that the system shows as a plain file (a Unix symbolic link
	// under Wine) has no owner to ask.
	if (!followed && !Itself(h, p))
		return kDosAccessDenied;
	return kDosOk;
}

// The file that the link at p leads to, opened while the link itself
// stays open in *h without delete sharing, so that no other link takes its
// place in between; it may be made new there, as its owner meant.
DosCode Follow(const WidePath& p, NameRule refused, HANDLE* h)
{
	HANDLE t = CreateFileW(p.w, GENERIC_WRITE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
		FILE_ATTRIBUTE_NORMAL, nullptr);
	DosCode e = t == INVALID_HANDLE_VALUE ? Refusal(GetLastError(), p) : kDosOk;
	CloseHandle(*h);
	*h = t;
	if (e != 0)
		return e;
	bool again = false;
	return Check(t, p, refused, true, &again);
}

// A file already empty is left alone: Wine fails to set the end of even
// an empty file on a full disk.
DosCode Empty(HANDLE h)
{
	LARGE_INTEGER size;
	if (GetFileType(h) != FILE_TYPE_DISK)
		return kDosOk;
	if (!GetFileSizeEx(h, &size))
		return LastCode();
	if (size.QuadPart == 0)
		return kDosOk;
	LARGE_INTEGER zero = {};
	if (!SetFilePointerEx(h, zero, nullptr, FILE_BEGIN) || !SetEndOfFile(h))
		return LastCode();
	return kDosOk;
}

}  // namespace

DosCode OpenBulletin(const WidePath& p, NameRule refused, HANDLE* h)
{
	// The name as Windows will make it: "download.dat." is download.dat.
	if (NameRefused(p.w, p.len, refused))
		return kDosAccessDenied;
	if (DosCode e = OpenEntry(p, h))
		return e;
	bool link = false;
	DosCode e = Check(*h, p, refused, false, &link);
	if (e == 0 && link)
		e = Follow(p, refused, h);
	if (e == 0)
		e = Empty(*h);
	if (e != 0 && *h != INVALID_HANDLE_VALUE)
		CloseHandle(*h);
	return e;
}

// The entry at p itself, not what a link or a junction there points to,
// opened to be removed; another run's tally, opened without sharing,
// refuses it, and so does an entry that is not what it seems.
static DosCode RemoveStale(const WidePath& p)
{
	HANDLE h = CreateFileW(p.w, DELETE, 0, nullptr, OPEN_EXISTING,
		FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
	if (h == INVALID_HANDLE_VALUE) {
		DWORD e = GetLastError();
		if (e == ERROR_FILE_NOT_FOUND)
			return kDosOk;
		return e == ERROR_SHARING_VIOLATION ? kDosAccessDenied : DosCodeOf(e);
	}
	BY_HANDLE_FILE_INFORMATION fi;
	DosCode code = kDosOk;
	if (!GetFileInformationByHandle(h, &fi)) {
		code = LastCode();
	} else if (fi.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
		// A link or a junction, opened as itself.
	} else if (GetFileType(h) != FILE_TYPE_DISK || (fi.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
		   !Itself(h, p)) {
		code = kDosAccessDenied;
	}
	if (code == 0) {
		FILE_DISPOSITION_INFO gone = {TRUE};
		if (!SetFileInformationByHandle(h, FileDispositionInfo, &gone, sizeof gone))
			code = LastCode();
	}
	if (!CloseHandle(h) && code == 0)
		code = LastCode();
	return code;
}

DosCode CreateWorkFile(const WidePath& p, HANDLE* h)
{
	if (IsRunFile(p))
		return kDosAccessDenied;
	if (DosCode e = RemoveStale(p))
		return e;
	// DELETE, for its delete through this handle (RawErase).
	*h = CreateFileW(p.w, GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
		FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
	if (*h != INVALID_HANDLE_VALUE)
		return kDosOk;
	DWORD e = GetLastError();
	// Another run made the file between the removal and here: it is that
	// run's now.
	if (e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS)
		return kDosAccessDenied;
	return DosCodeOf(e);
}
