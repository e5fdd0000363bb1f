// The counting (tally/tally.cpp) through the lookup's index
// (tally/index.cpp) on the record layer over the fake system of
// tests/records/fakesys.h, in every memory shape it models and with index
// memory of every size: none, where every lookup is a scan; too little,
// so that the names past it are scanned; the index grown from a few slots
// through its doublings; and room for every name. The tally file against
// a model of the counting written out here, and the index against the
// records it must hold.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/os.h"
#include "tally/index.h"
#include "tally/index_test_helper.h"
#include "tally/tally.h"
#include "tests/records/bubble.h"
#include "tests/records/fakesys.h"
#include "tests/records/shapes.h"

namespace {

struct Indexing {
	const char* what;
	unsigned slots;	 // of index memory the fake system gives
	uint32_t first;	 // the slots the index starts with; 0: the lookup's own
};

const Indexing kIndexings[] = {
	{"no index memory: every lookup a scan", 0, 0},
	{"an index of 64 slots, full at 48 names", 64, 0},
	{"an index grown from 4 slots", 4096, 4},
	{"an index with room for every name", 4096, 0},
};

// Names of every length up to twelve, two longer ones that count as the
// same first twelve, and the empty name.
std::vector<std::string> Names(size_t n)
{
	std::vector<std::string> names = {"", "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLxyz"};
	for (size_t i = 0; names.size() < n; i++) {
		char hex[24];
		snprintf(hex, sizeof hex, "%zX", i);
		std::string s = hex;
		s.resize(std::max(s.size(), i % 13), 'z');
		names.push_back(s);
	}
	return names;
}

// The tally that counting the names in turn leaves: a record for each
// name cut to twelve bytes, in the order first met, with its count.
std::string Model(const std::vector<std::string>& counted, size_t* distinct)
{
	std::map<std::string, unsigned> counts;
	std::vector<std::string> order;
	for (const std::string& name : counted) {
		std::string key = name.substr(0, 12);
		if (counts[key]++ == 0)
			order.push_back(key);
	}
	std::string t;
	for (const std::string& key : order)
		t += bubble::Record(key, counts[key]);
	*distinct = order.size();
	return t;
}

class Count : public ::testing::TestWithParam<Shape> {
protected:
	void TearDown() override
	{
		FirstIndexSlots(0);
		EXPECT_EQ(fake::Misuses(), std::vector<std::string>{});
	}
};

INSTANTIATE_TEST_SUITE_P(Shapes, Count, ::testing::ValuesIn(kShapes),
	[](const ::testing::TestParamInfo<Shape>& i) { return std::string(i.param.name); });

TEST_P(Count, EveryLookupThroughAnIndexOfAnySizeOrAScan)
{
	std::vector<std::string> names = Names(300);
	std::mt19937 rng(7);
	std::vector<std::string> counted = names;  // each met once first, in order
	for (int i = 0; i < 1500; i++)
		counted.push_back(names[rng() % names.size()]);
	std::shuffle(counted.begin() + 100, counted.end(), rng);
	size_t distinct = 0;
	const std::string want = Model(counted, &distinct);
	for (const Indexing& x : kIndexings) {
		SCOPED_TRACE(x.what);
		FakeMemory m = GetParam().memory;
		m.index = x.slots;
		fake::Reset(m);
		FirstIndexSlots(x.first);
		Text node;
		SetText(node, "1", 1);
		CreateTally(node);
		for (const std::string& name : counted)
			CountDownload({reinterpret_cast<const uint8_t*>(name.data()), static_cast<unsigned>(name.size())});
		FlushTally();
		// The index holds the first records appended, each once, up to
		// three quarters of its slots.
		size_t indexed = std::min<size_t>(distinct, x.slots * 3 / 4);
		EXPECT_EQ(IndexedRecs(), indexed);
		std::set<RecNo> held;
		// A slot holds its record's number plus one in its low 24 bits,
		// a tag of the name's hash above them.
		for (RecNo slot : fake::IndexSlots()) {
			RecNo v = slot & 0xFFFFFF;
			if (v != 0) {
				EXPECT_TRUE(held.insert(v).second) << "record " << v - 1 << " indexed twice";
			}
		}
		EXPECT_EQ(held.size(), indexed);
		if (!held.empty()) {
			EXPECT_EQ(*held.begin(), 1u);
			EXPECT_EQ(*held.rbegin(), indexed);
		}
		EXPECT_EQ(fake::IndexTakes(), 1u);
		CloseTally();
		EXPECT_EQ(fake::Files()["varnoxel.1"].bytes, want);
	}
}

}  // namespace
