// Fuzz target: arbitrary text as the node argument, against the rule
// written again by hand.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/util/text.h"
#include "run/node.h"
#include "tests/common/reference_node.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	std::string s(reinterpret_cast<const char*>(data), size);
	// A command-line argument holds no NUL.
	s = s.substr(0, s.find('\0'));
	// An argument is a text of at most 255 characters.
	s = s.substr(0, 255);
	Text t;
	SetText(t, s.data(), static_cast<unsigned>(s.size()));
	if (ValidNode(t) != ReferenceNode(s))
		abort();
	return 0;
}
