/*
 * Checks the bulletin's text in memory, from a padded number up to a whole ranking row, and then
 * the fixed logo and signature. The helpers append to a fresh Text and return it as a string, so
 * expectations compare exact characters, "@X" codes included.
 */
#include <cstring>
#include <gtest/gtest.h>

#include "bulletin/art.h"
#include "bulletin/bulletin.h"
#include "tests/support.h"

namespace {

std::string Field(unsigned n, unsigned width)
{
	Text t;
	AddField(t, n, width);
	return Str(t);
}

std::string RankLabel(unsigned n)
{
	Text t;
	AddRankLabel(t, n);
	return Str(t);
}

// The cell is copied without a terminator and len carries its size, so it must fit e.cell; the
// longest here is 20 characters.
RankedEntry Entry(const std::string& cell, unsigned count)
{
	RankedEntry e;
	memcpy(e.cell, cell.data(), cell.size());
	e.len = static_cast<unsigned>(cell.size());
	e.count = count;
	return e;
}

// Inside, the leading "::" is needed to reach the function under test, since this wrapper hides
// its name.
std::string RankingRow(unsigned i, const RankedEntry& left, const RankedEntry& right)
{
	Text t;
	::RankingRow(t, i, left, right);
	return Str(t);
}

TEST(Bulletin, Fields)
{
	// Short numbers are padded on the left; one wider than its field stays whole, as 123456 does
	// in width 5.
	struct {
		unsigned n;
		size_t width;
		const char* text;
	} cases[] = {
		{1, 2, " 1"}, {9, 2, " 9"}, {10, 2, "10"}, {20, 2, "20"}, {0, 5, "    0"},
		{42, 5, "   42"}, {65535, 5, "65535"}, {123456, 5, "123456"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(Field(c.n, c.width), c.text) << c.n;
	EXPECT_EQ(RankLabel(7), " 7");
	EXPECT_EQ(RankLabel(17), "17");
}

TEST(Bulletin, WorkedExampleRow)
{
	RankedEntry foo = Entry("@X07FOO.ZIP     @X03", 42);
	RankedEntry none = Entry("            ", 0);
	// Row 1 pairs rank 1 with rank 11.
	EXPECT_EQ(RankingRow(1, foo, none),
	    "   @X05 1@X02.@X03 -  @X07FOO.ZIP     @X03   -@X05   42@X03 gets."
	    "@X05     11@X02.@X03 -                 -@X05    0@X03 gets.");
}

TEST(Bulletin, RowLengthsFollowTheCells)
{
	// A full cell has 20 characters with its codes, a blank one 12, so each blank cell shortens
	// the row by 8: 132, 124, 116.
	RankedEntry full = Entry("@X07ABCDEFGH.ZIP@X03", 65535);
	RankedEntry none = Entry("            ", 0);
	EXPECT_EQ(RankingRow(10, full, full).size(), 132u);
	EXPECT_EQ(RankingRow(10, full, none).size(), 124u);
	EXPECT_EQ(RankingRow(1, none, none).size(), 116u);
}

TEST(Bulletin, Art)
{
	for (int i = 0; i < kLogoRows; i++) {
		std::string row = kLogo[i];
		EXPECT_EQ(row.size(), static_cast<size_t>(kLogoWidth)) << i;
		// The host takes "@" for a code; control bytes would break the screen.
		EXPECT_EQ(row.find('@'), std::string::npos) << i;
		for (char c : row)
			EXPECT_TRUE(c >= 32 && c < 127) << i;
	}
	// The title and version, a blank between letters, a full stop at the end.
	std::string sig = kSignature;
	ASSERT_GE(sig.size(), 3u);
	EXPECT_EQ(sig.back(), '.');
	for (size_t i = 1; i < sig.size(); i += 2)
		EXPECT_EQ(sig[i], ' ') << sig;
	std::string letters;
	for (size_t i = 0; i < sig.size(); i += 2)
		letters += sig[i];
	EXPECT_EQ(letters.substr(0, 8), "varnoxel");
	std::string version;
	// The letters are "varnoxel 1.0.", so this takes the 4 characters " 1.0", without the final
	// stop.
	for (char c : letters.substr(8, letters.size() - 9))
		if (c != ' ')
			version += c;
	EXPECT_EQ(version, "1.0");
	EXPECT_EQ(sig, "v a r n o x e l   1 . 0 .");
}

}  // namespace
