// The node argument.
#pragma once

#include "platform/os.h"

// True when s, after any leading blanks, is an optional sign and then
// either decimal digits whose signed value fits in 32 bits, or "$" and hex
// digits whose value fits in 32 bits, with nothing after the digits.
bool ValidNode(const Text& s);
