// varnoxel-host: writes a simulated host installation.
//
//   varnoxel-host config FILE DATADIR [SIZE]
//       the node configuration file (10,000 bytes unless SIZE is given)
//   varnoxel-host log FILE [LIST]
//       a download log from a list of paths, one per line (standard input
//       when LIST is missing)
//   varnoxel-host generate FILE DOWNLOADS FILES [zipf|uniform] [SEED]
//       a download log of DOWNLOADS downloads of FILES distinct files
//   varnoxel-host names FILE
//       the file name of every download of a log, one per line
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "run/datadir.h"
#include "tally/log.h"
#include "tools/hostsim.h"

static void Usage()
{
	std::cerr << "usage: varnoxel-host config FILE DATADIR [SIZE]\n"
		     "       varnoxel-host log FILE [LIST]\n"
		     "       varnoxel-host generate FILE DOWNLOADS FILES [zipf|uniform] [SEED]\n"
		     "       varnoxel-host names FILE\n";
	exit(2);
}

// A command line it knows whose log cannot be made: said, and refused as
// a command line it does not know is, before any file is written.
[[noreturn]] static void Refuse(const std::string& why)
{
	std::cerr << "varnoxel-host: " << why << "\n";
	exit(2);
}

static uint64_t Number(const char* s)
{
	char* end;
	errno = 0;
	unsigned long long v = strtoull(s, &end, 10);
	if (*s == '\0' || *end != '\0' || errno != 0)
		throw std::runtime_error(std::string("not a number: ") + s);
	return v;
}

static std::vector<std::string> ReadList(std::istream& in)
{
	std::vector<std::string> paths;
	std::string line;
	while (std::getline(in, line)) {
		if (!line.empty() && line.back() == '\r')
			line.pop_back();
		paths.push_back(line);
	}
	if (in.bad())
		throw std::runtime_error("cannot read the list of paths");
	return paths;
}

static void WriteOut(const std::string& s)
{
	if (fwrite(s.data(), 1, s.size(), stdout) != s.size() || fflush(stdout) != 0)
		throw std::runtime_error(std::string("cannot write the names: ") + strerror(errno));
}

static void Names(const char* file)
{
	std::ifstream in(file, std::ios::binary);
	if (!in)
		throw std::runtime_error(std::string("cannot open ") + file);
	std::string out;
	DownloadRecord r;
	while (in.read(reinterpret_cast<char*>(r.b), kLogRecordSize)) {
		Span name = ExtractFileName(RecordPath(r));
		out.append(reinterpret_cast<const char*>(name.p), name.n);
		out += '\n';
		if (out.size() > (1 << 20)) {
			WriteOut(out);
			out.clear();
		}
	}
	WriteOut(out);
}

int main(int argc, char** argv)
{
	if (argc < 3)
		Usage();
	std::string cmd = argv[1];
	try {
		if (cmd == "config" && (argc == 4 || argc == 5)) {
			size_t size = argc == 5 ? Number(argv[4]) : kConfigSize;
			WriteFileBytes(argv[2], ConfigBytes(argv[3], size));
		} else if (cmd == "log" && (argc == 3 || argc == 4)) {
			std::vector<std::string> paths;
			if (argc == 4) {
				std::ifstream in(argv[3]);
				if (!in)
					throw std::runtime_error(std::string("cannot open ") + argv[3]);
				paths = ReadList(in);
			} else {
				paths = ReadList(std::cin);
			}
			WriteFileBytes(argv[2], LogBytes(paths));
		} else if (cmd == "generate" && argc >= 5 && argc <= 7) {
			bool zipf = true;
			if (argc >= 6) {
				if (strcmp(argv[5], "uniform") == 0)
					zipf = false;
				else if (strcmp(argv[5], "zipf") != 0)
					Usage();
			}
			uint64_t seed = argc == 7 ? Number(argv[6]) : 1;
			uint64_t downloads = Number(argv[3]), files = Number(argv[4]);
			if (downloads > 0 && files == 0)
				Refuse("cannot generate " + std::to_string(downloads) + " downloads of no files");
			WriteFileBytes(argv[2], LogBytes(GeneratePaths(downloads, files, zipf, seed)));
		} else if (cmd == "names" && argc == 3) {
			Names(argv[2]);
		} else {
			Usage();
		}
	} catch (const std::exception& e) {
		std::cerr << "varnoxel-host: " << e.what() << "\n";
		return 1;
	}
	return 0;
}
