// varnoxel as the benchmark checks it: the same run, with the form of the
// lookup, the cache shape and the size of the lookup's index that the
// environment names, and a copy of the tally file kept, as NAME.kept, just
// before it is deleted.
//
//   VARNOXEL_BENCH_FORMS=portable|sse2   (unset: the forms chosen)
//   VARNOXEL_BENCH_CACHE=SLOTS,BYTES     (unset: the cache as it is)
//   VARNOXEL_BENCH_INDEX=SLOTS           (unset: the index as it is)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <string>

#include "platform/os.h"
#include "run/run.h"
#include "platform/hosted/sizing_test_helper.h"
#include "tally/kernels_test_helper.h"
#include "tally/kernels.h"
#if defined(__x86_64__)
#include "tally/kernels_x86.h"
#endif

// The program deletes its files through here; the tally is copied first.
extern "C" int unlink(const char* path)
{
	static auto real = reinterpret_cast<int (*)(const char*)>(dlsym(RTLD_NEXT, "unlink"));
	const char* base = strrchr(path, '/');
	base = base ? base + 1 : path;
	if (strncmp(base, "varnoxel.", 9) == 0 || strncmp(base, "VARNOXEL.", 9) == 0) {
		std::ifstream in(path, std::ios::binary);
		std::ofstream out(std::string(path) + ".kept", std::ios::binary);
		out << in.rdbuf();
		if (!out.flush())
			abort();
	}
	return real(path);
}

int main(int argc, char** argv)
{
	const char* forms = getenv("VARNOXEL_BENCH_FORMS");
	if (forms != nullptr && *forms == '\0')
		forms = nullptr;
	if (forms != nullptr && strcmp(forms, "portable") == 0)
		UseFinder(FindNameScalar);
#if defined(__x86_64__)
	else if (forms != nullptr && strcmp(forms, "sse2") == 0)
		UseFinder(FindNameSse2);
#endif
	else if (forms != nullptr)
		return 2;
	unsigned long slots, bytes;
	const char* cache = getenv("VARNOXEL_BENCH_CACHE");
	if (cache != nullptr && sscanf(cache, "%lu,%lu", &slots, &bytes) == 2)
		SetCacheShape(slots, bytes);
	const char* index = getenv("VARNOXEL_BENCH_INDEX");
	if (index != nullptr && sscanf(index, "%lu", &slots) == 1)
		SetIndexSlots(slots);
	StartProcess(argc, argv);
	Run();
}
