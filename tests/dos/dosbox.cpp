#include "tests/dos/dosbox.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <unistd.h>

#include "tests/dos/fatimage.h"
#include "tools/hostsim.h"

static std::string FromEnv(const char* name, const char* fallback)
{
	const char* v = getenv(name);
	return v != nullptr && *v != '\0' ? v : fallback;
}

// DOSBOX, or else the dosbox CMake found, or else the first on PATH: CI
// installs dosbox after the build is configured.
static std::string DosBoxBin()
{
	std::string bin = FromEnv("DOSBOX", DOSBOX_BIN);
	if (getenv("DOSBOX") != nullptr || access(bin.c_str(), X_OK) == 0)
		return bin;
	std::string path = FromEnv("PATH", "/usr/bin:/bin");
	for (size_t at = 0; at <= path.size();) {
		size_t end = path.find(':', at);
		if (end == std::string::npos)
			end = path.size();
		std::string cand = path.substr(at, end - at) + "/dosbox";
		if (access(cand.c_str(), X_OK) == 0)
			return cand;
		at = end + 1;
	}
	return bin;
}

static std::string DosBuild()
{
	return FromEnv("VARNOXEL_DOS_BUILD", DOS_BUILD);
}

static std::vector<DosAdder>& Adders(bool xms)
{
	static std::vector<DosAdder> adders[2];
	return adders[xms];
}

bool AddToSuite(DosAdder add, bool xms)
{
	Adders(xms).push_back(add);
	return true;
}

// Both sessions at once, each DOSBox in a thread of its own.
DosSession* SuiteSession(std::string* failed, bool xms)
{
	static std::unique_ptr<DosSession> box[2];
	static std::string why[2];
	static bool ran = false;
	if (!ran && DosSession::Unavailable().empty()) {
		ran = true;
		std::vector<std::thread> runs;
		for (bool x : {true, false}) {
			box[x] = std::make_unique<DosSession>(x);
			for (DosAdder add : Adders(x))
				add(*box[x]);
			runs.emplace_back([x] {
				try {
					box[x]->Run();
				} catch (const std::exception& e) {
					why[x] = e.what();
				}
			});
		}
		for (std::thread& t : runs)
			t.join();
		for (bool x : {true, false})
			printf("DOSBox %s XMS ran %zu cases in %.2f s\n", x ? "with" : "without",
			    box[x]->Count(), box[x]->seconds);
	}
	*failed = why[xms];
	return box[xms].get();
}

bool DosRequired()
{
	return FromEnv("VARNOXEL_REQUIRE_DOS", "") == "1";
}

std::string FreeDosUnavailable();

std::string DosSession::Unavailable(DosMachine m)
{
	if (m == DosMachine::kFreeDos) {
		std::string why = FreeDosUnavailable();
		if (!why.empty())
			return why;
	} else if (access(DosBoxBin().c_str(), X_OK) != 0)
		return "no dosbox at '" + DosBoxBin() + "' (install Debian's dosbox, or set DOSBOX)";
	for (const char* exe : {"RUNCASE.EXE", "PROBE.EXE", "VARNOXEL.EXE", "QEMUEXIT.EXE", "FAKEXMS.EXE"})
		if (!Exists(DosBuild() + "/" + exe))
			return "no " + std::string(exe) + " in '" + DosBuild() +
			    "' (cmake --preset dos && cmake --build --preset dos, or set VARNOXEL_DOS_BUILD)";
	return "";
}

// The MZ header's fields that size a program:
//   offset 0x02  2 bytes  bytes in the last 512-byte page (0: a whole page)
//   offset 0x04  2 bytes  pages in the file
//   offset 0x08  2 bytes  header size in paragraphs
//   offset 0x0A  2 bytes  paragraphs needed beyond the image
constexpr size_t kMzLast = 0x02;
constexpr size_t kMzPages = 0x04;
constexpr size_t kMzHeader = 0x08;
constexpr size_t kMzMin = 0x0A;

static unsigned Word(const std::string& b, size_t at)
{
	return static_cast<unsigned char>(b.at(at)) |
	    static_cast<unsigned>(static_cast<unsigned char>(b.at(at + 1))) << 8;
}

unsigned LoadParagraphs(const std::string& exe)
{
	std::string h = ReadFile(DosBuild() + "/" + exe);
	unsigned last = Word(h, kMzLast);
	unsigned bytes = Word(h, kMzPages) * 512 - (last != 0 ? 512 - last : 0) -
	    Word(h, kMzHeader) * 16;
	return 16 + (bytes + 15) / 16 + Word(h, kMzMin);
}

static std::string CaseName(size_t k)
{
	char n[16];
	snprintf(n, sizeof n, "K%03zu", k + 1);
	return n;
}

DosSession::DosSession(const FreeDosSetup& setup)
    : DosSession(setup.himem)
{
	machine_ = DosMachine::kFreeDos;
	setup_ = setup;
}

DosSession::DosSession(bool xms) : xms_(xms)
{
	MakeDir(s_ / "C");
	MakeDir(s_ / "C/CASES");
	for (const std::string& name : ListDir(DosBuild()))
		if (name.size() > 4 && name.substr(name.size() - 4) == ".EXE")
			WriteFileBytes(s_ / "C/" + name, ReadFile(DosBuild() + "/" + name));
}

std::string DosSession::OnHost(const std::string& dos)
{
	return UnderDriveC(s_.dir, dos);
}

size_t DosSession::Add(const DosCase& c)
{
	cases_.push_back(c);
	MakeDir(Dir(cases_.size() - 1));
	return cases_.size() - 1;
}

std::string DosSession::Dir(size_t k) const
{
	return s_ / "C/CASES/" + CaseName(k);
}

std::string DosSession::DosDir(size_t k) const
{
	return "C:\\CASES\\" + CaseName(k);
}

std::string DosSession::FullDisk(unsigned free_clusters)
{
	std::string image = s_ / std::string(1, drive_) + ".IMG";
	WriteFileBytes(image, NearlyFullFloppy(free_clusters));
	disks_.push_back("imgmount " + std::string(1, drive_) + " " + image + " -t floppy");
	return std::string(1, drive_++) + ":";
}

std::string DosSession::Mount(const std::string& dir)
{
	disks_.push_back("mount " + std::string(1, drive_) + " " + dir);
	return std::string(1, drive_++) + ":";
}

static std::string CaseFile(const DosCase& c)
{
	std::string f = "RUN C:\\" + c.program + "\r\nTAIL " + c.tail + "\r\nOUT " + c.out +
	    "\r\nERR " + c.err + "\r\nSTATUS STATUS.TXT\r\n" +
	    (c.free >= 0 ? "FREE " + std::to_string(c.free) + "\r\n" : "") +
	    (c.xms >= 0 ? "XMS " + std::to_string(c.xms) + "\r\n" : "");
	for (const std::string& e : c.block)
		f += "ENV " + e + "\r\n";
	return f;
}

// A DOS path in the case's directory, on the host; empty for another
// drive's or a closed handle.
static std::string HostPath(const std::string& dir, const std::string& dos)
{
	if (dos == "-" || dos.find(':') != std::string::npos)
		return "";
	return dir + "/" + dos;
}

void DosSession::Run()
{
	std::string bat = "@echo off\r\n";
	for (size_t k = 0; k < cases_.size(); k++) {
		const DosCase& c = cases_[k];
		if (c.tail.size() > 126)
			throw std::runtime_error("a command tail holds at most 126 characters");
		WriteFileBytes(Dir(k) + "/CASE.TXT", CaseFile(c));
		bat += "cd " + DosDir(k).substr(2) + "\r\n";
		if (!c.cwd.empty())
			bat += "cd " + c.cwd + "\r\n";
		for (const auto& e : c.env)
			bat += "set " + e.first + "=" + e.second + "\r\n";
		if (c.shell.empty())
			bat += "C:\\RUNCASE.EXE " + DosDir(k) + "\\CASE.TXT\r\n";
		for (const std::string& line : c.shell)
			bat += line + "\r\n";
		if (!c.shell.empty())
			bat += "C:\r\n";
		for (const auto& e : c.env)
			bat += "set " + e.first + "=\r\n";
	}
	if (machine_ == DosMachine::kDosBox)
		bat += "exit\r\n";
	WriteFileBytes(s_ / "C/RUN.BAT", bat);
	auto t0 = std::chrono::steady_clock::now();
	if (machine_ == DosMachine::kFreeDos)
		RunFreeDos();
	else
		RunDosBox();
	seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

	done_.assign(cases_.size(), DosOutcome());
	for (size_t k = 0; k < cases_.size(); k++) {
		DosOutcome& d = done_[k];
		if (!cases_[k].shell.empty())
			continue;
		std::string dir = Dir(k) + (cases_[k].cwd.empty() ? "" : "/" + cases_[k].cwd);
		std::vector<std::string> st = Lines(ReadFile(dir + "/STATUS.TXT"));
		d.line = st.empty() ? "" : st[0];
		if (!d.line.empty() && d.line.find_first_not_of("0123456789") == std::string::npos)
			d.status = std::stoi(d.line);
		std::string out = HostPath(dir, cases_[k].out), err = HostPath(dir, cases_[k].err);
		if (!out.empty())
			d.out = ReadFile(out);
		if (!err.empty())
			d.err = ReadFile(err);
	}
}

void DosSession::RunDosBox()
{
	std::string conf = "[dosbox]\nmemsize=16\n[cpu]\ncore=dynamic\ncycles=max\n"
	    "[mixer]\nnosound=true\n[midi]\nmpu401=none\nmididevice=none\n[dos]\nxms=" +
	    std::string(xms_ ? "true" : "false") + "\n[autoexec]\nmount c " + s_ / "C" + "\n";
	for (const std::string& d : disks_)
		conf += d + "\n";
	conf += "c:\ncall RUN.BAT\nexit\n";
	WriteFileBytes(s_ / "dosbox.conf", conf);

	Launch l;
	l.args = {"/usr/bin/timeout", "-k", "5", "60", DosBoxBin(), "-conf", s_ / "dosbox.conf"};
	l.cwd = s_.dir;
	l.env = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"HOME", s_.dir}};
	::Outcome o = Execute(l);
	if (o.status == 124)
		throw std::runtime_error("DOSBox hung: a case did not end within 60 seconds");
	if (o.status != 0)
		throw std::runtime_error("DOSBox exited " + std::to_string(o.status) + ": " + o.err);
}
