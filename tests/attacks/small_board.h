// The board that the attack tests plant their files beside: a scratch
// directory whose dl holds a log of three downloads, of two names in two
// directories, which every run of these tests counts.
#pragma once

#include <gtest/gtest.h>
#include <pwd.h>
#include <string>
#include <unistd.h>

#include "tests/common/support.h"
#include "tools/hostsim.h"

class SmallBoard : public ::testing::Test {
protected:
	Scratch s;
	std::string log;

	void SetUp() override
	{
		log = LogBytes({"C:\\A\\ONE.ZIP", "C:\\A\\TWO.ZIP", "C:\\B\\ONE.ZIP"});
		WriteFileBytes(s / "dl", log);
	}
};

// The account a board runs under, for files and links that root did not
// make.
struct Account {
	uid_t uid;
	gid_t gid;
};

// nobody's account, where the tests run as root and it exists.
inline bool Nobody(Account* a)
{
	const struct passwd* pw = getpwnam("nobody");
	if (geteuid() != 0 || pw == nullptr)
		return false;
	*a = {pw->pw_uid, pw->pw_gid};
	return true;
}

// Gives the file or link at path to the account.
inline void Own(const std::string& path, uid_t uid, gid_t gid)
{
	ASSERT_EQ(lchown(path.c_str(), uid, gid), 0) << path;
}
