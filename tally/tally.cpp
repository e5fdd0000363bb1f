#include "tally/tally.h"

#include <cstring>

#include "platform/text.h"

RecFile g_tally;
TallyRecord g_tallyrec;

std::string TallyName(const uint8_t* r)
{
	size_t n = r[kTallyNameLen];
	if (n > kTallyNameMax)
		n = kTallyNameMax;
	return std::string(reinterpret_cast<const char*>(r + kTallyName), n);
}

void SetTallyRecord(uint8_t* r, const std::string& name, unsigned n)
{
	size_t len = name.size() < kTallyNameMax ? name.size() : kTallyNameMax;
	memset(r, 0, kTallyRecordSize);
	r[kTallyNameLen] = static_cast<uint8_t>(len);
	memcpy(r + kTallyName, name.data(), len);
	SetTallyCount(r, n);
}

void CreateTally(const std::string& node)
{
	CreateRec(g_tally, JoinText("varnoxel.", node), kTallyRecordSize, kTallyFile);
}

// Bytes 0 to 12 of a record, the name with its length, as two overlapping
// words, so that a lookup compares a record where it lies in two steps.
struct NameKey {
	uint64_t lo;	// bytes 0 to 7
	uint64_t hi;	// bytes 5 to 12
};

static NameKey KeyOf(const uint8_t* r)
{
	NameKey k;
	memcpy(&k.lo, r, 8);
	memcpy(&k.hi, r + 5, 8);
	return k;
}

void CountDownload(const std::string& name)
{
	uint8_t want[kTallyRecordSize];
	SetTallyRecord(want, name, 1);
	NameKey key = KeyOf(want);
	uint64_t n = RecCount(g_tally);
	for (uint64_t k = 0; k < n;) {
		uint64_t run;
		const uint8_t* p = PeekRecs(g_tally, k, &run);
		for (uint64_t i = 0; i < run; i++, p += kTallyRecordSize) {
			NameKey got = KeyOf(p);
			if (got.lo != key.lo || got.hi != key.hi)
				continue;
			SeekRec(g_tally, k + i);
			ReadRecs(g_tally, g_tallyrec.b, 1);
			unsigned c = TallyCount(g_tallyrec.b);
			if (c < kTallyCountMax)
				SetTallyCount(g_tallyrec.b, c + 1);
			SeekRec(g_tally, RecPos(g_tally) - 1);
			WriteRecs(g_tally, g_tallyrec.b, 1);
			return;
		}
		k += run;
	}
	SeekRec(g_tally, n);
	memcpy(g_tallyrec.b, want, kTallyRecordSize);
	WriteRecs(g_tally, g_tallyrec.b, 1);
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
	EraseFile(g_tally.path, kTallyFile);
}
