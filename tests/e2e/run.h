// The end-to-end tests' fixture: the built program run in a scratch
// directory of the test's own, the console's lines and the bulletin's
// frame written out here, and a check of a complete bulletin.
#pragma once

#include <algorithm>
#include <cstddef>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/common/support.h"
#include "tools/hostsim.h"

namespace e2e {

// Each progress text stops short of its line end, which kDone supplies, so a run that halts in a
// phase is matched by the same prefix with the stop's text after it.
inline const std::string kDone = "done\r\n";
inline const std::string kReading = "*** reading datafile .. ";
inline const std::string kFinding = "*** finding varnoxel files (may take a while) .. ";
inline const std::string kUsage =
	"*** syntax : varnoxel.exe <node> [outbull] [download.dat+path]\r\n"
	"*** signoff: ";

inline std::string Creating(const std::string& target)
{
	return "*** creating bulletin " + target + " .. ";
}

inline std::string Complete(const std::string& target)
{
	return kReading + kDone + kFinding + kDone + Creating(target) + kDone;
}

inline const std::string kLine5 =
	"@X01-@X03\\@X01-----------------@X07 ----/@X01 -----------------------------------@X07 ----/ @X01---------@X03/@X01-";
inline const std::string kLine6 = "@X03  \\";
// Without the four-character @X codes, the backslash stands in column 77 here, and the next line
// is 1+1+75+1+1 = 79 columns wide.
inline const std::string kLine17 = "@X03" + std::string(76, ' ') + "\\";
inline const std::string kLine18 = "@X01-@X03/@X01" + std::string(75, '-') + "@X03\\@X01-";

class Run : public ::testing::Test {
protected:
	// GoogleTest builds a new fixture for each test, but cases looped inside one test share this
	// directory and what earlier runs left.
	Scratch s;

	Launch Cmd(std::vector<std::string> args)
	{
		// The program must come first; args is a copy, so the caller's list stays as it was.
		args.insert(args.begin(), VARNOXEL_BIN);
		return InDir(s.dir, args);
	}

	Outcome Go(std::vector<std::string> args)
	{
		// A test that changes handles, limits or environment calls Cmd, edits the Launch and
		// executes it itself.
		return Execute(Cmd(args));
	}

	void Log(const std::string& name, const std::vector<std::string>& paths)
	{
		WriteFileBytes(s / name, LogBytes(paths));
	}

	// Checks a complete bulletin: 19 lines with CR LF, the frame, and the
	// ranking rows given.
	void ExpectBulletin(const std::string& text, const std::vector<std::string>& rows)
	{
		// Fatal, because size() - 2 would wrap on a shorter text; it ends this function, not the
		// calling test.
		ASSERT_GE(text.size(), 2u);
		EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
		std::vector<std::string> l = Lines(text);
		ASSERT_EQ(l.size(), 19u) << text;
		EXPECT_EQ(l[0].substr(0, 9), "@CLS@@X07");
		// "@CLS@" and "@X07" take 5 + 4 = 9 characters, leaving 78 to show.
		EXPECT_EQ(l[0].size(), 9u + 78u);
		EXPECT_EQ(l[1].size(), 78u);
		EXPECT_EQ(l[2].size(), 78u);
		EXPECT_EQ(l[3].size(), 78u + 5u);
		EXPECT_EQ(l[3].substr(78), "@X03/");
		EXPECT_EQ(l[4], kLine5);
		EXPECT_EQ(l[5], kLine6);
		// Rows fill l[6] to l[15]; at() throws if fewer than ten are given, and extra ones go
		// unchecked.
		for (size_t i = 0; i < 10; i++)
			EXPECT_EQ(l[6 + i], rows.at(i)) << "ranking row " << i + 1;
		EXPECT_EQ(l[16], kLine17);
		EXPECT_EQ(l[17], kLine18);
		EXPECT_EQ(l[18].substr(0, 13), "@X03/@X05    ");
		EXPECT_EQ(l[18].substr(l[18].size() - 4), "@X07");
		EXPECT_EQ(text.find("\r\n\r\n"), std::string::npos);
	}

	std::vector<std::string> EmptyRows()
	{
		std::vector<std::string> rows;
		for (unsigned i = 1; i <= 10; i++)
			rows.push_back(Row(i, nullptr, 0, nullptr, 0));
		return rows;
	}
};

inline std::vector<std::string> Repeat(const std::string& path, int n)
{
	// A negative n would become a huge size and make the constructor throw.
	return std::vector<std::string>(static_cast<size_t>(n), path);
}

}  // namespace e2e
