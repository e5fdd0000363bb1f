#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "preview/render.h"
#include "tests/common/support.h"
#include "tools/hostsim.h"

namespace {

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
	for (const char* t : {"@", "@X", "@X0", "@XG1", "@X1G", "@CLS", "@cls@", "@Y01", "@@X", "a@", "@X 1",
		     "\r", "\n", "\n\r"})
		EXPECT_EQ(RenderAnsi(t, false), t) << t;
	EXPECT_EQ(RenderAnsi("@X0", false), "@X0");
	EXPECT_EQ(RenderAnsi("@@X07", false), "@\x1b[0;37;40m\x1b[0m");
	EXPECT_EQ(RenderAnsi("@CL@CLS@", false), "@CL\x1b[2J\x1b[H");
}

// Code page 437 in UTF-8, from the code page's table: two-byte characters
// with each lead byte that the upper half needs, and three-byte ones.
const struct {
	const char* cp437;
	const char* utf8;
} kCharacters[] = {
	{"\x80", "\xc3\x87"},  // Ç
	{"\x82", "\xc3\xa9"},  // é
	{"\x9c", "\xc2\xa3"},  // £
	{"\x9f", "\xc6\x92"},  // ƒ
	{"\xe0", "\xce\xb1"},  // α
	{"\xff", "\xc2\xa0"},  // no-break space
	{"\xb0", "\xe2\x96\x91"},  // ░
	{"\xdb", "\xe2\x96\x88"},  // █
	{"\x9e", "\xe2\x82\xa7"},  // ₧
};

TEST(Preview, Cp437Characters)
{
	for (const auto& c : kCharacters) {
		std::string in = std::string("@X07a") + c.cp437 + "z";
		EXPECT_EQ(RenderAnsi(in, false), std::string("\x1b[0;37;40ma") + c.utf8 + "z\x1b[0m") << c.utf8;
		EXPECT_EQ(RenderAnsi(in, true), std::string("\x1b[0;37;40ma") + c.cp437 + "z\x1b[0m") << c.utf8;
		EXPECT_NE(RenderHtml(in).find(std::string("#000000\">a") + c.utf8 + "z</span>"), std::string::npos)
			<< c.utf8;
	}
}

TEST(Preview, Html)
{
	std::string page = RenderHtml("old@CLS@@X1Ehi <&>\xdb\r\n@X07ok@X");
	EXPECT_EQ(page.find("old"), std::string::npos);
	EXPECT_NE(page.find("<span style=\"color:#ffff55;background:#0000aa\">hi &lt;&amp;&gt;\xe2\x96\x88\n</span>"),
		std::string::npos)
		<< page;
	EXPECT_NE(page.find("<span style=\"color:#aaaaaa;background:#000000\">ok@X</span>"), std::string::npos);
	EXPECT_NE(page.find("width: 80ch"), std::string::npos);
	EXPECT_EQ(page.find("<script"), std::string::npos);
	EXPECT_EQ(page.find("http"), std::string::npos);  // self-contained
}

// The escape sequences the terminal preview may write: clear, home, reset,
// and each of ANSI's sixteen foregrounds on each of its sixteen backgrounds.
const std::set<std::string>& OwnSequences()
{
	static std::set<std::string> own;
	if (own.empty()) {
		own = {"\x1b[2J", "\x1b[H", "\x1b[0m"};
		for (int f : {30, 90})
			for (int b : {40, 100})
				for (int i = 0; i < 8; i++)
					for (int k = 0; k < 8; k++)
						own.insert("\x1b[0;" + std::to_string(f + i) + ";" + std::to_string(b + k) + "m");
	}
	return own;
}

// The length of the preview's own sequence at s[i], or 0.
size_t Own(const std::string& s, size_t i)
{
	size_t end = s.find_first_of("JHm", i);
	if (end == std::string::npos || OwnSequences().count(s.substr(i, end + 1 - i)) == 0)
		return 0;
	return end + 1 - i;
}

// What a preview holds that it must not: a control byte other than LF (and,
// on the terminal, CR and the preview's own escape sequences), DEL, or
// anything but UTF-8 without C1 controls, which some terminals obey even
// as characters. The first such thing found, or "".
std::string Flaw(const std::string& s, bool terminal)
{
	for (size_t i = 0; i < s.size();) {
		unsigned char c = s[i];
		std::string at = " at " + std::to_string(i);
		if (c == 0x1b && terminal && Own(s, i) > 0) {
			i += Own(s, i);
			continue;
		}
		if ((c < 32 && c != '\n' && !(c == '\r' && terminal)) || c == 127)
			return "control byte " + std::to_string(c) + at;
		if (c < 0x80) {
			i++;
			continue;
		}
		size_t n = c >= 0xf0 ? 3 : c >= 0xe0 ? 2
				   : c >= 0xc2	     ? 1
						     : 0;
		if (n == 0 || c > 0xf4 || i + n >= s.size())
			return "bad UTF-8 lead" + at;
		unsigned cp = c & (0x3f >> n);
		for (size_t k = 1; k <= n; k++) {
			if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80)
				return "bad UTF-8 continuation" + at;
			cp = cp << 6 | (s[i + k] & 0x3f);
		}
		if (cp < 0xa0 || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || (cp >= 0xd800 && cp < 0xe000))
			return "C1 control or overlong UTF-8" + at;
		i += n + 1;
	}
	return "";
}

// Whether a colour span's tag starts at t[i]; its length in n.
bool Tag(const std::string& t, size_t i, size_t* n)
{
	if (t.compare(i, 7, "</span>") == 0) {
		*n = 7;
		return true;
	}
	std::string open = "<span style=\"color:#hhhhhh;background:#hhhhhh\">";
	for (size_t k = 0; k < open.size(); k++) {
		char c = i + k < t.size() ? t[i + k] : 0;
		if (open[k] == 'h' ? !isxdigit(static_cast<unsigned char>(c)) : c != open[k])
			return false;
	}
	*n = open.size();
	return true;
}

// The page's screen, past its colour spans, must hold no markup and no '&'
// that does not begin an entity.
std::string MarkupFlaw(const std::string& page)
{
	size_t b = page.find("<pre>"), e = page.rfind("</pre>");
	if (b == std::string::npos || e == std::string::npos || e < b)
		return "no screen";
	for (size_t i = b + 5, n; i < e; i++) {
		if (page[i] == '<' && Tag(page, i, &n)) {
			i += n - 1;
			continue;
		}
		bool entity = false;
		for (const char* x : {"&amp;", "&lt;", "&gt;", "&quot;", "&#39;"})
			entity |= page.compare(i, strlen(x), x) == 0;
		if ((page[i] != 0 && strchr("<>\"'", page[i]) != nullptr) || (page[i] == '&' && !entity))
			return "markup " + page.substr(i, 8) + " at " + std::to_string(i);
	}
	return "";
}

// Each byte that could work a terminal or a page, and the picture both show
// of it: code page 437's, as on a PC's screen.
TEST(Preview, ControlBytesAreShownAsPictures)
{
	struct {
		std::string in;
		const char* ansi;
		const char* html;  // when it differs
	} cases[] = {
		{"\x01", "\xe2\x98\xba", nullptr},  // ☺
		{"\x07", "\xe2\x80\xa2", nullptr},  // • for BEL
		{"\x08", "\xe2\x97\x98", nullptr},  // ◘ for BS
		{"\x0b", "\xe2\x99\x82", nullptr},  // ♂ for VT
		{"\x0c", "\xe2\x99\x80", nullptr},  // ♀ for FF
		{"\x0e", "\xe2\x99\xab", nullptr},  // ♫ for SO, which changes a terminal's character set
		{"\x18", "\xe2\x86\x91", nullptr},  // ↑ for CAN
		{"\x1a", "\xe2\x86\x92", nullptr},  // → for DOS's end of file
		{"\x1b", "\xe2\x86\x90", nullptr},  // ← for ESC
		{"\x1b[2J", "\xe2\x86\x90[2J", nullptr},
		{"\x1b]0;x\x07", "\xe2\x86\x90]0;x\xe2\x80\xa2", nullptr},
		{"\x1f", "\xe2\x96\xbc", nullptr},  // ▼
		{"\x7f", "\xe2\x8c\x82", nullptr},  // ⌂ for DEL
		{std::string(1, '\0'), " ", nullptr},  // NUL is a blank
		// C1 controls as single bytes: their code page 437 characters.
		{"\x85", "\xc3\xa0", nullptr},	// à, not NEL
		{"\x90", "\xc3\x89", nullptr},	// É, not DCS
		{"\x9b", "\xc2\xa2", nullptr},	// ¢, not CSI
		{"\x9d", "\xc2\xa5", nullptr},	// ¥, not OSC
		{"\x9b"
		 "2J",
			"\xc2\xa2"
			"2J",
			nullptr},
		// A CR on its own goes back on the terminal; a page shows ♪.
		{"\r", "\r", "\xe2\x99\xaa"},
		{"<", "<", "&lt;"},
		{">", ">", "&gt;"},
		{"&", "&", "&amp;"},
		{"\"", "\"", "&quot;"},
		{"'", "'", "&#39;"},
		{"&amp;", "&amp;", "&amp;amp;"},
	};
	for (const auto& c : cases) {
		std::string in = "a" + c.in + "z";
		std::string html = c.html ? c.html : c.ansi;
		EXPECT_EQ(RenderAnsi(in, false), std::string("a") + c.ansi + "z") << c.ansi;
		EXPECT_NE(RenderHtml(in).find(std::string("#000000\">a") + html + "z</span>"), std::string::npos)
			<< html;
		EXPECT_EQ(RenderAnsi(in, true), in) << "raw " << c.ansi;
	}
}

// A tab spaces to the next stop of eight columns. A byte of text is one
// column whatever its UTF-8 length, a code none; a line end and a clear
// start again at the left.
TEST(Preview, Tabs)
{
	struct {
		const char* in;
		const char* ansi;
		const char* html;  // the page's screen
	} cases[] = {
		{"\tz", "        z", "        z"},
		{"a\tz", "a       z", "a       z"},
		{"abcdefg\tz", "abcdefg z", "abcdefg z"},
		{"abcdefgh\tz", "abcdefgh        z", "abcdefgh        z"},
		{"a\t\tz", "a               z", "a               z"},
		{"\xdb\tz", "\xe2\x96\x88       z", "\xe2\x96\x88       z"},
		{"\x1b\tz", "\xe2\x86\x90       z", "\xe2\x86\x90       z"},
		{"&\tz", "&       z", "&amp;       z"},
		{"@X07ab\tz", "\x1b[0;37;40m"
			      "ab      z\x1b[0m",
			"ab      z"},
		{"abc\r\n\tz", "abc\n        z", "abc\n        z"},
		{"abc\n\tz", "abc\n        z", "abc\n        z"},
		{"abc\r\tz", "abc\r        z", "abc\xe2\x99\xaa    z"},
		{"xyz@CLS@ab\tz", "xyz\x1b[2J\x1b[Hab      z", "ab      z"},
	};
	for (const auto& c : cases) {
		EXPECT_EQ(RenderAnsi(c.in, false), c.ansi) << c.in;
		EXPECT_NE(RenderHtml(c.in).find(std::string("#000000\">") + c.html + "</span></pre>"), std::string::npos)
			<< c.in;
		EXPECT_NE(RenderAnsi(c.in, true).find('\t'), std::string::npos) << "raw " << c.in;
	}
}

std::string EveryByte()
{
	std::string all;
	for (int b = 0; b < 256; b++)
		all += static_cast<char>(b);
	return all;
}

// No byte, and no code with any two bytes after it, makes the preview send
// a control of the bulletin's, or its page hold one or markup.
TEST(Preview, NoByteWorksTheTerminal)
{
	std::string all = EveryByte();
	std::string backwards(all.rbegin(), all.rend());
	for (const std::string& in : {all, backwards, "@X" + all, all + "@X"}) {
		EXPECT_EQ(Flaw(RenderAnsi(in, false), true), "");
		EXPECT_EQ(Flaw(RenderHtml(in), false), "");
		EXPECT_EQ(MarkupFlaw(RenderHtml(in)), "");
	}
	for (int b = 0; b < 256; b++) {
		std::string in = std::string("a") + static_cast<char>(b) + "z";
		EXPECT_EQ(Flaw(RenderAnsi(in, false), true), "") << b;
		EXPECT_EQ(Flaw(RenderHtml(in), false), "") << b;
		EXPECT_EQ(MarkupFlaw(RenderHtml(in)), "") << b;
	}
	int flawed = 0;
	for (int b1 = 0; b1 < 256; b1++)
		for (int b2 = 0; b2 < 256 && flawed < 10; b2++) {
			std::string in = std::string("@X") + static_cast<char>(b1) + static_cast<char>(b2) + "z";
			std::string f = Flaw(RenderAnsi(in, false), true) + Flaw(RenderHtml(in), false);
			EXPECT_EQ(f, "") << b1 << " " << b2;
			flawed += !f.empty();
		}
}

// A whole bulletin from the program, through the preview tool.
TEST(Preview, WholeBulletin)
{
	Scratch s;
	WriteFileBytes(s / "dl", LogBytes({"C:\\A\\DOOM.ZIP", "C:\\A\\DOOM.ZIP", "C:\\B\\KEEN.ZIP"}));
	Launch l = InDir(s.dir, {VARNOXEL_BIN, "1", "out", "dl"});
	ASSERT_EQ(Execute(l).status, 0);
	l.args = {PREVIEW_BIN, "out"};
	Outcome o = Execute(l);
	ASSERT_EQ(o.status, 0) << o.err;
	EXPECT_EQ(o.out.find('@'), std::string::npos);
	EXPECT_EQ(o.out.find('\r'), std::string::npos);
	EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 19);
	EXPECT_EQ(o.out.substr(0, 7), "\x1b[2J\x1b[H");
	EXPECT_NE(o.out.find("\x1b[0;35;40m 1\x1b[0;32;40m.\x1b[0;36;40m -  \x1b[0;37;40mDOOM.ZIP    "),
		std::string::npos);
	// The same through a pipe, and as HTML.
	l.args = {PREVIEW_BIN};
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
		const char* mode;
		const char* out;
		bool whole;  // the whole output, not a part of the page
	} cases[] = {
		{nullptr, "\x1b[0;37;40m\xc3\xa9\xe2\x96\x91\x1b[0m\n\x1b[0;37;40m\x1b[0m", true},
		{"--raw", "\x1b[0;37;40m\x82\xb0\x1b[0m\n\x1b[0;37;40m\x1b[0m", true},
		{"--html", "<span style=\"color:#aaaaaa;background:#000000\">\xc3\xa9\xe2\x96\x91\n</span></pre>", false},
	};
	for (const auto& c : cases) {
		Launch l = InDir(s.dir, {PREVIEW_BIN, "b"});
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

// The program marks the controls of names in the board's log; a bulletin
// made by other means may still hold them, and through the tool they are
// pictures on the terminal and in the page, and only --raw sends them on.
TEST(Preview, ControlsThroughTheTool)
{
	Scratch s;
	WriteFileBytes(s / "dl", LogBytes({"C:\\A\\\x1b[2J.ZIP", "C:\\A\\\x1b]0;X\x07.ZIP", "C:\\A\\\x9b"
											    "5M.ZIP"}));
	Launch l = InDir(s.dir, {VARNOXEL_BIN, "1", "out", "dl"});
	ASSERT_EQ(Execute(l).status, 0);
	ASSERT_NE(ReadFile(s / "out").find("@X07?[2J.ZIP    @X03"), std::string::npos);
	ASSERT_EQ(ReadFile(s / "out").find('\x1b'), std::string::npos);
	WriteFileBytes(s / "hand", "@X07\x1b[2J.ZIP @X07\x1b]0;X\x07.ZIP\r\n");
	WriteFileBytes(s / "all", EveryByte());
	struct {
		const char* mode;
		const char* file;
		const char* part;
	} cases[] = {
		{nullptr, "hand", "\xe2\x86\x90[2J.ZIP"},
		{nullptr, "hand", "\xe2\x86\x90]0;X\xe2\x80\xa2.ZIP"},
		{nullptr, "out", "\xc2\xa2"
				 "5M.ZIP"},
		{"--html", "hand", "\xe2\x86\x90[2J.ZIP"},
		{"--raw", "hand", "\x1b[2J.ZIP"},
		{nullptr, "all", "\xe2\x86\x90"},
		{"--html", "all", "\xe2\x86\x90"},
	};
	for (const auto& c : cases) {
		l.args = {PREVIEW_BIN, c.file};
		if (c.mode != nullptr)
			l.args.insert(l.args.begin() + 1, c.mode);
		Outcome o = Execute(l);
		ASSERT_EQ(o.status, 0) << o.err;
		EXPECT_NE(o.out.find(c.part), std::string::npos) << c.part;
		std::string mode = c.mode ? c.mode : "";
		if (mode != "--raw") {
			EXPECT_EQ(Flaw(o.out, mode.empty()), "") << c.file << " " << mode;
		}
	}
	// --raw sends every byte on as it stands.
	l.args = {PREVIEW_BIN, "--raw", "all"};
	EXPECT_EQ(Execute(l).out, EveryByte());
}

// The preview reads at most 1 MiB, far more than a bulletin's 19 lines:
// an input that runs on past it (a device that never ends, a large file
// given by mistake, a pipe fed forever) stops it with status 3 and one line
// on standard error, nothing shown, in bounded memory. The address space
// is held to 64 MiB where the system can hold the program to it, so that
// a preview that took all of its input into memory fails at once.
TEST(Preview, InputPastAnyBulletinStops)
{
	Scratch s;
	const long long mib = 1 << 20;
	int fd = open((s / "big").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	ASSERT_GE(fd, 0);
	ASSERT_EQ(ftruncate(fd, 400 * mib), 0);
	ASSERT_EQ(close(fd), 0);
	WriteFileBytes(s / "most", std::string(mib, 'a'));
	WriteFileBytes(s / "past", std::string(mib + 1, 'a'));
	ASSERT_EQ(mkfifo((s / "fifo").c_str(), 0600), 0);
	bool limited = *Emulator() == '\0';
#if defined(__SANITIZE_ADDRESS__)
	limited = false;
#endif
	struct {
		std::string file;
		int status;
	} cases[] = {
		{"/dev/zero", 3},
		{s / "big", 3},
		{s / "past", 3},
		{s / "fifo", 3},
		{s / "most", 0},
	};
	for (const auto& c : cases) {
		// A writer that never stops: it ends when the preview goes.
		std::thread feeder;
		if (c.file == s / "fifo")
			feeder = std::thread([&] {
				signal(SIGPIPE, SIG_IGN);
				int w = open((s / "fifo").c_str(), O_WRONLY);
				std::string block(65536, 'x');
				while (w >= 0 && write(w, block.data(), block.size()) > 0)
					;
				if (w >= 0)
					close(w);
			});
		for (const char* mode : {"", "--html", "--raw"}) {
			Launch l = InDir(s.dir, {PREVIEW_BIN, c.file});
			if (*mode != '\0')
				l.args.insert(l.args.begin() + 1, mode);
			if (limited)
				l.as = 64 * mib;
			l.timeout = 30;
			Outcome o = Execute(l);
			SCOPED_TRACE(c.file + " " + mode);
			EXPECT_EQ(o.status, c.status) << o.err;
			if (c.status == 3) {
				EXPECT_EQ(o.err, "varnoxel-preview: " + c.file +
							 " holds more than 1 MiB, more than any bulletin\n");
				EXPECT_EQ(o.out, "");
			} else {
				EXPECT_EQ(o.err, "");
				EXPECT_NE(o.out.find("aaaa"), std::string::npos);
			}
			if (c.file == s / "fifo")
				break;
		}
		if (feeder.joinable())
			feeder.join();
	}
	// Standard input is held to the same bound.
	Launch l = InDir(s.dir, {PREVIEW_BIN});
	l.in = std::string(mib + 1, '\n');
	Outcome o = Execute(l);
	EXPECT_EQ(o.status, 3);
	EXPECT_EQ(o.err, "varnoxel-preview: standard input holds more than 1 MiB, more than any bulletin\n");
}

}  // namespace
