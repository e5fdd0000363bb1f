// The process's command line and environment.
#pragma once

#include <string>

// Remembers the command line for Arg.
void SetArgs(int argc, char** argv);

// Argument k (1-based); a missing argument reads as empty text.
std::string Arg(int k);

// The value of the variable whose name is name with a to z upper-cased;
// a missing variable reads as empty text.
std::string GetEnv(const std::string& name);
