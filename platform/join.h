// Texts that stand in for the host's counted strings.
#pragma once

#include <string>

constexpr size_t kTextMax = 255;

// a + b, keeping the first 255 characters, as the host's strings do.
inline std::string JoinText(const std::string& a, const std::string& b)
{
	std::string s = a + b;
	if (s.size() > kTextMax)
		s.resize(kTextMax);
	return s;
}
