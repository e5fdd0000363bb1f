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

// A download's record as it would be appended, with count 1, and the hash
// of its key, each made once.
struct Download {
	uint8_t want[kTallyRecordSize];
	uint32_t hash;
};

void CreateTally(const Text& node)
{
	Text path;
	SetText(path, "varnoxel.", 9);
	AddText(path, node);
	CreateRec(g_tally, path, kTallyRecordSize, kTallyFile);
	StartIndex(g_tally);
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

// The ring of the downloads ahead: download j of the run lies in
// ring[j % kRing] from when it comes in, kSlotAhead before it is counted,
// when its slot is hinted, until it is counted; its record is hinted once
// it is kRecordAhead ahead. A memory's wait is some dozen downloads counted
// from the caches.
constexpr unsigned kRing = 16;
constexpr unsigned kSlotAhead = 12;
constexpr unsigned kRecordAhead = 6;
static_assert(kSlotAhead < kRing && kRecordAhead < kSlotAhead, "the ring holds the downloads hinted");

// The bytes below the first n of a word, as it lies in memory.
static uint64_t Low(unsigned n)
{
	static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a word's first byte is its lowest");
	return n >= 8 ? ~uint64_t{0} : (uint64_t{1} << 8 * n) - 1;
}

// The name of the log's record at r, where twelve bytes from its start lie
// in the record, taken as two words and the bytes past it cleared; else
// as SetTallyRecord takes it.
static void MakeFromLog(Download& d, const uint8_t* r)
{
	Span name = RecordName(r);
	if (name.p + kTallyNameMax > r + kLogRecordSize) {
		Make(d, name);
		return;
	}
	unsigned len = name.n < kTallyNameMax ? name.n : kTallyNameMax;
	uint64_t lo;
	uint32_t hi;
	__builtin_memcpy(&lo, name.p, 8);
	__builtin_memcpy(&hi, name.p + 8, 4);
	lo &= Low(len);
	hi &= static_cast<uint32_t>(len > 8 ? Low(len - 8) : 0);
	d.want[kTallyNameLen] = static_cast<uint8_t>(len);
	__builtin_memcpy(d.want + kTallyName, &lo, 8);
	__builtin_memcpy(d.want + kTallyName + 8, &hi, 4);
	SetTallyCount(d.want, 1);
	d.hash = LookupHash(d.want);
}

static void ComeIn(Download& d, const uint8_t* r)
{
	MakeFromLog(d, r);
	HintSlot(d.hash);
}

[[maybe_unused]] static void CountThroughRing(const uint8_t* r, unsigned n)
{
	Download ring[kRing];
	unsigned in = 0;
	for (; in < n && in < kSlotAhead; in++)
		ComeIn(ring[in % kRing], r + in * kLogRecordSize);
	for (unsigned i = 0; i < n; i++) {
		if (in < n) {
			ComeIn(ring[in % kRing], r + in * kLogRecordSize);
			in++;
		}
		if (i + kRecordAhead < in)
			HintRecord(ring[(i + kRecordAhead) % kRing].hash);
		Count(ring[i % kRing]);
	}
}

void CountNextDownloads()
{
	unsigned n;
	const uint8_t* r = NextLogRecords(&n);
	if constexpr (kHintsHelp) {
		CountThroughRing(r, n);
	} else {
		for (unsigned i = 0; i < n; i++)
			CountDownload(RecordName(r + i * kLogRecordSize));
	}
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
