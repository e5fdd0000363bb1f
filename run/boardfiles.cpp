/*
 * Cuts the path down to its last name and matches that against the log's name or the configuration
 * prefix, leaving the rest to ValidNode.
 */
#include "run/boardfiles.h"

#include "run/node.h"

static char Lower(char c)
{
	return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when the n characters at s start with z, in either case.
static bool Starts(const char* s, unsigned n, const char* z)
{
	// z must be in lower case, since only s is folded.
	unsigned i = 0;
	for (; z[i] != '\0'; i++)
		if (i == n || Lower(s[i]) != z[i])
			return false;
	return true;
}

bool IsBoardFileName(const Text& path)
{
	unsigned at = path.len;
	while (at > 0 && path.c[at - 1] != '\\' && path.c[at - 1] != '/' && path.c[at - 1] != ':')
		at--;
	const char* name = path.c + at;
	unsigned n = path.len - at;
	if (n == ZLen(kLogName) && Starts(name, n, kLogName))
		return true;
	unsigned k = ZLen(kConfigName);
	if (!Starts(name, n, kConfigName))
		return false;
	// "config.7" leaves "7" here; "config." alone leaves an empty text, which ValidNode refuses.
	Text node;
	SetText(node, name + k, n - k);
	return ValidNode(node);
}
