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
//
// Whatever it cannot do for a case (open a handle's file, make a pipe,
// start the program, wait for it, write its status) it says on its
// standard error, naming the case's status file and Windows' error, and
// it exits 1 at the end, so that no case's outcome is lost unseen: a case
// that did not start has "did not start" and the error for its status.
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

bool g_failed = false;	// something was not done for a case: the exit status is 1

// Says on standard error what could not be done for the case whose status
// file is status, with Windows' error for it, and returns false.
bool Failed(const std::wstring& status, const char* what, const std::wstring& on = L"")
{
	DWORD error = GetLastError();
	fwprintf(stderr, L"wincase: %ls: %hs%ls%ls failed: error %lu\n", status.c_str(), what, on.empty() ? L"" : L" ",
		on.c_str(), static_cast<unsigned long>(error));
	fflush(stderr);
	g_failed = true;
	return false;
}

// A copy of h that a child inherits, or null for none; *ok false where
// the copy failed.
HANDLE Inheritable(HANDLE h, const Case& c, bool* ok)
{
	HANDLE d = nullptr;
	if (h != nullptr &&
		!DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &d, 0, TRUE, DUPLICATE_SAME_ACCESS))
		*ok = Failed(c.status, "DuplicateHandle");
	return d;
}

// The file at path opened for a handle of the case, or null where none is
// asked ("-", or no path); *ok false where it could not be opened.
HANDLE OpenFor(const Case& c, const std::wstring& path, bool write, bool keep, bool* ok)
{
	if (path.empty() || path == L"-")
		return nullptr;
	DWORD how = !write ? OPEN_EXISTING : keep ? OPEN_ALWAYS
						  : CREATE_ALWAYS;
	HANDLE h = CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
		FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, how, FILE_ATTRIBUTE_NORMAL, nullptr);
	if (h == INVALID_HANDLE_VALUE) {
		*ok = Failed(c.status, "CreateFileW", path);
		return nullptr;
	}
	LARGE_INTEGER zero = {};
	if (keep && !SetFilePointerEx(h, zero, nullptr, FILE_END))
		*ok = Failed(c.status, "SetFilePointerEx", path);
	return h;
}

// The file at path made to hold bytes and nothing else, every step
// checked.
void WriteAll(const Case& c, const std::wstring& path, const std::string& bytes)
{
	bool ok = true;
	HANDLE h = OpenFor(c, path, true, false, &ok);
	if (h == nullptr)
		return;
	DWORD w = 0;
	if (!WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &w, nullptr))
		Failed(c.status, "WriteFile", path);
	else if (w != bytes.size())
		Failed(c.status, "a whole WriteFile", path);
	if (!CloseHandle(h))
		Failed(c.status, "CloseHandle", path);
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
	DWORD error = 0;  // why it did not start
};

// The case's program started with its handles; not ok, with the error
// said, where any of them or the start failed: the program does not run
// with a handle other than the case asked for.
Started Start(const Case& c)
{
	Started s;
	STARTUPINFOW si = {};
	si.cb = sizeof si;
	si.dwFlags = STARTF_USESTDHANDLES;
	bool ok = true;
	HANDLE out = nullptr;
	if (c.hold) {
		HANDLE r, w;
		// A buffer of one byte: the run's first write waits for a reader.
		if (!CreatePipe(&r, &w, nullptr, 1)) {
			Failed(c.status, "CreatePipe");
			s.error = GetLastError();
			return s;
		}
		s.pipe = r;
		out = Inheritable(w, c, &ok);
		CloseHandle(w);
	} else {
		HANDLE f = OpenFor(c, c.out, true, c.keep, &ok);
		out = Inheritable(f, c, &ok);
		if (f != nullptr)
			CloseHandle(f);
	}
	HANDLE ef = OpenFor(c, c.err, true, c.keep, &ok), inf = OpenFor(c, c.in, false, false, &ok);
	HANDLE err = Inheritable(ef, c, &ok), in = Inheritable(inf, c, &ok);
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
	if (!ok)
		s.error = ERROR_INVALID_HANDLE;
	else if (CreateProcessW(c.program.c_str(), &cmd[0], nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
			 &env[0], c.cwd.empty() ? nullptr : c.cwd.c_str(), &si, &s.pi) != 0)
		s.ok = true;
	else {
		s.error = GetLastError();
		Failed(c.status, "CreateProcessW", c.program);
	}
	for (HANDLE h : {out, err, in})
		if (h != nullptr)
			CloseHandle(h);
	return s;
}

// What the held run wrote to its pipe, to its end.
std::string Drain(const Case& c, HANDLE r)
{
	std::string got;
	char buf[4096];
	DWORD n;
	while (ReadFile(r, buf, sizeof buf, &n, nullptr) && n > 0)
		got.append(buf, n);
	if (GetLastError() != ERROR_BROKEN_PIPE)
		Failed(c.status, "ReadFile of the held output");
	CloseHandle(r);
	return got;
}

// Until the held run has written to its pipe, or ended: the next case
// runs only while this one waits at its first write. One that does
// neither hangs the session, which its watch on the host ends.
void AwaitOutput(const Case& c, Started& s)
{
	while (s.ok) {
		DWORD avail = 0;
		if (!PeekNamedPipe(s.pipe, nullptr, 0, nullptr, &avail, nullptr)) {
			Failed(c.status, "PeekNamedPipe");
			return;
		}
		if (avail > 0 || WaitForSingleObject(s.pi.hProcess, 10) == WAIT_OBJECT_0)
			return;
	}
}

void Finish(const Case& c, Started& s)
{
	std::string line = "did not start: error " + std::to_string(s.error) + "\r\n";
	if (s.ok) {
		if (s.pipe != nullptr)
			WriteAll(c, c.out, Drain(c, s.pipe));
		DWORD code = 0;
		if (WaitForSingleObject(s.pi.hProcess, INFINITE) != WAIT_OBJECT_0) {
			line = "not waited for: error " + std::to_string(GetLastError()) + "\r\n";
			Failed(c.status, "WaitForSingleObject");
		} else if (!GetExitCodeProcess(s.pi.hProcess, &code)) {
			line = "no exit code: error " + std::to_string(GetLastError()) + "\r\n";
			Failed(c.status, "GetExitCodeProcess");
		} else {
			line = std::to_string(code) + "\r\n";
		}
		CloseHandle(s.pi.hProcess);
		CloseHandle(s.pi.hThread);
	}
	WriteAll(c, c.status, line);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
	if (argc != 2)
		return 2;
	FILE* f = _wfopen(argv[1], L"rb");
	if (f == nullptr) {
		fwprintf(stderr, L"wincase: cannot open %ls\n", argv[1]);
		return 2;
	}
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
		if (!cases[k].pipe.empty()) {
			std::wstring name = L"\\\\.\\pipe\\" + cases[k].pipe;
			pipe = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096,
				0, nullptr);
			if (pipe == INVALID_HANDLE_VALUE)
				Failed(cases[k].status, "CreateNamedPipeW", name);
		}
		Started s = Start(cases[k]);
		if (cases[k].hold && k + 1 < cases.size()) {
			AwaitOutput(cases[k], s);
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
	return g_failed ? 1 : 0;
}
