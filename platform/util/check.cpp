// The stop of a broken contract (platform/util/check.h), once for every system:
// only the builds that check contracts link it.
#include "platform/util/check.h"

#include "platform/os.h"
#include "platform/util/text.h"

#if defined(VARNOXEL_CHECKS)

void ContractBroken(const char* what)
{
	static const char kHead[] = "varnoxel: broken contract: ";
	ConsoleWrite(kHead, sizeof kHead - 1);
	ConsoleWrite(what, ZLen(what));
	ConsoleEnd();
#if defined(VARNOXEL_DOS)
	// DOS has no signal to end the run by: a status above every runtime
	// error's code.
	ExitProcess(255);
#else
	__builtin_trap();
#endif
}

#if defined(VARNOXEL_DOS)
void ContractBrokenAt(unsigned line)
{
	char what[] = "at line 00000";
	FormatDecimal(what + 8, line % 100000, 5, '0');
	ContractBroken(what);
}
#endif

#endif
