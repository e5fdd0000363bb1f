#include "run/messages.h"

#include <string>

#include "bulletin/art.h"
#include "platform/process.h"
#include "platform/textfile.h"

static std::string Boxed(const std::string& s)
{
	std::string line = "|  " + s;
	line.resize(75, ' ');
	return line + "|";
}

void ShowBanner()
{
	std::string rule(74, '-');
	ConsoleLine("." + rule + ".");
	ConsoleLine(Boxed(std::string("varnoxel ") + kVersion +
	    "  -  the top twenty downloads bulletin for your board"));
	ConsoleLine(Boxed("reads download.dat, counts every file, ranks them, writes the screen"));
	ConsoleLine("`" + rule + "'");
	ConsoleLine("");
}

void ShowNoHost()
{
	ConsoleLine("*** error : no DESIRE or SYSTEM environment set.");
}

void ShowUsageAndExit()
{
	ConsoleLine("*** syntax : varnoxel.exe <node> [outbull] [download.dat+path]");
	ConsoleLine("*** signoff: thanks for running varnoxel - may your file areas stay busy.");
	ExitProcess(1);
}
