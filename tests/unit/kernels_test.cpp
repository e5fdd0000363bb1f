// The lookup's inner loop, every form of it, against a model written here:
// the first record whose 13 key bytes are the key. Runs are laid against
// an unreadable page, so that a form that reads past its records stops the
// test. On x86-64, the form chosen is held to what the processor's
// features call for, read here from the processor.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "tally/kernels.h"
#if defined(__x86_64__)
#include <cpuid.h>

#include "tally/kernels_x86.h"
#endif

namespace {

constexpr unsigned R = 15;

#if defined(__x86_64__)
// The processor's features, read with cpuid, not through the dispatch's
// own reading:
//   leaf 1, ecx bit 19   SSE4.1
struct Cpu {
	bool sse41;
};

Cpu ReadCpu()
{
	Cpu cpu = {false};
	unsigned a, b, c, d;
	if (!__get_cpuid(1, &a, &b, &c, &d))
		return cpu;
	cpu.sse41 = c >> 19 & 1;
	return cpu;
}

// "sse4.1" or "none".
std::string Describe(Cpu cpu)
{
	return cpu.sse41 ? "sse4.1" : "none";
}

// The form each set of features calls for: the second needs SSE4.1.
struct FormsFor {
	Cpu cpu;
	Finder find;
};

const FormsFor kFormsFor[] = {
	{{false}, FindNameSse2},
	{{true}, FindNameSse41},
};

const char* Name(Finder f)
{
	return f == FindNameSse41 ? "sse4.1" : f == FindNameSse2 ? "sse2"
								 : "another";
}

const FormsFor& Expected(Cpu cpu)
{
	for (const FormsFor& w : kFormsFor)
		if (w.cpu.sse41 == cpu.sse41)
			return w;
	abort();
}

TEST(Kernels, FormsForEachFeatureSet)
{
	for (const FormsFor& w : kFormsFor) {
		Features f = {w.cpu.sse41};
		EXPECT_STREQ(Name(FinderFor(f)), Name(w.find)) << "for a processor with " << Describe(w.cpu);
	}
}

// A form this processor lacks would die in the tests below, on its first
// instruction that the processor does not have; one it has but that is
// not the best would only be slow. This test comes first, to say which.
// VARNOXEL_CPU_HAS, where set, states what the processor has ("none",
// "sse4.1"), so that a run on an emulated processor fails if it is not
// the processor meant.
TEST(Kernels, FormsChosenAreThoseThisProcessorCallsFor)
{
	Cpu cpu = ReadCpu();
	const char* has = getenv("VARNOXEL_CPU_HAS");
	if (has != nullptr) {
		ASSERT_EQ(Describe(cpu), has);
	}
	Features f = CpuFeatures();
	EXPECT_EQ(f.sse41, cpu.sse41);
	const FormsFor& w = Expected(cpu);
	EXPECT_STREQ(Name(ChosenFinder()), Name(w.find)) << "on a processor with " << Describe(cpu);
	EXPECT_STREQ(Name(RunningFinder()), Name(w.find)) << "on a processor with " << Describe(cpu);
	printf("sse4.1: %s; the lookup runs its %s form\n", Describe(cpu).c_str(),
		Name(RunningFinder()));
}
#else
// Elsewhere, arm64 among them, the lookup has no faster form: the
// portable one runs.
TEST(Kernels, PortableFormsRunWithoutFasterOnes)
{
	EXPECT_TRUE(ChosenFinder() == FindNameScalar);
	EXPECT_TRUE(RunningFinder() == FindNameScalar);
}
#endif

struct FindForm {
	const char* name;
	Finder f;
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

// n bytes that end where an unreadable page begins.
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

}  // namespace
