/*
 * Checks that registered message numbers lie between 0xC000 and 0xFFFF, ignore case in names, and
 * are 0 for empty or null names.
 */
#include "platform/ui/regmsg.h"

#include <gtest/gtest.h>

TEST(RegisteredMessages, OneNumberPerNameIgnoringCase)
{
    const UINT a = RegisterWindowMessage("Velnaro Test Message A");
    const UINT b = RegisterWindowMessage("Velnaro Test Message B");
    EXPECT_GE(a, 0xC000u);
    EXPECT_LE(a, 0xFFFFu);
    EXPECT_NE(a, b);
    EXPECT_EQ(RegisterWindowMessage("velnaro test MESSAGE a"), a);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
    EXPECT_EQ(RegisterWindowMessage(nullptr), 0u);
}
