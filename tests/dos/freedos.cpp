// A FreeDOS session's boot: the floppy A: with the kernel, its shell,
// HimemX, CONFIG.SYS and AUTOEXEC.BAT; the hard disk C: made from the
// session's drive directory and read back into it afterwards; QEMU run
// under a timeout, watched through its machine protocol (QMP), which
// reads the text screen and types keys; and the session's last program,
// QEMUEXIT.EXE, which ends QEMU through its isa-debug-exit port.
#include "tests/dos/freedos.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "tests/dos/qmp.h"
#include "tests/common/support.h"
#include "tools/hostsim.h"

static std::string FreeDosDir()
{
	return FromEnv("VARNOXEL_FREEDOS_DIR", FREEDOS_DIR);
}

// The program's path on PATH, or empty.
static std::string Which(const std::string& prog)
{
	return OnPath({prog});
}

std::string FreeDosUnavailable()
{
	for (const char* f : {"KERNEL.SYS", "COMMAND.COM", "BOOT144.BIN", "HIMEMX.EXE"})
		if (!Exists(FreeDosDir() + "/" + f))
			return "no " + std::string(f) + " in '" + FreeDosDir() +
			       "' (configure with -DVARNOXEL_FREEDOS_DIR=..., or set VARNOXEL_FREEDOS_DIR)";
	for (const char* p : {"qemu-system-i386", "mformat", "mcopy", "mattrib"})
		if (Which(p).empty())
			return "no " + std::string(p) + " on PATH (install Debian's qemu-system-x86 and mtools)";
	return "";
}

// A tool's run that must succeed.
static void Must(const std::vector<std::string>& args, const std::string& cwd)
{
	std::vector<std::string> a = args;
	a[0] = Which(a[0]);
	::Outcome o = Execute(InDir(cwd, a));
	if (o.status != 0)
		throw std::runtime_error(args[0] + " exited " + std::to_string(o.status) + ": " + o.err);
}

// The hard disk: 130 cylinders of 16 heads of 63 sectors, one active FAT16
// partition from sector 63 to the end. A partition entry, at 446 in the
// master boot record:
//   offset 0   1 byte   0x80, active
//   offset 1   3 bytes  the first sector as head, sector, cylinder
//   offset 4   1 byte   the type, 06: FAT16 over 32 MB
//   offset 5   3 bytes  the last sector as head, sector, cylinder
//   offset 8   4 bytes  the first sector's number
//   offset 12  4 bytes  the partition's sectors
constexpr unsigned kCyls = 130, kHeads = 16, kSecs = 63;
constexpr unsigned kFirst = 63;
const std::string kPart = "@@32256";  // kFirst * 512, mtools' offset into the image

static std::string Le32(uint32_t v)
{
	std::string b;
	for (int i = 0; i < 4; i++)
		b += static_cast<char>(v >> (8 * i));
	return b;
}

static std::string HardDisk()
{
	std::string mbr(512, '\0');
	unsigned last = kCyls - 1;
	std::string entry = std::string("\x80\x01\x01\x00\x06", 5) + static_cast<char>(kHeads - 1) +
			    static_cast<char>(kSecs | (last >> 8) << 6) + static_cast<char>(last & 0xFF) + Le32(kFirst) +
			    Le32(kCyls * kHeads * kSecs - kFirst);
	mbr.replace(446, 16, entry);
	mbr[510] = '\x55';
	mbr[511] = '\xAA';
	return mbr;
}

static std::string Crlf(const std::vector<std::string>& lines)
{
	std::string s;
	for (const std::string& l : lines)
		s += l + "\r\n";
	return s;
}

// Whether a line of screen from row on shows text, blanks at its end
// dropped as the screen's lines have them.
static bool Shows(const std::vector<std::string>& screen, size_t row, std::string text)
{
	text.erase(text.find_last_not_of(" ") + 1);
	for (size_t r = row; r < screen.size(); r++)
		if (screen[r].find(text) != std::string::npos)
			return true;
	return false;
}

// DOS's prompts that wait for a key, each answered where a new line of the
// screen shows it, so that a program that lets one show fails its own
// case, not the whole boot: the critical error's with Fail, the kernel's
// for another floppy (and any other press of a key) with Enter, the shell's after a break with No.
const ScreenKeys kPrompts[] = {
	{"Fail?", "f"},
	{"Press any key", "ret"},
	{"Terminate batch", "n ret"},
};

static std::string Joined(const std::vector<std::string>& lines)
{
	std::string s;
	for (const std::string& l : lines)
		if (!l.empty())
			s += l + "\n";
	return s;
}

// What the watch of a boot sees through QEMU's machine protocol, every
// tenth of a second while QEMU runs: the screen, whose lines it keeps and
// where it answers DOS's prompts and types each case's keys, which is
// progress where it shows what it never showed before; and, each second,
// the machine's conventional memory, which is progress where much of it
// has changed.
class FreeDosWatch {
public:
	explicit FreeDosWatch(const std::string& dir)
	    : dir_(dir) {}

	// One look; true where the machine made progress.
	bool Look();
	static constexpr unsigned kBooting = 150;  // seconds the boot may wait
	// The case the boot was in at the last look, as its screen showed it,
	// 1 for the first; 0 before the first.
	size_t At() const { return case_; }

	std::vector<std::vector<ScreenKeys>> keys;  // each case's
	std::string screen;  // every line the screen has shown, each once
	std::vector<std::string> last;	// the last screen

private:
	bool Looked();

	std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
	std::string dir_;
	std::unique_ptr<Qmp> q_;
	std::chrono::steady_clock::time_point sampled_;
	std::set<size_t> screens_;  // the hashes of the screens seen
	std::string moved_;  // the memory where the machine last moved
	static constexpr size_t kPage = 256, kMovedPages = 16;
	std::set<std::string> seen_;  // each line as the case it came in and its text
	std::set<std::pair<size_t, size_t>> typed_;  // (case, key)
	size_t case_ = 0;  // the case the screen shows, 1 for the first; 0: none yet
};

// The case whose line line is, 1 for the first; 0 for any other line.
static size_t CaseOf(const std::string& line)
{
	const std::string head = CaseLine(0).substr(0, CaseLine(0).size() - 3);
	if (line.size() != head.size() + 3 || line.compare(0, head.size(), head) != 0)
		return 0;
	return std::stoul(line.substr(head.size()));
}

// The case whose line is the last case line on the screen, and the row
// below it; 0 and the first row where none shows.
static std::pair<size_t, size_t> CaseOnScreen(const std::vector<std::string>& now)
{
	for (size_t r = now.size(); r-- > 0;)
		if (CaseOf(now[r]) != 0)
			return {CaseOf(now[r]), r + 1};
	return {0, 0};
}

bool FreeDosWatch::Look()
{
	// Until the first case starts, the BIOS and the kernel wait on the
	// disks' own timeouts: on a loaded host the machine sits in the BIOS
	// for about 30 s at a time (SeaBIOS gives an IDE reset, which QEMU
	// completes in its main loop, 32 s), at the boot and at the kernel's
	// InitDisk, with nothing changed in memory or on the screen.
	bool booting = case_ == 0 && std::chrono::steady_clock::now() - start_ < std::chrono::seconds(kBooting);
	return Looked() || booting;
}

bool FreeDosWatch::Looked()
{
	if (!q_ || !q_->Up())
		q_ = std::make_unique<Qmp>(dir_ + "/qmp.sock");
	if (!q_->Up())
		return false;
	std::vector<std::string> now = Screen(*q_, dir_ + "/screen.bin");
	if (now.empty())
		return false;
	last = now;
	std::pair<size_t, size_t> at = CaseOnScreen(now);
	if (at.first != 0)
		case_ = at.first;
	// A line is the case's whose line stands above it, those above the
	// first the case's before, and new once in its case: a prompt that
	// shows again in a later case is answered there too, a case's last
	// lines are kept though the next case's line came in the same look, and
	// a case's keys wait for its own lines.
	std::string joined = Joined(now);
	size_t in = case_;
	for (const std::string& l : now)
		if (CaseOf(l) != 0) {
			in = CaseOf(l) - 1;
			break;
		}
	for (const std::string& l : now) {
		if (CaseOf(l) != 0)
			in = CaseOf(l);
		if (l.empty() || CaseOf(l) != 0 || !seen_.insert(std::to_string(in) + " " + l).second)
			continue;
		screen += l + "\n";
		for (const ScreenKeys& p : kPrompts)
			if (in == case_ && l.find(p.text) != std::string::npos)
				Type(*q_, p.keys);
	}
	if (case_ != 0 && case_ <= keys.size())
		for (size_t i = 0; i < keys[case_ - 1].size(); i++)
			if (Shows(now, at.second, keys[case_ - 1][i].text) && typed_.insert({case_, i}).second)
				Type(*q_, keys[case_ - 1][i].keys);
	bool moved = screens_.insert(std::hash<std::string>()(joined)).second;
	auto t = std::chrono::steady_clock::now();
	if (t - sampled_ >= std::chrono::seconds(1)) {
		sampled_ = t;
		// Conventional memory above the BIOS's data, which counts the
		// timer's ticks, and below its extended data area. A program at
		// work changes hundreds of its pages a second, each at its own
		// pace; DOS waiting for a key, or retrying a call, changes the same
		// two or three of its own (a counter, its stack). So the machine
		// has moved when kMovedPages pages differ from where it last had:
		// however slowly it works, it gets there.
		std::string mem = Memory(*q_, 0x500, 0x9F000 - 0x500, dir_ + "/memory.bin");
		size_t pages = 0;
		for (size_t p = 0; p < mem.size() && mem.size() == moved_.size(); p += kPage)
			pages += mem.compare(p, kPage, moved_, p, kPage) != 0;
		if (mem.size() != moved_.size() || pages >= kMovedPages) {
			moved_ = mem;
			moved = true;
		}
	}
	return moved;
}

// D:, a hard disk like C: holding setup_.dfile, found in the image by its
// first 512 bytes; QEMU's blkdebug layer fails each read of the sector
// setup_.bad sectors into it with EIO, which the IDE disk reports.
void DosSession::UnreadableDisk(std::vector<std::string>& args)
{
	std::string image = "D.IMG" + kPart, mbr = HardDisk();
	mbr.resize(static_cast<size_t>(kCyls) * kHeads * kSecs * 512, '\0');
	WriteFileBytes(s_ / "D.IMG", mbr);
	Must({"mformat", "-i", image, "-t", std::to_string(kCyls), "-h", std::to_string(kHeads), "-s",
		     std::to_string(kSecs), "-H", std::to_string(kFirst), "::"},
		s_.dir);
	Must({"mcopy", "-i", image, setup_.dfile, "::/"}, s_.dir);
	std::string disk = ReadFile(s_ / "D.IMG"), head = ReadFile(setup_.dfile).substr(0, 512);
	size_t at = disk.find(head);
	if (head.size() < 512 || at == std::string::npos || at % 512 != 0)
		throw std::runtime_error("the file for D: is not whole sectors in its image");
	WriteFileBytes(s_ / "bad.cfg", "[inject-error]\nevent = \"read_aio\"\nerrno = \"5\"\nsector = \"" +
					       std::to_string(at / 512 + setup_.bad) + "\"\n");
	args.push_back("-drive");
	args.push_back("if=ide,index=1,format=raw,file.driver=blkdebug,file.config=" + s_ / "bad.cfg" +
		       ",file.image.filename=" + s_ / "D.IMG");
}

void DosSession::RunFreeDos()
{
	const std::string fd = FreeDosDir(), dir = s_.dir;
	std::vector<std::string> config = {"FILES=20", "SHELL=A:\\COMMAND.COM A:\\ /E:1024 /P"};
	if (setup_.himem)
		config.insert(config.begin(), "DEVICE=A:\\HIMEMX.EXE");
	if (setup_.brk)
		config.push_back("BREAK=ON");
	WriteFileBytes(s_ / "CONFIG.SYS", Crlf(config));
	WriteFileBytes(s_ / "AUTOEXEC.BAT", Crlf({"@ECHO OFF", "C:", "CALL C:\\RUN.BAT", "C:\\QEMUEXIT.EXE"}));
	Must({"mformat", "-i", "A.IMG", "-C", "-f", "1440", "-B", fd + "/BOOT144.BIN", "::"}, dir);
	Must({"mcopy", "-i", "A.IMG", fd + "/KERNEL.SYS", fd + "/COMMAND.COM", fd + "/HIMEMX.EXE", "CONFIG.SYS",
		     "AUTOEXEC.BAT", "::"},
		dir);

	std::string image = "C.IMG" + kPart;
	{
		std::string mbr = HardDisk();
		mbr.resize(static_cast<size_t>(kCyls) * kHeads * kSecs * 512, '\0');
		WriteFileBytes(s_ / "C.IMG", mbr);
	}
	Must({"mformat", "-i", image, "-t", std::to_string(kCyls), "-h", std::to_string(kHeads), "-s",
		     std::to_string(kSecs), "-H", std::to_string(kFirst), "::"},
		dir);
	std::vector<std::string> fill = {"mcopy", "-s", "-i", image};
	for (const std::string& name : ListDir(Root()))
		fill.push_back(Root() + "/" + name);
	fill.push_back("::/");
	Must(fill, dir);
	for (const std::string& p : setup_.readonly) {
		std::string m = "::" + p.substr(2);
		for (char& c : m)
			if (c == '\\')
				c = '/';
		Must({"mattrib", "-i", image, "+r", m}, dir);
	}

	std::vector<std::string> args = {"/usr/bin/timeout", "-k", "5", std::to_string(setup_.watch.ceiling + 10),
		Which("qemu-system-i386"), "-cpu", "486", "-m", "16", "-display", "none", "-serial", "none",
		"-parallel", "none", "-nic", "none", "-no-reboot", "-boot", "a",
		"-device", "isa-debug-exit,iobase=0xf4,iosize=0x04",
		"-qmp", "unix:" + s_ / "qmp.sock" + ",server=on,wait=off",
		"-drive", "if=floppy,index=0,format=raw,file=" + s_ / "A.IMG",
		"-drive", "if=ide,index=0,format=raw,file=" + s_ / "C.IMG"};
	if (setup_.b == FloppyB::kReadOnly) {
		Must({"mformat", "-i", "B.IMG", "-C", "-f", "1440", "::"}, dir);
		for (const std::string& f : setup_.bfiles)
			Must({"mcopy", "-i", "B.IMG", f, "::/"}, dir);
		args.push_back("-drive");
		args.push_back("if=floppy,index=1,format=raw,readonly=on,file=" + s_ / "B.IMG");
	} else if (setup_.b == FloppyB::kEmpty) {
		args.push_back("-drive");
		args.push_back("if=floppy,index=1");
	}

	if (!setup_.dfile.empty())
		UnreadableDisk(args);

	FreeDosWatch watch(s_.dir);
	for (const DosCase& c : cases_)
		watch.keys.push_back(c.keys);
	Watched w = RunWatched(args, dir, {}, s_ / "qemu.log", setup_.watch, [&] { return watch.Look(); });
	screen = watch.screen;
	std::string at = watch.At() == 0 || watch.At() > cases_.size() ? "before its first case"
								       : "in case " + DosDir(watch.At() - 1) + " (" + cases_[watch.At() - 1].program + " " +
										 cases_[watch.At() - 1].tail + ")";
	if (!w.ended.empty())
		throw std::runtime_error("FreeDOS stopped: " + w.ended + ", " + at + "; the screen:\n" + Joined(watch.last));
	// QEMUEXIT writes 0 to the port: QEMU exits (0 << 1) | 1.
	if (w.status != 1)
		throw std::runtime_error("QEMU exited " + std::to_string(w.status) + ", not through QEMUEXIT: " +
					 ReadFile(s_ / "qemu.log") + "; " + at + "; the screen:\n" + Joined(watch.last));

	// The drive as the session left it.
	Must({"rm", "-rf", Root()}, dir);
	MakeDir(Root());
	Must({"mcopy", "-s", "-n", "-i", image, "::/*", Root() + "/"}, dir);
}
