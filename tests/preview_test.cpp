/*
 * Checks the turning of @-coded code page 437 text into ANSI sequences and into an HTML page,
 * first by calling the renderers on strings, then by running the built programs. The direct tests
 * compare exact bytes for ANSI and look for fragments in the HTML. The later tests work in a
 * scratch directory, where a bulletin made by one program is the input of the preview tool, and
 * judge exit status, output and error text.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include "preview/render.h"
#include "tests/support.h"
#include "tools/hostsim.h"

namespace {

// After @X comes the background digit, then the foreground. The digits number red and blue the
// other way round from ANSI: in @X4E, 4 gives background 41 and E, a bright colour, gives 93. A
// line's end resets the colour and the next line sets it again, so "@X02a\r\nb" has two coloured
// runs.
TEST(Preview, EachCode)
{
	struct {
		const char* in;
		const char* ansi;
	} cases[] = {
		{"@CLS@", "\x1b[2J\x1b[H"},
		{"@X07a", "\x1b[0;37;40ma\x1b[0m"},
		{"@X01a", "\x1b[0;34;40ma\x1b[0m"},
		{"@X4Ea", "\x1b[0;93;41ma\x1b[0m"},
		{"@X1fa", "\x1b[0;97;44ma\x1b[0m"},
		{"@X8Ca", "\x1b[0;91;100ma\x1b[0m"},
		{"@X36a", "\x1b[0;33;46ma\x1b[0m"},
		{"a\r\nb", "a\nb"},
		{"@X02a\r\nb", "\x1b[0;32;40ma\x1b[0m\n\x1b[0;32;40mb\x1b[0m"},
		{"plain text", "plain text"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(RenderAnsi(c.in, false), c.ansi) << c.in;
}

TEST(Preview, DamagedCodesAreShownAsText)
{
	// Codes cut short, with a digit that is not hexadecimal or in lower case pass through
	// unchanged, with no colour or reset added; so do a lone \r and \n.
	for (const char* t : {"@", "@X", "@X0", "@XG1", "@X1G", "@CLS", "@cls@", "@Y01", "@@X", "a@", "@X 1",
		 "\r", "\n", "\n\r"})
		EXPECT_EQ(RenderAnsi(t, false), t) << t;
	EXPECT_EQ(RenderAnsi("@X0", false), "@X0");
	EXPECT_EQ(RenderAnsi("@@X07", false), "@\x1b[0;37;40m\x1b[0m");
	// A failed code gives up only its own characters: @CL is text, and the @ after it still starts
	// a whole @CLS@.
	EXPECT_EQ(RenderAnsi("@CL@CLS@", false), "@CL\x1b[2J\x1b[H");
}

// Code page 437 in UTF-8, from the code page's table: two-byte characters
// with each lead byte that the upper half needs, and three-byte ones.
const struct {
	const char* cp437;
	const char* utf8;
} kCharacters[] = {
	{"\x80", "\xc3\x87"},	// Ç
	{"\x82", "\xc3\xa9"},	// é
	{"\x9c", "\xc2\xa3"},	// £
	{"\x9f", "\xc6\x92"},	// ƒ
	{"\xe0", "\xce\xb1"},	// α
	{"\xff", "\xc2\xa0"},	// no-break space
	{"\xb0", "\xe2\x96\x91"},	// ░
	{"\xdb", "\xe2\x96\x88"},	// █
	{"\x9e", "\xe2\x82\xa7"},	// ₧
};

TEST(Preview, Cp437Characters)
{
	for (const auto& c : kCharacters) {
		std::string in = std::string("@X07a") + c.cp437 + "z";
		EXPECT_EQ(RenderAnsi(in, false), std::string("\x1b[0;37;40ma") + c.utf8 + "z\x1b[0m") << c.utf8;
		// With true the code page byte comes out as it went in; only the colour codes are turned.
		EXPECT_EQ(RenderAnsi(in, true), std::string("\x1b[0;37;40ma") + c.cp437 + "z\x1b[0m") << c.utf8;
		EXPECT_NE(RenderHtml(in).find(std::string("#000000\">a") + c.utf8 + "z</span>"), std::string::npos)
		    << c.utf8;
	}
}

TEST(Preview, Html)
{
	std::string page = RenderHtml("old@CLS@@X1Ehi <&>\xdb\r\n@X07ok@X");
	// Clearing the screen drops the text before it. The search covers the page's own markup too,
	// so even a "bold" in its style would fail here.
	EXPECT_EQ(page.find("old"), std::string::npos);
	EXPECT_NE(page.find("<span style=\"color:#ffff55;background:#0000aa\">hi &lt;&amp;&gt;\xe2\x96\x88\n</span>"),
	    std::string::npos) << page;
	EXPECT_NE(page.find("<span style=\"color:#aaaaaa;background:#000000\">ok@X</span>"), std::string::npos);
	EXPECT_NE(page.find("width: 80ch"), std::string::npos);
	EXPECT_EQ(page.find("<script"), std::string::npos);
	EXPECT_EQ(page.find("http"), std::string::npos);	// self-contained
}

// A whole bulletin from the program, through the preview tool.
TEST(Preview, WholeBulletin)
{
	Scratch s;
	WriteFileBytes(s / "dl", LogBytes({"C:\\A\\DOOM.ZIP", "C:\\A\\DOOM.ZIP", "C:\\B\\KEEN.ZIP"}));
	Launch l = InDir(s.dir, {VARNOXEL_BIN, "1", "out", "dl"});
	// The runs below read the file this one writes, so a failure ends the test here.
	ASSERT_EQ(Execute(l).status, 0);
	l.args = {PREVIEW_BIN, "out"};
	Outcome o = Execute(l);
	ASSERT_EQ(o.status, 0) << o.err;
	EXPECT_EQ(o.out.find('@'), std::string::npos);
	EXPECT_EQ(o.out.find('\r'), std::string::npos);
	EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 19);
	EXPECT_EQ(o.out.substr(0, 7), "\x1b[2J\x1b[H");
	// DOOM.ZIP was logged twice and KEEN.ZIP once, so it holds place 1.
	EXPECT_NE(o.out.find("\x1b[0;35;40m 1\x1b[0;32;40m.\x1b[0;36;40m -  \x1b[0;37;40mDOOM.ZIP    "),
	    std::string::npos);
	// The same through a pipe, and as HTML.
	l.args = {PREVIEW_BIN};
	// The input stays set in l for the later runs; the "-" below reads it again.
	l.in = ReadFile(s / "out");
	EXPECT_EQ(Execute(l).out, o.out);
	l.args = {PREVIEW_BIN, "--html", "-"};
	Outcome h = Execute(l);
	EXPECT_EQ(h.status, 0);
	EXPECT_NE(h.out.find("KEEN.ZIP"), std::string::npos);
	// Errors are the preview's own.
	l.args = {PREVIEW_BIN, "missing"};
	o = Execute(l);
	EXPECT_EQ(o.status, 1);
	EXPECT_NE(o.err.find("cannot open missing"), std::string::npos);
	l.args = {PREVIEW_BIN, "--bad"};
	EXPECT_EQ(Execute(l).status, 2);
	l.args = {PREVIEW_BIN, "--html", "--raw", "out"};
	// Bad usage exits with 2, a file or output that fails with 1.
	EXPECT_EQ(Execute(l).status, 2);
	// Standard output that takes nothing: a full device of the test's own.
	if (!MakeFullDevice(s / "full"))
		GTEST_SKIP() << "no device node can be made here (it needs root): "
		    "the preview's failure on a full standard output was not checked";
	l.args = {PREVIEW_BIN, "out"};
	l.stdout_file = s / "full";
	EXPECT_EQ(Execute(l).status, 1);
}

// The tool's three modes on a two-byte and a three-byte character.
TEST(Preview, CharactersThroughTheTool)
{
	Scratch s;
	WriteFileBytes(s / "b", "@X07\x82\xb0\r\n");
	struct {
		// Null runs the tool with no option.
		const char* mode;
		const char* out;
		bool whole;	// the whole output, not a part of the page
	} cases[] = {
		{nullptr, "\x1b[0;37;40m\xc3\xa9\xe2\x96\x91\x1b[0m\n\x1b[0;37;40m\x1b[0m", true},
		{"--raw", "\x1b[0;37;40m\x82\xb0\x1b[0m\n\x1b[0;37;40m\x1b[0m", true},
		{"--html", "<span style=\"color:#aaaaaa;background:#000000\">\xc3\xa9\xe2\x96\x91\n</span></pre>", false},
	};
	for (const auto& c : cases) {
		Launch l = InDir(s.dir, {PREVIEW_BIN, "b"});
		// The option goes after the program's name and before the file's.
		if (c.mode != nullptr)
			l.args.insert(l.args.begin() + 1, c.mode);
		Outcome o = Execute(l);
		EXPECT_EQ(o.status, 0) << o.err;
		if (c.whole)
			EXPECT_EQ(o.out, c.out);
		else
			EXPECT_NE(o.out.find(c.out), std::string::npos) << o.out;
	}
}

}  // namespace
