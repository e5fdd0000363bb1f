// The Windows platform's own pieces, run under Wine: the board's paths as
// Windows paths, device names, the code page, the error table, the work
// file's create, and record files on real files through platform/os.h.
#include <cstring>
#include <cwchar>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/os.h"
#include "platform/records/blocks.h"
#include "platform/win32/memory.h"
#include "platform/hosted/sizing_test_helper.h"
#include "platform/win32/win.h"
#include "tests/win32/scratch.h"

namespace {

Text T(const std::string& s)
{
	Text t;
	SetText(t, s.data(), static_cast<unsigned>(s.size()));
	return t;
}

std::wstring W(const WidePath& p)
{
	return std::wstring(p.w, p.len);
}

WidePath g_p;

// Each case in a scratch directory of its own (tests/win32/scratch.h).
class Scratch : public WinScratch {
protected:
	static WidePath& Path(const std::string& s)
	{
		EXPECT_EQ(ToWindows(T(s), &g_p), 0) << s;
		return g_p;
	}
};

TEST(Paths, MappedDrivesAndWindowsOwn)
{
	ASSERT_TRUE(SetEnvironmentVariableW(L"VARNOXEL_DRIVE_C", L"D:\\emu\\c\\\\"));
	ASSERT_TRUE(SetEnvironmentVariableW(L"VARNOXEL_DRIVE_E", nullptr));
	struct {
		const char* dos;
		const wchar_t* win;
	} cases[] = {
		{"C:\\BBS\\CONFIG.1", L"D:\\emu\\c\\BBS\\CONFIG.1"},
		{"c:/bbs//data/", L"D:\\emu\\c\\bbs\\data\\"},
		{"C:\\BBS\\..\\..\\..\\X", L"D:\\emu\\c\\X"},
		{"C:\\.\\A\\.\\B", L"D:\\emu\\c\\A\\B"},
		{"C:\\", L"D:\\emu\\c\\"},
		{"E:\\BBS\\X", L"E:\\BBS\\X"},
		{"E:X", L"E:X"},
		{"\\\\.\\pipe\\p", L"\\\\.\\pipe\\p"},
		{"rel\\..\\x", L"rel\\..\\x"},
		{"C:\\\x8E\xE1\xB0.ZIP", L"D:\\emu\\c\\\u00C4\u00DF\u2591.ZIP"},
		{"\x80\xFF", L"\u00C7\u00A0"},
	};
	for (const auto& c : cases) {
		ASSERT_EQ(ToWindows(T(c.dos), &g_p), 0) << c.dos;
		EXPECT_EQ(W(g_p), c.win) << c.dos;
		EXPECT_EQ(g_p.w[g_p.len], L'\0');
	}
	SetEnvironmentVariableW(L"VARNOXEL_DRIVE_C", nullptr);
}

// A path that cannot name the file it says: "path not found".
TEST(Paths, ThatNameNoFile)
{
	ASSERT_TRUE(SetEnvironmentVariableW(L"VARNOXEL_DRIVE_C", L"D:\\emu\\c"));
	for (const char* dos : {"C:BBS", "C:", "c:x.dat"})
		EXPECT_EQ(ToWindows(T(dos), &g_p), 3) << dos;
	EXPECT_EQ(ToWindows(T(std::string("A\0B", 3)), &g_p), 3);
	Text cut = T(std::string(250, 'a'));
	AddZ(cut, "bbbbbbbbbb");
	ASSERT_TRUE(cut.cut);
	EXPECT_EQ(ToWindows(cut, &g_p), 3);
	ASSERT_TRUE(SetEnvironmentVariableW(L"VARNOXEL_DRIVE_C", std::wstring(kWideMax - 10, L'r').c_str()));
	EXPECT_EQ(ToWindows(T("C:\\" + std::string(20, 'x')), &g_p), 206);
	SetEnvironmentVariableW(L"VARNOXEL_DRIVE_C", nullptr);
}

TEST(Paths, DeviceNames)
{
	struct {
		const char* path;
		bool device;
	} cases[] = {
		{"CON", true},
		{"con", true},
		{"Con.txt", true},
		{"NUL", true},
		{"nul.dat.x", true},
		{"AUX", true},
		{"PRN", true},
		{"COM1", true},
		{"com9.log", true},
		{"LPT1", true},
		{"lpt3.TXT", true},
		{"COM0", true},
		{"C:\\BBS\\CON", true},
		{"D\\NUL", true},
		{"CON:", true},
		{"NUL  .dat", true},
		{"CONIN$", true},
		{"conout$", true},
		{"\\\\.\\COM1", true},
		{"CONFIG.1", false},
		{"CONS", false},
		{"COM10", false},
		{"LPT", false},
		{"NULL", false},
		{"X.CON", false},
		{"DOWNLOAD.DAT", false},
		{"C:\\CON\\X", false},
		{"", false},
	};
	for (const auto& c : cases) {
		ASSERT_EQ(ToWindows(T(c.path), &g_p), 0);
		EXPECT_EQ(DeviceName(g_p), c.device) << c.path;
	}
	// The superscript ports: code page 437 has the 2 (0xFD) only.
	ASSERT_EQ(ToWindows(T("COM\xFD"), &g_p), 0);
	EXPECT_TRUE(DeviceName(g_p));
}

TEST(CodePage, FromWindows)
{
	struct {
		std::wstring w;
		std::string bytes;
	} cases[] = {
		{L"C:\\BBS", "C:\\BBS"},
		{L"\u00C4RGER", "\x8ERGER"},
		{L"\u00C7\u00FC\u00A0\u2591\u03B1", "\x80\x81\xFF\xB0\xE0"},
		{L"\u4E2D.ZIP", "?.ZIP"},
		{L"\u20AC", "?"},
		{L"\U0001F600x", "?x"},
	};
	for (const auto& c : cases) {
		Text t;
		AddWide(t, c.w.data(), static_cast<unsigned>(c.w.size()));
		EXPECT_EQ(std::string(t.c, t.len), c.bytes);
	}
	Text t;
	std::wstring lots(300, L'\u00C4');
	AddWide(t, lots.data(), 300);
	EXPECT_EQ(t.len, 255);
	EXPECT_TRUE(t.cut);
}

TEST(Errors, Table)
{
	struct {
		DWORD e;
		int code;
	} cases[] = {
		{ERROR_FILE_NOT_FOUND, 2},
		{ERROR_PATH_NOT_FOUND, 3},
		{ERROR_TOO_MANY_OPEN_FILES, 4},
		{ERROR_ACCESS_DENIED, 5},
		{ERROR_INVALID_HANDLE, 6},
		{ERROR_NOT_ENOUGH_MEMORY, 8},
		{ERROR_OUTOFMEMORY, 8},
		{ERROR_DISK_FULL, 101},
		{ERROR_HANDLE_DISK_FULL, 101},
		{ERROR_SHARING_VIOLATION, 32},
		{ERROR_LOCK_VIOLATION, 33},
		{ERROR_INVALID_NAME, 123},
		{ERROR_FILENAME_EXCED_RANGE, 206},
		{ERROR_NO_DATA, 232},
		{ERROR_BROKEN_PIPE, 109},
	};
	for (const auto& c : cases)
		EXPECT_EQ(DosCodeOf(c.e), c.code) << c.e;
}

using WorkFile = Scratch;

// A file another handle holds without sharing, as a run holds its tally,
// stops the create with "access denied" and stays as it was; once let go,
// it is replaced by an empty file that no one else may open.
TEST_F(WorkFile, HeldStaleAndReplaced)
{
	Put(L"T.1", "held");
	HANDLE other = CreateFileW(L"T.1", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
	ASSERT_NE(other, INVALID_HANDLE_VALUE);
	HANDLE h;
	EXPECT_EQ(CreateWorkFile(Path("T.1"), &h), 5);
	CloseHandle(other);
	ASSERT_EQ(CreateWorkFile(Path("t.1"), &h), 0);
	LARGE_INTEGER n;
	ASSERT_TRUE(GetFileSizeEx(h, &n));
	EXPECT_EQ(n.QuadPart, 0);
	HANDLE second = CreateFileW(L"T.1", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
		0, nullptr);
	EXPECT_EQ(second, INVALID_HANDLE_VALUE);
	EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
	HANDLE again;
	EXPECT_EQ(CreateWorkFile(Path("T.1"), &again), 5);
	CloseHandle(h);
}

TEST_F(WorkFile, RefusesADirectoryAndAMissingOne)
{
	ASSERT_TRUE(CreateDirectoryW(L"D", nullptr));
	HANDLE h;
	EXPECT_EQ(CreateWorkFile(Path("D"), &h), 5);
	EXPECT_EQ(CreateWorkFile(Path("NODIR\\T.1"), &h), 3);
	EXPECT_NE(GetFileAttributesW(L"D"), INVALID_FILE_ATTRIBUTES);
}

// The run's files are known by volume and index, however the path spells
// them; another file is not.
TEST_F(WorkFile, RunFilesByAnySpelling)
{
	Put(L"A.DAT", "log");
	Put(L"RO.DAT", "other");
	HANDLE h = CreateFileW(L"A.DAT", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
	ASSERT_NE(h, INVALID_HANDLE_VALUE);
	RememberFile(h);
	std::string full;
	for (wchar_t c : dir)
		full += static_cast<char>(c);
	for (const std::string& spelling :
		std::vector<std::string>{"A.DAT", "a.dat", ".\\A.DAT", "D\\..\\a.DAT", full + "\\A.DAT", full + "/a.dat"}) {
		CreateDirectoryW(L"D", nullptr);
		EXPECT_TRUE(IsRunFile(Path(spelling))) << spelling;
	}
	EXPECT_FALSE(IsRunFile(Path("RO.DAT")));
	EXPECT_FALSE(IsRunFile(Path("NONE.DAT")));
	HANDLE t;
	EXPECT_EQ(CreateWorkFile(Path("a.dat"), &t), 5);
	CloseHandle(h);
}

using Records = Scratch;

// Records written through the cache, read back after the close, and the
// file's bytes as they were written; a record past the end is a short
// read.
TEST_F(Records, WriteCloseOpenRead)
{
	SetCacheShape(2, 64);
	RecFile f;
	CreateRec(f, T("T.1"), 15, kTallyFile);
	std::string recs;
	for (int i = 0; i < 40; i++)
		recs += std::string(14, static_cast<char>('a' + i % 26)) + static_cast<char>(i);
	WriteRecs(f, recs.data(), 40);
	EXPECT_EQ(RecCount(f), 40u);
	CloseRec(f);
	HANDLE h = CreateFileW(L"T.1", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
	ASSERT_NE(h, INVALID_HANDLE_VALUE);
	std::string disk(700, '\0');
	DWORD got;
	ASSERT_TRUE(ReadFile(h, &disk[0], 700, &got, nullptr));
	CloseHandle(h);
	EXPECT_EQ(disk.substr(0, got), recs);
	RecFile g;
	OpenRec(g, T("t.1"), 15, kLogFile);
	EXPECT_EQ(RecCount(g), 40u);
	SeekRec(g, 37);
	char buf[45];
	ReadRecs(g, buf, 3);
	EXPECT_EQ(std::string(buf, 45), recs.substr(37 * 15));
	EXPECT_TRUE(RecEof(g));
	EraseRec(g);
	EXPECT_EQ(GetFileAttributesW(L"T.1"), INVALID_FILE_ATTRIBUTES);
	DefaultCacheShape();
	EXPECT_EXIT(
		{
			RecFile e;
			OpenRec(e, T("A.DAT"), 15, kLogFile);
		},
		::testing::ExitedWithCode(2), "");
}

// The program beside this one's build: varnoxel.exe, two directories up.
std::wstring Program()
{
	wchar_t self[MAX_PATH];
	DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
	std::wstring p(self, n);
	for (int up = 0; up < 3; up++)
		p.erase(p.find_last_of(L'\\'));
	return p + L"\\varnoxel.exe";
}

using Tally = Scratch;

// Runs of varnoxel.exe for one node in one directory, several at once:
// each completes, or finds the tally held and stops at its create; none
// ends at the tally's delete. The tally is deleted through its own handle,
// which no other run's open can share, so its name is never another
// run's when it goes.
TEST_F(Tally, ManyRunsForOneNode)
{
	std::string log;
	for (const char* path : {"C:\\A\\ONE.ZIP", "C:\\A\\TWO.ZIP", "C:\\B\\ONE.ZIP"}) {
		std::string r(151, '\0');
		r[0] = static_cast<char>(strlen(path));
		memcpy(&r[1], path, strlen(path));
		log += r;
	}
	Put(L"DL", log);
	std::wstring program = Program();
	ASSERT_NE(GetFileAttributesW(program.c_str()), INVALID_FILE_ATTRIBUTES);
	const int kRuns = 240, kAtOnce = 6;
	struct Run {
		HANDLE process, out;
		int n;
	};
	std::vector<Run> live;
	int started = 0, completed = 0;
	while (started < kRuns || !live.empty()) {
		while (started < kRuns && live.size() < kAtOnce) {
			int n = started++;
			std::wstring out = L"OUT" + std::to_wstring(n);
			HANDLE o = CreateFileW(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
			ASSERT_NE(o, INVALID_HANDLE_VALUE);
			// Inherited by this run alone.
			SetHandleInformation(o, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
			STARTUPINFOW si = {};
			si.cb = sizeof si;
			si.dwFlags = STARTF_USESTDHANDLES;
			si.hStdOutput = o;
			si.hStdError = o;
			si.hStdInput = nullptr;
			std::wstring cmd = L"varnoxel.exe 1 B" + std::to_wstring(n) + L".BBS DL";
			PROCESS_INFORMATION pi;
			BOOL made = CreateProcessW(program.c_str(), &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
			DWORD why = GetLastError();
			SetHandleInformation(o, HANDLE_FLAG_INHERIT, 0);
			ASSERT_TRUE(made) << "run " << n << ": " << why;
			CloseHandle(pi.hThread);
			live.push_back({pi.hProcess, o, n});
		}
		std::vector<HANDLE> waits;
		for (const Run& r : live)
			waits.push_back(r.process);
		DWORD got = WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE, 60000);
		ASSERT_LT(got, WAIT_OBJECT_0 + waits.size());
		Run r = live[got - WAIT_OBJECT_0];
		live.erase(live.begin() + (got - WAIT_OBJECT_0));
		DWORD status;
		ASSERT_TRUE(GetExitCodeProcess(r.process, &status));
		CloseHandle(r.process);
		CloseHandle(r.out);
		std::wstring out = L"OUT" + std::to_wstring(r.n);
		HANDLE h = CreateFileW(out.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
		char buf[4096];
		DWORD n = 0;
		ReadFile(h, buf, sizeof buf, &n, nullptr);
		CloseHandle(h);
		std::string text(buf, n);
		// The console's banner and lines come first; the stop's line is
		// the last.
		if (status == 0) {
			completed++;
			EXPECT_EQ(text.find("Runtime error"), std::string::npos) << r.n << ": " << text;
		} else {
			EXPECT_EQ(status, 5u) << r.n << ": " << text;
			EXPECT_NE(text.find("Runtime error 005 at 0003:0002."), std::string::npos) << r.n << ": " << text;
		}
		DeleteFileW(out.c_str());
		DeleteFileW((L"B" + std::to_wstring(r.n) + L".BBS").c_str());
	}
	EXPECT_GT(completed, 0);
	EXPECT_EQ(GetFileAttributesW(L"varnoxel.1"), INVALID_FILE_ATTRIBUTES);
}

// A cache the system has no memory for stops the open with 8.
TEST(Memory, NoneForTheCache)
{
	SetCacheShape(kSlotsMax, 0xFFFF0000u);
	BlockShape shape;
	EXPECT_EQ(TakeBlocks(15, true, &shape), 8);
	DefaultCacheShape();
	EXPECT_EQ(TakeBlocks(15, true, &shape), 0);
	EXPECT_EQ(shape.bytes, 64u * 1024);
}

}  // namespace
