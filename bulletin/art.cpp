#include "bulletin/art.h"

// Four rows of 78 characters each; no "@", which the host would take
// for the start of a code.
const char* const kLogo[kLogoRows] = {
	"  __   __    __     _____   _   _    ___   __  __  ____   _                   ",
	"  \\ \\ / /   /  \\   |  _  ) | \\ | |  / _ \\  \\ \\/ / |  __| | |     top twenty   ",
	"   \\ V /   / /\\ \\  |    /  |  \\| | | (_) |  >  <  |  _|  | |__   downloads    ",
	"    \\_/   /_/  \\_\\ |_|\\_\\  |_|\\__|  \\___/  /_/\\_\\ |____| |____|               ",
};

const char* const kSignature = "v a r n o x e l   1 . 0 .";
