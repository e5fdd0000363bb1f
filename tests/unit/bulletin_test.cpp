#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "bulletin/art.h"
#include "bulletin/bulletin.h"
#include "platform/util/text.h"
#include "tally/rank.h"
#include "tests/common/support.h"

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

// A listed rank of name (twelve bytes at most, padded here with blanks as
// the tally's ranks are).
RankedEntry Entry(const std::string& name, unsigned count)
{
	RankedEntry e;
	memset(e.name, ' ', sizeof e.name);
	memcpy(e.name, name.data(), name.size());
	e.count = count;
	e.listed = true;
	return e;
}

RankedEntry Unlisted()
{
	RankedEntry e;
	memset(e.name, ' ', sizeof e.name);
	e.count = 0;
	e.listed = false;
	return e;
}

std::string NameCell(const RankedEntry& e)
{
	Text t;
	AddNameCell(t, e);
	return Str(t);
}

std::string RankingRow(unsigned i, const RankedEntry& left, const RankedEntry& right)
{
	Text t;
	::RankingRow(t, i, left, right);
	return Str(t);
}

TEST(Bulletin, Fields)
{
	struct {
		unsigned n;
		size_t width;
		const char* text;
	} cases[] = {
		{1, 2, " 1"},
		{9, 2, " 9"},
		{10, 2, "10"},
		{20, 2, "20"},
		{0, 5, "    0"},
		{42, 5, "   42"},
		{65535, 5, "65535"},
		{123456, 5, "123456"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(Field(c.n, c.width), c.text) << c.n;
	EXPECT_EQ(RankLabel(7), " 7");
	EXPECT_EQ(RankLabel(17), "17");
}

TEST(Bulletin, WorkedExampleRow)
{
	RankedEntry foo = Entry("FOO.ZIP", 42);
	RankedEntry none = Unlisted();
	EXPECT_EQ(RankingRow(1, foo, none),
		"   @X05 1@X02.@X03 -  @X07FOO.ZIP     @X03   -@X05   42@X03 gets."
		"@X05     11@X02.@X03 -                 -@X05    0@X03 gets.");
}

TEST(Bulletin, RowLengthsFollowTheCells)
{
	RankedEntry full = Entry("ABCDEFGH.ZIP", 65535);
	RankedEntry none = Unlisted();
	EXPECT_EQ(RankingRow(10, full, full).size(), 132u);
	EXPECT_EQ(RankingRow(10, full, none).size(), 124u);
	EXPECT_EQ(RankingRow(1, none, none).size(), 116u);
}

// Names as an upload or a hostile log may carry them, each as the tally
// holds it (cut to twelve), and the cell the bulletin must show for it:
// controls, DEL and "@" as "?", code page 437 letters as they are.
TEST(Bulletin, NameCellsAreSafe)
{
	struct {
		std::string name;
		std::string cell;
	} cases[] = {
		{"FOO.ZIP", "@X07FOO.ZIP     @X03"},
		{"\x1b[2J", "@X07?[2J        @X03"},
		{"\x1b]0;owned\x07", "@X07?]0;owned?  @X03"},
		{"BELL\x07.ZIP", "@X07BELL?.ZIP   @X03"},
		{std::string("A\0B.ZIP", 7), "@X07A?B.ZIP     @X03"},
		{std::string(3, '\0'), "@X07???         @X03"},
		{"ABC\b\b\bXYZ", "@X07ABC???XYZ   @X03"},
		{"A\r\nNO CARRIE", "@X07A??NO CARRIE@X03"},
		{"@CLS@.ZIP", "@X07?CLS?.ZIP   @X03"},
		{"@X00@X00.ZIP", "@X07?X00?X00.ZIP@X03"},
		{"DEL\x7f.ZIP", "@X07DEL?.ZIP    @X03"},
		{"\x1f\x20\x7e\x7f\x80", "@X07? ~?\x80       @X03"},
		{"CAF\x82.ZIP", "@X07CAF\x82.ZIP    @X03"},
		{"\xff\xfe\xdb\xb0", "@X07\xff\xfe\xdb\xb0        @X03"},
		{"", "@X07            @X03"},
		{"HELLO?.ZIP", "@X07HELLO?.ZIP  @X03"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(NameCell(Entry(c.name, 1)), c.cell) << c.cell;
	EXPECT_EQ(NameCell(Unlisted()), "            ");
}

// The mark is made in the row only: the entry the row was made from, as
// the tally gave it, is left as it was.
TEST(Bulletin, RowLeavesTheNameAsItWas)
{
	RankedEntry e = Entry("@CLS@\x1b.ZIP", 7);
	EXPECT_EQ(RankingRow(3, e, Unlisted()),
		"   @X05 3@X02.@X03 -  @X07?CLS??.ZIP  @X03   -@X05    7@X03 gets."
		"@X05     13@X02.@X03 -                 -@X05    0@X03 gets.");
	EXPECT_EQ(std::string(e.name, sizeof e.name), "@CLS@\x1b.ZIP  ");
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
	for (char c : letters.substr(8, letters.size() - 9))
		if (c != ' ')
			version += c;
	EXPECT_EQ(version, VARNOXEL_VERSION);
	// As in "v a r n o x e l   1 . 0 .", for the version the build gives.
	std::string spelled;
	for (char c : std::string("varnoxel ") + VARNOXEL_VERSION)
		spelled += std::string(1, c) + " ";
	EXPECT_EQ(sig, spelled + ".");
}

}  // namespace
