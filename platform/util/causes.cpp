// The words of the fatal stop's console line (platform/util/causes.h).
#include "platform/util/causes.h"

#include <stdint.h>

#include "platform/util/text.h"

namespace {

// An entry: the code it words (0: the words name a file), and the file,
// the operation and the reason it is for, each 0 for any.
struct Cause {
	uint8_t code, file, op, why;
	const char* words;
};

constexpr uint8_t kNames = 0;  // the code of the files' own entries

// The files, one entry each.
#define NAME(file, words)                 \
	{                                 \
		kNames, file, 0, 0, words \
	}

// Codes that only some systems give.
constexpr uint8_t kDosSharingViolation = 32;  // DOS with SHARE loaded, Windows
#if defined(_WIN32)
constexpr uint8_t kWinInvalidName = 123;  // ERROR_INVALID_NAME
constexpr uint8_t kWinNameTooLong = 206;  // ERROR_FILENAME_EXCED_RANGE
#endif

constexpr Cause kCauses[] = {
	NAME(kConfigFile, "node configuration"),
	NAME(kLogFile, "download log"),
	NAME(kTallyFile, "tally"),
	NAME(kBulletinFile, "bulletin"),
	NAME(kConsoleFile, "console"),
	NAME(kStdoutFile, "standard output"),
	NAME(kXmsMemory, "extended memory"),
	NAME(kIndexFile, "index file"),
	NAME(kMemoryFile, "memory"),

	// A code at a location, or refused for a reason, where that says more.
	{kDosAccessDenied, kBulletinFile, kOpCreate, kWhyBoardName,
		"refused, named as the board's log or a node's configuration: arguments swapped?"},
	{kDosNoMemory, kMemoryFile, kOpTake, 0, "out of memory, too little free for the run"},
	{kDosBadHandle, kStdoutFile, 0, 0, "invalid handle, it is closed"},
	{kDosSeekError, 0, kOpOpen, 0, "seek error, not a file: a pipe, a FIFO or a socket"},
	{kDosWriteFault, kStdoutFile, kOpWrite, 0, "write fault, or the reader of its pipe has gone"},
	{kDosShortRead, kLogFile, kOpRead, 0, "read short, the log ends inside a record"},
	{kDosShortRead, kConfigFile, kOpRead, 0, "read short, the file is shorter than 10,000 bytes"},

	// Each code, whatever the location.
	{kDosFileNotFound, 0, 0, 0, "file not found"},
	{kDosPathNotFound, 0, 0, 0, "path not found"},
	{kDosTooManyOpen, 0, 0, 0, "too many open files"},
	{kDosAccessDenied, 0, 0, 0, "access denied"},
	{kDosBadHandle, 0, 0, 0, "invalid handle"},
	{kDosNoMemory, 0, 0, 0, "out of memory"},
	{kDosInvalidDrive, 0, 0, 0, "invalid drive"},
	{kDosWriteProtected, 0, 0, 0, "write-protected"},
	{kDosNotReady, 0, 0, 0, "drive not ready"},
	{kDosCrcError, 0, 0, 0, "CRC error, data that cannot be read back"},
	{kDosSeekError, 0, 0, 0, "seek error"},
	{kDosSectorNotFound, 0, 0, 0, "sector not found"},
	{kDosWriteFault, 0, 0, 0, "write fault"},
	{kDosReadFault, 0, 0, 0, "read fault"},
	{kDosGeneralFailure, 0, 0, 0, "general failure"},
	{kDosSharingViolation, 0, 0, 0, "sharing violation, another program has it open"},
	{kDosShortRead, 0, 0, 0, "read short"},
	{kDosShortWrite, 0, 0, 0, "write short, the disk is full or a size limit is reached"},
	{kXmsFailed, 0, 0, 0, "the XMS driver refused"},
	{kBroken, 0, 0, 0, "ended by Ctrl-C or Ctrl-Break"},
	{kTooManyRecords, 0, 0, 0, "too large, more records than a record number counts"},
#if defined(_WIN32)
	{kWinInvalidName, 0, 0, 0, "invalid name"},
	{kWinNameTooLong, 0, 0, 0, "name too long"},
#endif
};

#undef NAME

// The table packed into bytes at compile time: each entry's code, file,
// operation and reason, its words and a NUL; then four zeros. No pointer
// is left in it, so that it can lie where no data pointer reaches.
constexpr unsigned PackedSize()
{
	unsigned n = 4;
	for (const Cause& c : kCauses) {
		unsigned len = 0;
		while (c.words[len] != '\0')
			len++;
		n += 4 + len + 1;
	}
	return n;
}

struct Packed {
	uint8_t b[PackedSize()];
};

constexpr Packed Pack()
{
	Packed p = {};
	unsigned at = 0;
	for (const Cause& c : kCauses) {
		p.b[at++] = c.code;
		p.b[at++] = c.file;
		p.b[at++] = c.op;
		p.b[at++] = c.why;
		for (const char* w = c.words; *w != '\0'; w++)
			p.b[at++] = static_cast<uint8_t>(*w);
		p.b[at++] = 0;
	}
	return p;
}

// On DOS the data segment, which holds the stack and the cache's account
// too, is nearly full, and the code segment has room: the table lies
// there, and its bytes are read through CS.
#if defined(VARNOXEL_DOS)
__attribute__((section(".text.causes")))
#endif
constexpr Packed kPacked = Pack();

uint8_t At(const uint8_t* p)
{
#if defined(VARNOXEL_DOS)
	uint8_t b;
	asm("movb %%cs:(%1), %0"
		: "=q"(b)
		: "r"(p));
	return b;
#else
	return *p;
#endif
}

// The words of the first entry that fits into out; 0 when none does.
unsigned Find(uint8_t code, uint8_t file, uint8_t op, uint8_t why, char* out, unsigned room)
{
	const uint8_t* p = kPacked.b;
	for (;;) {
		uint8_t c = At(p), f = At(p + 1), o = At(p + 2), w = At(p + 3);
		if (c == 0 && f == 0)
			return 0;
		p += 4;
		bool fits = c == code && (f == 0 || f == file) && (o == 0 || o == op) && (w == 0 || w == why);
		if (fits) {
			unsigned n = 0;
			for (uint8_t b; (b = At(p)) != 0 && n < room; p++)
				out[n++] = static_cast<char>(b);
			return n;
		}
		while (At(p) != 0)
			p++;
		p++;
	}
}

}  // namespace

unsigned FileWords(FileCode file, char* out, unsigned room)
{
	return Find(kNames, static_cast<uint8_t>(file), 0, 0, out, room);
}

unsigned CauseWords(DosCode code, Where where, Why why, char* out, unsigned room)
{
	unsigned c = static_cast<unsigned>(code);
	if (c > 0 && c < 256)
		if (unsigned n = Find(static_cast<uint8_t>(c), static_cast<uint8_t>(where.file),
			    static_cast<uint8_t>(where.op), why, out, room))
			return n;
	// "error 87": the number as the system gave it.
	char digits[10];
	unsigned k = FormatDecimal(digits, c, 0, ' ');
	const char kError[] = "error ";
	unsigned n = 0;
	for (unsigned i = 0; kError[i] != '\0' && n < room; i++)
		out[n++] = kError[i];
	for (unsigned i = 0; i < k && n < room; i++)
		out[n++] = digits[i];
	return n;
}
