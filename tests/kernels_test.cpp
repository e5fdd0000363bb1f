// The lookup's and the sort's inner loops, every form of them, against a
// model written here: the first record whose 13 key bytes are the key,
// and one pass of the bubble sort that swaps neighbours. Runs are laid
// against an unreadable page, so that a form that reads or writes past
// its records stops the test. On x86-64, the forms chosen are held to
// what the processor's features call for, read here from the processor.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <sys/mman.h>
#include <unistd.h>

#include "tally/kernels.h"
#if defined(__x86_64__)
#include <cpuid.h>

#include "tally/kernels_x86.h"
#endif

namespace {

constexpr unsigned R = 15;

#if defined(__x86_64__)
// The processor's features, read with cpuid and xgetbv, not through the
// dispatch's own reading:
//   leaf 1, ecx bit 19   SSE4.1
//   leaf 1, ecx bit 27   OSXSAVE: the system saves the registers it enables
//   leaf 1, ecx bit 28   AVX
//   leaf 7, ebx bit 5    AVX2
//   XCR0 bits 1 and 2    the SSE and AVX registers are enabled
// AVX2 counts only where the system saves the AVX registers.
struct Cpu {
	bool sse41;
	bool avx2;
};

Cpu ReadCpu()
{
	Cpu cpu = {false, false};
	unsigned a, b, c, d;
	if (!__get_cpuid(1, &a, &b, &c, &d))
		return cpu;
	cpu.sse41 = c >> 19 & 1;
	bool ymm = false;
	if (c >> 27 & 1) {
		unsigned lo, hi;
		__asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
		ymm = (lo & 6) == 6;
	}
	bool avx = (c >> 28 & 1) && ymm;
	if (avx && __get_cpuid_count(7, 0, &a, &b, &c, &d))
		cpu.avx2 = b >> 5 & 1;
	return cpu;
}

// "sse4.1 avx2", "sse4.1" or "none": what the processor has of the two.
std::string Describe(Cpu cpu)
{
	std::string s = cpu.sse41 ? "sse4.1" : "";
	if (cpu.avx2)
		s += s.empty() ? "avx2" : " avx2";
	return s.empty() ? "none" : s;
}

// The forms each set of features calls for: the lookup's second form
// needs SSE4.1, the sort's AVX2, and each is chosen on its own feature.
struct FormsFor {
	Cpu cpu;
	Finder find;
	Passer pass;
};

const FormsFor kFormsFor[] = {
	{{false, false}, FindNameSse2, PassRunSse2},
	{{true, false}, FindNameSse41, PassRunSse2},
	{{false, true}, FindNameSse2, PassRunAvx2},
	{{true, true}, FindNameSse41, PassRunAvx2},
};

const char* Name(Finder f)
{
	return f == FindNameSse41 ? "sse4.1" : f == FindNameSse2 ? "sse2" : "another";
}

const char* Name(Passer f)
{
	return f == PassRunAvx2 ? "avx2" : f == PassRunSse2 ? "sse2" : "another";
}

const FormsFor& Expected(Cpu cpu)
{
	for (const FormsFor& w : kFormsFor)
		if (w.cpu.sse41 == cpu.sse41 && w.cpu.avx2 == cpu.avx2)
			return w;
	abort();
}

TEST(Kernels, FormsForEachFeatureSet)
{
	for (const FormsFor& w : kFormsFor) {
		Features f = {w.cpu.sse41, w.cpu.avx2};
		EXPECT_STREQ(Name(FinderFor(f)), Name(w.find)) << "for a processor with " << Describe(w.cpu);
		EXPECT_STREQ(Name(PasserFor(f)), Name(w.pass)) << "for a processor with " << Describe(w.cpu);
	}
}

// A form this processor lacks would die in the tests below, on its first
// instruction that the processor does not have; one it has but that is
// not the best would only be slow. This test comes first, to say which.
// VARNOXEL_CPU_HAS, where set, states what the processor has ("none",
// "sse4.1", "sse4.1 avx2"), so that a run on an emulated processor fails
// if it is not the processor meant.
TEST(Kernels, FormsChosenAreThoseThisProcessorCallsFor)
{
	Cpu cpu = ReadCpu();
	const char* has = getenv("VARNOXEL_CPU_HAS");
	if (has != nullptr) {
		ASSERT_EQ(Describe(cpu), has);
	}
	Features f = CpuFeatures();
	EXPECT_EQ(f.sse41, cpu.sse41);
	EXPECT_EQ(f.avx2, cpu.avx2);
	const FormsFor& w = Expected(cpu);
	EXPECT_STREQ(Name(ChosenFinder()), Name(w.find)) << "on a processor with " << Describe(cpu);
	EXPECT_STREQ(Name(ChosenPasser()), Name(w.pass)) << "on a processor with " << Describe(cpu);
	EXPECT_STREQ(Name(RunningFinder()), Name(w.find)) << "on a processor with " << Describe(cpu);
	EXPECT_STREQ(Name(RunningPasser()), Name(w.pass)) << "on a processor with " << Describe(cpu);
	printf("sse4.1, avx2: %s; the lookup runs its %s form, the sort its %s form\n",
	    Describe(cpu).c_str(), Name(RunningFinder()), Name(RunningPasser()));
}
#else
// Elsewhere, arm64 among them, the lookup and the sort have no faster
// forms: the portable ones run.
TEST(Kernels, PortableFormsRunWithoutFasterOnes)
{
	EXPECT_TRUE(ChosenFinder() == FindNameScalar);
	EXPECT_TRUE(ChosenPasser() == PassRunScalar);
	EXPECT_TRUE(RunningFinder() == FindNameScalar);
	EXPECT_TRUE(RunningPasser() == PassRunScalar);
}
#endif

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
	if (ReadCpu().sse41)
		v.push_back({"sse4.1", FindNameSse41});
#endif
	return v;
}

std::vector<PassForm> Passers()
{
	std::vector<PassForm> v = {{"scalar", PassRunScalar}, {"chosen", PassRun}};
#if defined(__x86_64__)
	v.push_back({"sse2", PassRunSse2});
	if (ReadCpu().avx2)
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
