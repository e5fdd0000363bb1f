#include "run/run.h"

#include "bulletin/bulletin.h"
#include "platform/os.h"
#include "run/boardfiles.h"
#include "run/datadir.h"
#include "run/messages.h"
#include "run/node.h"
#include "tally/log.h"
#include "tally/rank.h"
#include "tally/tally.h"

[[noreturn]] void Run()
{
	Text node;
	GetArg(1, node);
	if (AsksHelp(node))
		ShowHelpAndExit();
	if (AsksVersion(node))
		ShowVersionAndExit();
	ShowBanner();
	NodeFault fault = CheckNode(node);
	if (fault != NodeFault::kNone) {
		ShowBadNode(node, fault);
		ShowUsageAndExit();
	}
	// Arguments given in the wrong order would name the board's own log
	// or configuration as the bulletin ("varnoxel 1 download.dat
	// topdl.new"), and the log's argument the bulletin: the name is
	// refused before any file is opened, so that the run stops at the
	// bulletin rather than at a log that is no log.
	Text bulletin;
	GetArg(2, bulletin);
	if (IsBoardFileName(bulletin))
		Refuse(bulletin, {kBulletinFile, kOpCreate}, kWhyBoardName);
	Text log;
	GetArg(3, log);
	if (log.len == 0) {
		ReadDataDirectory(node, log);
		AddZ(log, "\\");
		AddZ(log, kLogName);
	}

	OpenLog(log);
	// Each download brings one name at most: the log's size, taken at its
	// open, bounds the tally, and the memory is sized for it.
	SizeTally(LogRecords());
	CreateTally(node);

	Say("*** reading datafile .. ");
	while (!LogAtEnd())
		CountNextDownloads();
	FlushTally();
	SayLine("done");
	CloseLog();

	Say("*** finding varnoxel files (may take a while) .. ");
	SortTally();
	FlushTally();
	SayLine("done");

	Say("*** creating bulletin ");
	ConsoleWrite(bulletin.c, bulletin.len);
	Say(" .. ");
	WriteBulletin(bulletin, IsBoardFileName);
	SayLine("done");

	// Deleted while it is open: the run holds its name until it is gone.
	DeleteTally();
	ExitProcess(0);
}
