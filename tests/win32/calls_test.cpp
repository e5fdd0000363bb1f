// The rules that rest on what Wine never shows, with the calls of Windows
// that they make replaced (platform/win32/calls.h): whose link a reparse
// point is, which decides whether it is followed, and a final path that
// holds a short name, which the name rule takes as Windows spells it long.
#include <gtest/gtest.h>
#include <string>

#include "platform/win32/calls.h"
#include "platform/util/where.h"
#include "platform/win32/win.h"
#include "run/boardfiles.h"

namespace {

// What the replaced calls give: the reparse tag and the owner of any
// handle, the running account, a final path and its long form.
struct Given {
	bool wine = false;
	bool tagged = true;
	DWORD tag = IO_REPARSE_TAG_SYMLINK;
	BYTE owner[SECURITY_MAX_SID_SIZE];
	bool owned = true;
	BYTE self[SECURITY_MAX_SID_SIZE];
	std::wstring final, shortened, lengthened;
} g;

bool Wine()
{
	return g.wine;
}

bool Tag(HANDLE, DWORD* tag)
{
	*tag = g.tag;
	if (!g.tagged)
		SetLastError(ERROR_INVALID_FUNCTION);
	return g.tagged;
}

bool Owner(HANDLE, PSID sid, DWORD n)
{
	return g.owned && CopySid(n, sid, g.owner);
}

bool Self(PSID sid, DWORD n)
{
	return CopySid(n, sid, g.self);
}

DWORD Copy(const std::wstring& s, wchar_t* w, DWORD n)
{
	if (s.size() >= n)
		return static_cast<DWORD>(s.size() + 1);
	lstrcpyW(w, s.c_str());
	return static_cast<DWORD>(s.size());
}

DWORD FinalPath(HANDLE, wchar_t* w, DWORD n, DWORD)
{
	return Copy(g.final, w, n);
}

// The long form of the short path that the final path gives; any other
// path as it is.
DWORD LongPath(const wchar_t* from, wchar_t* to, DWORD n)
{
	std::wstring was = from;
	return Copy(was == g.shortened ? g.lengthened : was, to, n);
}

const WindowsCalls kGiven = {Wine, Tag, Owner, Self, FinalPath, LongPath};

// A SID of a well-known kind, or of a user of the machine's domain.
void Sid(WELL_KNOWN_SID_TYPE kind, BYTE* sid)
{
	DWORD n = SECURITY_MAX_SID_SIZE;
	ASSERT_TRUE(CreateWellKnownSid(kind, nullptr, sid, &n)) << kind;
}

void User(DWORD rid, BYTE* sid)
{
	SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
	PSID made;
	ASSERT_TRUE(AllocateAndInitializeSid(&nt, 5, SECURITY_NT_NON_UNIQUE, 11, 22, 33, rid, 0, 0, 0, &made));
	ASSERT_TRUE(CopySid(SECURITY_MAX_SID_SIZE, sid, made));
	FreeSid(made);
}

class WithCalls : public ::testing::Test {
protected:
	void SetUp() override
	{
		g = Given();
		User(1001, g.self);
		UseWindowsCalls(&kGiven);
	}
	void TearDown() override { UseWindowsCalls(nullptr); }
};

// A symbolic link or a junction is followed only where its owner is the
// running account, the Administrators or the system; never another
// account's, never under Wine, never where the owner cannot be learned.
// A reparse point that is no link (a cloud drive's placeholder) stands
// for the file itself. The bulletin's open and the inputs' both ask it.
TEST_F(WithCalls, ALinkIsFollowedOnlyForItsOwner)
{
	struct {
		const char* what;
		DWORD tag;
		int owner;  // a well-known kind, or -1 for the running account, -2 for another user
		bool wine, owned, tagged;
		DosCode rule;
	} cases[] = {
		{"the running account's symbolic link", IO_REPARSE_TAG_SYMLINK, -1, false, true, true, kDosOk},
		{"the system's junction", IO_REPARSE_TAG_MOUNT_POINT, WinLocalSystemSid, false, true, true, kDosOk},
		{"the Administrators' link", IO_REPARSE_TAG_SYMLINK, WinBuiltinAdministratorsSid, false, true, true,
			kDosOk},
		{"another user's link", IO_REPARSE_TAG_SYMLINK, -2, false, true, true, kDosAccessDenied},
		{"another user's junction", IO_REPARSE_TAG_MOUNT_POINT, -2, false, true, true, kDosAccessDenied},
		{"the local service's link", IO_REPARSE_TAG_SYMLINK, WinLocalServiceSid, false, true, true,
			kDosAccessDenied},
		{"the users' link", IO_REPARSE_TAG_SYMLINK, WinBuiltinUsersSid, false, true, true, kDosAccessDenied},
		{"a link whose owner is not known", IO_REPARSE_TAG_SYMLINK, -1, false, false, true, kDosAccessDenied},
		{"the running account's link under Wine", IO_REPARSE_TAG_SYMLINK, -1, true, true, true,
			kDosAccessDenied},
		{"another user's placeholder, no link", IO_REPARSE_TAG_CLOUD_6, -2, false, true, true, kDosOk},
		{"a reparse point whose tag is not known", IO_REPARSE_TAG_SYMLINK, -1, false, true, false,
			static_cast<DosCode>(ERROR_INVALID_FUNCTION)},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		g.tag = c.tag;
		g.wine = c.wine;
		g.owned = c.owned;
		g.tagged = c.tagged;
		if (c.owner == -1)
			ASSERT_TRUE(CopySid(SECURITY_MAX_SID_SIZE, g.owner, g.self));
		else if (c.owner == -2)
			User(1002, g.owner);
		else
			Sid(static_cast<WELL_KNOWN_SID_TYPE>(c.owner), g.owner);
		EXPECT_EQ(LinkRule(INVALID_HANDLE_VALUE), c.rule);
	}
}

// The name a file is kept by is its final path's last name spelled long:
// a final path in short names (DOWNLO~1.DAT for download.dat) names the
// board's log all the same, and is refused as the bulletin.
TEST_F(WithCalls, AFinalNameIsTakenLong)
{
	struct {
		std::wstring final, lengthened;
		DosCode refused;
	} cases[] = {
		{L"\\\\?\\C:\\BBS\\DATA\\DOWNLO~1.DAT", L"\\\\?\\C:\\BBS\\DATA\\download.dat", kDosAccessDenied},
		{L"\\\\?\\C:\\BBS\\CONFIG~1.123", L"\\\\?\\C:\\BBS\\config.123", kDosAccessDenied},
		{L"\\\\?\\C:\\BBS\\TEXT\\TOPDL~1.BBS", L"\\\\?\\C:\\BBS\\TEXT\\topdl.bbs", kDosOk},
		{L"\\\\?\\C:\\BBS\\DATA\\download.dat", L"", kDosAccessDenied},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(std::string(c.final.begin(), c.final.end()));
		g.final = c.final;
		g.shortened = c.lengthened.empty() ? L"" : c.final;
		g.lengthened = c.lengthened;
		EXPECT_EQ(FinalNameRefused(INVALID_HANDLE_VALUE, IsBoardFileName), c.refused);
		EXPECT_EQ(FinalNameRefused(INVALID_HANDLE_VALUE, nullptr), kDosOk);
	}
}

}  // namespace
