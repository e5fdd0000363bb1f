// What the machine gives a test beside plain files: a device whose every
// write fails as the disk being full, a bound socket, and a mount
// namespace of the test's own.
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
