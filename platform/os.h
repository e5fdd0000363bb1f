// The services of the operating system that the program uses, and the only
// way the rest of the program reaches it. One implementation stands behind
// it for each system (platform/linux for Linux, platform/win32 for Windows,
// platform/dos for DOS), over what they share, written once: the record
// layer (platform/records), the small utilities (platform/util), what every
// system does alike above its own calls (platform/common: the fatal stop)
// and what Linux and Windows share (platform/hosted: the memory's sizing,
// the index memory, the text output, the raw files' open). Nothing above
// this header knows which system it runs on.
//
// Every operation either does what it says or ends the run through the
// fatal stop, so callers never see an error: the stop writes
// "Runtime error NNN at FFFF:OOOO." CR LF to standard output and exits with
// the code, where FFFF names the file (the file argument of the operation,
// from platform/util/where.h) and OOOO the operation that failed; before
// it, the console gets a line that names the file and the cause in words.
//
// Freestanding: this header needs no standard library.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/util/text.h"
#include "platform/util/where.h"

// --- Process ---

// Readies the process for a run; argc and argv are main's (unused where
// the system keeps the command line elsewhere).
void StartProcess(int argc, char** argv);

// Ends a run that did not fail, with status.
[[noreturn]] void ExitProcess(int status);

// The fatal stop: held writes of the record files still open are written
// back as far as they go (a failure there is not reported); a line for the
// operator goes to the console, which names the file of where by the path
// the run used and gives the cause in words (platform/util/causes.h), on
// a line of its own; then the runtime error line for code at where goes to
// standard output, and the process exits with code.
[[noreturn]] void Fatal(DosCode code, Where where);

// The fatal stop for a file that the program itself refuses, at path,
// before the system is asked anything of it: "access denied" at where,
// the console's line naming path as given and the cause by why.
[[noreturn]] void Refuse(const Text& path, Where where, Why why);

// --- Command line and environment ---

// Argument k (1-based) into out; a missing argument reads as empty text.
void GetArg(int k, Text& out);

// The value of the variable whose name is name with a to z upper-cased;
// a missing variable reads as empty text.
void GetEnv(const char* name, Text& out);

// --- Files of fixed-size records ---
//
// Positions and sizes count whole records (bytes divided by the record
// size, rounded down); the end of the file is reached when the byte
// position reaches the file's size in bytes. Records are served from a
// cache of the file's blocks of fixed size; writes are held there until
// FlushRec, CloseRec, the eviction of their block, or the fatal stop.
//
// A path is a DOS path. A path that lost characters to the 255-character
// limit (Text::cut) names no file: "path not found". Only regular files
// are opened. A create refuses ("access denied") a path that names a file
// this run has opened before, so that no run writes over its own inputs.

typedef uint32_t RecNo;

struct RecFile {
	int id = -1;  // the platform's own
};

// Opens the existing file at path for reading.
void OpenRec(RecFile& f, const Text& path, unsigned recsize, FileCode file);

// Creates the file at path for reading and writing, empty, replacing any
// file of that name.
void CreateRec(RecFile& f, const Text& path, unsigned recsize, FileCode file);

RecNo RecCount(RecFile& f);
RecNo RecPos(RecFile& f);
bool RecEof(RecFile& f);
void SeekRec(RecFile& f, RecNo k);

// Reads n records at the position into buf and advances past them; fewer
// than n whole records before the end of the file is a short read (100).
void ReadRecs(RecFile& f, void* buf, unsigned n);

// Writes n records from buf at the position and advances past them,
// extending the file where they pass its end.
void WriteRecs(RecFile& f, const void* buf, unsigned n);

// Record k (k < RecCount) where it lies in memory, and in *run the number
// of records from k that follow it there (at least 1), to the end of its
// block or of the file. The pointer stays valid until the next operation
// on f other than PeekRecs, MarkWritten and the position and size queries
// and SeekRec, and across one PeekRecs of another block: the block of the
// access before always stays. Operations on other files leave it alone.
// That holds in every memory a system gives: the cache keeps the blocks of
// each open file's latest two accesses where no other access takes them,
// and opens no file it has no room for so ("too many open files", 4). A
// caller that changes records there calls MarkWritten with a pointer into
// each record it changed before the next operation on f.
uint8_t* PeekRecs(RecFile& f, RecNo k, unsigned* run);
void MarkWritten(RecFile& f, const uint8_t* p);

// A hint that record k is read soon: where it lies in memory already, the
// processor may bring it nearer. Nothing else changes: no block is read,
// and the pointers of PeekRecs stay good.
void HintRec(RecFile& f, RecNo k);

// Writes every held write to the file.
void FlushRec(RecFile& f);

// Flushes and closes the file.
void CloseRec(RecFile& f);

// Flushes the file that f names, deletes it and closes it; a file already
// closed is deleted by the name it was opened by. An open
// file's name goes while the file is still held, so that where another
// run has taken the name meanwhile, its file is never the one deleted.
void EraseRec(RecFile& f);

// From now on files are opened for reading with the rights of the account
// that owns the open file f, where that is another account than root and
// the one that runs the program: a path that f gave is read only as far
// as its owner could read it, never with the run's own rights, and where
// the run cannot take those rights, it reads nothing for that account
// ("access denied"). Systems without accounts (DOS) read as before.
#if defined(VARNOXEL_DOS)
inline void ReadAsOwnerOf(RecFile&)
{
}
#else
void ReadAsOwnerOf(RecFile& f);
#endif

// --- Memory sized from the work ---
//
// The run's memory is sized from its work, once, at its start: the most
// records its work file (the tally) can come to, which the log bounds as
// soon as it is open, one name to a download. The cache's blocks, the
// index memory and the work memory then take enough for that many records,
// each up to the system's cap on it, so that memory grows with the log up
// to a fixed cap and never past it; a work file past the cap is served as
// far as the capped memory goes (platform/records/cache.cpp, tally/index.h).

// What the work needs, as the core works it out for the most records its
// work file can come to: the cache's blocks are sized below the seam from
// the records and their size, the index's slots and the work memory's
// bytes are the core's own figures (tally/tally.h's SizeTally).
struct WorkNeeds {
	RecNo recs;  // of the work file, at the most
	unsigned recsize;
	uint32_t indexslots;
	uint32_t workbytes;
};

// Sizes the cache's blocks from the next open or create of a record file
// on, the index memory from the next take, and the work memory from its
// next call, for needs. Before the first call each takes the size that the
// system's settings give. The cache's blocks never shrink while a record
// file is open, so a call while one is open only adds to them.
void SizeWork(const WorkNeeds& needs);

// --- Index memory ---
//
// A fixed array of slots, each holding a record number, for an index over
// a record file that its user keeps itself; the memory is the system's,
// wherever it lies. Its size is fixed at its take and does not grow.

// Takes the slots for a run, as many as the sizing gives (SizeWork, up to
// the system's cap; its settings before the first sizing; fewer when
// memory is short, 0 when there is none), all zero, and returns how many.
// A later take may give the same memory again or take it anew; either way
// the slots are zero after it.
uint32_t TakeIndex();

// Slot i (i below the count of the last take).
RecNo IndexSlot(uint32_t i);
void SetIndexSlot(uint32_t i, RecNo v);

// A hint that slot i (below the count of the last take) is read soon: the
// system may bring it nearer the processor, where it has a way to; nothing
// else changes.
void HintIndexSlot(uint32_t i);

// How many of the last take's first slots lie in memory: all of them, but
// on DOS without XMS, where the slots that conventional memory has no room
// for lie in a file and each costs a call of DOS. An index uses no more
// than these while they hold its names.
uint32_t NearIndexSlots();

// Whether the hints (HintIndexSlot, HintRec) can bring anything nearer on
// this system at all: where they cannot, as on DOS, the lookup gives none
// and leaves out, as it is built, the work of finding what to hint.
#if defined(VARNOXEL_DOS)
constexpr bool kHintsHelp = false;
#else
constexpr bool kHintsHelp = true;
#endif

// --- Work memory ---

// The least that WorkMemory gives.
constexpr unsigned kWorkLeast = 256;

// Memory for the program's own work on records, such as the ranking's:
// *bytes of it, at least kWorkLeast, as much as the sizing gives (SizeWork,
// up to the system's cap; its settings before the first sizing). What is
// left in it stays until the next call, which gives the same memory; only
// a sizing or a test's setting changes its size between runs.
uint8_t* WorkMemory(unsigned* bytes);

// --- Text output ---

struct TextFile {
	int id = -1;  // the platform's own
};

// A rule on the name of the file that a create finally writes: the file
// name its path comes to once links are followed (on Windows, the name
// Windows itself keeps for the opened file). True refuses the file.
typedef bool (*NameRule)(const Text& name);

// Creates the text file at path, emptying an existing one; the same rules
// for paths as for record files. Where refused returns true for the
// file's final name, the create is "access denied", before a byte of the
// file changes; a null rule refuses no name.
void CreateText(TextFile& t, const Text& path, FileCode file, NameRule refused);

// Makes t write to standard output.
void AttachStdout(TextFile& t);

void WriteText(TextFile& t, const char* s, unsigned n);

// Writes what t holds and closes it, unless it is standard output.
void CloseText(TextFile& t);

// Console text for the operator, written at once; not standard output.
void ConsoleWrite(const char* s, unsigned n);

// Ends a console line: CR LF.
void ConsoleEnd();
