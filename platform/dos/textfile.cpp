#include <stdint.h>

#include "platform/dos/services.h"
#include "platform/dos/runfiles.h"
#include "platform/dos/start.h"
#include "platform/os.h"
#include "platform/util/check.h"
#include "platform/util/stopnote.h"

constexpr unsigned kTextFiles = 2;
constexpr unsigned kTextBuffer = 1024;

struct TextState {
	bool used;
	bool owned;  // closed by CloseText; standard output is not
	uint16_t handle;
	FileCode file;
	unsigned len;
	char buf[kTextBuffer];
};

static TextState g_text[kTextFiles];

// A free state for t, taken before any file is touched.
static TextState& Take(TextFile& t, FileCode file, OpCode op)
{
	unsigned i = 0;
	while (i < kTextFiles && g_text[i].used)
		i++;
	if (i == kTextFiles)
		Fatal(kDosTooManyOpen, {file, op});
	TextState& s = g_text[i];
	s.file = file;
	s.len = 0;
	t.id = static_cast<int>(i);
	return s;
}

// Writes n bytes from p to handle h; a write that stores fewer is how DOS
// reports a full disk.
static void Put(uint16_t h, const char* p, unsigned n, Where where)
{
	uint16_t put;
	if (StandardClosed(h))
		Fatal(kDosBadHandle, where);
	if (DosCode e = DosWrite(h, p, static_cast<uint16_t>(n), &put))
		Fatal(e, where);
	if (put < n)
		Fatal(kDosShortWrite, where);
}

// DOS has no links, but it takes other spellings of a name: the rule is
// held to the canonical name, the one DOS creates.
void CreateText(TextFile& t, const Text& path, FileCode file, NameRule refused)
{
	TextState& s = Take(t, file, kOpCreate);
	int id;
	if (DosCode e = OpenRunFile(path, true, true, refused, file, &s.handle, &id))
		Fatal(e, {file, kOpCreate});
	s.used = true;
	s.owned = true;
}

void AttachStdout(TextFile& t)
{
	TextState& s = Take(t, kStdoutFile, kOpWrite);
	s.handle = kStdout;
	s.used = true;
	s.owned = false;
}

static void Drain(TextState& s)
{
	if (s.len > 0)
		Put(s.handle, s.buf, s.len, {s.file, kOpWrite});
	s.len = 0;
}

void WriteText(TextFile& t, const char* p, unsigned n)
{
	VX_ASSERT(t.id >= 0 && g_text[t.id].used, "os.h: a text file created or attached, not closed");
	TextState& s = g_text[t.id];
	while (n > 0) {
		if (s.len == kTextBuffer)
			Drain(s);
		unsigned take = kTextBuffer - s.len;
		if (take > n)
			take = n;
		__builtin_memcpy(s.buf + s.len, p, take);
		s.len += take;
		p += take;
		n -= take;
	}
}

void CloseText(TextFile& t)
{
	VX_ASSERT(t.id >= 0 && g_text[t.id].used, "os.h: a text file created or attached, not closed");
	TextState& s = g_text[t.id];
	Drain(s);
	s.used = false;
	t.id = -1;
	if (s.owned)
		if (DosCode e = DosClose(s.handle))
			Fatal(e, {s.file, kOpClose});
}

void ConsoleWrite(const char* s, unsigned n)
{
	NoteConsole(s, n);
	Put(kStderr, s, n, {kConsoleFile, kOpWrite});
}

void ConsoleEnd()
{
	ConsoleWrite("\r\n", 2);
}
