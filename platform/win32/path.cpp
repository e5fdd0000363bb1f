// The board's paths on Windows. A path is taken as Windows takes it, with
// one addition for a board kept under an emulator: a drive letter, a colon
// and a separator ("C:\BBS") whose letter VARNOXEL_DRIVE_ and the letter
// names has the drive replaced by that directory, and ".." stops at the
// drive's root as it does on DOS. A mapped drive's current directory
// ("C:BBS", "C:") is DOS's own, which Windows has not: path not found.
// Names are matched as Windows matches them, without regard to case.
#include <stdint.h>

#include "platform/os.h"
#include "platform/util/cp437.h"
#include "platform/win32/win.h"

constexpr DosCode kTooLong = static_cast<DosCode>(ERROR_FILENAME_EXCED_RANGE);

static bool IsSep(wchar_t c)
{
	return c == L'\\' || c == L'/';
}

static wchar_t Wide(uint8_t b)
{
	return b < 128 ? static_cast<wchar_t>(b) : static_cast<wchar_t>(kCp437[b - 128]);
}

static bool Put(WidePath* p, wchar_t c)
{
	if (p->len == kWideMax)
		return false;
	p->w[p->len++] = c;
	p->w[p->len] = L'\0';
	return true;
}

// The directory that drive letter stands for into *p, or false when no
// variable maps it.
static bool DriveRoot(char letter, WidePath* p)
{
	wchar_t name[] = L"VARNOXEL_DRIVE_?";
	name[15] = static_cast<wchar_t>(AsciiUpper(letter));
	DWORD n = GetEnvironmentVariableW(name, p->w, kWideMax + 1);
	if (n == 0 || n > kWideMax)
		return false;
	p->len = n;
	while (p->len > 1 && IsSep(p->w[p->len - 1]))
		p->w[--p->len] = L'\0';
	return true;
}

// The rest of a path on a mapped drive, from its separator on, below the
// drive's root at p->len: "." stays where it is, ".." goes up one
// directory and no further than the root.
static DosCode Below(WidePath* p, const Text& dos, unsigned at)
{
	unsigned root = p->len;
	unsigned i = at;
	while (i < dos.len) {
		while (i < dos.len && (dos.c[i] == '\\' || dos.c[i] == '/'))
			i++;
		unsigned j = i;
		while (j < dos.len && dos.c[j] != '\\' && dos.c[j] != '/')
			j++;
		unsigned n = j - i;
		if (n == 2 && dos.c[i] == '.' && dos.c[i + 1] == '.') {
			while (p->len > root && p->w[p->len - 1] != L'\\')
				p->len--;
			if (p->len > root)
				p->len--;
			p->w[p->len] = L'\0';
		} else if (n > 0 && !(n == 1 && dos.c[i] == '.')) {
			if (!Put(p, L'\\'))
				return kTooLong;
			for (unsigned k = i; k < j; k++)
				if (!Put(p, Wide(static_cast<uint8_t>(dos.c[k]))))
					return kTooLong;
		}
		i = j;
	}
	// A path that ends in a separator names a directory: so it stays.
	if (dos.len > at && (dos.c[dos.len - 1] == '\\' || dos.c[dos.len - 1] == '/'))
		if (p->len == root || p->w[p->len - 1] != L'\\')
			if (!Put(p, L'\\'))
				return kTooLong;
	return kDosOk;
}

DosCode ToWindows(const Text& dos, WidePath* p)
{
	p->len = 0;
	p->w[0] = L'\0';
	if (dos.cut)
		return kDosPathNotFound;
	for (unsigned i = 0; i < dos.len; i++)
		if (dos.c[i] == '\0')
			return kDosPathNotFound;
	char l = dos.len >= 2 ? dos.c[0] : '\0';
	bool letter = (l >= 'A' && l <= 'Z') || (l >= 'a' && l <= 'z');
	if (letter && dos.c[1] == ':' && DriveRoot(l, p)) {
		if (dos.len == 2 || (dos.c[2] != '\\' && dos.c[2] != '/'))
			return kDosPathNotFound;
		return Below(p, dos, 2);
	}
	p->len = 0;
	p->w[0] = L'\0';
	for (unsigned i = 0; i < dos.len; i++)
		if (!Put(p, Wide(static_cast<uint8_t>(dos.c[i]))))
			return kTooLong;
	return kDosOk;
}

static bool Same(const wchar_t* b, unsigned n, const wchar_t* z)
{
	unsigned k = 0;
	while (k < n && z[k] != L'\0' && AsciiUpper(b[k]) == z[k])
		k++;
	return k == n && z[k] == L'\0';
}

// Windows takes these for its devices in any directory, before any
// extension, with trailing blanks and a colon after them ignored; the
// ports' digits include 0 and the superscript digits.
bool DeviceName(const WidePath& p)
{
	unsigned end = p.len;
	if (end > 0 && p.w[end - 1] == L':')
		end--;
	unsigned start = end;
	while (start > 0 && !IsSep(p.w[start - 1]) && p.w[start - 1] != L':')
		start--;
	unsigned n = 0;
	while (start + n < end && p.w[start + n] != L'.')
		n++;
	while (n > 0 && p.w[start + n - 1] == L' ')
		n--;
	const wchar_t* b = p.w + start;
	static const wchar_t* const kNames[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
	for (const wchar_t* z : kNames)
		if (Same(b, n, z))
			return true;
	if (n != 4 || !(Same(b, 3, L"COM") || Same(b, 3, L"LPT")))
		return false;
	wchar_t d = b[3];
	return (d >= L'0' && d <= L'9') || d == 0x00B9 || d == 0x00B2 || d == 0x00B3;
}

void AddWide(Text& t, const wchar_t* w, unsigned n)
{
	for (unsigned i = 0; i < n; i++) {
		wchar_t c = w[i];
		char b = '?';
		if (c < 128) {
			b = static_cast<char>(c);
		} else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF) {
			i++;
		} else {
			for (unsigned k = 0; k < 128; k++)
				if (kCp437[k] == c)
					b = static_cast<char>(128 + k);
		}
		AddText(t, &b, 1);
	}
}

bool NamesStream(const Text& dos, const WidePath& p)
{
	const char* c = dos.c;
	unsigned at = 0;
	if (dos.len >= 4 && (c[0] == '\\' || c[0] == '/') && (c[1] == '\\' || c[1] == '/') &&
		(c[2] == '?' || c[2] == '.') && (c[3] == '\\' || c[3] == '/'))
		at = 4;
	char l = dos.len >= at + 2 ? c[at] : '\0';
	if (((l >= 'A' && l <= 'Z') || (l >= 'a' && l <= 'z')) && c[at + 1] == ':')
		at += 2;
	for (unsigned i = at; i < dos.len; i++)
		if (c[i] == ':')
			return i + 1 < dos.len || !DeviceName(p);
	return false;
}
