// The FreeDOS suite: the DOS build's programs on a real DOS kernel, FreeDOS,
// booted headless in QEMU from a floppy with its shell and HimemX, an XMS
// 3.0 driver that keeps to the interface where DOSBox's does not, with the
// session's drive C: as a hard disk image (tests/dos/dosbox.h has the cases
// and their outcomes; tests/dos/freedos.cpp the boot). The FreeDOS files come
// from the directory VARNOXEL_FREEDOS_DIR (../shared/freedos beside the
// project by default, or the environment's VARNOXEL_FREEDOS_DIR); where
// they or QEMU or mtools are missing the suite skips, and fails then with
// VARNOXEL_REQUIRE_FREEDOS=1.
#pragma once

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

#include "tests/dos/dosbox.h"
#include "tests/emu/harness.h"

// Why no FreeDOS session can run here, or empty (the DOS build aside).
std::string FreeDosUnavailable();

// The suite's boots, each a session of its own machine: test files add
// their cases to one through an adder registered at start-up (a static
// initialiser), and the first test that asks for a session runs every
// boot at once, each QEMU in a thread of its own.
enum FreeDosBoot {
	kBootMain,  // B: a write-protected floppy
	kBootNoMedia,  // B: a drive with no disk
	kBootOneFloppy,	 // B: DOS's second name for A:
	kBootBreak,  // BREAK=ON, and keys typed while a case runs
	kBootBreakOff,	// BREAK=OFF, and keys typed while a case runs
	kBootBadSector,	 // D: a hard disk with a sector that cannot be read
	kBoots,
};

bool AddToFreeDos(FreeDosBoot boot, DosAdder add);
DosSession* FreeDosSession(FreeDosBoot boot, std::string* failed);

// The tests of the suite's sessions: skipped where none can run, unless
// that is required, and failed where a boot failed.
class FreeDosSuite : public ::testing::Test {
protected:
	void SetUp() override
	{
		Ready(DosSession::Unavailable(DosMachine::kFreeDos), Required("VARNOXEL_REQUIRE_FREEDOS"));
	}

	// The session of boot b; a failed boot fails the test.
	DosSession& Boot(FreeDosBoot b)
	{
		std::string failed;
		DosSession* s = FreeDosSession(b, &failed);
		if (!failed.empty() || s == nullptr)
			throw std::runtime_error("FreeDOS boot " + std::to_string(b) + " failed: " + failed);
		return *s;
	}
};
