#include "tests/emu/agree.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>

#include "tests/common/model.h"
#include "tests/common/support.h"
#include "tools/hostsim.h"

namespace {

std::string Upper(std::string s)
{
	for (char& c : s)
		c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
	return s;
}

}  // namespace

std::vector<size_t> AgreeRows(On sys)
{
	std::vector<size_t> rows;
	for (size_t i = 0; i < AgreeTable().size(); i++)
		if (AgreeTable()[i].on == On::kBoth || AgreeTable()[i].on == sys)
			rows.push_back(i);
	return rows;
}

// Only a space begins a new word; other punctuation just drops out: "the node's own configuration"
// gives TheNodesOwnConfiguration. Test names must be unique, so no two rows may reduce to the same
// one.
std::string AgreeName(size_t row)
{
	std::string name;
	bool start = true;
	for (char c : AgreeTable().at(row).what) {
		if (!isalnum(static_cast<unsigned char>(c))) {
			start = start || c == ' ';
			continue;
		}
		name += start ? static_cast<char>(toupper(static_cast<unsigned char>(c))) : c;
		start = false;
	}
	return name;
}

std::string Fill(std::string s, const Marks& marks)
{
	for (const auto& m : marks)
		for (size_t at = 0; (at = s.find(m.first, at)) != std::string::npos;) {
			s.replace(at, m.first.size(), m.second);
			// Going on past the inserted text keeps a value that holds its own mark from being
			// replaced without end.
			at += m.second.size();
		}
	return s;
}

std::string TallyName(const std::vector<std::string>& args)
{
	return "VARNOXEL." + (args.empty() ? "" : args[0]);
}

bool Look(const std::string& dir, const std::string& name, std::string* bytes, bool take)
{
	for (const std::string& f : ListDir(dir))
		if (Upper(f) == Upper(name)) {
			*bytes = ReadFile(dir + "/" + f);
			if (take)
				remove((dir + "/" + f).c_str());
			return true;
		}
	bytes->clear();
	return false;
}

bool LookBulletin(const CaseSession& s, size_t k, const std::string& name, std::string* bytes, bool take)
{
	if (name.compare(0, 3, "C:\\") != 0)
		return Look(s.Dir(k), name, bytes, take);
	std::string host = s.OnHost(name);
	size_t slash = host.rfind('/');
	return Look(host.substr(0, slash), host.substr(slash + 1), bytes, take);
}

// The host's path of a path that a stop's line gives, in capitals: a
// path on C: below the session's root, one on Z: (Wine's, and the Linux
// program's with drive_z) at the host's, a relative one in the case's
// directory, where each program runs.
static std::string HostPathOf(const CaseSession& s, size_t k, std::string p)
{
	for (char& c : p)
		if (c == '\\')
			c = '/';
	bool drive = p.size() >= 3 && isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' && p[2] == '/';
	if (drive && toupper(static_cast<unsigned char>(p[0])) == 'C')
		p = s.Root() + p.substr(2);
	else if (drive && toupper(static_cast<unsigned char>(p[0])) == 'Z')
		p = p.substr(2);
	else if (!drive && (p.empty() || p[0] != '/'))
		p = s.Dir(k) + "/" + p;
	// "." and ".." as the path's own names, which Linux keeps and Windows
	// takes away.
	std::vector<std::string> names;
	for (size_t at = 0; at <= p.size();) {
		size_t end = std::min(p.find('/', at), p.size());
		std::string name = p.substr(at, end - at);
		if (name == ".." && !names.empty())
			names.pop_back();
		else if (name != "." && (!name.empty() || names.empty()))
			names.push_back(name);
		at = end + 1;
	}
	p.clear();
	for (size_t i = 0; i < names.size(); i++)
		p += (i ? "/" : "") + names[i];
	return Upper(p);
}

// The console with the path of its stop's line, where it has one, as the
// host's path: each program names the file its own way (DOS by the
// canonical name DOS gives it, Windows as it was given, Linux by its Linux
// path), and two consoles agree where they name the same file.
static std::string HostNamed(const CaseSession& s, size_t k, const std::string& console)
{
	StopParts p;
	if (!TakeStop(console, &p) || p.path.empty())
		return console;
	std::string named = " " + p.path + ": ";
	size_t at = console.rfind(named);
	return console.substr(0, at) + " <" + HostPathOf(s, k, p.path) + ">: " + console.substr(at + named.size());
}

static std::string Lower(std::string s)
{
	for (char& c : s)
		c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
	return s;
}

Laid LayBoard(CaseSession& s, size_t k, const Agree& row, Marks marks)
{
	Laid l;
	l.k = k;
	l.where = !row.home.empty() ? row.home : "C:\\B" + std::to_string(k);
	l.log = LogBytes(row.board.paths) + row.board.tail;
	WriteFileBytes(s.OnHost(l.where + "\\" + row.board.hostdata + "\\DOWNLOAD.DAT"), l.log);
	for (const std::string& name : row.board.configs)
		WriteFileBytes(s.OnHost(l.where + "\\" + name),
			ConfigFixture(l.where + "\\" + row.board.data, row.board.configsize));
	if (!row.plant.empty())
		WriteFileBytes(s.Dir(k) + "/" + row.plant, l.log);

	// Put in front, these are filled before the suite's own marks, so a %B inside a suite's value
	// is not filled in turn.
	marks.insert(marks.begin(), {{"%B", l.where}, {"%b", Lower(l.where)}, {"%D", s.DosDir(k)}});
	for (const std::string& a : row.args)
		l.args.push_back(Fill(a, marks));
	for (const auto& e : row.env)
		l.env.push_back({e.first, Fill(e.second, marks)});
	return l;
}

void RunOnLinux(CaseSession& s, const Agree& row, Laid& l, bool drive_z)
{
	Launch run = InDir(s.Dir(l.k), l.args);
	run.args.insert(run.args.begin(), VARNOXEL_BIN);
	run.env = {{"VARNOXEL_DRIVE_C", s.Root()}};
	if (drive_z)
		run.env["VARNOXEL_DRIVE_Z"] = "/";
	// Variable names are case-sensitive on Linux, so a row's "desire" is passed as DESIRE. Set
	// last, a row's variable replaces one of the same name above.
	for (const auto& e : l.env)
		run.env[Upper(e.first)] = e.second;
	l.want = Execute(run);
	if (!row.bulletin.empty())
		LookBulletin(s, l.k, row.bulletin, &l.want_bulletin, true);
	Look(s.Dir(l.k), TallyName(l.args), &l.want_tally, true);
	// The plant may bear the tally's name, as VARNOXEL.1 does for node 1, and the Look above has
	// then just removed it.
	if (!row.plant.empty())
		WriteFileBytes(s.Dir(l.k) + "/" + row.plant, l.log);
}

void ExpectAgrees(const CaseSession& s, const Agree& row, const Laid& l)
{
	const CaseOutcome& o = s.Outcome(l.k);
	EXPECT_EQ(o.status, l.want.status) << o.line;
	EXPECT_EQ(o.out, l.want.out);
	EXPECT_EQ(HostNamed(s, l.k, o.err), HostNamed(s, l.k, l.want.err));
	std::string bulletin, tally;
	if (!row.bulletin.empty()) {
		EXPECT_EQ(LookBulletin(s, l.k, row.bulletin, &bulletin), !l.want_bulletin.empty());
	}
	EXPECT_EQ(bulletin, l.want_bulletin);
	Look(s.Dir(l.k), TallyName(l.args), &tally);
	EXPECT_EQ(tally, l.want_tally);
	EXPECT_EQ(ReadFile(s.OnHost(l.where + "\\" + row.board.hostdata + "\\DOWNLOAD.DAT")), l.log) << "the log";
	if (!row.plant.empty()) {
		EXPECT_EQ(ReadFile(s.Dir(l.k) + "/" + row.plant), l.log) << "the planted log is changed";
	}
	if (row.status >= 0) {
		EXPECT_EQ(l.want.status, row.status) << "the Linux program's: " << l.want.out;
		EXPECT_EQ(l.want.out.substr(0, row.starts.size()), row.starts) << "the Linux program's";
	}
}
