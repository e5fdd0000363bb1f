#include "run/datadir.h"

#include "platform/env.h"
#include "platform/recfile.h"
#include "platform/join.h"
#include "run/messages.h"

std::string ReadDataDirectory(const std::string& node)
{
	std::string home = GetEnv("DESIRE");
	if (home.empty())
		home = GetEnv("SYSTEM");
	if (home.empty()) {
		ShowNoHost();
		ShowUsageAndExit();
	}
	RecFile f;
	OpenRec(f, JoinText(home, JoinText("\\config.", node)), 1, kConfigFile);
	uint8_t buf[kConfigSize];
	ReadRecs(f, buf, kConfigSize);
	CloseRec(f);
	return std::string(reinterpret_cast<const char*>(buf + kConfigDir),
	    buf[kConfigDirLen]);
}
