/*
 * Builds expected texts in memory, with no state kept between calls. A log's bytes go through
 * ModelRows, which counts and ranks the names and lays them out with Row and ShownName;
 * BulletinText then frames those rows. Stopped composes the stop's line and TakeStop splits one
 * again, matching it against the words of FileWordsOf.
 */
#include "tests/common/model.h"

#include <algorithm>
#include <cstdio>
#include <map>

std::string ConfigFixture(const std::string& datadir, size_t size)
{
	// Room for the whole directory even when size is smaller; the resize at the end then cuts the
	// file short, inside the text if need be.
	std::string b(std::max<size_t>(size, 724 + datadir.size()), '\0');
	// The high bit is set in every filler byte, which keeps it from being zero or ASCII; the
	// multiplier varies it by position.
	for (size_t i = 0; i < b.size(); i++)
		b[i] = static_cast<char>(0x80 | (i * 7 & 0x7F));
	b[723] = static_cast<char>(datadir.size());
	b.replace(724, datadir.size(), datadir);
	b.resize(size);
	return b;
}

std::string ShownName(const std::string& name)
{
	std::string shown;
	// Unsigned, as bytes from 128 up would be negative in a signed char and turn into "?". One
	// byte gives one byte, which ModelRows' padding relies on.
	for (unsigned char c : name)
		shown += c < 0x20 || c == 0x7f || c == '@' ? '?' : static_cast<char>(c);
	return shown;
}

std::string Row(unsigned i, const char* a, unsigned ca, const char* b, unsigned cb)
{
	auto cell = [](const char* n) {
		char s[64];
		if (n == nullptr)
			snprintf(s, sizeof s, "            ");
		else
			snprintf(s, sizeof s, "@X07%-12s@X03", ShownName(n).c_str());
		return std::string(s);
	};
	char s[256];
	snprintf(s, sizeof s, "   @X05%2u@X02.@X03 -  %s   -@X05%5u@X03 gets.@X05     %2u@X02.@X03 -  %s   -@X05%5u@X03 gets.",
		i, cell(a).c_str(), ca, i + 10, cell(b).c_str(), cb);
	return s;
}

std::string BulletinText(const std::vector<std::string>& rows)
{
	const char* const head[] = {
		"@CLS@@X07  __   __    __     _____   _   _    ___   __  __  ____   _                   ",
		"  \\ \\ / /   /  \\   |  _  ) | \\ | |  / _ \\  \\ \\/ / |  __| | |     top twenty   ",
		"   \\ V /   / /\\ \\  |    /  |  \\| | | (_) |  >  <  |  _|  | |__   downloads    ",
		"    \\_/   /_/  \\_\\ |_|\\_\\  |_|\\__|  \\___/  /_/\\_\\ |____| |____|               @X03/",
		"@X01-@X03\\@X01-----------------@X07 ----/@X01 -----------------------------------@X07 ----/ @X01---------@X03/@X01-",
		"@X03  \\",
	};
	const char* const foot[] = {
		"@X03                                                                            \\",
		"@X01-@X03/@X01---------------------------------------------------------------------------@X03\\@X01-",
		"@X03/@X05    v a r n o x e l   1 . 0 .@X07",
	};
	std::string b;
	for (const char* l : head)
		b += std::string(l) + "\r\n";
	for (const std::string& r : rows)
		b += r + "\r\n";
	for (const char* l : foot)
		b += std::string(l) + "\r\n";
	return b;
}

std::vector<std::string> ModelRows(const std::string& log)
{
	std::map<std::string, unsigned> counts;
	std::vector<std::string> order;
	// A record is a length byte and 150 bytes of path; a partial record at the end is not counted.
	for (size_t at = 0; at + 151 <= log.size(); at += 151) {
		size_t n = std::min<size_t>(static_cast<unsigned char>(log[at]), 150);
		std::string path = log.substr(at + 1, n);
		size_t slash = path.rfind('\\');
		std::string name = (slash == std::string::npos ? path : path.substr(slash + 1)).substr(0, 12);
		// Looked up before counts[name] below, which would insert the name.
		if (counts.find(name) == counts.end())
			order.push_back(name);
		unsigned& c = counts[name];
		// The count stays at 65535 instead of going on.
		c = std::min(c + 1, 65535u);
	}
	std::stable_sort(order.begin(), order.end(),
		[&](const std::string& x, const std::string& y) { return counts[x] > counts[y]; });
	// Descending and stable keeps the earlier name first among ties; the
	// later one must rank first.
	std::vector<std::string> ranked;
	// Each run of equal counts is copied backwards: A 2, B 3, C 2 sort to B, A, C and rank as B,
	// C, A.
	for (size_t i = 0; i < order.size();) {
		size_t j = i;
		while (j < order.size() && counts[order[j]] == counts[order[i]])
			j++;
		for (size_t k = j; k > i; k--)
			ranked.push_back(order[k - 1]);
		i = j;
	}
	std::vector<std::string> rows;
	for (unsigned i = 1; i <= 10; i++) {
		const std::string* a = i <= ranked.size() ? &ranked[i - 1] : nullptr;
		const std::string* b = i + 10 <= ranked.size() ? &ranked[i + 9] : nullptr;
		// Names may hold NUL bytes, which printf would stop at; pad by hand.
		auto cell = [&](const std::string* n) {
			return n ? "@X07" + ShownName(*n) + std::string(12 - n->size(), ' ') + "@X03"
				 : std::string(12, ' ');
		};
		// Empty names, not null ones, make Row print the coloured blank cells that are searched
		// for and replaced below.
		std::string row = Row(i, "", a ? counts[*a] : 0, "", b ? counts[*b] : 0);
		std::string empty = "@X07            @X03";
		size_t p = row.find(empty);
		row.replace(p, empty.size(), cell(a));
		// The search resumes past the first cell, since an empty name's cell equals the blank one
		// and would be found again.
		p = row.find(empty, p + cell(a).size());
		row.replace(p, empty.size(), cell(b));
		rows.push_back(row);
	}
	return rows;
}

std::string StopLine(int code, unsigned file, unsigned op)
{
	char s[64];
	snprintf(s, sizeof s, "Runtime error %03d at %04X:%04X.\r\n", code, file, op);
	return s;
}

std::string Stopped(const std::string& before, const std::string& file, const std::string& path,
	const std::string& cause)
{
	bool open = !before.empty() && before.back() != '\n';
	return before + (open ? "\r\n" : "") + "*** " + file + (path.empty() ? "" : " " + path) + ": " + cause +
	       "\r\n";
}

std::string FileWordsOf(unsigned file)
{
	static const char* const kWords[] = {"node configuration", "download log", "tally", "bulletin", "console",
		"standard output", "extended memory", "index file", "memory"};
	return file >= 1 && file <= 9 ? kWords[file - 1] : "";
}

bool TakeStop(const std::string& console, StopParts* parts)
{
	if (console.size() < 2 || console.compare(console.size() - 2, 2, "\r\n") != 0)
		return false;
	// Starting at size - 3 passes over the final CR LF and finds the one before the last line.
	size_t start = console.rfind("\r\n", console.size() - 3);
	start = start == std::string::npos ? 0 : start + 2;
	std::string line = console.substr(start, console.size() - 2 - start);
	for (unsigned f = 1; f <= 9; f++) {
		std::string head = "*** " + FileWordsOf(f);
		if (line.compare(0, head.size(), head) != 0)
			continue;
		std::string rest = line.substr(head.size());
		// The blank matters: in " C:\A.DAT: not found" the drive's colon is passed over, giving
		// the path C:\A.DAT and the cause "not found".
		size_t colon = rest.find(": ");
		if (colon == std::string::npos || (colon > 0 && rest[0] != ' '))
			continue;
		parts->file = FileWordsOf(f);
		parts->path = colon == 0 ? "" : rest.substr(1, colon - 1);
		parts->cause = rest.substr(colon + 2);
		return true;
	}
	return false;
}

std::string AfterBanner(const std::string& console)
{
	size_t at = 0;
	for (int i = 0; i < 5; i++) {
		size_t e = console.find("\r\n", at);
		// Too few lines give a marked text holding the console, so that a failed comparison shows
		// it.
		if (e == std::string::npos)
			return "<short banner: " + console + ">";
		at = e + 2;
	}
	return console.substr(at);
}
