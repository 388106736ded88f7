// Device-independent bitmaps on a device context: row order, bit depths,
// transparent blits by colour index and by colour, and stretched mapping.
#include <gtest/gtest.h>

#include "platform/draw/dc_p.h"

#include <QImage>
#include <cstdlib>
#include <vector>

namespace {

// An 8-bit DIB of w x h whose colour i is (i * 10, 0, 0); rows padded to four bytes.
struct Dib8 {
    // BITMAPINFO declares room for a single colour, so this struct repeats its layout with a full
    // table of 256, and Info() passes it off as a BITMAPINFO.
    struct {
        BITMAPINFOHEADER bmiHeader;
        RGBQUAD bmiColors[256];
    } info{};
    std::vector<BYTE> bits;
    int stride;
    // The stride rounds the width up to a multiple of four: 3 gives (3 + 3) & ~3 = 4. A negative
    // height in the header marks the rows as stored from the top down.
    Dib8(int w, int h, bool topDown = false) : stride((w + 3) & ~3)
    {
        info.bmiHeader =
            BITMAPINFOHEADER{DWORD(sizeof(BITMAPINFOHEADER)), w, topDown ? -h : h, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
        // RGBQUAD starts with blue, so the third value is red. The product fits a byte only up to
        // index 25, and the tests stay well below that.
        for (int i = 0; i < 256; ++i)
            info.bmiColors[i] = RGBQUAD{0, 0, BYTE(i * 10), 0};
        bits.assign(size_t(stride * h), 0);
    }
    // Row y counted from the top of the picture.
    BYTE& At(int x, int y)
    {
        const int h = std::abs(int(info.bmiHeader.biHeight));
        // With two rows of stride 4, the picture's top row starts at byte 4 when stored bottom-up
        // and at byte 0 when stored top-down.
        return bits[size_t((info.bmiHeader.biHeight < 0 ? y : h - 1 - y) * stride + x)];
    }
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(&info); }
};

QRgb Red(int index) { return qRgb(index * 10, 0, 0); }

}  // namespace

TEST(DIBits, RowOrderAndSourceRectangles)
{
    // Both orders are filled through At() with the same picture, 1 2 3 above 4 5 6, so the full
    // draw must look alike while the single row differs.
    for (bool topDown : {false, true}) {
        Dib8 dib(3, 2, topDown);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                dib.At(x, y) = BYTE(1 + y * 3 + x);
        QImage canvas(8, 4, QImage::Format_RGB32);
        canvas.fill(Qt::green);
        {
            // The context lives in an inner block, so it is gone before the canvas is read.
            CDC dc;
            ASSERT_TRUE(AttachDevice(dc, &canvas));
            EXPECT_EQ(dc.SetDIBitsToDevice(0, 0, 3, 2, 0, 0, 0, 2, dib.bits.data(), dib.Info(), DIB_RGB_COLORS), 2);
            // One row: the bottom one of a bottom-up DIB, the top one of a top-down DIB.
            EXPECT_EQ(dc.StretchDIBits(4, 0, 3, 1, 0, 0, 3, 1, dib.bits.data(), dib.Info(), DIB_RGB_COLORS, SRCCOPY),
                      1);
            // Palette indices cannot be drawn without a palette device.
            EXPECT_EQ(dc.StretchDIBits(4, 2, 3, 1, 0, 0, 3, 1, dib.bits.data(), dib.Info(), DIB_PAL_COLORS, SRCCOPY),
                      0);
        }
        EXPECT_EQ(canvas.pixel(0, 0), Red(1)) << topDown;
        EXPECT_EQ(canvas.pixel(2, 1), Red(6)) << topDown;
        // Source row 0 is the first row in memory: it begins with 1 when stored top-down and with
        // 4 when stored bottom-up.
        EXPECT_EQ(canvas.pixel(4, 0), Red(topDown ? 1 : 4)) << topDown;
        // The refused draw must leave the green fill untouched.
        EXPECT_EQ(canvas.pixel(4, 2), qRgb(0, 255, 0)) << topDown;
    }
}

TEST(DIBits, FourBitRowsAndStretching)
{
    struct {
        BITMAPINFOHEADER bmiHeader;
        RGBQUAD bmiColors[16];
    } info{};
    info.bmiHeader = BITMAPINFOHEADER{DWORD(sizeof(BITMAPINFOHEADER)), 2, 1, 1, 4, BI_RGB, 0, 0, 0, 2, 0};
    info.bmiColors[0] = RGBQUAD{255, 0, 0, 0};
    info.bmiColors[1] = RGBQUAD{0, 0, 255, 0};
    // The high half of a byte is the left pixel, so 0x10 is index 1, red, and then index 0, blue.
    // The other bytes pad the row to four.
    const BYTE bits[4] = {0x10, 0, 0, 0};  // pixels 1, 0
    QImage canvas(4, 2, QImage::Format_RGB32);
    {
        CDC dc;
        ASSERT_TRUE(AttachDevice(dc, &canvas));
        // This mode repeats source pixels and does not blend them, so the seam between red and
        // blue stays sharp.
        dc.SetStretchBltMode(COLORONCOLOR);
        // The result counts source rows, 1, and not the 2 rows painted.
        EXPECT_EQ(dc.StretchDIBits(0, 0, 4, 2, 0, 0, 2, 1, bits, reinterpret_cast<const BITMAPINFO*>(&info),
                                   DIB_RGB_COLORS, SRCCOPY),
                  1);
    }
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(3, 1), qRgb(0, 0, 255));
}

TEST(DIBits, TransparentBltByIndexOrByColour)
{
    // Entries 2 and 3 share one colour: an index keeps them apart, a colour does not.
    Dib8 dib(3, 1);
    dib.info.bmiColors[3] = dib.info.bmiColors[2];
    dib.At(0, 0) = 1;
    dib.At(1, 0) = 2;
    dib.At(2, 0) = 3;
    CBitmap bitmap;
    ASSERT_TRUE(
        bitmap.CreateDIBitmap(nullptr, &dib.info.bmiHeader, CBM_INIT, dib.bits.data(), dib.Info(), DIB_RGB_COLORS));
    EXPECT_EQ(bitmap.GetSize(), CSize(3, 1));
    QImage canvas(3, 2, QImage::Format_RGB32);
    canvas.fill(Qt::green);
    {
        CDC dc, mem;
        ASSERT_TRUE(AttachDevice(dc, &canvas));
        mem.CreateCompatibleDC(&dc);
        CBitmap* old = mem.SelectObject(&bitmap);
        // Only the middle pixel, index 2, is left out. The right one has index 3 and is drawn,
        // although its colour is the same.
        EXPECT_TRUE(dc.TransparentBlt(0, 0, 3, 1, &mem, 0, 0, 3, 1, PALETTEINDEX(2)));
        // RGB(20, 0, 0) is the colour of both entries, so the middle and the right pixel stay
        // green.
        EXPECT_TRUE(dc.TransparentBlt(0, 1, 3, 1, &mem, 0, 0, 3, 1, RGB(20, 0, 0)));
        // The old bitmap is selected back before the context goes, so that the test's bitmap is
        // not left selected in it.
        mem.SelectObject(old);
    }
    EXPECT_EQ(canvas.pixel(0, 0), Red(1));
    EXPECT_EQ(canvas.pixel(1, 0), qRgb(0, 255, 0));
    EXPECT_EQ(canvas.pixel(2, 0), Red(2));
    EXPECT_EQ(canvas.pixel(0, 1), Red(1));
    EXPECT_EQ(canvas.pixel(1, 1), qRgb(0, 255, 0));
    EXPECT_EQ(canvas.pixel(2, 1), qRgb(0, 255, 0));

    // Refreshing takes all rows or none.
    EXPECT_EQ(bitmap.SetDIBits(nullptr, 0, 1, dib.bits.data(), dib.Info(), DIB_RGB_COLORS), 1);
    // A start at row 1 with no rows is refused, and the result is 0.
    EXPECT_EQ(bitmap.SetDIBits(nullptr, 1, 0, dib.bits.data(), dib.Info(), DIB_RGB_COLORS), 0);
}

TEST(DIBits, AnisotropicMappingScalesAndRestores)
{
    Dib8 dib(2, 2);
    dib.At(0, 0) = 1;
    dib.At(1, 0) = 2;
    dib.At(0, 1) = 3;
    dib.At(1, 1) = 4;
    QImage canvas(6, 6, QImage::Format_RGB32);
    canvas.fill(Qt::green);
    {
        CDC dc;
        ASSERT_TRUE(AttachDevice(dc, &canvas));
        dc.SetViewportOrg(1, 1);
        // The saved state holds the origin (1, 1) and the default mapping, which the changes below
        // replace.
        const int saved = dc.SaveDC();
        dc.SetViewportOrg(0, 0);
        dc.SetMapMode(MM_ANISOTROPIC);
        // Two logical units are spread over four pixels, so each DIB pixel covers a 2 by 2 block
        // and the picture fills pixels 0 to 3 each way.
        dc.SetWindowExt(2, 2);
        dc.SetViewportExt(4, 4);
        dc.SetDIBitsToDevice(0, 0, 2, 2, 0, 0, 0, 2, dib.bits.data(), dib.Info(), DIB_RGB_COLORS);
        dc.RestoreDC(saved);
        EXPECT_EQ(dc.GetMapMode(), MM_TEXT);
        EXPECT_EQ(dc.GetViewportOrg(), CPoint(1, 1));
        // Back at natural size, moved by the origin.
        dc.SetDIBitsToDevice(4, 4, 1, 1, 0, 1, 0, 2, dib.bits.data(), dib.Info(), DIB_RGB_COLORS);
    }
    EXPECT_EQ(canvas.pixel(0, 0), Red(1));
    EXPECT_EQ(canvas.pixel(3, 1), Red(2));
    EXPECT_EQ(canvas.pixel(1, 3), Red(3));
    EXPECT_EQ(canvas.pixel(3, 3), Red(4));
    // Logical (4, 4) plus the restored origin (1, 1) is pixel (5, 5). The source row counts from
    // the bottom here, so row 1 of the two is the top one, whose first pixel is 1.
    EXPECT_EQ(canvas.pixel(5, 5), Red(1));
}

TEST(DIBits, RestoreDCGivesBackTheClipRectangle)
{
    QImage canvas(40, 40, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        CDC dc;
        ASSERT_TRUE(AttachDevice(dc, &canvas));
        const int saved = dc.SaveDC();
        dc.IntersectClipRect(0, 0, 10, 10);
        dc.RestoreDC(saved);
        // A clip made after the restore is not cut by the one before it.
        const int again = dc.SaveDC();
        // If the first clip were still in force, the areas 0 to 10 and 20 to 40 would share
        // nothing and the black fill would paint no pixel.
        dc.IntersectClipRect(20, 20, 40, 40);
        dc.PatBlt(0, 0, 40, 40, BLACKNESS);
        dc.RestoreDC(again);
    }
    // The fill covers the whole canvas, so only the second clip keeps this pixel white.
    EXPECT_EQ(canvas.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(30, 30), qRgb(0, 0, 0));
}
