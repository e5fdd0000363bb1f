// Fuzz target: arbitrary bytes as the node configuration file, through the
// data directory lookup and the resolution of the log's DOS path.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/posix/dospath.h"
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
