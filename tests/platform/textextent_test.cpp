// Text measured on a device context: the widths it keeps of words are the
// font's own, whichever font comes back and however many texts were kept;
// a line measured as the sum of its words is the font's own width of the
// line, kerning before blanks included; the metrics are the font's own.
#include <gtest/gtest.h>

#include "platform/draw/dc_p.h"
#include "platform/draw/qtstr_p.h"

#include <QFontMetrics>
#include <QImage>
#include <random>
#include <string>
#include <vector>

namespace {

CSize FontsOwn(const CFont& font, const std::string& text)
{
    const QFontMetrics metrics(GetQFont(font));
    return CSize(metrics.horizontalAdvance(ToQString(std::string_view(text))), metrics.height());
}

void MakeFont(CFont& font, LONG nHeight, LONG nWeight, const char* pszFace)
{
    LOGFONT lf;
    lf.lfHeight = nHeight;
    lf.lfWeight = nWeight;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", pszFace);
    font.CreateFontIndirect(&lf);
}

}  // namespace

TEST(TextExtent, IsTheFontsOwnMeasureOfTheText)
{
    CFont fonts[3];
    MakeFont(fonts[0], -16, 400, "Liberation Serif");
    MakeFont(fonts[1], -16, 700, "Liberation Serif");
    MakeFont(fonts[2], -13, 400, "Liberation Mono");
    const std::vector<std::string> texts = {
        "",
        "a",
        "the",
        "caf\xe9",
        "Internet",
        "W",
        "iii",
        "mail box",
        "ff",
        "A.V.",
        std::string(40, 'w'),  // longer than what is kept
        "A whole line of words, measured at once as it is drawn on the screen.",
    };
    QImage canvas(10, 10, QImage::Format_RGB32);
    CDC dc;
    ASSERT_TRUE(AttachDevice(dc, &canvas));
    // Each font twice, in turn, and the same texts again.
    for (int round = 0; round < 2; ++round) {
        for (CFont& font : fonts) {
            dc.SelectObject(&font);
            for (const std::string& text : texts) {
                const CSize size = dc.GetTextExtent(text.data(), int(text.size()));
                const CSize own = FontsOwn(font, text);
                EXPECT_EQ(size.cx, own.cx) << text << " round " << round;
                EXPECT_EQ(size.cy, own.cy) << text;
            }
        }
    }
    // A font made again in another size measures in its new size.
    MakeFont(fonts[0], -30, 400, "Liberation Serif");
    dc.SelectObject(&fonts[0]);
    EXPECT_EQ(dc.GetTextExtent("Internet", 8).cx, FontsOwn(fonts[0], "Internet").cx);
    EXPECT_GT(dc.GetTextExtent("Internet", 8).cx, FontsOwn(fonts[1], "Internet").cx);
    // More words than are kept: the first ones measured again still measure right.
    dc.SelectObject(&fonts[2]);
    for (int i = 0; i < 70000; ++i) {
        const std::string word = std::to_string(i);
        dc.GetTextExtent(word.data(), int(word.size()));
    }
    for (const std::string& text : {std::string("0"), std::string("1"), std::string("69999"), std::string("mail")})
        EXPECT_EQ(dc.GetTextExtent(text.data(), int(text.size())).cx, FontsOwn(fonts[2], text).cx) << text;
    dc.Detach();
}

TEST(TextExtent, ALineIsTheFontsOwnMeasureOfTheWholeLine)
{
    CFont fonts[5];
    MakeFont(fonts[0], -16, 400, "Liberation Serif");
    MakeFont(fonts[1], -16, 800, "Liberation Serif");
    MakeFont(fonts[2], -13, 400, "Liberation Sans");
    MakeFont(fonts[3], -13, 400, "Liberation Mono");
    MakeFont(fonts[4], -24, 400, "DejaVu Serif");
    LOGFONT italic;
    fonts[0].GetLogFont(&italic);
    italic.lfItalic = 1;
    CFont slanted;
    slanted.CreateFontIndirect(&italic);
    // Characters these fonts kern against a following blank (A, L, P, T, V,
    // W, Y, r), blanks before, after and doubled, hyphens, characters of the
    // code page's upper half, a tab, and a word too long to keep.
    const std::vector<std::string> lines = {
        "A line",
        "LT PY AV To Wy. T. A",
        "Paragraph 1234 with",
        ", and some more words to fill a line of the window.",
        "  leading blanks",
        "trailing blanks  ",
        "two  blanks   between",
        "well-known state-of-the-art x-ray",
        "caf\xe9 \xe9t\xe9 \xc9T\xc9 \xa9 1996 \x93quoted\x94 r ",
        "a\ttab in a line",
        "a word " + std::string(40, 'W') + " too long to keep",
        " ",
    };
    std::mt19937 rng(1996);
    const char* words[] = {"the", "A",  "LT", "V.",  "Wy",  "r",     "(a)", "caf\xe9", "\xe9t\xe9", "x-ray",
                           "--",  "fi", "T",  "...", "Yes", "1996,", "P",   "office",  "\xa0",      "AVA"};
    std::vector<std::string> random = lines;
    for (int i = 0; i < 600; ++i) {
        std::string line;
        for (int n = 1 + int(rng() % 12); n > 0; --n)
            line += std::string(words[rng() % std::size(words)]) + (rng() % 5 ? " " : rng() % 2 ? "  " : "");
        random.push_back(line);
    }
    QImage canvas(10, 10, QImage::Format_RGB32);
    CDC dc;
    ASSERT_TRUE(AttachDevice(dc, &canvas));
    for (CFont* font : {&fonts[0], &fonts[1], &fonts[2], &fonts[3], &fonts[4], &slanted}) {
        dc.SelectObject(font);
        // The words first, as a layout measures them, then the lines.
        for (const std::string& line : random)
            for (size_t at = 0; at < line.size();) {
                const size_t end = line.find(' ', line.find_first_not_of(' ', at));
                dc.GetTextExtent(line.data() + at, int(std::min(end, line.size()) - at));
                at = std::min(end, line.size());
            }
        for (const std::string& line : random)
            EXPECT_EQ(dc.GetTextExtent(line.data(), int(line.size())).cx, FontsOwn(*font, line).cx)
                << "\"" << line << "\" in " << GetQFont(*font).family().toStdString();
    }
    dc.Detach();
}

TEST(TextExtent, TheMetricsAreTheFontsOwn)
{
    CFont fonts[3];
    MakeFont(fonts[0], -16, 400, "Liberation Serif");
    MakeFont(fonts[1], -16, 800, "Liberation Serif");
    MakeFont(fonts[2], -11, 400, "Liberation Mono");
    QImage canvas(10, 10, QImage::Format_RGB32);
    CDC dc;
    ASSERT_TRUE(AttachDevice(dc, &canvas));
    const auto check = [&](const CFont& font) {
        const QFont& q = GetQFont(font);
        const QFontMetrics own(q);
        TEXTMETRIC tm{};
        ASSERT_TRUE(dc.GetTextMetrics(&tm));
        EXPECT_EQ(tm.tmHeight, own.height());
        EXPECT_EQ(tm.tmAscent, own.ascent());
        EXPECT_EQ(tm.tmDescent, own.descent());
        EXPECT_EQ(tm.tmInternalLeading, std::max(0, own.height() - q.pixelSize()));
        EXPECT_EQ(tm.tmExternalLeading, std::max(0, own.leading()));
        EXPECT_EQ(tm.tmAveCharWidth, own.averageCharWidth());
        EXPECT_EQ(tm.tmMaxCharWidth, own.maxWidth());
        EXPECT_EQ(tm.tmWeight, q.bold() ? FW_BOLD : FW_NORMAL);
    };
    // The fonts in turn, twice, then one made again in another size.
    for (int round = 0; round < 2; ++round)
        for (CFont& font : fonts) {
            dc.SelectObject(&font);
            check(font);
        }
    MakeFont(fonts[0], -30, 700, "Liberation Sans");
    dc.SelectObject(&fonts[0]);
    check(fonts[0]);
    dc.Detach();
}
