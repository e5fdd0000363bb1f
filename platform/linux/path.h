// DOS paths on Linux.
//
// The host board writes DOS paths, and the program joins texts with "\".
// A path is taken as DOS would take it:
//   - "\" and "/" both separate directories;
//   - a leading drive and its root ("C:\") is replaced by the directory
//     that the environment variable VARNOXEL_DRIVE_C names (one variable
//     per letter, either case of letter in the path and in the name, the
//     upper case first); an unmapped drive is an error, and so is a drive
//     not followed by a separator ("C:NAME", "C:"), which names the
//     drive's current directory: Linux has none;
//   - a component that does not exist under its exact name matches a name
//     of its directory that differs only in the case of A-Z, so that the
//     upper-case files of a board kept under an emulator are found. An
//     exact match wins; among several others the smallest name wins.
// Plain Linux paths, absolute or relative, come out unchanged. Nothing else
// is normalised.
#pragma once

#include <string>

#include "platform/os.h"

// Sets *linux to the Linux path for dos and returns true, or returns false
// when dos names a drive that no variable maps or a drive's current
// directory, or holds a NUL byte: no Linux name can, and the system would
// read the path only up to it, which names another file.
bool ResolveDosPath(const std::string& dos, std::string* linux);

// Sets *path to the Linux path for the DOS path dos and returns 0, or
// returns "path not found" for a path that lost characters to the
// 255-character limit, that names a drive no variable maps, or that holds
// a NUL byte, which no Linux name can: the system would read it only up to
// there, which names another file. Memory for the path may run out
// (std::bad_alloc).
DosCode ResolvePath(const Text& dos, std::string* path);

// The same, ending the run with the code at where.
std::string Resolve(const Text& dos, Where where);
