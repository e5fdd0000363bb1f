// The lookup on x86-64.
//
// The lookup compares each record's key as two overlapping words, bytes
// 0-7 and 5-12, two records to a register, and tests the words of 16 or
// 32 records at once: a name whose first bytes many names share still
// fails on its second word. Where some record's words agree, the group is
// looked at record by record, in the portable form. Loads stay inside the run.
#include <cpuid.h>
#include <immintrin.h>

#include "tally/kernels_x86.h"
#include "tally/tally.h"

namespace {

constexpr unsigned R = kTallyRecordSize;

uint64_t Word(const uint8_t* p)
{
	uint64_t w;
	__builtin_memcpy(&w, p, 8);
	return w;
}

// The words at p of the records at p and p + 15.
__m128i Two(const uint8_t* p)
{
	__m128d lo = _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
	return _mm_castpd_si128(_mm_loadh_pd(lo, reinterpret_cast<const double*>(p + R)));
}

}  // namespace

unsigned FindNameSse2(const uint8_t* p, unsigned run, const uint8_t* key)
{
	__m128i lo = _mm_set1_epi64x(static_cast<long long>(Word(key)));
	__m128i hi = _mm_set1_epi64x(static_cast<long long>(Word(key + 5)));
	unsigned i = 0;
	for (; i + 16 <= run; i += 16) {
		const uint8_t* g = p + i * R;
		__m128i hit = _mm_setzero_si128();
		for (unsigned k = 0; k < 16; k += 2) {
			// Per dword, then both dwords of each word.
			__m128i e = _mm_and_si128(_mm_cmpeq_epi32(Two(g + k * R), lo),
				_mm_cmpeq_epi32(Two(g + k * R + 5), hi));
			hit = _mm_or_si128(hit, _mm_and_si128(e, _mm_shuffle_epi32(e, 0xB1)));
		}
		if (_mm_movemask_epi8(hit) == 0)
			continue;
		unsigned k = FindNameScalar(g, 16, key);
		if (k < 16)
			return i + k;
	}
	return i + FindNameScalar(p + i * R, run - i, key);
}

// Whether any of the 32 records at g has hi for its second word, or, with
// both set, lo and hi for its two words.
__attribute__((target("sse4.1"))) static bool Meet(const uint8_t* g, __m128i lo, __m128i hi,
	bool both)
{
	// Two chains, so that each waits on half as many compares; unrolled
	// further, the loads outrun the registers.
	__m128i a = _mm_setzero_si128(), b = _mm_setzero_si128();
	if (!both) {
#pragma GCC unroll 8
		for (unsigned k = 0; k < 32; k += 4, g += 4 * R) {
			a = _mm_or_si128(a, _mm_cmpeq_epi64(Two(g + 5), hi));
			b = _mm_or_si128(b, _mm_cmpeq_epi64(Two(g + 2 * R + 5), hi));
		}
	} else {
#pragma GCC unroll 2
		for (unsigned k = 0; k < 32; k += 4, g += 4 * R) {
			a = _mm_or_si128(a, _mm_and_si128(_mm_cmpeq_epi64(Two(g), lo),
						    _mm_cmpeq_epi64(Two(g + 5), hi)));
			b = _mm_or_si128(b, _mm_and_si128(_mm_cmpeq_epi64(Two(g + 2 * R), lo),
						    _mm_cmpeq_epi64(Two(g + 2 * R + 5), hi)));
		}
	}
	__m128i hit = _mm_or_si128(a, b);
	return !_mm_testz_si128(hit, hit);
}

// Groups of 32 records are tested on their second words, which costs half
// of testing both, and a group where some second word agrees is tested on
// both. The second word is the end of the name, where names that a board
// numbers (DISK0001.ZIP, DISK0002.ZIP) differ. Names that share their last
// eight bytes with the key would make the second test frequent: after
// several groups that agreed on that word only, the lookup tests both
// words of every group.
__attribute__((target("sse4.1"))) unsigned FindNameSse41(const uint8_t* p, unsigned run,
	const uint8_t* key)
{
	__m128i lo = _mm_set1_epi64x(static_cast<long long>(Word(key)));
	__m128i hi = _mm_set1_epi64x(static_cast<long long>(Word(key + 5)));
	unsigned i = 0, near = 0;
	for (; i + 32 <= run; i += 32) {
		const uint8_t* g = p + i * R;
		bool both = near >= 8;
		if (!Meet(g, lo, hi, both))
			continue;
		if (!both && !Meet(g, lo, hi, true)) {
			near++;
			continue;
		}
		return i + FindNameScalar(g, 32, key);
	}
	return i + FindNameScalar(p + i * R, run - i, key);
}

// One question of the processor, its first leaf of features, which every
// x86-64 processor answers: the compiler's own test of a feature asks it
// about every feature it knows at the start of every run, and under a
// hypervisor each question is a trip out of the virtual machine.
Features CpuFeatures()
{
	unsigned a, b, c, d;
	__cpuid(1, a, b, c, d);
	return {(c & bit_SSE4_1) != 0};
}

Finder FinderFor(Features f)
{
	return f.sse41 ? FindNameSse41 : FindNameSse2;
}

Finder ChosenFinder()
{
	return FinderFor(CpuFeatures());
}
