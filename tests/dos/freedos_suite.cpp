// The FreeDOS suite's boots (tests/dos/freedos.h): each a session of its own
// machine, all run at once, each QEMU in a thread of its own.
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <thread>

#include "tests/dos/freedos.h"

// The boots' machines.
static FreeDosSetup BootSetup(FreeDosBoot b)
{
	FreeDosSetup s;
	if (b == kBootNoMedia)
		s.b = FloppyB::kEmpty;
	if (b == kBootOneFloppy)
		s.b = FloppyB::kNone;
	if (b == kBootBreak || b == kBootCtrlBreak)
		s.brk = true;
	return s;
}

static std::vector<DosAdder>& Adders(FreeDosBoot b)
{
	static std::vector<DosAdder> adders[kBoots];
	return adders[b];
}

bool AddToFreeDos(FreeDosBoot boot, DosAdder add)
{
	Adders(boot).push_back(add);
	return true;
}

DosSession* FreeDosSession(FreeDosBoot boot, std::string* failed)
{
	static std::unique_ptr<DosSession> box[kBoots];
	static std::string why[kBoots];
	static bool ran = false;
	if (!ran && DosSession::Unavailable(DosMachine::kFreeDos).empty()) {
		ran = true;
		std::vector<std::thread> runs;
		for (int b = 0; b < kBoots; b++) {
			FreeDosBoot fb = static_cast<FreeDosBoot>(b);
			box[b] = std::make_unique<DosSession>(BootSetup(fb));
			for (DosAdder add : Adders(fb))
				add(*box[b]);
			if (box[b]->Count() == 0)
				continue;
			runs.emplace_back([b] {
				try {
					box[b]->Run();
				} catch (const std::exception& e) {
					why[b] = e.what();
				}
			});
		}
		for (std::thread& t : runs)
			t.join();
		for (int b = 0; b < kBoots; b++)
			printf("FreeDOS boot %d ran %zu cases in %.2f s\n", b, box[b]->Count(), box[b]->seconds);
	}
	*failed = why[boot];
	return box[boot].get();
}
