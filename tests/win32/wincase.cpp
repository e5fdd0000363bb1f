// wincase LIST: runs the Windows suite's cases that LIST names, one after
// another, in the one Wine session that runs this program, each with its
// own command line, working directory, environment and standard handles,
// and writes each one's exact exit status. LIST is UTF-8, a directive a
// line; a case starts at RUN and ends at GO:
//   RUN program          the program, a Windows path
//   ARG text             an argument, quoted for the command line as needed
//   CWD dir              the working directory
//   ENV NAME=value       a variable; the program gets only these, and what
//                        Windows itself needs (SystemRoot, PATH, TEMP ...)
//   OUT file | -         standard output to a file, or closed
//   ERR file | -         standard error
//   IN file              standard input from a file (none: closed)
//   KEEP                 OUT and ERR are not emptied, and written at their
//                        end, as the shell's >> does
//   PIPE name            a named pipe \\.\pipe\name made before the run,
//                        which the run may open either way, never read
//   HOLD                 standard output is a pipe that is read only once
//                        the next case has ended, so that this run waits
//                        at its first write there; OUT gets what it wrote
//   STATUS file          the exit status, in decimal, and CR LF
//   GO
#include <cstdio>
#include <string>
#include <vector>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

std::wstring Wide(const std::string& s)
{
	int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
	std::wstring w(static_cast<size_t>(n), L'\0');
	MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
	return w;
}

// The rules by which CommandLineToArgvW and the C runtime split it again.
std::wstring Quote(const std::wstring& a)
{
	if (!a.empty() && a.find_first_of(L" \t\"") == std::wstring::npos)
		return a;
	std::wstring q = L"\"";
	size_t slashes = 0;
	for (wchar_t c : a) {
		if (c == L'\\') {
			slashes++;
			continue;
		}
		q.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
		slashes = 0;
		q += c;
	}
	q.append(slashes * 2, L'\\');
	return q + L"\"";
}

struct Case {
	std::wstring program, cwd, out, err, in, status, pipe;
	std::vector<std::wstring> args, env;
	bool hold = false;
	bool keep = false;
};

HANDLE Inheritable(HANDLE h)
{
	HANDLE d = nullptr;
	if (h != nullptr)
		DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &d, 0, TRUE, DUPLICATE_SAME_ACCESS);
	return d;
}

HANDLE OpenFor(const std::wstring& path, bool write, bool keep = false)
{
	if (path.empty() || path == L"-")
		return nullptr;
	DWORD how = !write ? OPEN_EXISTING : keep ? OPEN_ALWAYS
						  : CREATE_ALWAYS;
	HANDLE h = CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
		FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, how, FILE_ATTRIBUTE_NORMAL, nullptr);
	if (h == INVALID_HANDLE_VALUE)
		return nullptr;
	LARGE_INTEGER zero = {};
	if (keep)
		SetFilePointerEx(h, zero, nullptr, FILE_END);
	return h;
}

void WriteAll(const std::wstring& path, const std::string& bytes)
{
	HANDLE h = OpenFor(path, true);
	DWORD w;
	if (h != nullptr) {
		WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &w, nullptr);
		CloseHandle(h);
	}
}

// The block of the case's variables, sorted as Windows keeps a block, with
// the few that Windows needs to start a program.
std::wstring Block(const Case& c)
{
	std::vector<std::wstring> vars = c.env;
	for (const wchar_t* name : {L"SystemRoot", L"SystemDrive", L"windir", L"PATH", L"TEMP", L"TMP",
		     L"WINEPREFIX"}) {
		wchar_t v[4096];
		DWORD n = GetEnvironmentVariableW(name, v, 4096);
		if (n > 0 && n < 4096)
			vars.push_back(std::wstring(name) + L"=" + v);
	}
	std::wstring b;
	for (const std::wstring& v : vars)
		b += v + L'\0';
	return b + L'\0';
}

struct Started {
	PROCESS_INFORMATION pi = {};
	HANDLE pipe = nullptr;	// the read end of a held case's output
	bool ok = false;
};

Started Start(const Case& c)
{
	Started s;
	STARTUPINFOW si = {};
	si.cb = sizeof si;
	si.dwFlags = STARTF_USESTDHANDLES;
	HANDLE out = nullptr;
	if (c.hold) {
		HANDLE r, w;
		// A buffer of one byte: the run's first write waits for a reader.
		if (!CreatePipe(&r, &w, nullptr, 1))
			return s;
		s.pipe = r;
		out = Inheritable(w);
		CloseHandle(w);
	} else {
		HANDLE f = OpenFor(c.out, true, c.keep);
		out = Inheritable(f);
		if (f != nullptr)
			CloseHandle(f);
	}
	HANDLE ef = OpenFor(c.err, true, c.keep), inf = OpenFor(c.in, false);
	HANDLE err = Inheritable(ef), in = Inheritable(inf);
	for (HANDLE h : {ef, inf})
		if (h != nullptr)
			CloseHandle(h);
	si.hStdOutput = out;
	si.hStdError = err;
	si.hStdInput = in;
	std::wstring cmd = Quote(c.program);
	for (const std::wstring& a : c.args)
		cmd += L" " + Quote(a);
	std::wstring env = Block(c);
	s.ok = CreateProcessW(c.program.c_str(), &cmd[0], nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
		       &env[0], c.cwd.empty() ? nullptr : c.cwd.c_str(), &si, &s.pi) != 0;
	for (HANDLE h : {out, err, in})
		if (h != nullptr)
			CloseHandle(h);
	return s;
}

std::string Drain(HANDLE r)
{
	std::string got;
	char buf[4096];
	DWORD n;
	while (ReadFile(r, buf, sizeof buf, &n, nullptr) && n > 0)
		got.append(buf, n);
	CloseHandle(r);
	return got;
}

// Until the held run has written to its pipe, or ended, or a minute
// has passed.
void AwaitOutput(Started& s)
{
	for (int i = 0; i < 6000 && s.ok; i++) {
		DWORD avail = 0;
		if (!PeekNamedPipe(s.pipe, nullptr, 0, nullptr, &avail, nullptr) || avail > 0)
			return;
		if (WaitForSingleObject(s.pi.hProcess, 10) == WAIT_OBJECT_0)
			return;
	}
}

void Finish(const Case& c, Started& s)
{
	std::string line = "did not start\r\n";
	if (s.ok) {
		if (s.pipe != nullptr)
			WriteAll(c.out, Drain(s.pipe));
		WaitForSingleObject(s.pi.hProcess, INFINITE);
		DWORD code;
		GetExitCodeProcess(s.pi.hProcess, &code);
		line = std::to_string(code) + "\r\n";
		CloseHandle(s.pi.hProcess);
		CloseHandle(s.pi.hThread);
	}
	WriteAll(c.status, line);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
	if (argc != 2)
		return 2;
	FILE* f = _wfopen(argv[1], L"rb");
	if (f == nullptr)
		return 2;
	std::vector<Case> cases;
	Case c;
	char buf[8192];
	while (fgets(buf, sizeof buf, f) != nullptr) {
		std::string l = buf;
		while (!l.empty() && (l.back() == '\n' || l.back() == '\r'))
			l.pop_back();
		std::string key = l.substr(0, l.find(' '));
		std::wstring v = Wide(l.size() > key.size() ? l.substr(key.size() + 1) : "");
		if (key == "RUN")
			c.program = v;
		else if (key == "ARG")
			c.args.push_back(v);
		else if (key == "CWD")
			c.cwd = v;
		else if (key == "ENV")
			c.env.push_back(v);
		else if (key == "OUT")
			c.out = v;
		else if (key == "ERR")
			c.err = v;
		else if (key == "IN")
			c.in = v;
		else if (key == "PIPE")
			c.pipe = v;
		else if (key == "HOLD")
			c.hold = true;
		else if (key == "KEEP")
			c.keep = true;
		else if (key == "STATUS")
			c.status = v;
		else if (key == "GO") {
			cases.push_back(c);
			c = Case();
		}
	}
	fclose(f);
	for (size_t k = 0; k < cases.size(); k++) {
		HANDLE pipe = nullptr;
		if (!cases[k].pipe.empty())
			pipe = CreateNamedPipeW((L"\\\\.\\pipe\\" + cases[k].pipe).c_str(), PIPE_ACCESS_DUPLEX,
				PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
		Started s = Start(cases[k]);
		if (cases[k].hold && k + 1 < cases.size()) {
			AwaitOutput(s);
			Started next = Start(cases[k + 1]);
			Finish(cases[k + 1], next);
			Finish(cases[k], s);
			k++;
		} else {
			Finish(cases[k], s);
		}
		if (pipe != nullptr && pipe != INVALID_HANDLE_VALUE)
			CloseHandle(pipe);
	}
	return 0;
}
