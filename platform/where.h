// The location of a runtime error, printed as FFFF:OOOO: which file, and
// which operation on it. One table for every system, so that a failure
// prints the same location wherever the program runs.
#pragma once

#include <stdint.h>

struct Where {
	uint16_t file;
	uint16_t op;
};

enum FileCode : uint16_t {
	kConfigFile = 0x0001,	// the node configuration file
	kLogFile = 0x0002,	// the download log
	kTallyFile = 0x0003,
	kBulletinFile = 0x0004,
	kConsoleFile = 0x0005,
	kStdoutFile = 0x0006,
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
};

// The DOS error codes that the program itself gives; every other code of
// the system passes through as it is.
enum DosCode : int {
	kDosFileNotFound = 2,
	kDosPathNotFound = 3,
	kDosTooManyOpen = 4,
	kDosAccessDenied = 5,
	kDosBadHandle = 6,
	kDosNoMemory = 8,
	kDosSeekError = 25,
	kDosShortRead = 100,
	kDosShortWrite = 101,
};

// "Runtime error NNN at FFFF:OOOO." and CR LF into out (34 bytes with its
// NUL); returns its length.
unsigned FormatRuntimeError(char out[40], int code, Where where);
