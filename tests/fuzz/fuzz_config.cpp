// Fuzz target: arbitrary bytes as the node configuration file, through the
// data directory lookup and the resolution of the log's DOS path.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/dospath.h"
#include "platform/join.h"
#include "run/datadir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static std::string home;
	if (home.empty()) {
		char dir[] = "/tmp/varnoxel-fuzz-XXXXXX";
		if (mkdtemp(dir) == nullptr)
			abort();
		home = dir;
		setenv("DESIRE", dir, 1);
		setenv("VARNOXEL_DRIVE_C", dir, 1);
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
	std::string dir = ReadDataDirectory("1");
	unsigned char len = static_cast<unsigned char>(bytes[kConfigDirLen]);
	if (dir != bytes.substr(kConfigDir, len))
		abort();
	std::string linux;
	std::string log = JoinText(dir, "\\download.dat");
	if (log.size() > kTextMax)
		abort();
	if (ResolveDosPath(log, &linux) && linux.find('\\') != std::string::npos)
		abort();
	return 0;
}
