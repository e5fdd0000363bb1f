// varnoxel-minimal NODE BULLETIN LOG: the least a program does for the
// bulletin, the benchmark's peer (bench/run.py). The log is mapped; each
// name is counted in an open-addressing table in memory, whose slot is
// fetched sixteen names ahead; the names are ranked by a stable counting
// sort of their counts; the same bulletin is written, and no work file. It
// trusts its input and checks only the calls that can fail.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <vector>

#include "bulletin/art.h"

// The name's length and its twelve bytes, zero past the length, and the
// count in the last three bytes: four entries to a cache line.
struct Entry {
	uint64_t w[2];
	unsigned Count() const { return static_cast<unsigned>(w[1] >> 40); }
	const uint8_t* Name() const { return reinterpret_cast<const uint8_t*>(w) + 1; }
};
constexpr uint64_t kNameBits = (uint64_t{1} << 40) - 1;	 // of w[1]

static uint64_t Hash(const uint64_t* w)
{
	uint64_t h = (w[0] ^ (w[1] & kNameBits) * 0x9E3779B97F4A7C15u) * 0xC2B2AE3D27D4EB4Fu;
	return h ^ h >> 29;
}

static void AddHalf(std::string& b, unsigned rank, const Entry* e)
{
	char cell[21] = "            ";
	if (e != nullptr) {
		memcpy(cell, "@X07            @X03", 20);
		for (unsigned j = 0; j < (e->w[0] & 0xFF); j++) {
			uint8_t c = e->Name()[j];
			cell[4 + j] = c < 32 || c == 127 || c == '@' ? '?' : static_cast<char>(c);
		}
	}
	char half[80];
	snprintf(half, sizeof half, "%2u@X02.@X03 -  %s   -@X05%5u@X03 gets.", rank, cell, e ? e->Count() : 0);
	b += half;
}

int main(int argc, char** argv)
{
	int fd = argc == 4 ? open(argv[3], O_RDONLY) : -1;
	struct stat st;
	if (fd < 0 || fstat(fd, &st) != 0)
		return perror("varnoxel-minimal"), 2;
	size_t n = st.st_size / 151;
	void* map = n ? mmap(nullptr, st.st_size, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
	if (map == MAP_FAILED)
		return perror("varnoxel-minimal"), 2;
	const uint8_t* log = static_cast<const uint8_t*>(map);
	size_t slots = 1 << 16;
	std::vector<Entry> table(slots);
	std::vector<uint32_t> met;  // the names' slots, first met first
	auto find = [&](const uint64_t* w, uint64_t h) {
		size_t s = h & (slots - 1);
		while (table[s].Count() && (table[s].w[0] != w[0] || ((table[s].w[1] ^ w[1]) & kNameBits)))
			s = (s + 1) & (slots - 1);
		return s;
	};
	constexpr unsigned kAhead = 16;
	uint64_t keys[kAhead][2], hashes[kAhead];
	for (size_t i = 0; i < n + kAhead; i++) {
		unsigned at = i % kAhead;
		if (i >= kAhead) {
			Entry& e = table[find(keys[at], hashes[at])];
			if (!e.Count()) {
				e.w[0] = keys[at][0], e.w[1] = keys[at][1];
				met.push_back(static_cast<uint32_t>(&e - table.data()));
			}
			e.w[1] += uint64_t{e.Count() < 65535} << 40;
			// Half full: twice the slots, each name moved in its first-met order.
			if (2 * met.size() > slots) {
				std::vector<Entry> old(2 * slots);
				old.swap(table);
				slots *= 2;
				for (size_t j = 0; j < met.size(); j++) {
					if (j + 8 < met.size())
						__builtin_prefetch(&table[Hash(old[met[j + 8]].w) & (slots - 1)]);
					size_t s = find(old[met[j]].w, Hash(old[met[j]].w));
					table[s] = old[met[j]];
					met[j] = static_cast<uint32_t>(s);
				}
			}
		}
		if (i < n) {
			const uint8_t* r = log + i * 151;
			unsigned len = r[0] < 150 ? r[0] : 150;
			const uint8_t* cut = static_cast<const uint8_t*>(memrchr(r + 1, '\\', len));
			const uint8_t* name = cut ? cut + 1 : r + 1;
			size_t k = r + 1 + len - name;
			uint8_t* key = reinterpret_cast<uint8_t*>(keys[at]);
			memset(key, 0, 16);
			key[0] = static_cast<uint8_t>(k < 12 ? k : 12);
			memcpy(key + 1, name, key[0]);
			hashes[at] = Hash(keys[at]);
			__builtin_prefetch(&table[hashes[at] & (slots - 1)]);
		}
	}
	// Stable by count: equal counts keep their first-met order, and the
	// last of the sorted names is rank 1.
	std::vector<uint32_t> start(65537), sorted(met.size());
	for (uint32_t s : met)
		start[table[s].Count() + 1]++;
	for (unsigned c = 1; c <= 65536; c++)
		start[c] += start[c - 1];
	for (uint32_t s : met)
		sorted[start[table[s].Count()]++] = s;
	auto rank = [&](unsigned r) { return r <= sorted.size() ? &table[sorted[sorted.size() - r]] : nullptr; };
	std::string b = std::string("@CLS@@X07") + kLogo[0] + "\r\n" + kLogo[1] + "\r\n" + kLogo[2] + "\r\n" +
			kLogo[3] + "@X03/\r\n@X01-@X03\\@X01" + std::string(17, '-') + "@X07 ----/@X01 " +
			std::string(35, '-') + "@X07 ----/ @X01" + std::string(9, '-') + "@X03/@X01-\r\n@X03  \\\r\n";
	for (unsigned i = 1; i <= 10; i++) {
		b += "   @X05";
		AddHalf(b, i, rank(i));
		b += "@X05     ";
		AddHalf(b, i + 10, rank(i + 10));
		b += "\r\n";
	}
	b += "@X03" + std::string(76, ' ') + "\\\r\n@X01-@X03/@X01" + std::string(75, '-') + "@X03\\@X01-\r\n" +
	     "@X03/@X05    " + kSignature + "@X07\r\n";
	FILE* out = fopen(argv[2], "wb");
	if (out == nullptr || fwrite(b.data(), 1, b.size(), out) != b.size() || fclose(out) != 0)
		return perror("varnoxel-minimal"), 2;
	return 0;
}
