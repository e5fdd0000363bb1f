// What the operator reads on the console.
#pragma once

#include "platform/os.h"
#include "run/node.h"

// Console text, written at once, and the same with a line end.
void Say(const char* z);
void SayLine(const char* z);

// The five banner lines.
void ShowBanner();

// "*** error : no DESIRE or SYSTEM environment set."
void ShowNoHost();

// "*** error : node "abc" is not a number ..." for a node argument that is
// given and is no node, the text shown as it is but for each byte outside
// printable ASCII and each "@", shown as "?"; nothing for an empty one.
void ShowBadNode(const Text& node, NodeFault fault);

// Whether the first argument asks for the usage (-h, --help, /?) or the
// version (--version), which no node can be.
bool AsksHelp(const Text& arg);
bool AsksVersion(const Text& arg);

// The usage with the arguments explained, or the version, on standard
// output, then exit status 0.
[[noreturn]] void ShowHelpAndExit();
[[noreturn]] void ShowVersionAndExit();

// The two usage lines, then exit status 1.
[[noreturn]] void ShowUsageAndExit();
