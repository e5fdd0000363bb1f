// What the process start found: the command tail and the standard handles.
#pragma once

#include <stdint.h>

// Copies the command tail out of the PSP.
void StartArgs();

// Whether the parent left handle h (0 to 2) closed. Such a handle is
// filled with NUL, so that no file of the run takes its number (DOS gives
// the lowest free handle), and a write to it fails as a write to a closed
// handle does: 6, invalid handle.
bool StandardClosed(uint16_t h);
