// Replays a fuzz target's corpus: every file of the directories given, as
// one input each. Built into every build, so that the corpus is a test.
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv)
{
	int inputs = 0;
	for (int a = 1; a < argc; a++) {
		DIR* d = opendir(argv[a]);
		if (d == nullptr) {
			fprintf(stderr, "replay: cannot open %s\n", argv[a]);
			return 1;
		}
		while (struct dirent* e = readdir(d)) {
			if (e->d_name[0] == '.')
				continue;
			std::string path = std::string(argv[a]) + "/" + e->d_name;
			std::ifstream in(path, std::ios::binary);
			std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
			LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
			inputs++;
		}
		closedir(d);
	}
	printf("replay: %d inputs\n", inputs);
	return inputs > 0 ? 0 : 1;
}
