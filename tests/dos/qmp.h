// QEMU's machine protocol (QMP) on its Unix socket, as the FreeDOS suite
// uses it (tests/dos/freedos.cpp): the text screen read, and keys typed.
#pragma once

#include <string>
#include <vector>

class Qmp {
public:
	// Connects, for up to five seconds while QEMU starts, and leaves the
	// greeting's negotiation behind it.
	explicit Qmp(const std::string& sock);
	~Qmp();
	bool Up() const { return fd_ >= 0; }

	// Sends a command and returns its answer, the events before it passed
	// over; empty when QEMU has gone.
	std::string Ask(const std::string& json);

private:
	std::string Line();

	int fd_ = -1;
	std::string buf_;
};

// The size bytes of the guest's memory at address, through a file that
// QEMU writes (pmemsave); empty where QEMU has gone.
std::string Memory(Qmp& q, unsigned address, unsigned size, const std::string& file);

// The text screen at B800:0000, through a file that QEMU writes: 25 lines
// of 80 characters, blanks at their ends dropped; none where QEMU has gone.
std::vector<std::string> Screen(Qmp& q, const std::string& file);

// Types keys, sendkey's names blank-separated ("ctrl-c", "n ret").
void Type(Qmp& q, const std::string& keys);
