/*
 * Converts between strings and the program's texts and spans, by length.
 */
#include "tests/common/support.h"

#include <cstdint>

Text ToText(const std::string& s)
{
	Text t;
	SetText(t, s.data(), static_cast<unsigned>(s.size()));
	return t;
}

std::string Str(const Text& t)
{
	return std::string(t.c, t.len);
}

std::string Str(Span s)
{
	return std::string(reinterpret_cast<const char*>(s.p), s.n);
}

// The span points into s, which must outlive it unchanged.
Span ToSpan(const std::string& s)
{
	return {reinterpret_cast<const uint8_t*>(s.data()), static_cast<unsigned>(s.size())};
}
