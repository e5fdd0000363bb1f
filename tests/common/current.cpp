/*
 * Finds which source directory a build directory's cache names, compares it with the checkout's,
 * and runs the build there only when the two match.
 */
#include "tests/common/current.h"

#include <climits>
#include <cstdlib>
#include <map>
#include <vector>

#include "tests/common/support.h"

static std::string Real(const std::string& path)
{
	char buf[PATH_MAX];
	// A path that does not resolve comes back as given, so an empty home stays empty and matches
	// no real source directory.
	return realpath(path.c_str(), buf) != nullptr ? buf : path;
}

// The source directory that the build's cache names.
static std::string HomeOf(const std::string& cache)
{
	const std::string key = "\nCMAKE_HOME_DIRECTORY:INTERNAL=";
	// The newline put in front lets the key match only at a line's start, the first line included.
	std::string text = "\n" + ReadFile(cache);
	size_t at = text.find(key);
	if (at == std::string::npos)
		return "";
	at += key.size();
	// Without a closing newline the count is still huge, so the rest of the text is taken.
	return text.substr(at, text.find('\n', at) - at);
}

std::string BringUpToDate(const std::string& cmake, const std::string& dir, const std::string& source)
{
	const std::string cache = dir + "/CMakeCache.txt";
	if (!Exists(cache))
		return "";
	std::string home = HomeOf(cache);
	if (Real(home) != Real(source))
		return dir + " was configured from " + (home.empty() ? "an unknown source" : home) +
		       ", not from this checkout, " + source + ": its programs are not this checkout's "
							       "(configure it again, or set the build directory's variable to one of this checkout)";
	Launch l;
	l.args = {cmake, "--build", dir, "--parallel", "6"};
	l.cwd = dir;
	for (const char* name : {"PATH", "HOME", "TMPDIR", "LANG"})
		if (const char* v = getenv(name))
			l.env[name] = v;
	l.timeout = 900;
	Outcome o = Execute(l);
	if (o.status != 0) {
		std::string said = o.out + o.err;
		// Standard error comes last in the text, so the cut drops standard output first: of 5000
		// bytes, the first 1000 go.
		if (said.size() > 4000)
			said = "..." + said.substr(said.size() - 4000);
		return dir + " could not be brought up to date with this checkout's sources: " + cmake +
		       " --build exited " + std::to_string(o.status) + "\n" + said;
	}
	return "";
}
