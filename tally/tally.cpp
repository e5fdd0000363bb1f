#include "tally/tally.h"

#include "tally/index.h"
#include "tally/rank.h"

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

void SizeTally(RecNo most)
{
	SizeWork({most, kTallyRecordSize, IndexSlotsFor(most), WorkBytesFor(most)});
}

void CreateTally(const Text& node)
{
	Text path;
	SetText(path, "varnoxel.", 9);
	AddText(path, node);
	CreateRec(g_tally, path, kTallyRecordSize, kTallyFile);
	StartIndex(g_tally);
}

void CountDownload(Span name)
{
	uint8_t want[kTallyRecordSize];
	SetTallyRecord(want, name, 1);
	// The count is raised where the record lies.
	if (uint8_t* r = FindRecord(want)) {
		unsigned c = TallyCount(r);
		if (c < kTallyCountMax) {
			SetTallyCount(r, c + 1);
			MarkWritten(g_tally, r);
		}
		return;
	}
	RecNo n = RecCount(g_tally);
	SeekRec(g_tally, n);
	WriteRecs(g_tally, want, 1);
	IndexRecord(want, n);
}

// A tally of more records than this, 960 KiB with its index of 1 MiB,
// outgrows what the processor's caches keep of it beside the work of the
// machine's other programs, and its lookups wait on memory; below, where
// the caches hold most of it, a hint costs more than it saves. On a
// machine at rest a tally of up to twice as many still fits them, and the
// hints cost it a fifth of its reading; on one at work they halve the
// reading's worst.
constexpr RecNo kHintFrom = 1u << 16;

// Whether the lookups wait on memory, and the system can bring it nearer.
static bool Hinting()
{
	return IndexedRecs() >= kHintFrom && HintsHelp();
}

static void Hint(Span far, Span near)
{
	uint8_t key[kTallyRecordSize];
	if (far.p != nullptr) {
		SetTallyRecord(key, far, 1);
		HintSlot(key);
	}
	if (near.p != nullptr) {
		SetTallyRecord(key, near, 1);
		HintRecord(key);
	}
}

// How far ahead the names are hinted: a memory's wait is some dozen
// lookups of names already near.
constexpr unsigned kHintFar = 12;
constexpr unsigned kHintNear = 6;

void HintDownloads(Span far, Span near)
{
	if (Hinting())
		Hint(far, near);
}

// The names ahead are looked for only where they are hinted.
void HintLogAhead()
{
	if (Hinting())
		Hint(LogNameAhead(kHintFar), LogNameAhead(kHintNear));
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
