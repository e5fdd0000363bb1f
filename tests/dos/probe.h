// What the probe's commands share: its standard output and its
// arguments.
#pragma once

#include <stdint.h>

void Print(const char* z);
void PrintNum(uint32_t v);

// "cache", the bytes the cache took, and "xms" where they lie there.
void PrintCache();

// Argument k as a decimal number.
uint32_t Num(int k);

// READS, LOOKUPS and SHRINK (tests/dos/phases.cpp).
void Reads();
void Lookups();
void Shrink();
