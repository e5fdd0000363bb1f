/*
 * File helpers that differ in how they fail. Reading or listing something that cannot be opened
 * gives an empty result, while a directory that cannot be made throws.
 */
#include "tests/common/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

std::vector<std::string> Lines(const std::string& text)
{
	std::vector<std::string> lines;
	size_t at = 0;
	// "a\r\nb" gives "a" and "b"; a text that ends in CR LF adds no empty last line.
	for (size_t e; (e = text.find("\r\n", at)) != std::string::npos; at = e + 2)
		lines.push_back(text.substr(at, e - at));
	if (at < text.size())
		lines.push_back(text.substr(at));
	return lines;
}

std::string ReadFile(const std::string& path)
{
	std::ifstream f(path, std::ios::binary);
	std::stringstream s;
	s << f.rdbuf();
	return s.str();
}

bool Exists(const std::string& path)
{
	struct stat st;
	// lstat does not follow links, so a dangling symbolic link exists too.
	return lstat(path.c_str(), &st) == 0;
}

void MakeDir(const std::string& path)
{
	if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
		throw std::runtime_error("mkdir " + path + ": " + strerror(errno));
}

std::vector<std::string> ListDir(const std::string& dir)
{
	std::vector<std::string> names;
	DIR* d = opendir(dir.c_str());
	if (d == nullptr)
		return names;
	while (struct dirent* e = readdir(d))
		if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
			names.push_back(e->d_name);
	closedir(d);
	std::sort(names.begin(), names.end());
	return names;
}

std::string UnderDriveC(const std::string& root, const std::string& dos)
{
	if (dos.size() < 3 || dos.substr(0, 3) != "C:\\")
		throw std::runtime_error("not a path from the root of C: " + dos);
	std::string path = root + "/C";
	// C:\A\B.DAT makes root/C/A and returns root/C/A/B.DAT. MakeDir makes one level at a time, so
	// root/C must already be there.
	for (size_t at = 3;;) {
		size_t end = dos.find('\\', at);
		if (end == std::string::npos)
			return path + "/" + dos.substr(at);
		path += "/" + dos.substr(at, end - at);
		MakeDir(path);
		at = end + 1;
	}
}
