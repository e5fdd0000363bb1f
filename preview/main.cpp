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
	std::string bulletin;
	char buf[65536];
	size_t n;
	while ((n = fread(buf, 1, sizeof buf, in)) > 0)
		bulletin.append(buf, n);
	if (ferror(in)) {
		fprintf(stderr, "varnoxel-preview: cannot read %s: %s\n", file ? file : "standard input",
		    strerror(errno));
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
