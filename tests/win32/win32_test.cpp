#include <gtest/gtest.h>

#include "platform/win32/win.h"

TEST(Smoke, Path)
{
	Text t;
	SetText(t, "C:\\X", 4);
	static WidePath p;
	EXPECT_EQ(ToWindows(t, &p), 0);
}
