/*
 * Builds the operator's texts and sends them two ways. The banner and the error and usage lines go
 * straight to the console, through a Text buffer where a line has to be padded or cleaned first.
 * Help and version go through a TextFile attached to standard output. The usage, help and version
 * routines end the process themselves, while the error lines return, so their caller decides what
 * follows.
 */
#include "run/messages.h"

#include "bulletin/art.h"
#include "platform/os.h"

// The program's name and version, and its command line, as the banner,
// the usage and the help give them.
static const char kTitle[] = "varnoxel ";
static const char kSyntax[] = "syntax : varnoxel.exe <node> [outbull] [download.dat+path]";

void Say(const char* z)
{
	ConsoleWrite(z, ZLen(z));
}

void SayLine(const char* z)
{
	Say(z);
	ConsoleEnd();
}

// Two corners and 74 dashes make 76 columns, the width Boxed pads its lines to.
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
	// Pads to column 75 so that the closing bar is the 76th; a longer text is not cut and pushes
	// the bar out.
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
	SetText(t, kTitle, sizeof kTitle - 1);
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
	Say("*** ");
	SayLine(kSyntax);
	SayLine("*** signoff: thanks for running varnoxel - may your file areas stay busy.");
	ExitProcess(1);
}

void ShowBadNode(const Text& node, NodeFault fault)
{
	if (fault == NodeFault::kEmpty)
		return;
	// Anything but the two faults tested here gets the last wording, kNone included, so call this
	// only with a real fault.
	const char* why = fault == NodeFault::kNoDigits	  ? " has no digits."
			  : fault == NodeFault::kTooLarge ? " is past 32 bits."
							  : " is not a number: digits, or $ and hex digits.";
	Text t;
	SetText(t, "*** error : node \"", 18);
	AddText(t, node);
	// Starts past the 18 bytes of the prefix, so only the node's own bytes are replaced.
	for (unsigned i = 18; i < t.len; i++)
		if (t.c[i] < ' ' || t.c[i] > '~' || t.c[i] == '@')
			t.c[i] = '?';
	ConsoleWrite(t.c, t.len);
	Say("\"");
	SayLine(why);
}

static bool Is(const Text& arg, const char* z)
{
	unsigned n = ZLen(z);
	if (arg.len != n)
		return false;
	for (unsigned i = 0; i < n; i++)
		if (arg.c[i] != z[i])
			return false;
	return true;
}

bool AsksHelp(const Text& arg)
{
	return Is(arg, "-h") || Is(arg, "--help") || Is(arg, "/?");
}

bool AsksVersion(const Text& arg)
{
	return Is(arg, "--version");
}

static void Out(TextFile& out, const char* z)
{
	WriteText(out, z, ZLen(z));
}

// Standard output, as the bulletin is written there when no file is
// named, so that the text can be paged or kept.
[[noreturn]] static void Lines(const char* const* lines, unsigned n)
{
	TextFile out;
	AttachStdout(out);
	// No line end follows the version, so lines[0] finishes the title line.
	Out(out, kTitle);
	Out(out, kVersion);
	for (unsigned i = 0; i < n; i++) {
		Out(out, lines[i]);
		Out(out, "\r\n");
	}
	CloseText(out);
	ExitProcess(0);
}

void ShowHelpAndExit()
{
	static const char* const kHelp[] = {
		"  -  the top twenty downloads bulletin for your board",
		kSyntax,
		"  <node>               the board's node: digits, or $ and hex digits",
		"  [outbull]            the bulletin to write; none or \"\": standard output",
		"  [download.dat+path]  the download log; none or \"\": download.dat in the",
		"                       data directory of config.<node> in DESIRE or SYSTEM",
		"  -h, --help, /?       this text;  --version: the version",
	};
	Lines(kHelp, sizeof kHelp / sizeof kHelp[0]);
}

void ShowVersionAndExit()
{
	// One entry is needed, as Lines writes a line end only after an entry.
	static const char* const kNone[] = {""};
	Lines(kNone, 1);
}
