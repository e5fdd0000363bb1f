// The index's scratch file: where a board's log calls for more slots than
// conventional memory holds and no XMS driver has room, the slots past
// conventional memory lie in a file beside the tally, four bytes each, read
// and written one slot a call, which costs far less than the scan of every
// record past a full index that each new name costs without it.
//
// The file is made under a name that no file has (DOS's create new, which
// refuses a name that exists, so that no file beside the board is ever
// emptied or removed but the run's own), and filled with zeros at once:
// a disk without room for it shows then, and the file is removed and the
// run goes on without it, as it did before there was one. It is removed
// again on every way out of the program (platform/dos/process.cpp).
#include "platform/dos/indexfile.h"

#include "platform/dos/services.h"
#include "platform/util/stopnote.h"
#include "platform/util/text.h"

// VXIDX000.TMP to VXIDX099.TMP in the current directory, the tally's.
constexpr unsigned kNames = 100;
static char g_name[] = "VXIDX000.TMP";
constexpr unsigned kDigits = 6;	 // the tens' place in g_name

static bool g_made;
static bool g_open;
static uint16_t g_h;
static uint32_t g_bytes;
static uint32_t g_pos;	// the file's position, as the last call left it
static RecNo g_slot;  // a slot's bytes on their way to or from the file

static void Name(unsigned k)
{
	FormatDecimal(g_name + kDigits, k, 2, '0');
}

// The first name that DOS creates; false where it creates none. A name
// may be taken by a file (80), or by a directory or a file DOS will not
// write (5), which someone beside the board may have put there: each such
// name is passed over for the next.
static bool Create()
{
	for (unsigned k = 0; k < kNames; k++) {
		Name(k);
		if (DosCreateNew(g_name, &g_h) == 0) {
			g_open = true;
			NameFile(kIndexFile, g_name, sizeof g_name - 1);
			return true;
		}
	}
	return false;
}

// The whole file written from seg:0, n bytes a call; 0, or the DOS code,
// kDosShortWrite where the disk was full.
static DosCode Fill(uint16_t seg, uint16_t n)
{
	uint32_t done = 0;
	g_pos = ~uint32_t{0};
	while (done < g_bytes) {
		uint16_t part = g_bytes - done < n ? static_cast<uint16_t>(g_bytes - done) : n, put;
		DosCode e = DosMoveAt(0x40, g_h, done == 0 ? 0 : kDosHere, seg, 0, part, &put);
		if (e != 0)
			return e;
		if (put != part)
			return kDosShortWrite;
		done += put;
	}
	g_pos = done;
	return kDosOk;
}

bool MakeIndexFile(uint32_t slots, uint16_t seg, uint16_t n)
{
	if (n < 4 || !Create())
		return false;
	g_made = true;
	g_bytes = slots * 4;
	if (Fill(seg, n) == 0)
		return true;
	DropIndexFile();
	return false;
}

void ZeroIndexFile(uint16_t seg, uint16_t n)
{
	if (DosCode e = Fill(seg, n))
		Fatal(e, {kIndexFile, kOpWrite});
}

bool IndexFileMade()
{
	return g_made;
}

// Slot i read into g_slot, or written from it: DOS's read (3Fh) or write
// (40h), with a seek before it only where the last call left the file
// elsewhere, as a probe's next slot does not.
static void Move(uint8_t ah, uint32_t i)
{
	uint32_t off = i * 4;
	uint16_t n;
	DosCode e = DosMoveAt(ah, g_h, g_pos == off ? kDosHere : off, DataSeg(), Near(&g_slot), 4, &n);
	g_pos = off + 4;
	if (e == 0 && n == 4)
		return;
	bool read = ah == 0x3F;
	Fatal(e != 0 ? e : read ? kDosShortRead
				: kDosShortWrite,
		{kIndexFile, read ? kOpRead : kOpWrite});
}

RecNo FileSlot(uint32_t i)
{
	Move(0x3F, i);
	return g_slot;
}

void SetFileSlot(uint32_t i, RecNo v)
{
	g_slot = v;
	Move(0x40, i);
}

// Forgotten only once the delete has been asked, so that a break that DOS
// takes at the close or the delete (BREAK=ON) stops the run with the file
// still to delete: the stop's way out deletes it.
RawFailure DropIndexFile()
{
	RawFailure f = {kDosOk, kOpClose};
	if (!g_made)
		return f;
	if (g_open) {
		g_open = false;
		f.code = DosClose(g_h);
	}
	if (DosCode d = DosDelete(g_name))
		f = {d, kOpDelete};
	g_made = false;
	return f;
}
