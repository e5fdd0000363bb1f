#include "tally/tally.h"

#include "tally/index.h"

static RecFile g_tally;

RecFile& TallyFile()
{
	return g_tally;
}

Span TallyName(const uint8_t* r)
{
	unsigned n = r[kTallyNameLen];
	return {r + kTallyName, n < kTallyNameMax ? n : kTallyNameMax};
}

void SetTallyRecord(uint8_t* r, Span name, unsigned n)
{
	unsigned len = name.n < kTallyNameMax ? name.n : kTallyNameMax;
	__builtin_memset(r, 0, kTallyRecordSize);
	r[kTallyNameLen] = static_cast<uint8_t>(len);
	__builtin_memcpy(r + kTallyName, name.p, len);
	SetTallyCount(r, n);
}

// A download's record as it would be appended, with count 1, and the hash
// of its key, each made once.
struct Download {
	uint8_t want[kTallyRecordSize];
	uint32_t hash;
};

// The ring of the downloads ahead: g_ring[(g_next + j) % kRing] is the one
// j past the next, for j below g_ahead. A download comes in kSlotAhead
// ahead, its slot is hinted then, and its record once it is kRecordAhead
// ahead: a memory's wait is some dozen downloads counted from the caches.
constexpr unsigned kRing = 16;
constexpr unsigned kSlotAhead = 12;
constexpr unsigned kRecordAhead = 6;
static_assert(kSlotAhead < kRing && kRecordAhead < kSlotAhead, "the ring holds the downloads hinted");

static Download g_ring[kRing];
static unsigned g_next;
static unsigned g_ahead;

void CreateTally(const Text& node)
{
	Text path;
	SetText(path, "varnoxel.", 9);
	AddText(path, node);
	CreateRec(g_tally, path, kTallyRecordSize, kTallyFile);
	StartIndex(g_tally);
	g_ahead = 0;
}

// The count is raised where the record lies, or the record appended.
static void Count(const Download& d)
{
	if (uint8_t* r = FindRecord(d.want, d.hash)) {
		unsigned c = TallyCount(r);
		if (c < kTallyCountMax) {
			SetTallyCount(r, c + 1);
			MarkWritten(g_tally, r);
		}
		return;
	}
	RecNo n = RecCount(g_tally);
	SeekRec(g_tally, n);
	WriteRecs(g_tally, d.want, 1);
	IndexRecord(d.hash, n);
}

static void Make(Download& d, Span name)
{
	SetTallyRecord(d.want, name, 1);
	d.hash = LookupHash(d.want);
}

void CountDownload(Span name)
{
	Download d;
	Make(d, name);
	Count(d);
}

static Download& Ahead(unsigned j)
{
	return g_ring[(g_next + j) % kRing];
}

static void CountFromRing()
{
	for (; g_ahead <= kSlotAhead; g_ahead++) {
		const uint8_t* r = LogRecordAhead(g_ahead);
		if (r == nullptr)
			break;
		Download& d = Ahead(g_ahead);
		Make(d, RecordName(r));
		HintSlot(d.hash);
	}
	// The log's next block is read, and its first download counted, before
	// any of its downloads comes into the ring.
	if (g_ahead == 0) {
		CountDownload(NextLogName());
		return;
	}
	if (g_ahead > kRecordAhead)
		HintRecord(Ahead(kRecordAhead).hash);
	const Download& d = Ahead(0);
	SkipLogRecord();
	g_next = (g_next + 1) % kRing;
	g_ahead--;
	Count(d);
}

void CountNextDownload()
{
	if constexpr (kHintsHelp)
		CountFromRing();
	else
		CountDownload(NextLogName());
}

void FlushTally()
{
	FlushRec(g_tally);
}

void CloseTally()
{
	CloseRec(g_tally);
}

void DeleteTally()
{
	EraseRec(g_tally);
}
