#include "bulletin/bulletin.h"

#include "bulletin/art.h"
#include "platform/textfile.h"

static TextFile g_bulletin;

std::string Field(unsigned n, size_t width)
{
	std::string s = std::to_string(n);
	if (s.size() < width)
		s.insert(0, width - s.size(), ' ');
	return s;
}

std::string RankLabel(unsigned n)
{
	return Field(n, 2);
}

std::string RankingRow(unsigned i, const RankedEntry& left, const RankedEntry& right)
{
	return "   @X05" + RankLabel(i) + "@X02.@X03 -  " + left.cell + "   -@X05" +
	    Field(left.count, 5) + "@X03 gets.@X05     " + RankLabel(i + 10) +
	    "@X02.@X03 -  " + right.cell + "   -@X05" + Field(right.count, 5) +
	    "@X03 gets.";
}

static void Line(const std::string& s)
{
	WriteText(g_bulletin, s + "\r\n");
}

void WriteBulletin(const std::string& target)
{
	if (target.empty())
		AttachStdout(g_bulletin);
	else
		CreateText(g_bulletin, target, kBulletinFile);
	Line(std::string("@CLS@@X07") + kLogo[0]);
	Line(kLogo[1]);
	Line(kLogo[2]);
	Line(std::string(kLogo[3]) + "@X03/");
	Line("@X01-@X03\\@X01" + std::string(17, '-') + "@X07 ----/@X01 " +
	    std::string(35, '-') + "@X07 ----/" + " @X01" + std::string(9, '-') +
	    "@X03/@X01-");
	Line("@X03  \\");
	for (unsigned i = 1; i <= 10; i++) {
		RankedEntry left = RankEntry(i);
		RankedEntry right = RankEntry(i + 10);
		Line(RankingRow(i, left, right));
	}
	Line("@X03" + std::string(76, ' ') + "\\");
	Line("@X01-@X03/@X01" + std::string(75, '-') + "@X03\\@X01-");
	Line(std::string("@X03/@X05    ") + kSignature + "@X07");
	CloseText(g_bulletin);
}
