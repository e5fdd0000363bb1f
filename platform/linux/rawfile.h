// What the other Linux parts that work on an open raw file (the maps,
// platform/linux/mapfile.cpp) need of it: its descriptor and the path it
// was opened by, under the number the record layer knows it by.
#pragma once

#include <string>

int RawDescriptor(int id);
const std::string& RawPathOf(int id);
