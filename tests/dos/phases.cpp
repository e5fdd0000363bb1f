// The probe's commands that run the core's phases as the program runs
// them, for what they cost the platform and how they meet a log that
// changes under them.
#include <stdint.h>

#include "bulletin/bulletin.h"
#include "platform/dos/blocks.h"
#include "platform/dos/services.h"
#include "platform/dos/index.h"
#include "platform/os.h"
#include "platform/records/records_test_helper.h"
#include "tally/log_test_helper.h"
#include "tally/index.h"
#include "tally/log.h"
#include "tally/rank.h"
#include "tally/tally.h"
#include "tests/dos/probe.h"

// The reading phase on the log of argument 2, into the tally of the node
// of argument 3, its writes flushed; with SIZED as argument 4, the memory
// sized from the log first, as the run sizes it.
static void ReadLog()
{
	Text log, node, sized, want;
	GetArg(2, log);
	GetArg(3, node);
	GetArg(4, sized);
	SetText(want, "SIZED", 5);
	OpenLog(log);
	if (SameText(sized, want))
		SizeTally(RecCount(LogFile()));
	CreateTally(node);
	while (!LogAtEnd())
		CountDownload(NextLogName());
	FlushTally();
}

// The run's reading and ranking phases on the log, as the program runs
// them, the tally named for the node: then the blocks read from the disk,
// by the log and by the tally while the log is read through beside it, and
// by the tally alone while it is sorted.
void Reads()
{
	ReadLog();
	uint32_t read = BlocksRead(LogFile()), counting = BlocksRead(TallyFile());
	CloseLog();
	SortTally();
	FlushTally();
	Print("log ");
	PrintNum(read);
	Print(" tally ");
	PrintNum(counting);
	Print(" sort ");
	PrintNum(BlocksRead(TallyFile()) - counting);
	Print(" ");
	PrintCache();
	CloseTally();
	DeleteTally();
}

// The run's reading phase alone on the log: then the blocks the tally read
// from the disk, and how many of its first records the lookup's index
// took.
void Lookups()
{
	ReadLog();
	Print("tally ");
	PrintNum(BlocksRead(TallyFile()));
	Print(" indexed ");
	PrintNum(IndexedRecs());
	Print(" of ");
	PrintNum(RecCount(TallyFile()));
	Print(" cache ");
	PrintNum(CacheBytes());
	Print(IndexInFile() ? " file\r\n" : "\r\n");
	CloseLog();
	CloseTally();
	DeleteTally();
}

// Cuts the file at path to size bytes through a handle of its own: a
// write of no bytes there (int 21h 40h with CX 0).
static void Cut(const Text& path, uint32_t size)
{
	char z[kTextMax + 1];
	__builtin_memcpy(z, path.c, path.len);
	z[path.len] = '\0';
	DosRegs r = {};
	r.ax = 0x3D02;
	r.dx = Near(z);
	r.ds = r.es = DataSeg();
	if (DosCall(&r) != 0)
		Fatal(static_cast<DosCode>(r.ax), {kLogFile, kOpOpen});
	uint16_t h = r.ax, put;
	if (DosCode e = DosWriteAt(h, size, DataSeg(), Near(z), 0, &put))
		Fatal(e, {kLogFile, kOpWrite});
	DosClose(h);
}

// The whole run on the log, as the program runs it, the bulletin to
// standard output; but once the reading has taken the first name, another
// handle cuts the log to the bytes given, as a program beside the run
// could, and the reading goes on past the cut.
void Shrink()
{
	Text log, node, none;
	GetArg(2, log);
	GetArg(3, node);
	OpenLog(log);
	CreateTally(node);
	CountDownload(NextLogName());
	Cut(log, Num(4));
	while (!LogAtEnd())
		CountDownload(NextLogName());
	FlushTally();
	CloseLog();
	SortTally();
	FlushTally();
	WriteBulletin(none, nullptr);
	CloseTally();
	DeleteTally();
}
