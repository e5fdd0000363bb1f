// What the machine gives a test beside plain files: a device whose every
// write fails as the disk being full, a bound socket, a mount namespace of
// the test's own, and copies of the machine's own paths for a program
// under test.
#pragma once

#include <functional>
#include <string>

// Makes at path a device node that works as /dev/full does, so that a
// test never writes to, creates or removes the machine's own: every
// write fails with "no space left on device". False where no such node
// can be made (it needs root) or opened (a file system mounted nodev).
bool MakeFullDevice(const std::string& path);

// A Unix socket bound at path, as a service of the machine would have one
// there; its descriptor, or -1 with errno set.
int BindSocket(const std::string& path);

// Runs fn in a child process with a mount namespace of its own: what fn
// mounts no other process sees, and it goes when the child ends. Returns
// fn's text; *made is false, and fn does not run, where no such namespace
// can be made here (it needs root, allowed to mount).
std::string InOwnMounts(const std::function<std::string()>& fn, bool* made);

// Gives the calling process, a child that the test forked to run a
// program in, a mount namespace of its own in which the machine's own
// paths are copies or cannot be written: /dev a file system of its own
// holding the devices a run may be handed (null, zero, full, random,
// urandom, its own shm and pts), stdin, stdout, stderr and fd the links
// into /proc/self/fd that the machine's are; /sys and every mount below
// it, and /proc/sys, read-only. A faulty build run there can harm only
// the copies. False, with nothing changed, where no such namespace can
// be made here (it needs root, allowed to unshare and mount).
bool CopiesOfTheMachinesPaths();

// Whether CopiesOfTheMachinesPaths works here, found once in a child.
bool CopiesCanBeMade();

// What is wrong with path, one of the machine's own that a test hands a
// program (a path in /dev, /proc or /sys), where no copy of it can be
// made: "" where it is what every Linux machine has there, else what it
// is instead. A path of the machine's that the tests know nothing of is
// wrong too.
std::string WrongMachinePath(const std::string& path);

// Whether path is one of the machine's own, in /dev, /proc or /sys.
bool MachinePath(const std::string& path);
