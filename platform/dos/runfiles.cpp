#include "platform/dos/runfiles.h"

#include "platform/dos/services.h"
#include "platform/records/raw.h"
#include "platform/util/stopnote.h"
#include "platform/util/text.h"
#include "platform/util/where.h"

static RunFile g_files[kRunFiles];
static unsigned g_count;

static bool PathZ(const Text& path, char z[kTextMax + 1])
{
	if (path.cut)
		return false;
	for (unsigned i = 0; i < path.len; i++) {
		if (path.c[i] == '\0')
			return false;
		z[i] = path.c[i];
	}
	z[path.len] = '\0';
	return true;
}

static bool Same(const char* a, const char* b)
{
	for (; *a == *b; a++, b++)
		if (*a == '\0')
			return true;
	return false;
}

static int Find(const char* name)
{
	for (unsigned i = 0; i < g_count; i++)
		if (Same(g_files[i].name, name))
			return static_cast<int>(i);
	return -1;
}

// Whether the path's drive letter is a second name that DOS does not
// know the drive by now: B: where one floppy drive is A: and B:, or A:
// while it is B:. DOS would ask on the screen for the disk to be changed
// and wait for a key, outside the critical error handler; the run refuses
// such a path instead, before DOS is asked anything of it.
static bool OtherName(const char* z)
{
	char c = AsciiUpper(z[0]);
	if (c < 'A' || c > 'Z' || z[1] != ':')
		return false;
	uint8_t drive = static_cast<uint8_t>(c - 'A' + 1);
	uint8_t now = DosDriveName(drive);
	return now != 0 && now != drive;
}

// The canonical name (int 21h 60h) as DOS makes the file: each part as
// it stands in a directory, eight characters and three of the extension,
// blanks dropped, and no backslash after the last. FreeDOS's canonical
// name keeps blanks and a backslash after the name that its create then
// drops.
static void AsMade(char name[128])
{
	unsigned w = 0, part = 0, most = 8;
	for (unsigned r = 0; name[r] != '\0'; r++) {
		char c = name[r];
		if (c == '\\' || c == ':') {
			part = 0;
			most = 8;
		} else if (c == '.' && most == 8) {
			part = 0;
			most = 3;
		} else if (c == ' ' || part == most) {
			continue;
		} else {
			part++;
		}
		name[w++] = c;
	}
	while (w > 3 && name[w - 1] == '\\')
		w--;
	name[w] = '\0';
}

// Whether refused (where not null) refuses the canonical name: the file
// that DOS creates, whatever the path's spelling.
static bool Refused(NameRule refused, const char* name)
{
	if (refused == nullptr)
		return false;
	Text t;
	SetText(t, name, ZLen(name));
	return refused(t);
}

DosCode OpenRunFile(const Text& path, bool create, bool output, NameRule refused, FileCode file, uint16_t* h, int* id)
{
	char z[kTextMax + 1];
	NameFile(file, path.c, path.len);
	if (!PathZ(path, z))
		return kDosPathNotFound;
	if (OtherName(z))
		return kDosInvalidDrive;
	if (g_count == kRunFiles)
		return kDosTooManyOpen;
	// The canonical name is made in the place of the file, where it stays
	// once the file is open; the stop names the file by it, as DOS makes
	// the file, whether it opens or not.
	char* name = g_files[g_count].name;
	if (DosCode e = DosTrueName(z, name))
		return e;
	name[sizeof g_files[0].name - 1] = '\0';
	AsMade(name);
	NameFile(file, name, ZLen(name));
	if (create && (Find(name) >= 0 || Refused(refused, name)))
		return kDosAccessDenied;
	if (DosCode e = create ? DosCreate(z, h) : DosOpen(z, h))
		return e;
	bool dev;
	DosCode e = DosIsDevice(*h, &dev);
	if (e == 0 && dev && !output)
		e = kDosAccessDenied;
	if (e != 0) {
		DosClose(*h);
		return e;
	}
	g_files[g_count].handle = *h;
	*id = static_cast<int>(g_count++);
	return kDosOk;
}

RunFile& RunFileAt(int id)
{
	return g_files[id];
}
