// Counted strings, the host's text type: a length (0 to 255) and that many
// 8-bit characters. Joining keeps the first 255 characters of the result.
// A text that lost characters that way says so in cut: it is only ever
// shown, never used as a file name, because the characters kept may name
// another file.
#pragma once

#include <stddef.h>
#include <stdint.h>

constexpr unsigned kTextMax = 255;

struct Text {
	uint8_t len = 0;
	bool cut = false;
	char c[kTextMax];
};

// t becomes the n characters at s (their first 255).
void SetText(Text& t, const char* s, unsigned n);

// Appends the n characters at s to t, keeping its first 255.
void AddText(Text& t, const char* s, unsigned n);

// Appends the NUL-terminated z.
void AddZ(Text& t, const char* z);

// Appends u, whose cut carries over.
void AddText(Text& t, const Text& u);

// Same length and same characters; case matters.
bool SameText(const Text& a, const Text& b);

unsigned ZLen(const char* z);

// Writes n in decimal at out, at least width characters, fill before the
// digits to make them up; returns how many it wrote, at most width or 10.
// The one formatting of a number in every program, on every system.
unsigned FormatDecimal(char* out, unsigned n, unsigned width, char fill);

// c with a to z upper-cased and every other character as it is, in char
// or wchar_t: the case that DOS folds in its names and its environment's,
// whatever the code page.
template <typename C>
constexpr C AsciiUpper(C c)
{
	return c >= 'a' && c <= 'z' ? static_cast<C>(c - 'a' + 'A') : c;
}
