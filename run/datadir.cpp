#include "run/datadir.h"

#include <stdint.h>

#include "run/boardfiles.h"
#include "run/messages.h"

// The configuration is read whole into this buffer; it is not the stack's
// to hold on a small system.
static uint8_t g_config[kConfigSize];

void ReadDataDirectory(const Text& node, Text& dir)
{
	Text home;
	GetEnv("DESIRE", home);
	if (home.len == 0)
		GetEnv("SYSTEM", home);
	if (home.len == 0) {
		ShowNoHost();
		ShowUsageAndExit();
	}
	AddZ(home, "\\");
	AddZ(home, kConfigName);
	AddText(home, node);
	RecFile f;
	OpenRec(f, home, 1, kConfigFile);
	ReadRecs(f, g_config, kConfigSize);
	// The log it names is read with the rights of the configuration's
	// owner: the board's account reads through the run only what it can
	// read itself.
	ReadAsOwnerOf(f);
	CloseRec(f);
	SetText(dir, reinterpret_cast<const char*>(g_config + kConfigDir),
		g_config[kConfigDirLen]);
}
