// Replays a fuzz target's inputs: every file of the directories given, and
// every file given, as one input each. Built into every build, so that the
// corpus is a test, and so that a finding libFuzzer kept (crash-<sha1>) is
// run again as it ran: a stop it did not expect aborts here too.
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static bool Replay(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	if (!in)
		return false;
	std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
	return true;
}

int main(int argc, char** argv)
{
	int inputs = 0;
	for (int a = 1; a < argc; a++) {
		struct stat st;
		if (stat(argv[a], &st) == 0 && !S_ISDIR(st.st_mode)) {
			if (!Replay(argv[a])) {
				fprintf(stderr, "replay: cannot read %s\n", argv[a]);
				return 1;
			}
			inputs++;
			continue;
		}
		DIR* d = opendir(argv[a]);
		if (d == nullptr) {
			fprintf(stderr, "replay: cannot open %s\n", argv[a]);
			return 1;
		}
		while (struct dirent* e = readdir(d)) {
			if (e->d_name[0] == '.')
				continue;
			std::string path = std::string(argv[a]) + "/" + e->d_name;
			if (!Replay(path)) {
				fprintf(stderr, "replay: cannot read %s\n", path.c_str());
				return 1;
			}
			inputs++;
		}
		closedir(d);
	}
	printf("replay: %d inputs\n", inputs);
	return inputs > 0 ? 0 : 1;
}
