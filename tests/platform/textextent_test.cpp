// Text measured on a device context: the widths it keeps of words are the
// font's own, whichever font comes back and however many texts were kept.
#include <gtest/gtest.h>

#include "platform/draw/dc_p.h"

#include <QFontMetrics>
#include <QImage>
#include <string>
#include <vector>

namespace {

CSize FontsOwn(const CFont& font, const std::string& text)
{
    const QFontMetrics metrics(GetQFont(font));
    return CSize(metrics.horizontalAdvance(QString::fromLatin1(text.data(), qsizetype(text.size()))), metrics.height());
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
