// Word-wrapped text for printed messages, measured in a fixed-pitch font so
// every line's length is known.
#include "mail/printtext.h"

#include "platform/draw/dc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

class WrappedText : public testing::Test {
protected:
    void SetUp() override
    {
        LOGFONT lf;
        lf.lfHeight = -20;
        lf.lfWeight = FW_NORMAL;
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Liberation Mono");
        m_font.CreateFontIndirect(&lf);
        m_dc.CreateCompatibleDC(nullptr);
        m_dc.SelectObject(&m_font);
        m_nChar = m_dc.GetTextExtent("x", 1).cx;
        TEXTMETRIC tm{};
        m_dc.GetTextMetrics(&tm);
        m_nLine = int(tm.tmHeight);
        ASSERT_EQ(m_dc.GetTextExtent("xxxxxxxxxx", 10).cx, 10 * m_nChar) << "a fixed-pitch font is needed";
    }
    // A rectangle nChars wide and nLines high at (10, 100).
    CRect Box(int nChars, int nLines) const { return CRect(10, 100, 10 + nChars * m_nChar, 100 + nLines * m_nLine); }

    CFont m_font;
    CDC m_dc;
    int m_nChar = 0;
    int m_nLine = 0;
};

TEST_F(WrappedText, Table)
{
    struct Case {
        const char* text;
        int chars, lines;     // the rectangle
        int consumed, drawn;  // characters taken, lines moved down
    } cases[] = {
        {"hello world", 20, 5, 11, 1},
        // The trailing blank counts while measuring: "hello world " is twelve.
        {"hello world again", 10, 5, 17, 3},
        {"hello world again", 12, 5, 17, 2},
        // A word wider than the rectangle is broken inside: 10 + 10 + 6.
        {"abcdefghijklmnopqrstuvwxyz", 10, 5, 26, 3},
        // Blank lines take a line each.
        {"a\r\n\r\nb", 10, 5, 6, 3},
        {"a\r\n\r\n\r\nb", 10, 5, 8, 4},
        // Breaks after commas and hyphens.
        {"one,two,three", 8, 5, 13, 2},
        {"well-known-thing", 11, 5, 16, 2},
        // A lone carriage return is dropped, a line feed alone is a break.
        {"ab\rcd", 10, 5, 5, 1},
        {"ab\ncd", 10, 5, 5, 1},
        // Lower than one line: nothing.
        {"hello", 10, 0, 0, 0},
        // Two lines of room for three: the count stops after the second.
        {"aaaa bbbb cccc", 5, 2, 10, 2},
        {"", 10, 5, 0, 0},
    };
    for (const Case& c : cases) {
        CRect rect = Box(c.chars, c.lines);
        if (c.lines == 0)
            rect.bottom = rect.top + m_nLine - 1;
        const WrappedTextResult r = DrawWrappedText(&m_dc, c.text, rect);
        EXPECT_EQ(r.nConsumed, c.consumed) << c.text;
        EXPECT_EQ(r.nBottom, rect.top + c.drawn * m_nLine) << c.text;
    }
    const WrappedTextResult none = DrawWrappedText(&m_dc, nullptr, Box(10, 5));
    EXPECT_EQ(none.nConsumed, 0);
    EXPECT_EQ(none.nBottom, 0);
}

TEST_F(WrappedText, TheRemainderContinuesOnTheNextPage)
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "word" + std::to_string(i) + (i % 7 == 6 ? "\r\n" : " ");
    int nTotal = 0;
    int nPages = 0;
    while (nTotal < int(text.size()) && nPages < 100) {
        const WrappedTextResult r = DrawWrappedText(&m_dc, text.c_str() + nTotal, Box(16, 3));
        ASSERT_GT(r.nConsumed, 0);
        nTotal += r.nConsumed;
        ++nPages;
    }
    EXPECT_EQ(nTotal, int(text.size()));
    EXPECT_GT(nPages, 1);
}

TEST_F(WrappedText, AWordWithoutBreaksFillsWholeLinesToItsEnd)
{
    // As long as a message's cut text: every line takes exactly the
    // rectangle's width, and nothing is lost or taken twice.
    const std::string word(63000, 'q');
    int nTotal = 0, nPages = 0;
    while (nTotal < int(word.size()) && nPages < 2000) {
        const WrappedTextResult r = DrawWrappedText(&m_dc, word.c_str() + nTotal, Box(40, 20));
        ASSERT_EQ(r.nConsumed, std::min(40 * 20, int(word.size()) - nTotal));
        nTotal += r.nConsumed;
        ++nPages;
    }
    EXPECT_EQ(nTotal, int(word.size()));
    EXPECT_EQ(nPages, (63000 + 799) / 800);
}

}  // namespace
