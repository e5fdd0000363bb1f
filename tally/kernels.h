// The inner loops of the lookup and of the sort, over tally records where
// they lie in one block of the file's cache. Each has a portable form, and
// a machine may have faster ones that do exactly the same; FindName and
// PassRun run the forms chosen (by tally/kernels_x86.cpp on x86-64, from
// what the processor has; otherwise by tally/kernels_plain.cpp, the
// portable forms).
#pragma once

#include <stdint.h>

// The first 13 bytes of a record: the name's length and its twelve
// bytes, which are zero past the length. Two records hold the same name
// exactly when these are equal.
constexpr unsigned kTallyKey = 13;

// The index of the first of the run records at p whose key is key, or run
// when none is.
unsigned FindName(const uint8_t* p, unsigned run, const uint8_t* key);
unsigned FindNameScalar(const uint8_t* p, unsigned run, const uint8_t* key);

// The record a pass of the bubble sort carries towards the end of the
// file: the one with the highest count met so far, and whether it has left
// its own place.
struct Carry {
	uint8_t rec[16];	// the record's 15 bytes, and one not significant
	unsigned count;
	bool moved;
};

// One stretch of a pass: the n records at q, of which the one before q
// stands at dst (in this block or another). Each record that the carry
// outnumbers moves down into the place before it; any other record
// becomes the carry, and the carry that it meets is put where it stands.
// Returns whether any record moved down. The records at dst and at q
// change only where the pass changes them, whatever the form.
bool PassRun(uint8_t* dst, uint8_t* q, unsigned n, Carry& c);
bool PassRunScalar(uint8_t* dst, uint8_t* q, unsigned n, Carry& c);

using Finder = unsigned (*)(const uint8_t* p, unsigned run, const uint8_t* key);
using Passer = bool (*)(uint8_t* dst, uint8_t* q, unsigned n, Carry& c);

// The forms this machine runs best, which FindName and PassRun start with.
Finder ChosenFinder();
Passer ChosenPasser();

// Makes FindName and PassRun run the forms given, for the benchmark's
// check that every form makes the same tally.
void UseForms(Finder find, Passer pass);

// The forms FindName and PassRun run now.
Finder RunningFinder();
Passer RunningPasser();
