#include "run/messages.h"

#include "bulletin/art.h"
#include "platform/os.h"

void Say(const char* z)
{
	ConsoleWrite(z, ZLen(z));
}

void SayLine(const char* z)
{
	Say(z);
	ConsoleEnd();
}

static void Rule(char left, char right)
{
	Text t;
	SetText(t, &left, 1);
	for (int i = 0; i < 74; i++)
		AddZ(t, "-");
	AddText(t, &right, 1);
	ConsoleWrite(t.c, t.len);
	ConsoleEnd();
}

static void Boxed(const Text& s)
{
	Text t;
	SetText(t, "|  ", 3);
	AddText(t, s);
	while (t.len < 75)
		AddZ(t, " ");
	AddZ(t, "|");
	ConsoleWrite(t.c, t.len);
	ConsoleEnd();
}

void ShowBanner()
{
	Rule('.', '.');
	Text t;
	SetText(t, "varnoxel ", 9);
	AddZ(t, kVersion);
	AddZ(t, "  -  the top twenty downloads bulletin for your board");
	Boxed(t);
	SetText(t, "", 0);
	AddZ(t, "reads download.dat, counts every file, ranks them, writes the screen");
	Boxed(t);
	Rule('`', '\'');
	ConsoleEnd();
}

void ShowNoHost()
{
	SayLine("*** error : no DESIRE or SYSTEM environment set.");
}

void ShowUsageAndExit()
{
	SayLine("*** syntax : varnoxel.exe <node> [outbull] [download.dat+path]");
	SayLine("*** signoff: thanks for running varnoxel - may your file areas stay busy.");
	ExitProcess(1);
}
