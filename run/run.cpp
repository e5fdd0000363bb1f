#include "run/run.h"

#include "bulletin/bulletin.h"
#include "platform/env.h"
#include "platform/process.h"
#include "platform/join.h"
#include "platform/textfile.h"
#include "run/datadir.h"
#include "run/messages.h"
#include "run/node.h"
#include "tally/log.h"
#include "tally/rank.h"
#include "tally/tally.h"

[[noreturn]] void Run(int argc, char** argv)
{
	StartProcess();
	SetArgs(argc, argv);

	ShowBanner();
	std::string node = Arg(1);
	if (!ValidNode(node))
		ShowUsageAndExit();
	std::string log = Arg(3);
	if (log.empty())
		log = JoinText(ReadDataDirectory(node), "\\download.dat");

	OpenLog(log);
	CreateTally(node);

	ConsoleWrite("*** reading datafile .. ");
	while (!LogAtEnd()) {
		ReadLogRecord();
		CountDownload(ExtractFileName(RecordPath(g_logrec)));
	}
	FlushTally();
	ConsoleLine("done");
	CloseLog();

	ConsoleWrite("*** finding varnoxel files (may take a while) .. ");
	SortTally();
	FlushTally();
	ConsoleLine("done");

	std::string bulletin = Arg(2);
	ConsoleWrite("*** creating bulletin " + bulletin + " .. ");
	WriteBulletin(bulletin);
	ConsoleLine("done");

	CloseTally();
	DeleteTally();
	ExitProcess(0);
}
