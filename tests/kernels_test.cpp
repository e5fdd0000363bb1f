// The lookup's and the sort's inner loops, every form of them, against a
// model written here: the first record whose 13 key bytes are the key,
// and one pass of the bubble sort that swaps neighbours. Runs are laid
// against an unreadable page, so that a form that reads or writes past
// its records stops the test.
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <sys/mman.h>
#include <unistd.h>

#include "tally/kernels.h"
#if defined(__x86_64__)
#include "tally/kernels_x86.h"
#endif

namespace {

constexpr unsigned R = 15;

struct FindForm {
	const char* name;
	Finder f;
};

struct PassForm {
	const char* name;
	Passer f;
};

std::vector<FindForm> Finders()
{
	std::vector<FindForm> v = {{"scalar", FindNameScalar}, {"chosen", FindName}};
#if defined(__x86_64__)
	v.push_back({"sse2", FindNameSse2});
	if (HasSse41())
		v.push_back({"sse4.1", FindNameSse41});
#endif
	return v;
}

std::vector<PassForm> Passers()
{
	std::vector<PassForm> v = {{"scalar", PassRunScalar}, {"chosen", PassRun}};
#if defined(__x86_64__)
	v.push_back({"sse2", PassRunSse2});
	if (HasAvx2())
		v.push_back({"avx2", PassRunAvx2});
#endif
	return v;
}

// n bytes that end where an unreadable, unwritable page begins.
class Fenced {
public:
	explicit Fenced(size_t n)
	{
		size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
		size_ = (n + page - 1) / page * page + page;
		base_ = static_cast<uint8_t*>(mmap(nullptr, size_, PROT_READ | PROT_WRITE,
		    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
		if (base_ == MAP_FAILED)
			abort();
		if (mprotect(base_ + size_ - page, page, PROT_NONE) != 0)
			abort();
		data_ = base_ + size_ - page - n;
	}
	~Fenced() { munmap(base_, size_); }
	uint8_t* data() { return data_; }

private:
	uint8_t* base_;
	uint8_t* data_;
	size_t size_;
};

// A record as the program writes it: length, name, zeros, count.
std::string Record(const std::string& name, unsigned count)
{
	std::string r(R, '\0');
	r[0] = static_cast<char>(name.size());
	r.replace(1, name.size(), name);
	r[13] = static_cast<char>(count & 0xFF);
	r[14] = static_cast<char>(count >> 8);
	return r;
}

unsigned ModelFind(const std::string& recs, const std::string& key)
{
	unsigned n = static_cast<unsigned>(recs.size() / R);
	for (unsigned i = 0; i < n; i++)
		if (recs.compare(i * R, 13, key, 0, 13) == 0)
			return i;
	return n;
}

// Names that agree with the key in their first word, or in their second,
// or in everything but the length byte, so that each part of the key is
// needed to tell them apart.
std::vector<std::string> NearNames()
{
	return {"ARCHIVE1.ZIP", "ARCHIVE2.ZIP", "ARCHIVE1.ZIQ", "BRCHIVE1.ZIP", "ARCHIVE1.ZI",
		"ARCHIVE", "A", std::string("A\0", 2), std::string("A\0\0", 3), "", "XXXXIVE1.ZIP",
		"ARCHIVEX.ZIP", "ARCHIV", "ARCHIVE1"};
}

TEST(Kernels, FindAgreesWithTheModel)
{
	std::mt19937 rng(7);
	std::vector<std::string> names = NearNames();
	for (int round = 0; round < 400; round++) {
		unsigned n = round < 100 ? static_cast<unsigned>(round) : 1 + rng() % 300;
		std::string recs;
		for (unsigned i = 0; i < n; i++)
			recs += Record(names[rng() % names.size()], rng() % 70000 % 65536);
		std::string key = Record(names[rng() % names.size()], 1);
		Fenced f(recs.size());
		memcpy(f.data(), recs.data(), recs.size());
		unsigned want = ModelFind(recs, key);
		for (const FindForm& form : Finders())
			ASSERT_EQ(form.f(f.data(), n, reinterpret_cast<const uint8_t*>(key.data())), want)
			    << form.name << ", " << n << " records, round " << round;
	}
}

TEST(Kernels, FindAtEveryPlace)
{
	// One match, at each place of runs around the forms' group sizes; the
	// other records share the key's first word or its second, so every
	// group looks, and
	// the longer runs hold more such groups than a form lets go by before
	// it tests both words of every group.
	std::string key = Record("ARCHIVE1.ZIP", 1);
	for (unsigned n : {1u, 2u, 15u, 16u, 17u, 31u, 32u, 33u, 34u, 64u, 65u, 100u, 170u, 300u}) {
		for (unsigned at = 0; at <= n; at++) {
			std::string recs;
			for (unsigned i = 0; i < n; i++)
				recs += i == at ? Record("ARCHIVE1.ZIP", 9)
				                : Record(i % 2 ? "ARCHIVE2.ZIP" : "BRCHIVE1.ZIP", 9);
			Fenced f(recs.size());
			memcpy(f.data(), recs.data(), recs.size());
			for (const FindForm& form : Finders())
				ASSERT_EQ(form.f(f.data(), n, reinterpret_cast<const uint8_t*>(key.data())), at)
				    << form.name << ", " << n << " records, match at " << at;
		}
	}
}

// One pass over records 0 to n - 1, swapping each pair whose first count
// is greater.
std::string ModelPass(std::string recs)
{
	unsigned n = static_cast<unsigned>(recs.size() / R);
	auto count = [&](unsigned i) {
		return static_cast<unsigned char>(recs[i * R + 13]) |
		    static_cast<unsigned char>(recs[i * R + 14]) << 8;
	};
	for (unsigned j = 0; j + 1 < n; j++)
		if (count(j) > count(j + 1))
			std::swap_ranges(recs.begin() + j * R, recs.begin() + (j + 1) * R,
			    recs.begin() + (j + 1) * R);
	return recs;
}

// A pass as the sort makes it: the carry starts as record 0, the records
// after it come in stretches, each in a block of its own, and the carry
// is put back at the end if it moved. Each block ends at a fence.
std::string Pass(Passer pass, const std::string& recs, const std::vector<unsigned>& cuts,
    bool* moved)
{
	std::vector<std::unique_ptr<Fenced>> blocks;
	std::vector<unsigned> starts = {0};
	for (unsigned c : cuts)
		starts.push_back(c);
	unsigned n = static_cast<unsigned>(recs.size() / R);
	starts.push_back(n);
	std::vector<uint8_t*> at(n);
	for (size_t b = 0; b + 1 < starts.size(); b++) {
		unsigned len = starts[b + 1] - starts[b];
		blocks.emplace_back(new Fenced(len * R));
		memcpy(blocks.back()->data(), recs.data() + starts[b] * R, len * R);
		for (unsigned i = 0; i < len; i++)
			at[starts[b] + i] = blocks.back()->data() + i * R;
	}
	Carry c;
	memcpy(c.rec, at[0], R);
	c.rec[15] = 0;
	c.count = at[0][13] | at[0][14] << 8;
	c.moved = false;
	*moved = false;
	uint8_t* dst = at[0];
	for (unsigned j = 1; j < n;) {
		unsigned end = j;
		while (end < n && at[end] == at[j] + (end - j) * R)
			end++;
		*moved |= pass(dst, at[j], end - j, c);
		dst = at[end - 1];
		j = end;
	}
	if (c.moved)
		memcpy(dst, c.rec, R);
	std::string out;
	for (unsigned i = 0; i < n; i++)
		out.append(reinterpret_cast<const char*>(at[i]), R);
	return out;
}

TEST(Kernels, PassAgreesWithTheModel)
{
	std::mt19937 rng(11);
	for (int round = 0; round < 600; round++) {
		unsigned n = 2 + rng() % (round < 300 ? 20 : 200);
		// Few distinct counts, so that ties are common; some at the top.
		unsigned spread = 1 + rng() % 6;
		std::string recs;
		for (unsigned i = 0; i < n; i++) {
			unsigned count = rng() % spread;
			if (rng() % 8 == 0)
				count = 65535 - count;
			recs += Record("N" + std::to_string(i), count);
		}
		if (round % 10 == 0)
			recs = ModelPass(ModelPass(recs));
		std::vector<unsigned> cuts;
		for (unsigned i = 1; i < n; i++)
			if (rng() % 9 == 0)
				cuts.push_back(i);
		std::string want = ModelPass(recs);
		for (const PassForm& form : Passers()) {
			bool moved;
			std::string got = Pass(form.f, recs, cuts, &moved);
			ASSERT_EQ(got, want) << form.name << ", " << n << " records, round " << round;
			EXPECT_EQ(moved, got != recs) << form.name << ", round " << round;
		}
	}
}

TEST(Kernels, PassOfSortedRecordsChangesNothing)
{
	std::string recs;
	for (unsigned i = 0; i < 70; i++)
		recs += Record("N" + std::to_string(i), i / 3);
	for (const PassForm& form : Passers()) {
		bool moved = true;
		EXPECT_EQ(Pass(form.f, recs, {17, 33, 34}, &moved), recs) << form.name;
		EXPECT_FALSE(moved) << form.name;
	}
}

}  // namespace
