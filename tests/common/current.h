// The DOS, FreeDOS and Windows suites run the programs of another build
// directory (build-dos, build-windows), which the build that CTest runs
// in does not make. Before a suite runs them, that directory is brought
// up to date with the checkout's sources by building it, as make would
// after any change, so that the suite tests what the sources build now,
// never programs left from an older checkout.
#pragma once

#include <string>

// When dir is a CMake build (it holds CMakeCache.txt), it must have been
// configured from source; it is then built with cmake. Returns why it is
// not up to date (another checkout's, or a build that failed), or empty:
// also where dir is no CMake build, whose programs are taken as they are.
std::string BringUpToDate(const std::string& cmake, const std::string& dir, const std::string& source);
