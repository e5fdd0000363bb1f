#include "tally/log.h"

#include "tally/log_test_helper.h"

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

// Sixteen bytes at once, each 0xFF where it is a "\\" and 0 elsewhere, as
// two words: what a vector register compares in one step where the
// processor has one, as x86-64's and arm64's do.
typedef uint8_t Bytes16 __attribute__((vector_size(16)));

[[maybe_unused]] static void Backslashes16(const uint8_t* p, uint64_t* lo, uint64_t* hi)
{
	Bytes16 v;
	__builtin_memcpy(&v, p, 16);
	Bytes16 m = reinterpret_cast<Bytes16>(v == '\\');
	__builtin_memcpy(lo, &m, 8);
	__builtin_memcpy(hi, reinterpret_cast<const uint8_t*>(&m) + 8, 8);
}

// The path's last sixteen bytes at once, where a register holds eight and
// the path is that long, then its words from the end back, each read as it
// lies in memory (little-endian: its first byte lowest), then its first
// bytes one at a time, so that no byte before the path is read. A DOS
// name, twelve characters, lies in the last sixteen bytes.
Span RecordName(const uint8_t* r)
{
	Span path = RecordPath(r);
	unsigned end = path.n;
	if constexpr (kWord == 8) {
		if (end >= 16) {
			uint64_t lo, hi;
			Backslashes16(path.p + end - 16, &lo, &hi);
			unsigned p = hi != 0 ? end - 8 + LastMarked(hi) + 1 : lo != 0 ? end - 16 + LastMarked(lo) + 1
										      : 0;
			if (p != 0)
				return {path.p + p, path.n - p};
			end -= 16;
		}
	}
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
