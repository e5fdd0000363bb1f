// The node rule written again from its wording, by hand, for the tests to
// hold the program's rule against.
#pragma once

#include <cstddef>
#include <string>

inline bool ReferenceNode(const std::string& s)
{
	size_t i = s.find_first_not_of(' ');
	if (i == std::string::npos)
		return false;
	bool neg = s[i] == '-';
	if (s[i] == '+' || s[i] == '-')
		i++;
	bool hex = i < s.size() && s[i] == '$';
	if (hex)
		i++;
	std::string digits = s.substr(i);
	if (digits.empty())
		return false;
	for (char c : digits) {
		bool dec = c >= '0' && c <= '9';
		bool hx = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
		if (!dec && !(hex && hx))
			return false;
	}
	size_t nz = digits.find_first_not_of('0');
	digits = nz == std::string::npos ? "0" : digits.substr(nz);
	if (hex)
		return digits.size() <= 8;
	if (digits.size() > 10)
		return false;
	unsigned long long v = std::stoull(digits);
	return v <= (neg ? 2147483648ull : 2147483647ull);
}
