// What the fatal stop's console line needs to know of the run
// (platform/util/stopnote.h).
#include "platform/util/stopnote.h"

#include <stdint.h>

// Indexed by the file codes of platform/util/where.h, from 1.
constexpr unsigned kFiles = kMemoryFile + 1;

static const char* g_name[kFiles];
static uint16_t g_len[kFiles];	// a Linux path may be longer than a text
static bool g_open;

#if !defined(VARNOXEL_DOS)
// More than the stop's line shows of a path (platform/common/fatal.cpp).
constexpr unsigned kNameMax = 1024;
static char g_copy[kFiles][kNameMax];
#endif

void NameFile(FileCode file, const char* name, unsigned n)
{
	if (file >= kFiles)
		return;
#if !defined(VARNOXEL_DOS)
	if (n > kNameMax)
		n = kNameMax;
	// The name may be a copy's own bytes, named again.
	if (name != g_copy[file])
		__builtin_memmove(g_copy[file], name, n);
	name = g_copy[file];
#endif
	g_name[file] = name;
	g_len[file] = static_cast<uint16_t>(n);
}

const char* FileName(FileCode file, unsigned* n)
{
	*n = file < kFiles ? g_len[file] : 0;
	return *n > 0 ? g_name[file] : nullptr;
}

void NoteConsole(const char* s, unsigned n)
{
	if (n > 0)
		g_open = s[n - 1] != '\n';
}

bool ConsoleLineOpen()
{
	return g_open;
}
