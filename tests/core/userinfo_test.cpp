/*
 * Pins how an account is copied and compared, how texts go into and out of the stored form, and
 * how birth years are completed.
 */
#include "core/userinfo.h"

#include <gtest/gtest.h>

namespace {

TEST(UserInfo, CopyAndCompare)
{
    CUserInfo a("Ann", "pw", 1, 2, 1990, 3, TRUE);
    a.m_strDirectory = "U4";
    CUserInfo b;
    b.m_bCautionSetByHand = TRUE;
    b.m_bScreeningSetByHand = TRUE;
    b.m_bModified = FALSE;
    b.Copy(a);
    EXPECT_TRUE(b == a);
    EXPECT_TRUE(b.m_bCautionSetByHand);  // the flags behind the threshold stay
    EXPECT_TRUE(b.m_bScreeningSetByHand);
    EXPECT_FALSE(b.m_bModified);
    b.m_strName = "ANN";
    b.m_strDirectory = "u4";
    EXPECT_TRUE(b == a);  // texts compared without case
    b.m_nCaution[8] = 5;
    EXPECT_FALSE(b == a);
}

TEST(UserInfo, StoredFormAndYears)
{
    for (const char* text : {"", "a", "Administrator", "\xFF\x01\x7F|x", "Zoë"}) {
        const CString stored = EncodeStoredForm(text);
        EXPECT_EQ(stored[0], '|');
        // The form adds nothing but the leading bar: "Administrator" has 13 characters and is
        // stored in 14.
        EXPECT_EQ(stored.GetLength(), CString(text).GetLength() + 1);
        EXPECT_EQ(DecodeStoredForm(stored), text);
    }
    // Text without the bar is handed back unchanged.
    EXPECT_EQ(DecodeStoredForm("plain"), "plain");
    EXPECT_EQ(CUserInfo::NormalizeBirthYear(0), 0);
    // Two-digit years get 1900 added, so 5 becomes 1905; 0 and four-digit years stay.
    EXPECT_EQ(CUserInfo::NormalizeBirthYear(5), 1905);
    EXPECT_EQ(CUserInfo::NormalizeBirthYear(99), 1999);
    EXPECT_EQ(CUserInfo::NormalizeBirthYear(2005), 2005);
    EXPECT_EQ(CUserInfo(("K"), "", 1, 1, 2010, 0, FALSE).m_nBirthYear, 2010);
}

}  // namespace
