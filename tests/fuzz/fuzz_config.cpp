// Fuzz target: arbitrary bytes as the node configuration file, through the
// data directory lookup and the resolution of the log's DOS path. No
// configuration stops the run once it has its 10,000 bytes, so any fatal
// stop is a finding (tests/fuzz/stop.h).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/linux/path.h"
#include "platform/util/text.h"
#include "run/datadir.h"
#include "tests/fuzz/scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static std::string home;
	if (home.empty()) {
		// A scratch directory stands for the board (tests/fuzz/scratch.h).
		home = MakeScratch("config");
		if (home.empty())
			abort();
		setenv("DESIRE", home.c_str(), 1);
		setenv("VARNOXEL_DRIVE_C", home.c_str(), 1);
		atexit([] {
			unlink((home + "/config.1").c_str());
			rmdir(home.c_str());
		});
	}
	// The reader needs 10,000 bytes; shorter inputs are padded with zeros.
	std::string bytes(reinterpret_cast<const char*>(data), size);
	if (bytes.size() < kConfigSize)
		bytes.resize(kConfigSize, '\0');
	FILE* f = fopen((home + "/config.1").c_str(), "wb");
	if (f == nullptr || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
		fclose(f) != 0)
		abort();
	Text node, dir;
	SetText(node, "1", 1);
	ReadDataDirectory(node, dir);
	unsigned char len = static_cast<unsigned char>(bytes[kConfigDirLen]);
	if (std::string(dir.c, dir.len) != bytes.substr(kConfigDir, len) || dir.cut)
		abort();
	// The log's path keeps 255 characters, and says when it lost some.
	AddZ(dir, "\\download.dat");
	if (dir.cut != (len + 13u > kTextMax))
		abort();
	std::string linux;
	if (!dir.cut && ResolveDosPath(std::string(dir.c, dir.len), &linux) &&
		linux.find('\\') != std::string::npos)
		abort();
	return 0;
}
