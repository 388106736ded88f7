// DIB sections drawn on through a device context, lines, turned text, and
// pictures on the clipboard.
#include <gtest/gtest.h>

#include "platform/draw/dc.h"
#include "platform/ui/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <cstring>
#include <vector>

namespace {
// Checks drawing through a device context against raw 32-bit pixels, and a packed DIB on the
// clipboard against what Qt reads back. The two drawing tests take a header from here, create a
// section, select it into a memory context, draw, and then read the section's own bits instead of
// asking the context. The height goes into the header with its sign unchanged: positive means
// bottom-up, so those tests negate it before the creation that has to succeed. The clipboard test
// fills its own header, since it needs a colour table and 8-bit rows.
BITMAPINFO Info32(int w, int h)
{
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{DWORD(sizeof(BITMAPINFOHEADER)), w, h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    return info;
}
}  // namespace

TEST(DibSection, DrawingLandsInTheCallersPixels)
{
    BITMAPINFO info = Info32(8, 6);
    CBitmap wrong;
    // Starts non-null so that the refused call can be seen to clear it.
    void* bits = &info;
    EXPECT_FALSE(wrong.CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits));  // bottom-up
    EXPECT_EQ(bits, nullptr);
    info.bmiHeader.biHeight = -6;
    // The height is now acceptable, so this refusal comes from the palette usage alone.
    EXPECT_FALSE(wrong.CreateDIBSection(nullptr, &info, DIB_PAL_COLORS, &bits));

    CBitmap section;
    ASSERT_TRUE(section.CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits));
    auto* px = static_cast<DWORD*>(bits);
    for (int i = 0; i < 8 * 6; ++i)
        EXPECT_EQ(px[i], 0u);
    px[0] = 0x123456;  // the caller's own pixel survives selection
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&section);
    dc.FillSolidRect(2, 1, 3, 2, RGB(255, 0, 0));
    // A line from (0,5) to (7,5): both ends drawn.
    CPen pen(PS_SOLID, 0, RGB(0, 0, 255));
    CPen* oldPen = dc.SelectObject(&pen);
    dc.MoveTo(0, 5);
    EXPECT_TRUE(dc.LineTo(7, 5));
    EXPECT_EQ(dc.MoveTo(0, 0), CPoint(7, 5));
    dc.SelectObject(oldPen);
    dc.SelectObject(old);

    // Rows run top-down, 8 pixels each without padding, so (2, 1) is px[10]. The mask drops the
    // unused high byte.
    auto at = [&](int x, int y) { return px[y * 8 + x] & 0xFFFFFF; };
    EXPECT_EQ(at(0, 0), 0x123456u);
    // RGB() keeps red in the low byte, while a 32-bit DIB pixel keeps blue there, so RGB(255, 0,
    // 0) reads back as 0xFF0000. The fill covers x 2 to 4 and y 1 to 2; its right and bottom edges
    // are exclusive.
    EXPECT_EQ(at(2, 1), 0xFF0000u);
    EXPECT_EQ(at(4, 2), 0xFF0000u);
    EXPECT_EQ(at(5, 2), 0u);
    EXPECT_EQ(at(2, 3), 0u);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(at(x, 5), 0x0000FFu) << x;
    EXPECT_EQ(at(3, 4), 0u);
}

TEST(DibSection, AnEscapementTurnsTheTextAboutItsStart)
{
    BITMAPINFO info = Info32(40, 40);
    info.bmiHeader.biHeight = -40;
    void* bits = nullptr;
    CBitmap section;
    ASSERT_TRUE(section.CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits));
    auto* px = static_cast<DWORD*>(bits);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&section);
    // 270 degrees: the text runs down from (30, 2), its top facing right,
    // so it lies left of x = 30 and below y = 2.
    CFont font;
    font.CreateFont(-12, 0, 2700, 2700, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Liberation Sans");
    dc.SelectObject(&font);
    dc.SetTextColor(RGB(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(30, 2, "IIII");
    dc.SelectObject(old);
    int inside = 0, outside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (px[y * 40 + x] & 0xFFFFFF)
                (x <= 30 && x >= 30 - 16 && y >= 2 ? inside : outside) += 1;
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
}

TEST(DibSection, ClipboardTakesAPackedDibAsBmpFileAndPicture)
{
    // 2 x 2, 8 bits, 4 colours: rows bottom-up, padded to four bytes.
    std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + 4 * 4 + 2 * 4);
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
    *h = BITMAPINFOHEADER{DWORD(sizeof(BITMAPINFOHEADER)), 2, 2, 1, 8, BI_RGB, 0, 0, 0, 4, 0};
    auto* colors = reinterpret_cast<RGBQUAD*>(block.data() + sizeof(BITMAPINFOHEADER));
    colors[1] = RGBQUAD{0, 0, 200, 0};
    colors[2] = RGBQUAD{0, 150, 0, 0};
    BYTE* rows = block.data() + sizeof(BITMAPINFOHEADER) + 16;
    rows[0] = 1;  // bottom left
    // A row of two 8-bit pixels takes 4 bytes, so index 5 is x = 1 of the second stored row, which
    // is the upper one.
    rows[5] = 2;  // top right
    // The block is 40 + 16 + 8 = 64 bytes; a length of 63 cuts the last row short and is refused.
    EXPECT_FALSE(SetClipboardDib(block.data(), DWORD(block.size() - 1)));
    ASSERT_TRUE(SetClipboardDib(block.data(), DWORD(block.size())));

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QByteArray bmp = data->data("image/bmp");
    ASSERT_EQ(size_t(bmp.size()), 14 + block.size());
    EXPECT_TRUE(bmp.startsWith("BM"));
    DWORD offBits = 0;
    std::memcpy(&offBits, bmp.constData() + 10, 4);
    EXPECT_EQ(offBits, 14u + 40u + 16u);
    EXPECT_EQ(std::memcmp(bmp.constData() + 14, block.data(), block.size()), 0);
    const QImage image = qvariant_cast<QImage>(data->imageData());
    ASSERT_EQ(image.size(), QSize(2, 2));
    // QImage counts rows from the top, so the bottom left pixel is (0, 1). RGBQUAD lists blue
    // first, which makes {0, 0, 200, 0} red.
    EXPECT_EQ(image.pixel(0, 1), qRgb(200, 0, 0));
    EXPECT_EQ(image.pixel(1, 0), qRgb(0, 150, 0));
}
