#include "tally/log.h"

static RecFile g_log;

void OpenLog(const Text& path)
{
	OpenRec(g_log, path, kLogRecordSize, kLogFile);
}

// The records of the log's block that the reading loop has yet to take,
// where they lie; the log's position is already past them.
static const uint8_t* g_next;
static unsigned g_left;

bool LogAtEnd()
{
	return g_left == 0 && RecEof(g_log);
}

RecNo LogRecords()
{
	return RecCount(g_log);
}

RecFile& LogFile()
{
	return g_log;
}

// The record cut short at the log's end: its read stops the run.
static void ReadCutRecord()
{
	DownloadRecord r;
	ReadRecs(g_log, r.b, 1);
}

static void TakeBlock()
{
	RecNo k = RecPos(g_log);
	if (k == RecCount(g_log))
		ReadCutRecord();
	g_next = PeekRecs(g_log, k, &g_left);
	SeekRec(g_log, k + g_left);
}

Span NextLogName()
{
	if (g_left == 0)
		TakeBlock();
	const uint8_t* r = g_next;
	g_next += kLogRecordSize;
	g_left--;
	return RecordName(r);
}

const uint8_t* NextLogRecords(unsigned* n)
{
	if (g_left == 0)
		TakeBlock();
	const uint8_t* r = g_next;
	*n = g_left;
	g_next += g_left * kLogRecordSize;
	g_left = 0;
	return r;
}

void CloseLog()
{
	CloseRec(g_log);
}

Span RecordPath(const uint8_t* r)
{
	unsigned n = r[kLogPathLen];
	return {r + kLogPath, n < kLogPathMax ? n : kLogPathMax};
}

Span ExtractFileName(Span path)
{
	unsigned p = path.n;
	while (p > 0 && path.p[p - 1] != '\\')
		p--;
	return {path.p + p, path.n - p};
}

// A register's width of bytes, each marked where it is a "\" by the
// high bit of its byte in the mark: exactly, since no sum carries from
// one byte into the next.
using Word = uintptr_t;
constexpr unsigned kWord = sizeof(Word);
constexpr Word kOnes = ~Word{0} / 0xFF;	 // 0x0101...

static Word Backslashes(Word w)
{
	Word x = w ^ kOnes * '\\';
	return ~(((x & kOnes * 0x7F) + kOnes * 0x7F) | x) & kOnes * 0x80;
}

// The byte of the highest mark, counting from the word's first in memory.
static unsigned LastMarked(Word m)
{
	if constexpr (kWord == 8)
		return (63 - static_cast<unsigned>(__builtin_clzll(m))) / 8;
	else
		return (31 - static_cast<unsigned>(__builtin_clz(m))) / 8;
}

// The path's words from its end back, each read as it lies in memory
// (little-endian: its first byte lowest), then its first bytes one at a
// time, so that no byte before the path is read.
Span RecordName(const uint8_t* r)
{
	Span path = RecordPath(r);
	unsigned end = path.n;
	for (; end >= kWord; end -= kWord) {
		Word w;
		__builtin_memcpy(&w, path.p + end - kWord, kWord);
		if (Word m = Backslashes(w)) {
			unsigned p = end - kWord + LastMarked(m) + 1;
			return {path.p + p, path.n - p};
		}
	}
	while (end > 0 && path.p[end - 1] != '\\')
		end--;
	return {path.p + end, path.n - end};
}
