// varnoxel-preview [--html | --raw] [FILE]: shows a bulletin as the board's
// callers will see it, in colour on a terminal or as an HTML page.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "preview/render.h"
#ifdef _WIN32
#include "preview/winconsole.h"
#endif

// The most the preview reads. A bulletin is 19 lines of a few hundred bytes
// at most; past this, the input is something else (a device that never
// ends, a file given by mistake) and is not taken into memory.
constexpr size_t kMostBytes = 1 << 20;
constexpr int kTooLarge = 3;

// Reads all of in into *text, up to kMostBytes: 0 when it is all read,
// kTooLarge when there is more, -1 when a read fails (errno set).
static int ReadBounded(FILE* in, std::string* text)
{
	char buf[65536];
	for (;;) {
		size_t room = kMostBytes + 1 - text->size();
		size_t n = fread(buf, 1, room < sizeof buf ? room : sizeof buf, in);
		text->append(buf, n);
		if (text->size() > kMostBytes)
			return kTooLarge;
		if (n == 0)
			return ferror(in) ? -1 : 0;
	}
}

static int Usage()
{
	fprintf(stderr, "usage: varnoxel-preview [--html | --raw] [FILE]\n");
	return 2;
}

int main(int argc, char** argv)
{
	bool html = false, raw = false;
	const char* file = nullptr;
	for (int i = 1; i < argc; i++) {
		std::string a = argv[i];
		if (a == "--html")
			html = true;
		else if (a == "--raw")
			raw = true;
		else if (a == "-h" || a == "--help")
			return Usage();
		else if (a != "-" && a.size() > 1 && a[0] == '-')
			return Usage();
		else if (file == nullptr)
			file = argv[i];
		else
			return Usage();
	}
	if (html && raw)
		return Usage();
#ifdef _WIN32
	BinaryStdio();
#endif
	FILE* in = stdin;
	if (file != nullptr && strcmp(file, "-") != 0) {
		in = fopen(file, "rb");
		if (in == nullptr) {
			fprintf(stderr, "varnoxel-preview: cannot open %s: %s\n", file, strerror(errno));
			return 1;
		}
	}
	const char* name = file != nullptr && strcmp(file, "-") != 0 ? file : "standard input";
	std::string bulletin;
	int status = ReadBounded(in, &bulletin);
	if (status == kTooLarge) {
		fprintf(stderr, "varnoxel-preview: %s holds more than 1 MiB, more than any bulletin\n", name);
		return kTooLarge;
	}
	if (status != 0) {
		fprintf(stderr, "varnoxel-preview: cannot read %s: %s\n", name, strerror(errno));
		return 1;
	}
	std::string out = html ? RenderHtml(bulletin) : RenderAnsi(bulletin, raw);
#ifdef _WIN32
	// A console shows the board's characters, whatever its code page;
	// with --raw the bytes go to it as they are, for one set to 437.
	bool written;
	if (!raw && ShowOnConsole(out, &written)) {
		if (written)
			return 0;
		fprintf(stderr, "varnoxel-preview: cannot write the preview to the console\n");
		return 1;
	}
#endif
	if (fwrite(out.data(), 1, out.size(), stdout) != out.size() || fflush(stdout) != 0) {
		fprintf(stderr, "varnoxel-preview: cannot write the preview: %s\n", strerror(errno));
		return 1;
	}
	return 0;
}
