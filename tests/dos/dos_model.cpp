/*
 * Works out what a DOS run should leave, show and take, as plain functions that keep nothing
 * between calls. The tally and the console text are built as exact bytes to compare with a run's
 * own. The memory shapes are arithmetic on paragraphs of 16 bytes and KB of extended memory, and
 * the index's starts from the cache's, since it gets only what that leaves.
 */
#include "tests/dos/dos_model.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <utility>
#include <vector>

std::string ModelTally(const std::string& log, bool sorted)
{
	std::vector<std::pair<std::string, unsigned>> recs;
	std::map<std::string, size_t> at;
	for (size_t r = 0; r + 151 <= log.size(); r += 151) {
		// The cast keeps a length byte above 127 from turning negative; 200 is read as 150, so a
		// path stays inside its record.
		size_t n = std::min<size_t>(static_cast<unsigned char>(log[r]), 150);
		std::string path = log.substr(r + 1, n);
		size_t slash = path.rfind('\\');
		// Cut before the lookup, so names alike in their first twelve characters share one count.
		std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1).substr(0, 12);
		auto f = at.find(name);
		if (f == at.end()) {
			// A position, not a pointer: recs may move its records as it grows.
			at[name] = recs.size();
			recs.push_back({name, 1});
		} else {
			recs[f->second].second = std::min(recs[f->second].second + 1, 65535u);
		}
	}
	if (sorted)
		std::stable_sort(recs.begin(), recs.end(),
			[](const auto& x, const auto& y) { return x.second < y.second; });
	std::string b;
	for (const auto& r : recs)
		b += static_cast<char>(r.first.size()) + r.first + std::string(12 - r.first.size(), '\0') +
		     static_cast<char>(r.second & 0xFF) + static_cast<char>(r.second >> 8);
	return b;
}

static const std::string kUsageLines =
	"*** syntax : varnoxel.exe <node> [outbull] [download.dat+path]\r\n"
	"*** signoff: thanks for running varnoxel - may your file areas stay busy.\r\n";

// Why a node given is no node, by the rule's words, or "" for one of
// blanks alone; the printable ASCII of the node but "@" as it is.
static std::string NodeWhy(const std::string& node)
{
	size_t i = node.find_first_not_of(' ');
	if (i == std::string::npos)
		return "";
	std::string shown;
	for (char c : node)
		shown += c >= ' ' && c <= '~' && c != '@' ? c : '?';
	std::string rest = node.substr(i + (node[i] == '+' || node[i] == '-'));
	bool hex = !rest.empty() && rest[0] == '$';
	std::string digits = rest.substr(hex);
	// Stands only if both tests below pass, so the node must be one already known to be refused.
	const char* why = " is past 32 bits.";
	if (digits.empty())
		why = " has no digits.";
	else if (digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
		why = " is not a number: digits, or $ and hex digits.";
	return "*** error : node \"" + shown + "\"" + why + "\r\n";
}

std::string ModelConsole(Reach reach, const std::string& outbull, const std::string& node)
{
	std::string bulletin = "*** creating bulletin " + outbull + " .. ";
	switch (reach) {
	case Reach::kAsked:
		return "";
	case Reach::kUsage:
		return NodeWhy(node) + kUsageLines;
	case Reach::kNoHost:
		return "*** error : no DESIRE or SYSTEM environment set.\r\n" + kUsageLines;
	case Reach::kOpening:
		return "";
	case Reach::kReading:
		return "*** reading datafile .. ";
	case Reach::kBulletin:
		return kDoneLines + bulletin;
	case Reach::kDone:
		break;
	}
	return kDoneLines + bulletin + "done\r\n";
}

CacheShape ModelCache(unsigned paras, long xmskb)
{
	const unsigned slot = 4096, most = 1104, few = 22, beside = 2 * 64 * 1024 / 16 + 1;
	CacheShape c;
	// From 5632 + 8193 = 13825 paragraphs up; 40960 give (40960 - 8193) / 256 = 127 slots.
	if (paras >= few * slot / 16 + beside)
		c = {std::min((paras - beside) / (slot / 16), most), slot, false};
	else if (paras >= few * slot / 16)
		c = {few, slot, false};
	else if (paras / few > 0)
		c = {few, paras / few * 16, false};
	if (xmskb >= 0 && paras >= slot / 16) {
		// 84 KB make 21 slots, too few, and conventional memory stays.
		CacheShape x = {std::min(static_cast<unsigned>(xmskb) / (slot / 1024), most), slot, true};
		if (x.slots >= few && x.Total() > c.Total())
			c = x;
	}
	return c;
}

IndexShape ModelIndex(unsigned paras, long xmskb)
{
	CacheShape c = ModelCache(paras, xmskb);
	unsigned long taken = c.xms ? 4096 / 16 : c.Total() / 16;
	// The test keeps the unsigned subtraction from wrapping when the cache took the whole block.
	unsigned long left = paras > taken + 1 ? paras - taken - 1 : 0;
	IndexShape ix = {std::min(left, 64ul * 1024 / 16) * 4, false};
	if (xmskb >= 0) {
		// Cannot wrap: a cache in extended memory was sized from this same xmskb.
		unsigned long kb = static_cast<unsigned long>(xmskb) - (c.xms ? c.Total() / 1024 : 0);
		unsigned long slots = std::min(kb, 1024ul) * 256;
		if (slots > ix.slots)
			ix = {slots, true};
	}
	return ix;
}
