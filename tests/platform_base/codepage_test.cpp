// Declared character sets into the program's code page.
#include "platform/base/codepage.h"

#include <gtest/gtest.h>

#include <string>

TEST(Codepage, CharsetTable)
{
    struct Case {
        const char* charset;
        // Strings with explicit lengths let the UTF-16 inputs carry zero bytes, which would end a
        // plain C string early.
        std::string in, out;
        bool known;
    };
    // Literals are split before a letter such as "e" because a hex escape would otherwise swallow
    // it as another digit. In the "utf-16" case the leading FF FE selects little-endian order and
    // is dropped from the output. An unknown charset passes its bytes through unchanged.
    const Case cases[] = {
        {"utf-8",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC",
         "Gr\xFC\xDF"
         "e \x80",
         true},
        {"\"UTF8\"", "K\xC3\xB6ln", "K\xF6ln", true},
        {"utf-8", "\xE4\xB8\xAD!", "?!", true},  // not in the code page: a visible '?'
        {"utf-8", "a\xC3", "a?", true},          // cut in the middle of a character
        {"iso-8859-1", "caf\xE9", "caf\xE9", true},
        {"Windows-1252", "\x80\x93", "\x80\x93", true},
        {"us-ascii", "plain", "plain", true},
        {"", "plain", "plain", true},
        {"iso-8859-15", "\xA4\xBD\xE9", "\x80\x9C\xE9", true},
        {"utf-16", std::string("\xFF\xFEG\0\xFC\0", 6), "G\xFC", true},
        {"utf-16be", std::string("\0G\x20\xAC", 4), "G\x80", true},
        {"koi8-r", "\xC1\xC2", "\xC1\xC2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charset);
        // Starts as the opposite of the expected value, so a call that never sets the flag fails
        // the check.
        bool bKnown = !c.known;
        EXPECT_EQ(CharsetToCodePage(c.in, c.charset, &bKnown).str(), c.out);
        EXPECT_EQ(bKnown, c.known);
    }
}

// UTF-8 cut into blocks anywhere reads as the whole text does; a character
// the data ends inside of becomes the visible substitute.
TEST(Codepage, Utf8StreamCompletesCharactersCutBetweenBlocks)
{
    // Holds characters of one, two, three and four bytes and ends in a stray continuation byte.
    // Each character without a place in the code page gives one '?', however many bytes it had,
    // and so does the stray byte.
    const std::string text = "a\xC3\xA9"
                             "b\xE2\x80\x99"
                             "c\xF0\x9F\x98\x80"
                             "d\xE4\xB8\xAD\x80";
    const std::string whole = FromUtf8(text).str();
    ASSERT_EQ(whole, "a\xE9"
                     "b\x92"
                     "c?d??");
    // Both cuts run from 0 to the full length and may coincide, so empty blocks are covered too.
    for (size_t cut1 = 0; cut1 <= text.size(); ++cut1) {
        for (size_t cut2 = cut1; cut2 <= text.size(); ++cut2) {
            CUtf8Stream stream;
            std::string out;
            stream.Convert(text.substr(0, cut1), out);
            stream.Convert(text.substr(cut1, cut2 - cut1), out);
            // Only the last block passes true, which tells the stream that no more bytes will
            // complete a pending character.
            stream.Convert(text.substr(cut2), out, true);
            EXPECT_EQ(out, whole) << cut1 << ' ' << cut2;
        }
    }
    CUtf8Stream stream;
    std::string out;
    // The two bytes of an unfinished character are held back, so only "x" comes out until the
    // empty final block turns them into the substitute.
    stream.Convert("x\xE2\x80", out);
    EXPECT_EQ(out, "x");
    stream.Convert({}, out, true);
    EXPECT_EQ(out, FromUtf8("x\xE2\x80").str());
    EXPECT_EQ(out.find('?'), 1u);
}
