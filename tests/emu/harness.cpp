#include "tests/emu/harness.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

std::string FromEnv(const char* name, const std::string& fallback)
{
	const char* v = getenv(name);
	return v != nullptr && *v != '\0' ? v : fallback;
}

std::string OnPath(const std::vector<std::string>& names, const std::string& extra)
{
	std::string path = FromEnv("PATH", "/usr/bin:/bin") + (extra.empty() ? "" : ":" + extra);
	for (const std::string& name : names)
		for (size_t at = 0; at <= path.size();) {
			size_t end = path.find(':', at);
			if (end == std::string::npos)
				end = path.size();
			std::string cand = path.substr(at, end - at) + "/" + name;
			if (access(cand.c_str(), X_OK) == 0)
				return cand;
			at = end + 1;
		}
	return "";
}

bool Required(const char* var)
{
	return FromEnv(var, "") == "1";
}

bool Ready(const std::string& why, bool required)
{
	if (why.empty())
		return true;
	// In lambdas: the macros return from the function they stand in.
	if (required)
		[&] { FAIL() << why; }();
	else
		[&] { GTEST_SKIP() << why; }();
	return false;
}

bool Ran(const std::string& failed)
{
	if (failed.empty())
		return true;
	[&] { FAIL() << failed; }();
	return false;
}

static std::string CaseName(size_t k)
{
	char n[16];
	snprintf(n, sizeof n, "K%03zu", k + 1);
	return n;
}

CaseSession::CaseSession()
{
	MakeDir(s_ / "C");
	MakeDir(s_ / "C/CASES");
}

std::string CaseSession::Dir(size_t k) const
{
	return s_ / "C/CASES/" + CaseName(k);
}

std::string CaseSession::DosDir(size_t k) const
{
	return "C:\\CASES\\" + CaseName(k);
}

std::string CaseSession::OnHost(const std::string& dos) const
{
	return UnderDriveC(s_.dir, dos);
}

void CaseSession::MakeCase(size_t k) const
{
	MakeDir(Dir(k));
}

CaseOutcome CaseSession::Read(const std::string& dir, const std::string& out, const std::string& err)
{
	CaseOutcome d;
	std::vector<std::string> st = Lines(ReadFile(dir + "/STATUS.TXT"));
	d.line = st.empty() ? "" : st[0];
	if (!d.line.empty() && d.line.find_first_not_of("0123456789") == std::string::npos)
		d.status = std::stoi(d.line);
	if (!out.empty())
		d.out = ReadFile(out);
	if (!err.empty())
		d.err = ReadFile(err);
	return d;
}
