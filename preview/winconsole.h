// The preview's output on Windows, where the C runtime would turn LF into
// CR LF and a console would take the UTF-8 of the board's characters in
// its own code page.
#pragma once

#include <string>

// Standard input and output in binary mode: a bulletin's bytes as they are.
void BinaryStdio();

// When standard output is a console: turns on its handling of the escape
// sequences that colour the text, writes out (UTF-8) as the characters it
// holds, gives the console back the mode it had, sets *ok to whether all
// of it was written, and returns true.
// Otherwise returns false and writes nothing.
bool ShowOnConsole(const std::string& out, bool* ok);
