// The lookup of a name's record in the tally: through an index of where
// each record lies, found by a hash of the record's key (tally/kernels.h),
// in the index memory of platform/os.h, with open addressing and linear
// probes. A slot holds a record's number plus one, 0 for an empty slot,
// and a tag of the key's hash beside it (tally/index.cpp); a candidate
// whose tag is the key's is taken only once the record's own key, where it
// lies in the cache, is the one looked for.
//
// Records are indexed as they are appended, in order, so that the index
// covers the tally's first IndexedRecs() records and no other. Its memory
// is taken when the tally is created, sized from the work (os.h's
// SizeWork); it uses the first slots of it, and at three quarters full
// twice as many, until it has them all. Full then, it takes no more, and
// the records appended after that are found by a scan of what lies past
// it, as every record was before there was an index. The index
// knows records where they were appended: the ranking, which moves them,
// comes after the last lookup.
#pragma once

#include <stdint.h>

#include "platform/os.h"

// An empty index for tally, just created, as large as the system gives;
// the lookup reads tally's records from then on.
void StartIndex(RecFile& tally);

// The hash of key (13 bytes) that the lookup works with: HashKey, or the
// one a test made it use (tally/index_test_helper.h). A caller makes it
// once for each key and hands it to the calls below with the key.
uint32_t LookupHash(const uint8_t* key);

// The first record whose key is key, of hash h, where it lies in the cache
// (os.h's PeekRecs), or null when the tally has none.
uint8_t* FindRecord(const uint8_t* key, uint32_t h);

// A hint that a key of hash h is looked for soon: its slot in the index,
// or the record that the probe from that slot would take first, is brought
// nearer the processor where the system can. Nothing else changes, and a
// hint that the index's growth or the records appended since have made
// stale costs only its own time.
void HintSlot(uint32_t h);
void HintRecord(uint32_t h);

// Record k, whose key's hash is h, has just been appended: indexed when it
// is the next the index covers and the index has room.
void IndexRecord(uint32_t h, RecNo k);

// How many of the tally's first records the index covers.
RecNo IndexedRecs();

// A slot holds a record's number in its low 24 bits, beside the tag of
// its key's hash (tally/index.cpp): the index uses 2^24 slots at the most,
// which take 12.5 million names.
constexpr unsigned kIndexNumberBits = 24;
constexpr uint32_t kIndexSlotsMost = uint32_t{1} << kIndexNumberBits;

// The records that slots slots take: three quarters of them, below the
// slots, so that every probe meets an empty one. At that the index grows.
constexpr uint32_t IndexRoom(uint32_t slots)
{
	return slots - (slots + 3) / 4;
}

// The slots that an index of recs records needs (tally/tally.h's SizeTally
// asks the system for them): a slot and a third for each, and two over, so
// that their room holds recs whatever the rounding; up to kIndexSlotsMost.
// In 32 bits, as DOS divides.
constexpr uint32_t IndexSlotsFor(RecNo recs)
{
	return recs <= (kIndexSlotsMost - 2) / 4 * 3 ? recs + recs / 3 + 2 : kIndexSlotsMost;
}
static_assert(IndexRoom(IndexSlotsFor(0)) >= 0 && IndexRoom(IndexSlotsFor(1000)) >= 1000 &&
		      IndexRoom(IndexSlotsFor(12582909)) >= 12582909,
	"the slots that recs records need take them");

// The hash of a key whose high bits choose the slot its probe starts at.
using KeyHash = uint32_t (*)(const uint8_t* key);
uint32_t HashKey(const uint8_t* key);
