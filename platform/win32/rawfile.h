// What the other Windows parts that work on an open raw file (the maps,
// platform/win32/mapfile.cpp) need of it: its handle, under the number the
// record layer knows it by.
#pragma once

#include "platform/win32/win.h"

HANDLE RawHandle(int id);
