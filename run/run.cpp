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
	ShowBanner();
	Text node;
	GetArg(1, node);
	if (!ValidNode(node))
		ShowUsageAndExit();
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
	SizeWork(LogRecords(), kTallyRecordSize);
	CreateTally(node);

	Say("*** reading datafile .. ");
	while (!LogAtEnd()) {
		HintLogAhead();
		CountDownload(NextLogName());
	}
	FlushTally();
	SayLine("done");
	CloseLog();

	Say("*** finding varnoxel files (may take a while) .. ");
	SortTally();
	FlushTally();
	SayLine("done");

	Text bulletin;
	GetArg(2, bulletin);
	Say("*** creating bulletin ");
	ConsoleWrite(bulletin.c, bulletin.len);
	Say(" .. ");
	// Arguments given in the wrong order would name the board's own log
	// or configuration as the bulletin, and the run would write over it.
	if (IsBoardFileName(bulletin))
		Fatal(kDosAccessDenied, {kBulletinFile, kOpCreate});
	WriteBulletin(bulletin, IsBoardFileName);
	SayLine("done");

	// Deleted while it is open: the run holds its name until it is gone.
	DeleteTally();
	ExitProcess(0);
}
