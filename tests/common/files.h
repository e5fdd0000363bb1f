// The files of a test's scratch directory, read, made and listed as the
// tests need them, and the CR LF lines of a text.
#pragma once

#include <string>
#include <vector>

// The CR LF lines of text; a last line without its end is kept too.
std::vector<std::string> Lines(const std::string& text);

std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
void MakeDir(const std::string& path);

// The host path under root/C of a path from the root of an emulator's C:
// (C:\A\B.DAT), its directories made; anything else throws.
std::string UnderDriveC(const std::string& root, const std::string& dos);
std::vector<std::string> ListDir(const std::string& dir);
