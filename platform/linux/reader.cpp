#include "platform/linux/reader.h"

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <unistd.h>
#include <vector>

namespace {

// The group of a user who has no entry in the account database: the one
// that owns no file.
constexpr gid_t kNoGroup = 65534;

bool g_other;  // ReadAs named another account
uid_t g_uid;
bool g_taken;  // its rights are the process's now
std::vector<gid_t> g_own;  // the run's own supplementary groups

// The groups that the account database gives uid, with its own group in
// *gid.
std::vector<gid_t> GroupsOf(uid_t uid, gid_t* gid)
{
	std::vector<char> buf(16384);
	struct passwd pw, *found = nullptr;
	while (getpwuid_r(uid, &pw, buf.data(), buf.size(), &found) == ERANGE)
		buf.resize(buf.size() * 2);
	if (found == nullptr) {
		*gid = kNoGroup;
		return {};
	}
	*gid = pw.pw_gid;
	std::vector<gid_t> groups(64);
	for (;;) {
		int n = static_cast<int>(groups.size());
		if (getgrouplist(pw.pw_name, pw.pw_gid, groups.data(), &n) >= 0) {
			groups.resize(static_cast<size_t>(n));
			return groups;
		}
		groups.resize(groups.size() * 2);
	}
}

// Whether the file-system user and group are uid and gid: setfsuid and
// setfsgid tell no failure, but a call with an id that no account has (-1)
// gives the current one back unchanged.
bool Now(uid_t uid, gid_t gid)
{
	return static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1))) == uid &&
	       static_cast<gid_t>(setfsgid(static_cast<gid_t>(-1))) == gid;
}

}  // namespace

void ReadAs(uid_t uid)
{
	g_other = uid != 0 && uid != geteuid();
	g_uid = uid;
}

uid_t ReaderAccount()
{
	return g_other ? g_uid : geteuid();
}

DosCode TakeReader()
{
	if (!g_other)
		return kDosOk;
	gid_t gid;
	std::vector<gid_t> groups = GroupsOf(g_uid, &gid);
	int n = getgroups(0, nullptr);
	g_own.resize(n > 0 ? static_cast<size_t>(n) : 0);
	if (n < 0 || getgroups(n, g_own.data()) != n)
		return kDosAccessDenied;
	// The groups first, while the right to change them is still there.
	if (setgroups(groups.size(), groups.data()) != 0)
		return kDosAccessDenied;
	g_taken = true;
	setfsgid(gid);
	setfsuid(g_uid);
	return Now(g_uid, gid) ? kDosOk : kDosAccessDenied;
}

void DropReader()
{
	if (!g_taken)
		return;
	setfsuid(geteuid());
	setfsgid(getegid());
	setgroups(g_own.size(), g_own.data());
	g_taken = false;
}
