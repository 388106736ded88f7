/*
 * Pins down how CString formats, cuts, searches and edits text, and how its Windows-1252 bytes
 * convert to and from QString and UTF-8. Many cases use out-of-range positions or bytes with no
 * counterpart, where the rule is to clamp or substitute and not to fail.
 */
#include <gtest/gtest.h>

#include <QString>
#include "platform/draw/qtstr_p.h"
#include "platform/base/str.h"
#include "platform/base/stringtable.h"

TEST(CStringTest, FormatReadsLongAs32Bits)
{
    CString s;
    // 4000000000 does not fit a signed 32-bit value, so %lu must read it unsigned. %5.2f pads 3.14
    // to five characters, hence the space.
    s.Format("%ld|%lu|%d|%5.2f|%s|%c|%I64d|%x", LONG(-5), DWORD(4000000000u), 42, 3.14159, CString("abc"), 'Z',
             int64_t(1) << 40, 255u);
    EXPECT_STREQ(s, "-5|4000000000|42| 3.14|abc|Z|1099511627776|ff");
    // A 64-bit value given to %ld is cut to 32 bits, as the Windows runtime does.
    s.Format("%ld", (long long)0x100000005LL);
    // The low 32 bits of 0x100000005 are 5.
    EXPECT_STREQ(s, "5");
    s.Format("%e", 1.5);
    EXPECT_STREQ(s, "1.500000e+000");
    s.Format("%s and %s", "one");
    // A missing argument prints as (null) instead of being read from beyond the list.
    EXPECT_STREQ(s, "one and (null)");
    s.Format("100%%");
    EXPECT_STREQ(s, "100%");
}

TEST(CStringTest, SubstringsClampLikeTheClassLibrary)
{
    CString s("Velnaro");
    EXPECT_STREQ(s.Mid(3), "naro");
    EXPECT_STREQ(s.Mid(3, 2), "na");
    // A negative start becomes 0 and the count stays 3, so the result is "Vel" and not "V".
    EXPECT_STREQ(s.Mid(-2, 3), "Vel");
    EXPECT_STREQ(s.Mid(5, 100), "ro");
    EXPECT_STREQ(s.Mid(50), "");
    EXPECT_STREQ(s.Left(-1), "");
    EXPECT_STREQ(s.Left(99), "Velnaro");
    EXPECT_STREQ(s.Right(4), "naro");
    EXPECT_STREQ(s.Right(99), "Velnaro");
}

TEST(CStringTest, Searching)
{
    CString s("a.b.c");
    EXPECT_EQ(s.Find('.'), 1);
    EXPECT_EQ(s.Find('.', 2), 3);
    EXPECT_EQ(s.Find('.', 9), -1);
    EXPECT_EQ(s.Find("b.c"), 2);
    EXPECT_EQ(s.Find("x"), -1);
    EXPECT_EQ(s.ReverseFind('.'), 3);
    // Gives the earliest position holding any of the characters: b at 2 comes before c at 4,
    // whatever their order in the set.
    EXPECT_EQ(s.FindOneOf("cb"), 2);
    EXPECT_EQ(s.FindOneOf(""), -1);
}

TEST(CStringTest, CaseIn1252)
{
    CString s("abc\xe9\x9a\xff\xf7\xdf");
    s.MakeUpper();
    // The division sign (f7) and sharp s (df) have no capital in Windows-1252 and stay as they
    // are.
    EXPECT_STREQ(s, "ABC\xc9\x8a\x9f\xf7\xdf");
    s.MakeLower();
    EXPECT_STREQ(s, "abc\xe9\x9a\xff\xf7\xdf");
    EXPECT_EQ(CString("\xc9t\xc9").CompareNoCase("\xe9T\xe9"), 0);
    EXPECT_LT(CString("apple").CompareNoCase("BANANA"), 0);
    // Folding to lower case puts '_' before letters, as the C runtime does.
    EXPECT_LT(CString("_").CompareNoCase("A"), 0);
    EXPECT_LT(CString("A").Compare("a"), 0);
}

TEST(CStringTest, EditingOperations)
{
    CString s("  \thello world \r\n");
    s.TrimLeft();
    s.TrimRight();
    EXPECT_STREQ(s, "hello world");
    EXPECT_EQ(s.Replace("o", "00"), 2);
    EXPECT_STREQ(s, "hell00 w00rld");
    EXPECT_EQ(s.Remove('0'), 4);
    // Removing four zeros leaves "hell wrld", nine characters. Position 100 clamps to the end, and
    // the result is the new length, 10.
    EXPECT_EQ(s.Insert(100, '!'), 10);
    EXPECT_EQ(s.Delete(4, 100), 4);
    EXPECT_STREQ(s, "hell");
    EXPECT_EQ(s.Delete(10, 2), 4);
    char* p = s.GetBuffer(20);
    std::strcpy(p, "buffer text");
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 11);
    s.GetBuffer(5);
    // GetBuffer keeps the existing text, so a release at length 3 cuts "buffer text" to "buf".
    s.ReleaseBuffer(3);
    EXPECT_STREQ(s, "buf");
}

TEST(CStringTest, LoadStringAndPercentArguments)
{
    RegisterString(214, "This document (%1) has a rating of %2.");
    CString s;
    EXPECT_TRUE(s.LoadString(214));
    AfxFormatString2(s, 214, "http://x/", "Mild");
    EXPECT_STREQ(s, "This document (http://x/) has a rating of Mild.");
    CString keep("keep");
    // A failed load leaves the string as it was.
    EXPECT_FALSE(keep.LoadString(999999));
    EXPECT_STREQ(keep, "keep");
}

TEST(QtStringTest, Windows1252RoundTrip)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += char(b);
    QString q = ToQString(CString(all));
    EXPECT_EQ(q.size(), 255);
    // Byte 0 is left out, so byte b sits at index b - 1. 0x81 has no character in the code page
    // and maps to the same number, which keeps the round trip exact.
    EXPECT_EQ(q.at(0x80 - 1).unicode(), 0x20AC);
    EXPECT_EQ(q.at(0x81 - 1).unicode(), 0x81);
    EXPECT_EQ(FromQString(q).str(), all);
    // Each character outside the code page becomes one question mark, even the last, which takes
    // two units in a QString.
    EXPECT_STREQ(FromQString(QString::fromUtf8("\xe2\x82\xac \xc4\x80 \xf0\x9f\x98\x80")), "\x80 ? ?");
    EXPECT_EQ(ToUtf8("\x80\xe9"), "\xe2\x82\xac\xc3\xa9");
    EXPECT_STREQ(FromUtf8("\xe2\x82\xac\xc3\xa9\xff"), "\x80\xe9?");
}

// Names from servers come as UTF-8 or as code-page bytes; each is read
// once, the right way, and UTF-8 is told apart strictly.
TEST(QtStringTest, Utf8OrCodePageIsReadOnce)
{
    // Where utf8 is false, text equals bytes: one bad sequence makes the whole string count as
    // code-page text, so a valid pair before a stray byte is not converted either.
    const struct {
        const char* bytes;
        bool utf8;
        const char* text;
    } cases[] = {
        {"plain.txt", true, "plain.txt"},
        {"caf\xc3\xa9 menu.txt", true, "caf\xe9 menu.txt"},
        {"\xc3\xb1"
         "and\xc3\xba",
         true,
         "\xf1"
         "and\xfa"},
        {"\xe2\x82\xac", true, "\x80"},
        {"\xf0\x9f\x98\x80", true, "?"},                  // outside the code page
        {"caf\xe9", false, "caf\xe9"},                    // Windows-1252 as it is
        {"\xc3", false, "\xc3"},                          // cut short
        {"\xc0\xaf", false, "\xc0\xaf"},                  // overlong "/"
        {"\xed\xa0\x80", false, "\xed\xa0\x80"},          // a surrogate
        {"\xf4\x90\x80\x80", false, "\xf4\x90\x80\x80"},  // above U+10FFFF
        {"\xe2\x82", false, "\xe2\x82"},
        {"\xc3\xa9\x80", false, "\xc3\xa9\x80"},  // a stray continuation byte
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsUtf8(c.bytes), c.utf8) << c.bytes;
        EXPECT_STREQ(FromUtf8OrCodePage(c.bytes), c.text) << c.bytes;
    }
}
