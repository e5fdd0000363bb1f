// The fatal stop: the one way a failed operation ends the run.
#pragma once

#include <cstdint>

// A failure's location, printed as FFFF:OOOO. The file half is chosen by
// the owner of the file (each owner defines its constant beside its record
// layout); the operation half is one of the Op values below, so that the
// same failure prints the same location on every run.
struct Where {
	uint16_t file;
	uint16_t op;
};

enum Op : uint16_t {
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

// The files owned by the platform itself.
constexpr uint16_t kConsoleFile = 0x0005;
constexpr uint16_t kStdoutFile = 0x0006;

// Writes "Runtime error NNN at FFFF:OOOO." CR LF to standard output and
// exits with status code. Nothing is cleaned up: open files are left to
// the system and work files stay on disk.
[[noreturn]] void Fatal(int code, Where where);

// The runtime error line for code at where, without its line end.
void FormatRuntimeError(char out[32], int code, Where where);
