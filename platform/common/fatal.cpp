// The fatal stop, once for every system, in a file of its own: the fuzz
// targets and their replays link a stop of their own in its place
// (tests/fuzz/stop.h), which this file would clash with if it held
// anything else that they need.
#include <stdint.h>

#include "platform/common/stop.h"
#include "platform/os.h"
#include "platform/records/writeback.h"
#include "platform/util/causes.h"
#include "platform/util/stopnote.h"

static bool g_stopping;
static DosCode g_code;
static Where g_where;
static Why g_why;

// The console's line, at most this long; a longer path is cut to fit.
constexpr unsigned kNoteMax = 640;

// Whether byte b of a name may go to the console as it is: not a control
// byte, DEL or "@", as the bulletin's name cell has it
// (bulletin/bulletin.cpp). The console goes to cron's mail, to logs and to
// terminals, and a path that the board's account chose could hold a
// terminal's controls or the board's codes.
static bool Plain(uint8_t b)
{
	return b >= 0x20 && b != 0x7F && b != '@';
}

#if defined(__linux__)
// Linux names are UTF-8, and a terminal takes the characters from 128 to
// 159 (ESC's 8-bit forms among them) for controls: a byte from 128 up is
// kept only within a whole UTF-8 sequence of a character past them. The
// length of the sequence at s (n bytes left) that is kept, or 0.
static unsigned KeptSequence(const uint8_t* s, unsigned n)
{
	uint8_t b = s[0];
	unsigned len = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3
					    : b >= 0xF0 && b <= 0xF4	   ? 4
									   : 0;
	if (len == 0 || len > n)
		return 0;
	for (unsigned i = 1; i < len; i++)
		if ((s[i] & 0xC0) != 0x80)
			return 0;
	// The shortest form only, no surrogate, nothing past U+10FFFF.
	uint8_t lo = 0x80, hi = 0xBF;
	if (b == 0xE0)
		lo = 0xA0;
	else if (b == 0xED)
		hi = 0x9F;
	else if (b == 0xF0)
		lo = 0x90;
	else if (b == 0xF4)
		hi = 0x8F;
	if (s[1] < lo || s[1] > hi)
		return 0;
	// U+0080 to U+009F: C2 80 to C2 9F.
	if (b == 0xC2 && s[1] <= 0x9F)
		return 0;
	return len;
}
#endif

// The n bytes of the name at s, each that may not go to the console as
// "?", into out up to room bytes; returns the bytes written, and sets
// *all when the whole name went.
static unsigned Shown(const char* s, unsigned n, char* out, unsigned room, bool* all)
{
	const uint8_t* u = reinterpret_cast<const uint8_t*>(s);
	unsigned i = 0, k = 0;
	while (i < n && k < room) {
		unsigned take = Plain(u[i]) ? 1 : 0;
#if defined(__linux__)
		if (u[i] >= 0x80)
			take = KeptSequence(u + i, n - i);
#endif
		if (take == 0) {
			out[k++] = '?';
			i++;
			continue;
		}
		if (k + take > room)
			break;
		for (unsigned j = 0; j < take; j++)
			out[k++] = s[i++];
	}
	*all = i == n;
	return k;
}

static char* Put(char* p, const char* s, unsigned n)
{
	for (unsigned i = 0; i < n; i++)
		*p++ = s[i];
	return p;
}

// The stop's line for the console: the line end of a phase line left
// open, then "*** ", the file's words, its path, ": " and the cause in
// words, and CR LF ("*** download log C:\DESIRE\DATA\DOWNLOAD.DAT: read
// short, the log ends inside a record").
static unsigned Note(char out[kNoteMax])
{
	char file[24], cause[112];
	unsigned nf = FileWords(g_where.file, file, sizeof file);
	unsigned nc = CauseWords(g_code, g_where, g_why, cause, sizeof cause);
	char* p = out;
	if (ConsoleLineOpen())
		p = Put(p, "\r\n", 2);
	p = Put(p, "*** ", 4);
	p = Put(p, file, nf);
	unsigned n;
	const char* name = FileName(g_where.file, &n);
	if (name != nullptr) {
		*p++ = ' ';
		// Room for a cut's mark, the cause and the line end.
		unsigned room = static_cast<unsigned>(out + kNoteMax - p) - 3 - 2 - nc - 2;
		bool all;
		p += Shown(name, n, p, room, &all);
		if (!all)
			p = Put(p, "...", 3);
	}
	p = Put(p, ": ", 2);
	p = Put(p, cause, nc);
	p = Put(p, "\r\n", 2);
	return static_cast<unsigned>(p - out);
}

// As the system would on closing the files, the tally keeps what was
// counted. A failure while the stop writes back ends the write-back there;
// the lines and the status are the first failure's. Standard output may be
// the very file that failed; nothing is left to report that to, so the
// exit status carries the code alone. The console's line comes before the
// runtime error line, so that where both go to one log, the error line
// stands on a line of its own; a console that failed is not written to.
void Fatal(DosCode code, Where where)
{
	if (!g_stopping) {
		g_stopping = true;
		g_code = code;
		g_where = where;
		WriteBackAll();
	}
	if (g_where.file != kConsoleFile || g_where.op == kOpRead) {
		char note[kNoteMax];
		StopConsole(note, Note(note));
	}
	char line[40];
	unsigned n = FormatRuntimeError(line, g_code, g_where);
	StopProcess(g_code, line, n);
}

void Refuse(const Text& path, Where where, Why why)
{
	if (!g_stopping) {
		NameFile(where.file, path.c, path.len);
		g_why = why;
	}
	Fatal(kDosAccessDenied, where);
}

bool Stopping()
{
	return g_stopping;
}
