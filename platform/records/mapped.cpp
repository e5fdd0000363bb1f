// Blocks of a file read where the system maps them (platform/records/
// mapped.h): half a megabyte each, a few hundred system calls for a log
// of a million downloads, whose memory comes and goes with the two blocks.
#include "platform/records/mapped.h"

#include "platform/records/cache.h"
#include "platform/records/raw.h"

constexpr unsigned kMapBytes = 512 * 1024;

enum MapState : uint8_t { kUntried,
	kMapped,
	kCached };

struct MappedFile {
	MapState state;
	uint8_t last;  // at[last] is the latest peek's
	const uint8_t* at[2];  // null: none
	unsigned len[2];
	FileOff block[2];
};

static MappedFile g_maps[kRecFiles];

static unsigned BlockRecs(const RecState& f)
{
	return kMapBytes / f.recsize != 0 ? kMapBytes / f.recsize : 1;
}

// A refused map leaves the file to the cache from then on; the map of the
// peek before stays until the file's close, so that its pointer stays
// good.
static bool Map(int fi, FileOff b, unsigned j)
{
	RecState& f = FileState(fi);
	MappedFile& m = g_maps[fi];
	FileOff start = b * BlockRecs(f) * f.recsize;
	FileOff left = f.size - start;
	unsigned len = left < BlockRecs(f) * f.recsize ? static_cast<unsigned>(left) : BlockRecs(f) * f.recsize;
	// The older map goes first: the peek before this one keeps its own.
	if (m.at[j] != nullptr)
		RawUnmap(m.at[j], m.len[j]);
	m.at[j] = nullptr;
	DosCode refused;
	const uint8_t* p = RawMap(f.raw, start, len, {f.filecode, kOpRead}, &refused);
	if (p == nullptr) {
		m.state = kCached;
		return false;
	}
	m.state = kMapped;
	m.at[j] = p;
	m.len[j] = len;
	m.block[j] = b;
	m.last = static_cast<uint8_t>(j);
	f.reads++;
	// A file cut short before the map: what it held is gone.
	if (DosCode e = RawHolds(f.raw, start + len))
		Fatal(e, {f.filecode, e == kDosShortRead ? kOpRead : kOpSize});
	return true;
}

uint8_t* PeekMapped(int fi, RecNo k, unsigned* run)
{
	MappedFile& m = g_maps[fi];
	if (m.state == kCached)
		return nullptr;
	const RecState& f = FileState(fi);
	FileOff b = k / BlockRecs(f);
	unsigned j = m.last;
	if (m.at[j] == nullptr || m.block[j] != b) {
		j ^= 1;
		if (m.at[j] == nullptr || m.block[j] != b)
			if (!Map(fi, b, j))
				return nullptr;
		m.last = static_cast<uint8_t>(j);
	}
	unsigned first = static_cast<unsigned>(k - b * BlockRecs(f));
	unsigned r = BlockRecs(f) - first;
	*run = r < f.recs - k ? r : static_cast<unsigned>(f.recs - k);
	return const_cast<uint8_t*>(m.at[j]) + first * f.recsize;
}

void EndMapped(int fi)
{
	const RecState& f = FileState(fi);
	if (g_maps[fi].state == kUntried)
		return;
	if (DosCode e = RawHolds(f.raw, f.size))
		Fatal(e, {f.filecode, e == kDosShortRead ? kOpRead : kOpSize});
}

void DropMapped(int fi)
{
	MappedFile& m = g_maps[fi];
	for (unsigned j = 0; j < 2; j++)
		if (m.at[j] != nullptr)
			RawUnmap(m.at[j], m.len[j]);
	m = {};
}
