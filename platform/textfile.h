// Text output: the bulletin file, standard output and the console.
#pragma once

#include <string>

#include "platform/fatal.h"

// Text written to a TextFile is held in a buffer and written in large
// pieces; every write, flush and close is checked.
struct TextFile {
	int fd = -1;
	uint16_t tag = 0;
	bool owned = false;	// closed by CloseText; standard output is not
	std::string path;
	std::string buf;
};

// Creates the text file at DOS path dos, emptying an existing one.
void CreateText(TextFile& t, const std::string& dos, uint16_t tag);

// Makes t write to standard output.
void AttachStdout(TextFile& t);

void WriteText(TextFile& t, const std::string& s);
void FlushText(TextFile& t);

// Flushes t and closes it unless it is standard output.
void CloseText(TextFile& t);

// Console text for the operator, on standard error, written at once.
void ConsoleWrite(const std::string& s);

// Console text and a CR LF line end.
void ConsoleLine(const std::string& s);
