// The location of a runtime error, printed as FFFF:OOOO: which file, and
// which operation on it. One table for every system, so that a failure
// prints the same location wherever the program runs.
#pragma once

#include <stdint.h>

enum FileCode : uint16_t {
	kConfigFile = 0x0001,  // the node configuration file
	kLogFile = 0x0002,  // the download log
	kTallyFile = 0x0003,
	kBulletinFile = 0x0004,
	kConsoleFile = 0x0005,
	kStdoutFile = 0x0006,
	kXmsMemory = 0x0007,  // DOS: the extended memory of the cache and the index
	kIndexFile = 0x0008,  // DOS: the index's scratch file, past conventional memory
	kMemoryFile = 0x0009,  // the run's own memory: the cache's blocks, a path's copy
};

enum OpCode : uint16_t {
	kOpOpen = 0x0001,
	kOpCreate = 0x0002,
	kOpRead = 0x0003,
	kOpWrite = 0x0004,
	kOpSeek = 0x0005,
	kOpSize = 0x0006,
	kOpPosition = 0x0007,
	kOpClose = 0x0008,
	kOpDelete = 0x0009,
	kOpTake = 0x000A,  // of memory
};

struct Where {
	FileCode file;
	OpCode op;
};

// The DOS error codes that the program itself gives; every other code of
// the system passes through as it is, a DosCode all the same. From 19 to
// 31 the critical errors, a device's own failures (DOS's int 24h), each
// the driver's code plus kDosCritical (platform/dos/call.S adds it).
enum DosCode : int {
	kDosOk = 0,  // no failure
	kDosFileNotFound = 2,
	kDosPathNotFound = 3,
	kDosTooManyOpen = 4,
	kDosAccessDenied = 5,
	kDosBadHandle = 6,
	kDosNoMemory = 8,
	kDosInvalidDrive = 15,
	kDosCritical = 19,  // a device's failure: plus its driver's code
	kDosWriteProtected = 19,
	kDosNotReady = 21,
	kDosCrcError = 23,
	kDosSeekError = 25,
	kDosSectorNotFound = 27,
	kDosWriteFault = 29,
	kDosReadFault = 30,
	kDosGeneralFailure = 31,
	kDosFileExists = 80,
	kDosShortRead = 100,
	kDosShortWrite = 101,
	kXmsFailed = 102,  // DOS: the XMS driver refused a move or a free
	kBroken = 103,	// DOS: Ctrl-C or Ctrl-Break ended the run
	// A file of more records than a record number counts, refused at its
	// open ({file, kOpOpen}) before a byte of it is read: a log past about
	// 600 GiB of 151-byte records, a configuration of 4 GiB.
	kTooManyRecords = 104,
};

// Why the program itself refused a file, where the location and the code
// alone would not say (platform/util/causes.h gives each its words).
enum Why : uint8_t {
	kWhyNone = 0,
	kWhyBoardName = 1,  // a bulletin named as the board's log or a node configuration
};

// "Runtime error NNN at FFFF:OOOO." and CR LF into out (34 bytes with its
// NUL); returns its length.
unsigned FormatRuntimeError(char out[40], DosCode code, Where where);
