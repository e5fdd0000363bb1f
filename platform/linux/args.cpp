/*
 * Hands out the stored argument vector and the environment as Text, empty for whatever is missing.
 */
#include <cstdlib>
#include <cstring>

#include "platform/linux/args.h"
#include "platform/os.h"

static int g_argc;
static char** g_argv;

void KeepArgs(int argc, char** argv)
{
	g_argc = argc;
	g_argv = argv;
}

void GetArg(int k, Text& out)
{
	if (k < 1 || k >= g_argc)
		SetText(out, "", 0);
	else
		SetText(out, g_argv[k], static_cast<unsigned>(strlen(g_argv[k])));
}

void GetEnv(const char* name, Text& out)
{
	char up[64];
	size_t n = strlen(name);
	// Leaves the last byte for the NUL: a longer name is looked up by its first 63 characters.
	if (n >= sizeof up)
		n = sizeof up - 1;
	for (size_t i = 0; i < n; i++)
		up[i] = AsciiUpper(name[i]);
	up[n] = '\0';
	const char* v = getenv(up);
	SetText(out, v ? v : "", v ? static_cast<unsigned>(strlen(v)) : 0);
}
