// A scratch directory of a Windows unit test's own under the temporary
// directory, and the test's working directory while it lasts; what the
// test leaves in it, read-only files and one level of directories
// included, goes with it.
#pragma once

#include <cwchar>
#include <gtest/gtest.h>
#include <string>

#include "platform/win32/win.h"

class WinScratch : public ::testing::Test {
protected:
	std::wstring dir;

	void SetUp() override
	{
		wchar_t tmp[MAX_PATH];
		ASSERT_GT(GetTempPathW(MAX_PATH, tmp), 0u);
		dir = std::wstring(tmp) + L"varnoxel-" + Tag() + std::to_wstring(GetCurrentProcessId());
		CreateDirectoryW(dir.c_str(), nullptr);
		ASSERT_TRUE(SetCurrentDirectoryW(dir.c_str()));
	}

	void TearDown() override
	{
		Empty(dir, true);
		wchar_t tmp[MAX_PATH];
		GetTempPathW(MAX_PATH, tmp);
		SetCurrentDirectoryW(tmp);
		RemoveDirectoryW(dir.c_str());
	}

	// Told apart from another fixture's directory in the same process.
	virtual std::wstring Tag() const { return L""; }

	static void Put(const wchar_t* name, const std::string& bytes)
	{
		HANDLE h = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
		ASSERT_NE(h, INVALID_HANDLE_VALUE);
		DWORD w;
		ASSERT_TRUE(WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &w, nullptr));
		CloseHandle(h);
	}

private:
	static void Empty(const std::wstring& d, bool deeper)
	{
		WIN32_FIND_DATAW fd;
		HANDLE f = FindFirstFileW((d + L"\\*").c_str(), &fd);
		if (f == INVALID_HANDLE_VALUE)
			return;
		do {
			std::wstring n = fd.cFileName;
			if (n == L"." || n == L"..")
				continue;
			std::wstring p = d + L"\\" + n;
			SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_NORMAL);
			if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
				if (deeper)
					Empty(p, false);
				RemoveDirectoryW(p.c_str());
			} else {
				DeleteFileW(p.c_str());
			}
		} while (FindNextFileW(f, &fd));
		FindClose(f);
	}
};
