#include "platform/linux/path.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

static bool IsSep(char c)
{
	return c == '\\' || c == '/';
}

static bool SameFolded(const char* a, const std::string& b)
{
	size_t n = strlen(a);
	if (n != b.size())
		return false;
	for (size_t i = 0; i < n; i++)
		if (AsciiUpper(a[i]) != AsciiUpper(b[i]))
			return false;
	return true;
}

// The directory that VARNOXEL_DRIVE_ and the letter names, in upper case
// first, then in lower case; empty when neither is set.
static std::string DriveRoot(char letter)
{
	for (char c : {AsciiUpper(letter), static_cast<char>(AsciiUpper(letter) - 'A' + 'a')}) {
		std::string var = "VARNOXEL_DRIVE_";
		var += c;
		const char* root = getenv(var.c_str());
		if (root != nullptr && root[0] != '\0')
			return root;
	}
	return "";
}

// The name under which comp stands in dir: comp itself when it exists or
// when nothing else matches.
static std::string Match(const std::string& dir, const std::string& comp)
{
	if (comp == "." || comp == "..")
		return comp;
	std::string exact = dir.empty() ? comp : dir + "/" + comp;
	struct stat st;
	if (lstat(exact.c_str(), &st) == 0)
		return comp;
	DIR* d = opendir(dir.empty() ? "." : dir.c_str());
	if (d == nullptr)
		return comp;
	std::string best;
	while (struct dirent* e = readdir(d)) {
		if (SameFolded(e->d_name, comp) &&
			(best.empty() || strcmp(e->d_name, best.c_str()) < 0))
			best = e->d_name;
	}
	closedir(d);
	return best.empty() ? comp : best;
}

bool ResolveDosPath(const std::string& dos, std::string* linux)
{
	if (dos.find('\0') != std::string::npos)
		return false;
	std::string rest = dos;
	std::string out;
	bool drive = false;
	if (dos.size() >= 2 && dos[1] == ':' &&
		((dos[0] >= 'A' && dos[0] <= 'Z') || (dos[0] >= 'a' && dos[0] <= 'z'))) {
		// "C:NAME" and "C:" alone are in the drive's current directory,
		// which only DOS keeps: taken from the drive's root they would
		// name another file, as a path whose backslashes the shell took
		// away ("C:BBSTEXTTOPDL.BBS") does.
		rest = dos.substr(2);
		if (rest.empty() || !IsSep(rest[0]))
			return false;
		out = DriveRoot(dos[0]);
		if (out.empty())
			return false;
		drive = true;
		while (out.size() > 1 && out.back() == '/')
			out.pop_back();
	} else if (!dos.empty() && IsSep(dos[0])) {
		out = "/";
	}
	// Within a drive, ".." is taken as DOS takes it: it goes up by one
	// directory, and at the drive's root it stays there.
	std::vector<size_t> up;
	size_t i = 0;
	while (i < rest.size()) {
		if (IsSep(rest[i])) {
			i++;
			continue;
		}
		size_t j = i;
		while (j < rest.size() && !IsSep(rest[j]))
			j++;
		std::string comp = rest.substr(i, j - i);
		i = j;
		if (drive && comp == "..") {
			if (!up.empty()) {
				out.resize(up.back());
				up.pop_back();
			}
			continue;
		}
		up.push_back(out.size());
		std::string name = Match(out, comp);
		if (out.empty())
			out = name;
		else if (out.back() == '/')
			out += name;
		else
			out += "/" + name;
	}
	if (!rest.empty() && IsSep(rest.back()) && !out.empty() && out.back() != '/')
		out += '/';
	*linux = out;
	return true;
}

DosCode ResolvePath(const Text& dos, std::string* path)
{
	if (dos.cut || !ResolveDosPath(std::string(dos.c, dos.len), path))
		return kDosPathNotFound;
	return kDosOk;
}

std::string Resolve(const Text& dos, Where where)
{
	std::string path;
	if (DosCode e = ResolvePath(dos, &path))
		Fatal(e, where);
	return path;
}
