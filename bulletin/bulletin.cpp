/*
 * Builds each line of the bulletin in a Text and sends it with CR LF to the one static file,
 * g_bulletin. WriteBulletin opens that file, or attaches standard output, before the first line
 * and closes it after the last, so the line helpers work only in between. Ranks are fetched row by
 * row through RankEntry.
 */
#include "bulletin/bulletin.h"

#include "bulletin/art.h"
#include "tally/tally.h"

static TextFile g_bulletin;

void AddField(Text& t, unsigned n, unsigned width)
{
	char field[16];
	// A width above 16 is cut to the size of field, so that the padding cannot run past it.
	AddText(t, field, FormatDecimal(field, n, width < sizeof field ? width : sizeof field, ' '));
}

void AddRankLabel(Text& t, unsigned n)
{
	AddField(t, n, 2);
}

void AddNameCell(Text& t, const RankedEntry& e)
{
	if (!e.listed) {
		AddZ(t, "            ");
		return;
	}
	char cell[kTallyNameMax];
	for (unsigned i = 0; i < kTallyNameMax; i++) {
		// Unsigned, so that byte 0x82 compares as 130 and stays; as a signed char it would be
		// -126, below 32, and become "?".
		unsigned char c = static_cast<unsigned char>(e.name[i]);
		cell[i] = c < 32 || c == 127 || c == '@' ? '?' : e.name[i];
	}
	AddZ(t, "@X07");
	AddText(t, cell, kTallyNameMax);
	AddZ(t, "@X03");
}

// A rank's half of a row, from its label to "gets.".
static void AddHalf(Text& t, unsigned i, const RankedEntry& e)
{
	AddRankLabel(t, i);
	AddZ(t, "@X02.@X03 -  ");
	AddNameCell(t, e);
	AddZ(t, "   -@X05");
	AddField(t, e.count, 5);
	AddZ(t, "@X03 gets.");
}

void RankingRow(Text& t, unsigned i, const RankedEntry& left, const RankedEntry& right)
{
	SetText(t, "   @X05", 7);
	AddHalf(t, i, left);
	AddZ(t, "@X05     ");
	AddHalf(t, i + 10, right);
}

static void AddRun(Text& t, char c, unsigned n)
{
	for (unsigned i = 0; i < n; i++)
		AddText(t, &c, 1);
}

static void Line(const Text& t)
{
	WriteText(g_bulletin, t.c, t.len);
	WriteText(g_bulletin, "\r\n", 2);
}

static void Line2(const char* a, const char* b)
{
	Text t;
	SetText(t, a, ZLen(a));
	AddZ(t, b);
	Line(t);
}

static void FrameTop()
{
	Text t;
	SetText(t, "@X01-@X03\\@X01", 14);
	AddRun(t, '-', 17);
	AddZ(t, "@X07 ----/@X01 ");
	AddRun(t, '-', 35);
	AddZ(t, "@X07 ----/ @X01");
	AddRun(t, '-', 9);
	AddZ(t, "@X03/@X01-");
	Line(t);
	Line2("@X03  \\", "");
}

static void FrameBottom()
{
	Text t;
	SetText(t, "@X03", 4);
	AddRun(t, ' ', 76);
	AddZ(t, "\\");
	Line(t);
	// On screen the codes take no column: 1 + 1 + 75 + 1 + 1 = 79, as wide as the frame's top
	// line.
	SetText(t, "@X01-@X03/@X01", 14);
	AddRun(t, '-', 75);
	AddZ(t, "@X03\\@X01-");
	Line(t);
	SetText(t, "@X03/@X05    ", 13);
	AddZ(t, kSignature);
	AddZ(t, "@X07");
	Line(t);
}

void WriteBulletin(const Text& target, NameRule refused)
{
	if (target.len == 0)
		AttachStdout(g_bulletin);
	else
		CreateText(g_bulletin, target, kBulletinFile, refused);
	Line2("@CLS@@X07", kLogo[0]);
	Line2(kLogo[1], "");
	Line2(kLogo[2], "");
	Line2(kLogo[3], "@X03/");
	FrameTop();
	for (unsigned i = 1; i <= 10; i++) {
		RankedEntry left = RankEntry(i);
		RankedEntry right = RankEntry(i + 10);
		Text row;
		RankingRow(row, i, left, right);
		Line(row);
	}
	FrameBottom();
	CloseText(g_bulletin);
}
