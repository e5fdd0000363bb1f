// A FreeDOS session's boot: the floppy A: with the kernel, its shell,
// HimemX, CONFIG.SYS and AUTOEXEC.BAT; the hard disk C: made from the
// session's drive directory and read back into it afterwards; QEMU run
// under a timeout, watched through its machine protocol (QMP), which
// reads the text screen and types keys; and the session's last program,
// QEMUEXIT.EXE, which ends QEMU through its isa-debug-exit port.
#include "tests/dos/freedos.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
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

static bool Shows(const std::vector<std::string>& screen, const std::string& text)
{
	for (const std::string& l : screen)
		if (l.find(text) != std::string::npos)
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

	std::vector<std::string> args = {"/usr/bin/timeout", "-k", "5", std::to_string(setup_.timeout + 10),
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

	pid_t pid = fork();
	if (pid < 0)
		throw std::runtime_error("fork failed");
	if (pid == 0) {
		std::vector<char*> argv;
		for (std::string& a : args)
			argv.push_back(a.data());
		argv.push_back(nullptr);
		FILE* log = freopen((s_ / "qemu.log").c_str(), "w", stdout);
		if (log != nullptr)
			dup2(fileno(log), 2);
		chdir(dir.c_str());
		execv(argv[0], argv.data());
		_exit(127);
	}

	// Until QEMU ends: the screen read every tenth of a second, its lines
	// kept, each case's keys typed once when their text shows, and each new
	// line of a prompt of DOS's answered (kPrompts).
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(setup_.timeout);
	std::unique_ptr<Qmp> q;
	std::vector<bool> typed(setup_.keys.size());
	std::set<std::string> seen;
	std::vector<std::string> last;
	int status = -1;
	bool hung = false;
	for (;;) {
		int st;
		if (waitpid(pid, &st, WNOHANG) == pid) {
			status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
			break;
		}
		if (std::chrono::steady_clock::now() > deadline) {
			hung = true;
			if (q)
				last = Screen(*q, s_ / "screen.bin");
			kill(pid, SIGKILL);
			waitpid(pid, &st, 0);
			break;
		}
		if (!q || !q->Up())
			q = std::make_unique<Qmp>(s_ / "qmp.sock");
		if (q->Up()) {
			std::vector<std::string> now = Screen(*q, s_ / "screen.bin");
			if (!now.empty())
				last = now;
			for (const std::string& l : now) {
				if (l.empty() || !seen.insert(l).second)
					continue;
				screen += l + "\n";
				for (const ScreenKeys& p : kPrompts)
					if (l.find(p.text) != std::string::npos)
						Type(*q, p.keys);
			}
			for (size_t i = 0; i < setup_.keys.size(); i++)
				if (!typed[i] && Shows(now, setup_.keys[i].text)) {
					typed[i] = true;
					Type(*q, setup_.keys[i].keys);
				}
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
	}
	q.reset();
	if (hung)
		throw std::runtime_error("FreeDOS hung: the session did not end within " +
					 std::to_string(setup_.timeout) + " seconds; the screen:\n" + Joined(last));
	// QEMUEXIT writes 0 to the port: QEMU exits (0 << 1) | 1.
	if (status != 1)
		throw std::runtime_error("QEMU exited " + std::to_string(status) + ", not through QEMUEXIT: " +
					 ReadFile(s_ / "qemu.log") + "; the screen:\n" + Joined(last));

	// The drive as the session left it.
	Must({"rm", "-rf", Root()}, dir);
	MakeDir(Root());
	Must({"mcopy", "-s", "-n", "-i", image, "::/*", Root() + "/"}, dir);
}
