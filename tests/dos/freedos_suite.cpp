// The FreeDOS suite's boots (tests/dos/freedos.h): each a session of its own
// machine, all run at once, each QEMU in a thread of its own.
#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "tests/dos/dosbox.h"
#include "tests/dos/freedos.h"
#include "tests/emu/harness.h"

// The boots' machines.
static FreeDosSetup BootSetup(FreeDosBoot b)
{
	FreeDosSetup s;
	if (b == kBootNoMedia)
		s.b = FloppyB::kEmpty;
	if (b == kBootOneFloppy)
		s.b = FloppyB::kNone;
	if (b == kBootBreak)
		s.brk = true;
	return s;
}

// Made at its first use: the adders are registered by other files'
// static initialisers.
static Sessions<DosSession>& Suite()
{
	static Sessions<DosSession> suite(kBoots);
	return suite;
}

bool AddToFreeDos(FreeDosBoot boot, DosAdder add)
{
	return Suite().Add(boot, add);
}

DosSession* FreeDosSession(FreeDosBoot boot, std::string* failed)
{
	return Suite().Get(
		boot, DosSession::Unavailable(DosMachine::kFreeDos).empty(),
		[](size_t b) { return std::make_unique<DosSession>(BootSetup(static_cast<FreeDosBoot>(b))); }, failed);
}
