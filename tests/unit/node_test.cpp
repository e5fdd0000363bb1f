/*
 * Tables of texts and expected answers pin down which node numbers ValidNode accepts and which
 * paths IsBoardFileName claims for the board. The two rules meet in the config names, whose
 * extension is accepted or refused as the same text is in the node table.
 */
#include <gtest/gtest.h>
#include <string>

#include "run/boardfiles.h"
#include "run/node.h"
#include "tests/common/support.h"

namespace {

struct NodeCase {
	const char* text;
	bool valid;
};

// One sign may follow leading spaces, and then decimal digits or $ and hex digits must run to the
// end. Decimals stay within signed 32 bits, while hex may fill all 32: $FFFFFFFF passes though
// 2147483648 fails. Leading zeros don't count towards the size.
const NodeCase kNodes[] = {
	{"1", true},
	{"0", true},
	{"$1F", true},
	{"$1f", true},
	{"-3", true},
	{"+007", true},
	{"   5", true},
	{"2147483647", true},
	{"-2147483648", true},
	{"+2147483647", true},
	{"$FFFFFFFF", true},
	{"-$10", true},
	{"+$0", true},
	{"$00000000FFFFFFFF", true},
	{"000000000000000000042", true},
	{"", false},
	{" ", false},
	{"abc", false},
	{"1x", false},
	{"+", false},
	{"-", false},
	{"$", false},
	{"+$", false},
	{"2147483648", false},
	{"-2147483649", false},
	{"99999999999999999999", false},
	{"$100000000", false},
	// Lower-case digits past 32 bits, which a digit valued too low would
	// bring within them.
	{"$a00000000", false},
	{"$aaaaaaaaa", false},
	{"$0a00000000", false},
	{"-$a00000000", false},
	{"$fffffffff", false},
	{"$ffffffff", true},
	{"$abcdef01", true},
	{"1 ", false},
	{"\t1", false},
	{"+-1", false},
	{"--1", false},
	{"$G", false},
	{"$-1", false},
	{"0x10", false},
	{"1.0", false},
	{"1e3", false},
	{"$ 1", false},
	{"- 1", false},
	{"12\n", false},
};

TEST(NodeRule, Table)
{
	for (const NodeCase& c : kNodes)
		EXPECT_EQ(ValidNode(ToText(c.text)), c.valid) << "'" << c.text << "'";
}

TEST(NodeRule, EmbeddedNulIsNotADigit)
{
	// The explicit length 2 keeps the NUL in the string; built from the literal alone it would end
	// at "1", which is valid.
	EXPECT_FALSE(ValidNode(ToText(std::string("1\0", 2))));
}

// The names a bulletin may not have: the board's log and its node
// configurations, by the file name alone, in either case.
TEST(BoardFileName, Table)
{
	// Only what follows the last slash, backslash or drive colon counts, so config.1/topdl.bbs is
	// judged as topdl.bbs, and a trailing backslash leaves no name to match.
	struct {
		const char* path;
		bool board;
	} cases[] = {
		{"download.dat", true},
		{"DOWNLOAD.DAT", true},
		{"/bbs/data/Download.Dat", true},
		{"C:\\BBS\\DATA\\DOWNLOAD.DAT", true},
		{"C:download.dat", true},
		{"data/download.dat", true},
		{"config.1", true},
		{"CONFIG.1", true},
		{"C:\\BBS\\CONFIG.$1F", true},
		{"config.$1f", true},
		{"config.-3", true},
		{"config.+007", true},
		{"config. 5", true},
		{"config.2147483647", true},
		{"config.$FFFFFFFF", true},
		{"", false},
		{"topdl.bbs", false},
		{"CONFIG.BBS", false},
		{"config.", false},
		{"config", false},
		{"config.1x", false},
		{"config.2147483648", false},
		{"config.1 ", false},
		{"configx1", false},
		{"download.da", false},
		{"download.dat.new", false},
		{"download.datx", false},
		{"xdownload.dat", false},
		{"download.dat\\", false},
		{"download.dat\\topdl.bbs", false},
		{"config.1/topdl.bbs", false},
		{"varnoxel.1", false},
	};
	// EXPECT lets the remaining rows run after a mismatch, and the quotes make a trailing blank
	// visible.
	for (const auto& c : cases)
		EXPECT_EQ(IsBoardFileName(ToText(c.path)), c.board) << "'" << c.path << "'";
}

}  // namespace
