#include "platform/posix/inputs.h"

namespace {

struct Id {
	dev_t dev;
	ino_t ino;
};

// The configuration, the log and the tally; a few more cost nothing.
constexpr int kMax = 8;
Id g_ids[kMax];
int g_count;

}  // namespace

void RememberFile(const struct stat& st)
{
	if (g_count < kMax)
		g_ids[g_count++] = {st.st_dev, st.st_ino};
}

bool IsRunFile(const std::string& path)
{
	struct stat st;
	if (stat(path.c_str(), &st) != 0)
		return false;
	for (int i = 0; i < g_count; i++)
		if (g_ids[i].dev == st.st_dev && g_ids[i].ino == st.st_ino)
			return true;
	return false;
}

void ForgetRunFiles()
{
	g_count = 0;
}
