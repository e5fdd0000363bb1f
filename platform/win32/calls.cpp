/*
 * Answers what an open file is and who owns it through a table of function pointers. g_calls
 * starts at kWindows and UseWindowsCalls swaps it, keeping the pointer alone, so a replacement
 * table must outlive its use.
 */
#include "platform/win32/calls.h"

#include <aclapi.h>

namespace {

bool Wine()
{
	HMODULE nt = GetModuleHandleW(L"ntdll.dll");
	// Wine's ntdll exports this name; Windows' own does not.
	return nt != nullptr && GetProcAddress(nt, "wine_get_version") != nullptr;
}

bool Tag(HANDLE h, DWORD* tag)
{
	FILE_ATTRIBUTE_TAG_INFO info;
	if (!GetFileInformationByHandleEx(h, FileAttributeTagInfo, &info, sizeof info))
		return false;
	*tag = info.ReparseTag;
	return true;
}

bool Owner(HANDLE h, PSID sid, DWORD n)
{
	PSID owner = nullptr;
	PSECURITY_DESCRIPTOR sd = nullptr;
	if (GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
		    &sd) != ERROR_SUCCESS)
		return false;
	// owner points into sd, so the SID is copied out before sd is freed.
	bool ok = owner != nullptr && CopySid(n, sid, owner);
	LocalFree(sd);
	return ok;
}

bool Self(PSID sid, DWORD n)
{
	HANDLE t;
	if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &t))
		return false;
	// The SID that user points to is written behind the TOKEN_USER, so the buffer has room for the
	// longest.
	union {
		TOKEN_USER user;
		char bytes[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
	} u;
	DWORD got;
	bool ok = GetTokenInformation(t, TokenUser, &u, sizeof u, &got) && CopySid(n, sid, u.user.User.Sid);
	CloseHandle(t);
	return ok;
}

DWORD FinalPath(HANDLE h, wchar_t* w, DWORD n, DWORD flags)
{
	return GetFinalPathNameByHandleW(h, w, n, flags);
}

DWORD LongPath(const wchar_t* from, wchar_t* to, DWORD n)
{
	return GetLongPathNameW(from, to, n);
}

const WindowsCalls kWindows = {Wine, Tag, Owner, Self, FinalPath, LongPath};
const WindowsCalls* g_calls = &kWindows;

}  // namespace

const WindowsCalls& Calls()
{
	return *g_calls;
}

void UseWindowsCalls(const WindowsCalls* calls)
{
	g_calls = calls != nullptr ? calls : &kWindows;
}
