// The scratch directory of a fuzz target: a new directory in the build
// tree (FUZZ_SCRATCH), or under VARNOXEL_FUZZ_SCRATCH when that is set, so
// that a test can take away what a run that aborted leaves. Never in /tmp,
// nor where the fuzzer runs, where its corpus may be.
#pragma once

#include <cstdlib>
#include <string>

// Makes the directory, named kind and six random characters; "" when it
// cannot be made.
inline std::string MakeScratch(const char* kind)
{
	const char* base = getenv("VARNOXEL_FUZZ_SCRATCH");
	if (base == nullptr || *base == '\0')
		base = FUZZ_SCRATCH;
	std::string dir = std::string(base) + "/" + kind + "-XXXXXX";
	if (mkdtemp(&dir[0]) == nullptr)
		return "";
	return dir;
}
