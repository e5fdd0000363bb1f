// Raw files: the little of a file system that the record layer
// (platform/records/records.cpp) needs, and that each system fills. Every
// read and write carries its offset: the system keeps no position of its
// own. Each call returns kDosOk or the DOS code of its failure, as DOS gives
// it or as the system's own error translates; the layer ends the run with
// it, at the operation of os.h that the call serves, or at the one an open
// names.
//
// Freestanding: this header needs no standard library.
#pragma once

#include <stdint.h>

#include "platform/util/text.h"
#include "platform/util/where.h"

// Byte offsets in a file. DOS's files stop short of 4 GB, and 32 bits keep
// its code free of 64-bit division; other systems' files may be larger.
#if defined(VARNOXEL_DOS)
typedef uint32_t FileOff;
#else
typedef uint64_t FileOff;
#endif
constexpr FileOff kOffMax = ~FileOff(0);

// The files a run opens, at most, and as many as each system remembers of
// them (os.h: no create names a file the run has opened): the node
// configuration, the log, the tally and the bulletin, with room to spare.
constexpr unsigned kRunFiles = 8;

// Opens the existing file at path for reading, or with create creates it
// empty for reading and writing, replacing any file of that name, under the
// system's rules for paths and for the files a run may create (os.h). *id
// names the file from then on, for RawDelete after its close too; file
// is the location's, by which the system names the file for the fatal
// stop's console line (platform/util/stopnote.h). A failure names its
// operation: the open's or the create's (kOpOpen, kOpCreate), or kOpSize
// for one in learning what the file is, once it is open; memory that runs
// out is kDosNoMemory.
struct RawFailure {
	DosCode code;  // kDosOk: none
	OpCode op;
};
RawFailure RawOpen(const Text& path, bool create, FileCode file, int* id);

// The size in bytes of the file opened.
DosCode RawSize(int id, FileOff* size);

// Reads n bytes at off into buf and sets *got to the bytes read: fewer only
// where the file ends.
DosCode RawRead(int id, FileOff off, uint8_t* buf, unsigned n, unsigned* got);

// The same into slot s of block memory (platform/records/blocks.h), from its
// start.
DosCode RawReadBlock(int id, FileOff off, unsigned s, unsigned n, unsigned* got);

// Writes n bytes from the start of slot s at off and sets *put to the bytes
// stored: fewer when the disk is full.
DosCode RawWriteBlock(int id, FileOff off, unsigned s, unsigned n, unsigned* put);

// Files read where they lie: where the system maps files (Linux,
// Windows), n bytes of the file opened for reading, from off, mapped
// read-only; null where it maps nothing, or refuses (*code says why). The
// bytes stay there until RawUnmap or the file's close. Should the file
// lose them while they are mapped, as one cut short by another process
// does, reading them stops the run there with a short read (100) at
// fault, never a crash.
#if defined(VARNOXEL_DOS)
constexpr bool kRawMaps = false;
#else
constexpr bool kRawMaps = true;
#endif
const uint8_t* RawMap(int id, FileOff off, unsigned n, Where fault, DosCode* code);
void RawUnmap(const uint8_t* p, unsigned n);

// Whether the file opened still holds its first n bytes: kDosOk, or
// kDosShortRead where it has lost some since, or the code of the query's
// own failure.
DosCode RawHolds(int id, FileOff n);

DosCode RawClose(int id);

// Deletes the closed file by the name it was opened by.
DosCode RawDelete(int id);

// Deletes the open file by the name it was opened by, and closes it, so
// that no other run can have taken that name meanwhile: a system whose
// runs lock their files removes the name while this file still holds its
// lock, and only where the name still leads to this file (else "file not
// found", and nothing is removed). A failure sets *op to its operation:
// the delete's, the close's, or the size query's for one in learning
// which file is open. Every system but DOS, where one run at a time
// closes the file and deletes it (RawClose, RawDelete).
DosCode RawErase(int id, OpCode* op);

// Opens for reading take, from now on, the rights of the account that owns
// the open file id (os.h's ReadAsOwnerOf). DOS has no accounts, and no
// such call.
void RawOwnerReads(int id);
