// The command line and the environment on Windows, in UTF-16 as Windows
// keeps them, each character as its code page 437 byte (win.h's AddWide).
#include "platform/win32/args.h"
#include "platform/win32/win.h"

#include <shellapi.h>
#include <stdint.h>

#include "platform/os.h"

static wchar_t** g_argv;
static int g_argc;

// The command line as Windows' own programs split it; main's argv is in
// the ANSI code page, which may lack the board's characters.
void KeepArgs()
{
	g_argv = CommandLineToArgvW(GetCommandLineW(), &g_argc);
	if (g_argv == nullptr)
		g_argc = 0;
}

void GetArg(int k, Text& out)
{
	SetText(out, "", 0);
	if (k >= 1 && k < g_argc)
		AddWide(out, g_argv[k], static_cast<unsigned>(lstrlenW(g_argv[k])));
}

// Windows matches names without regard to case itself.
void GetEnv(const char* name, Text& out)
{
	static wchar_t value[32768];
	wchar_t wname[64];
	unsigned n = 0;
	for (; name[n] != '\0' && n < 63; n++)
		wname[n] = static_cast<wchar_t>(static_cast<uint8_t>(name[n]));
	wname[n] = L'\0';
	SetText(out, "", 0);
	DWORD len = GetEnvironmentVariableW(wname, value, sizeof value / sizeof value[0]);
	if (len < sizeof value / sizeof value[0])
		AddWide(out, value, len);
}
