// The bulletin's open on Windows, on real files, through OpenBulletin: what
// it refuses before a byte changes and what it empties; the names it takes
// for streams and for the board's files; and the log's open refusing the
// file that standard output is. Links that Wine cannot make (symbolic
// links as reparse points, another account's) are tried where the system
// makes them, and skipped with the reason where it does not.
#include <gtest/gtest.h>
#include <string>

#include "platform/os.h"
#include "platform/records/raw.h"
#include "platform/win32/win.h"

#include <aclapi.h>
#include "run/boardfiles.h"
#include "tests/win32/scratch.h"

namespace {

Text T(const std::string& s)
{
	Text t;
	SetText(t, s.data(), static_cast<unsigned>(s.size()));
	return t;
}

WidePath g_p;

WidePath& Path(const std::string& s)
{
	EXPECT_EQ(ToWindows(T(s), &g_p), 0) << s;
	return g_p;
}

TEST(Names, Streams)
{
	struct {
		const char* path;
		bool stream;
	} cases[] = {
		{"x.bbs:alt", true},
		{"download.dat::$DATA", true},
		{"C:\\BBS\\X.BBS:ALT", true},
		{"x.bbs:", true},
		{"NUL:x", true},
		{"\\\\?\\C:\\X:Y", true},
		{"C:\\BBS\\TOPDL.BBS", false},
		{"e:topdl.bbs", false},
		{"\\\\?\\C:\\X.BBS", false},
		{"\\\\.\\pipe\\p", false},
		{"TOPDL.BBS", false},
		{"NUL:", false},
		{"C:\\BBS\\PRN:", false},
		{"", false},
	};
	for (const auto& c : cases) {
		ASSERT_EQ(ToWindows(T(c.path), &g_p), 0) << c.path;
		EXPECT_EQ(NamesStream(T(c.path), g_p), c.stream) << c.path;
	}
}

// The name as Windows makes the file: trailing dots and spaces go.
TEST(Names, AsWindowsMakesThem)
{
	struct {
		const wchar_t* path;
		bool refused;
	} cases[] = {
		{L"download.dat", true},
		{L"C:\\D\\download.dat.", true},
		{L"DOWNLOAD.DAT . .", true},
		{L"D\\config.1234  ", true},
		{L"\\\\?\\Z:\\x\\CONFIG.$1F.", true},
		{L"config.x", false},
		{L"topdl.bbs.", false},
		{L"download.dat\\x", false},
		{L"download.datx", false},
	};
	for (const auto& c : cases) {
		unsigned n = static_cast<unsigned>(lstrlenW(c.path));
		EXPECT_EQ(NameRefused(c.path, n, IsBoardFileName), c.refused) << static_cast<int>(n);
		EXPECT_FALSE(NameRefused(c.path, n, nullptr));
	}
}

// Each case in a scratch directory of its own (tests/win32/scratch.h).
class Bulletin : public WinScratch {
protected:
	std::wstring Tag() const override { return L"b-"; }

	static std::string Get(const wchar_t* name)
	{
		HANDLE h = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
		if (h == INVALID_HANDLE_VALUE)
			return "<none>";
		char buf[256];
		DWORD n = 0;
		ReadFile(h, buf, sizeof buf, &n, nullptr);
		CloseHandle(h);
		return std::string(buf, n);
	}

	// OpenBulletin's code for the path, the handle closed.
	static int Open(const std::string& path)
	{
		HANDLE h;
		int e = OpenBulletin(Path(path), IsBoardFileName, &h);
		if (e == 0)
			CloseHandle(h);
		return e;
	}
};

TEST_F(Bulletin, EmptiedOnlyOnceItPasses)
{
	Put(L"B.BBS", "the night before");
	Put(L"download.dat", "the board's log");
	Put(L"RO.BBS", "kept");
	ASSERT_TRUE(SetFileAttributesW(L"RO.BBS", FILE_ATTRIBUTE_READONLY));
	ASSERT_TRUE(CreateHardLinkW(L"H.BBS", L"download.dat", nullptr));
	EXPECT_EQ(Open("b.bbs"), 0);
	EXPECT_EQ(Get(L"B.BBS"), "");
	EXPECT_EQ(Open("RO.BBS"), 5);
	EXPECT_EQ(Get(L"RO.BBS"), "kept");
	EXPECT_EQ(Open("H.BBS"), 5);
	EXPECT_EQ(Open("DOWNLOAD.DAT."), 5);
	EXPECT_EQ(Get(L"download.dat"), "the board's log");
	EXPECT_EQ(Open("NODIR\\B.BBS"), 3);
	EXPECT_EQ(Open("NUL"), 0);
}

// A board name spelled as Windows strips it makes no file.
TEST_F(Bulletin, NoBoardFileMade)
{
	EXPECT_EQ(Open("download.dat ."), 5);
	EXPECT_EQ(GetFileAttributesW(L"download.dat"), INVALID_FILE_ATTRIBUTES);
}

// A log that standard output writes to, here opened for writing alone as
// a shell's redirection opens it, is refused at its open.
TEST_F(Bulletin, StandardOutputAsTheLog)
{
	Put(L"A.DAT", "the log");
	HANDLE out = CreateFileW(L"A.DAT", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
		nullptr);
	ASSERT_NE(out, INVALID_HANDLE_VALUE);
	HANDLE was = GetStdHandle(STD_OUTPUT_HANDLE);
	ASSERT_TRUE(SetStdHandle(STD_OUTPUT_HANDLE, out));
	int id;
	RawFailure e = RawOpen(T("a.dat"), false, kLogFile, &id);
	SetStdHandle(STD_OUTPUT_HANDLE, was);
	CloseHandle(out);
	EXPECT_EQ(e.code, 5);
	EXPECT_EQ(e.op, kOpOpen);
	if (e.code == kDosOk)
		RawClose(id);
}

// A symbolic link of this account's is followed; Wine 8 makes none
// (CreateSymbolicLinkW does nothing there), and Windows only with the
// right to.
TEST_F(Bulletin, ALinkOfThisAccountsIsFollowed)
{
	Put(L"B.BBS", "the night before");
	if (!CreateSymbolicLinkW(L"L.BBS", L"B.BBS", 0x2 /* SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE */) ||
		!(GetFileAttributesW(L"L.BBS") & FILE_ATTRIBUTE_REPARSE_POINT) ||
		GetFileAttributesW(L"L.BBS") == INVALID_FILE_ATTRIBUTES)
		GTEST_SKIP() << "no symbolic link made here (Wine 8 makes none; Windows needs the right to)";
	EXPECT_EQ(Open("L.BBS"), 0);
	EXPECT_EQ(Get(L"B.BBS"), "");
}

// Another account's link is not followed: a link whose owner is set to
// another account (the local service) needs the right to restore files.
TEST_F(Bulletin, AnotherAccountsLinkIsNot)
{
	Put(L"B.BBS", "the night before");
	if (!CreateSymbolicLinkW(L"L.BBS", L"B.BBS", 0x2) || GetFileAttributesW(L"L.BBS") == INVALID_FILE_ATTRIBUTES ||
		!(GetFileAttributesW(L"L.BBS") & FILE_ATTRIBUTE_REPARSE_POINT))
		GTEST_SKIP() << "no symbolic link made here (Wine 8 makes none; Windows needs the right to)";
	BYTE sid[SECURITY_MAX_SID_SIZE];
	DWORD n = sizeof sid;
	ASSERT_TRUE(CreateWellKnownSid(WinLocalServiceSid, nullptr, sid, &n));
	HANDLE link = CreateFileW(L"L.BBS", WRITE_OWNER, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
		nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
	ASSERT_NE(link, INVALID_HANDLE_VALUE);
	DWORD set = SetSecurityInfo(link, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, sid, nullptr, nullptr, nullptr);
	CloseHandle(link);
	if (set != ERROR_SUCCESS)
		GTEST_SKIP() << "no right here to give the link another owner (SeRestorePrivilege)";
	EXPECT_EQ(Open("L.BBS"), 5);
	EXPECT_EQ(Get(L"B.BBS"), "the night before");
}

}  // namespace
