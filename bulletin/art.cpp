#include "bulletin/art.h"

// Four rows of 78 characters each; no "@", which the host would take
// for the start of a code.
const char* const kLogo[kLogoRows] = {
	"  __   __    __     _____   _   _    ___   __  __  ____   _                   ",
	"  \\ \\ / /   /  \\   |  _  ) | \\ | |  / _ \\  \\ \\/ / |  __| | |     top twenty   ",
	"   \\ V /   / /\\ \\  |    /  |  \\| | | (_) |  >  <  |  _|  | |__   downloads    ",
	"    \\_/   /_/  \\_\\ |_|\\_\\  |_|\\__|  \\___/  /_/\\_\\ |____| |____|               ",
};

// "varnoxel " and the version, a blank after each character, and a full
// stop: spelled from the version as the program is built.
struct Spaced {
	char c[2 * (sizeof "varnoxel " VARNOXEL_VERSION - 1) + 2];
};

static constexpr Spaced Spell(const char* text)
{
	Spaced s{};
	unsigned k = 0;
	for (; *text != '\0'; text++) {
		s.c[k++] = *text;
		s.c[k++] = ' ';
	}
	s.c[k] = '.';
	return s;
}

static constexpr Spaced kSpelled = Spell("varnoxel " VARNOXEL_VERSION);
const char* const kSignature = kSpelled.c;
