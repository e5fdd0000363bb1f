// What the nightly batches' suites share, DOS's doc/EVENT.BAT under DOSBox
// and FreeDOS and Windows' doc/TOPDL.CMD under Wine: the board's files as
// the night before left them, and each way a night fails.
#pragma once

#include <cstddef>
#include <gtest/gtest.h>
#include <string>
#include <vector>

const std::string kOld = "the bulletin of the night before\r\n";
const std::string kStale = "a TOPDL.NEW that a night before left\r\n";

enum class Fault {
	kNone,
	kNoProgram,  // the program is not in the batch's directory
	kNoDir,	 // Windows: the batch's VXDIR line names no directory
	kNoHome,  // Windows: the batch's DESIRE line left empty: status 1
	kNoLog,	 // the log is missing: status 2
	kLogDir,  // a directory at the log's name: status 5
	kFullDisk,  // the bulletin's directory on a full disk: status 101
	kReadOnly,  // a read-only TOPDL.BBS
};

// s with every from replaced by to, as a sysop changes a batch's lines.
inline std::string Replace(std::string s, const std::string& from, const std::string& to)
{
	for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
		s.replace(at, from.size(), to);
	return s;
}

// A shipped batch's bytes: CR LF lines, no apostrophe in them, and each of
// the lines the cases change standing whole.
inline void ExpectBatch(const std::string& bat, const std::vector<std::string>& lines)
{
	ASSERT_FALSE(bat.empty());
	for (size_t at = 0; (at = bat.find('\n', at)) != std::string::npos; at++)
		ASSERT_EQ(bat.at(at - 1), '\r') << "a line ends without CR at byte " << at;
	EXPECT_EQ(bat.find('\''), std::string::npos);
	for (const std::string& line : lines)
		EXPECT_NE(bat.find("\r\n" + line + "\r\n"), std::string::npos) << line;
}
