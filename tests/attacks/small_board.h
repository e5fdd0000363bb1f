// The board that the attack tests plant their files beside: a scratch
// directory whose dl holds a log of three downloads, of two names in two
// directories, which every run of these tests counts.
#pragma once

#include <gtest/gtest.h>
#include <string>

#include "tests/common/support.h"
#include "tools/hostsim.h"

class SmallBoard : public ::testing::Test {
protected:
	Scratch s;
	std::string log;

	void SetUp() override
	{
		log = LogBytes({"C:\\A\\ONE.ZIP", "C:\\A\\TWO.ZIP", "C:\\B\\ONE.ZIP"});
		WriteFileBytes(s / "dl", log);
	}
};
