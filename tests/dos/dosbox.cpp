#include "tests/dos/dosbox.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>
#include <utility>

#include "tests/common/support.h"
#include "tests/dos/fatimage.h"
#include "tools/hostsim.h"

// A DOSBox session runs its cases at the host's full speed, each a few
// seconds at most: one that writes no file of a case for 45 seconds has
// stopped.
constexpr Watch kDosBoxWatch = {45, 600};

// DOSBOX, or else the dosbox CMake found, or else the first on PATH: CI
// installs dosbox after the build is configured.
static std::string DosBoxBin()
{
	std::string bin = FromEnv("DOSBOX", DOSBOX_BIN);
	// A path given in DOSBOX is kept even if it cannot be run, so Unavailable reports that path
	// instead of another dosbox being used silently.
	if (getenv("DOSBOX") != nullptr || access(bin.c_str(), X_OK) == 0)
		return bin;
	std::string found = OnPath({"dosbox"});
	return found.empty() ? bin : found;
}

static std::string DosBuild()
{
	return FromEnv("VARNOXEL_DOS_BUILD", DOS_BUILD);
}

// The sessions with XMS (slot 1) and without (slot 0), made at their first
// use: the adders are registered by other files' static initialisers.
static Sessions<DosSession>& Suite()
{
	static Sessions<DosSession> suite(2);
	return suite;
}

bool AddToSuite(DosAdder add, bool xms)
{
	return Suite().Add(xms, add);
}

DosSession* SuiteSession(std::string* failed, bool xms)
{
	return Suite().Get(
		xms, DosSession::Unavailable().empty(),
		[](size_t x) { return std::make_unique<DosSession>(x != 0); }, failed);
}

std::string DosSession::Summary(size_t slot) const
{
	char line[80];
	if (machine_ == DosMachine::kFreeDos)
		snprintf(line, sizeof line, "FreeDOS boot %zu ran %zu cases in %.2f s", slot, Count(), seconds);
	else
		snprintf(line, sizeof line, "DOSBox %s XMS ran %zu cases in %.2f s", xms_ ? "with" : "without",
			Count(), seconds);
	return line;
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
	for (const char* exe : {"RUNCASE.EXE", "PROBE.EXE", "VARNOXEL.EXE", "QEMUEXIT.EXE", "FAKEXMS.EXE", "FAKEDOS.EXE"})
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

// Reads a little-endian word. The casts to unsigned char stop a byte such as 0x90 from
// sign-extending where char is signed, and at() throws on a file too short to hold the field.
static unsigned Word(const std::string& b, size_t at)
{
	return static_cast<unsigned char>(b.at(at)) |
	       static_cast<unsigned>(static_cast<unsigned char>(b.at(at + 1))) << 8;
}

unsigned LoadParagraphs(const std::string& exe)
{
	std::string h = ReadFile(DosBuild() + "/" + exe);
	unsigned last = Word(h, kMzLast);
	// With 3 pages, 100 bytes in the last and a 2-paragraph header, this is 1536 - 412 - 32 = 1092
	// bytes, which rounds up to 69 paragraphs below. The leading 16 there are the 256-byte PSP.
	unsigned bytes = Word(h, kMzPages) * 512 - (last != 0 ? 512 - last : 0) -
			 Word(h, kMzHeader) * 16;
	return 16 + (bytes + 15) / 16 + Word(h, kMzMin);
}

// Delegates first, so the programs are already copied and xms_ follows setup.himem before the
// machine is switched to FreeDOS.
DosSession::DosSession(const FreeDosSetup& setup)
    : DosSession(setup.himem)
{
	machine_ = DosMachine::kFreeDos;
	setup_ = setup;
}

DosSession::DosSession(bool xms)
    : xms_(xms)
{
	for (const std::string& name : ListDir(DosBuild()))
		if (name.size() > 4 && name.substr(name.size() - 4) == ".EXE")
			WriteFileBytes(s_ / "C/" + name, ReadFile(DosBuild() + "/" + name));
}

std::string CaseLine(size_t k)
{
	char line[32];
	snprintf(line, sizeof line, "--- case %03zu", k + 1);
	return line;
}

// CASE.TXT is not written until Run, so a case can still be changed through Case after it is
// added.
size_t DosSession::Add(const DosCase& c)
{
	cases_.push_back(c);
	MakeCase(cases_.size() - 1);
	return cases_.size() - 1;
}

// The image is named after the drive letter, which keeps several disks in one session apart. The
// letter advances only in the return, after its last use.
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
	// Zero is a real limit and is written out; only a negative free or xms drops its line.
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
		if (machine_ == DosMachine::kFreeDos)
			bat += "echo " + CaseLine(k) + "\r\n";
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
	const std::vector<std::string> dirs = CaseDirs();
	for (size_t k = 0; k < cases_.size(); k++) {
		if (!cases_[k].shell.empty())
			continue;
		done_[k] = Read(dirs[k], HostPath(dirs[k], cases_[k].out), HostPath(dirs[k], cases_[k].err));
		if (done_[k].line.empty())
			throw std::runtime_error("the session ended without a status of its runner " + SoFar(k, dirs[k]));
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

	// Its cases write the host's files as they run: a case's file made or
	// grown is progress. DOSBox shows no screen headless, so a stopped
	// session tells the case it stopped in and what that case's handles
	// had got, its console among them, with DOSBox's own output.
	const std::vector<std::string> dirs = CaseDirs();
	std::string files = FilesIn(dirs);
	Watched w = RunWatched({"/usr/bin/timeout", "-k", "5", std::to_string(kDosBoxWatch.ceiling + 10), DosBoxBin(),
				       "-conf", s_ / "dosbox.conf"},
		s_.dir, {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"HOME", s_.dir}}, s_ / "dosbox.log",
		kDosBoxWatch, [&] {
			std::string now = FilesIn(dirs);
			return now != files && (files = now, true);
		});
	if (!w.ended.empty())
		throw std::runtime_error("DOSBox stopped: " + w.ended + "; " + Stopped(dirs) + "DOSBox's output:\n" +
					 ReadFile(s_ / "dosbox.log"));
	if (w.status != 0)
		throw std::runtime_error("DOSBox exited " + std::to_string(w.status) + ": " + ReadFile(s_ / "dosbox.log"));
}

std::vector<std::string> DosSession::CaseDirs() const
{
	std::vector<std::string> dirs;
	for (size_t k = 0; k < cases_.size(); k++)
		dirs.push_back(Dir(k) + (cases_[k].cwd.empty() ? "" : "/" + cases_[k].cwd));
	return dirs;
}

// Case k as its directory dir shows it: its program and tail, and what
// its handles 1 and 2 had got, where they went to files of the case.
std::string DosSession::SoFar(size_t k, const std::string& dir) const
{
	const DosCase& c = cases_[k];
	std::string out = HostPath(dir, c.out), err = HostPath(dir, c.err);
	return "in case " + DosDir(k) + " (" + c.program + " " + c.tail + "); its handle 1 had got:\n" +
	       (out.empty() ? "" : ReadFile(out)) + "\nits handle 2:\n" + (err.empty() ? "" : ReadFile(err)) + "\n";
}

// The case that a stopped session stopped in: the first of its runner's
// cases without a status (the shell's own lines leave none).
std::string DosSession::Stopped(const std::vector<std::string>& dirs) const
{
	for (size_t k = FirstWithoutStatus(dirs); k < cases_.size(); k++)
		if (cases_[k].shell.empty() && ReadFile(dirs[k] + "/STATUS.TXT").empty())
			return SoFar(k, dirs[k]);
	return "every case had ended; ";
}
