/*
 * Scans a fixed table of maps; FreeMapEntry reserves nothing, so the caller must set base to claim
 * the entry.
 */
#include "platform/hosted/maps.h"

#include "platform/records/raw.h"

static MapEntry g_maps[2 * kRunFiles];

MapEntry* FreeMapEntry()
{
	for (MapEntry& m : g_maps)
		if (m.base == nullptr)
			return &m;
	return nullptr;
}

MapEntry* MapEntryAt(const void* p)
{
	const uint8_t* at = static_cast<const uint8_t*>(p);
	for (MapEntry& m : g_maps)
		if (m.base != nullptr && at >= m.base && at < m.base + m.len)
			return &m;
	return nullptr;
}
