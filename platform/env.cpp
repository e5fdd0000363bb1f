/*
 * Answers Arg from the vector whose pointer SetArgs stores without copying it; until that call
 * g_argc is 0 and each k reads as empty.
 */
#include "platform/env.h"

#include <cstdlib>

static int g_argc;
static char** g_argv;

void SetArgs(int argc, char** argv)
{
	g_argc = argc;
	g_argv = argv;
}

std::string Arg(int k)
{
	if (k < 1 || k >= g_argc)
		return std::string();
	return g_argv[k];
}

std::string GetEnv(const std::string& name)
{
	std::string up = name;
	for (char& c : up)
		if (c >= 'a' && c <= 'z')
			c = static_cast<char>(c - 'a' + 'A');
	const char* v = getenv(up.c_str());
	return v ? v : std::string();
}
