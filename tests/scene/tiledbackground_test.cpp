/*
 * Checks that a small bitmap is repeated across a window from a scrolled origin, and that a splash
 * window shows a bitmap taken from resources. Tiles get a different colour for each pixel, so a
 * single canvas pixel tells which part of the tile was painted there. Painting goes into a QImage
 * attached to a device context, and resource loading is answered by a callback that the test
 * supplies.
 */
#include "scene/apppalette.h"
#include "scene/dib.h"
#include "scene/splashwnd.h"
#include "scene/tiledbackground.h"
#include "platform/draw/dc_p.h"
#include "platform/ui/screen.h"
#include "platform/ui/wnd.h"
#include "platform/ui/wnd_p.h"
#include "support/dibresources.h"
#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace {

// A w x h tile whose pixel (x, y) has colour index 1 + y * w + x, coloured
// (index * 10, 0, 0).
CDIB* MakeTile(int w, int h)
{
    // The index is stored in a byte, so colours are distinct only for small tiles such as 3 x 2 or
    // 5 x 4. The 64 x 64 tile is used for its size alone. RGBQUAD lists blue, green, red, which
    // makes the third value red.
    auto* tile = new CDIB;
    tile->Create(w, h);
    for (int i = 0; i < 256; ++i)
        tile->GetColorTable()[i] = RGBQUAD{0, 0, BYTE(i * 10), 0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *tile->PixelAt(x, y) = BYTE(1 + y * w + x);
    return tile;
}

QByteArray AsBmp(const CDIB& dib)
{
    QByteArray bmp;
    // The block holds the info header, colours and pixels, so the 14-byte file header is all that
    // is missing for a complete bitmap file.
    BITMAPFILEHEADER fh{DIB_FILE_TYPE, DWORD(dib.GetBlockSize() + 14), 0, 0, DIB_FILE_BITS_OFFSET};
    bmp.append(reinterpret_cast<const char*>(&fh), 14);
    bmp.append(reinterpret_cast<const char*>(dib.GetBlock()), qsizetype(dib.GetBlockSize()));
    return bmp;
}

}  // namespace

TEST(TiledBackgroundTest, OriginArithmetic)
{
    CTiledBackground bg(nullptr, 0);
    bg.SetBitmap(MakeTile(64, 64), TRUE);
    bg.SetScrollOffset(-130, 0);
    // The origin is reduced by the tile size with its sign kept: -130 leaves -2 after two tiles of
    // 64.
    EXPECT_EQ(bg.GetOrigin().x, -2);
    bg.SetScrollOffset(12, 30);
    // Offsets add up: -2 + 12 = 10. The first tile then starts one tile earlier, at 10 - 64 = -54
    // and 30 - 64 = -34, so that no gap is left at the top and left edges.
    EXPECT_EQ(bg.GetOrigin().x, 10);
    EXPECT_EQ(bg.GetTileOrigin().x, -54);
    EXPECT_EQ(bg.GetTileOrigin().y, -34);
    bg.SetBitmap(nullptr, FALSE);
    bg.SetScrollOffset(1000, 0);  // no tile: no reduction, no division
    EXPECT_EQ(bg.GetOrigin().x, 1010);
}

namespace {
class COwnerWnd : public CWnd {
public:
    // A pop-up without a border has a client area of the full 11 x 7, the same as the canvas.
    COwnerWnd() { CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP, 0, 0, 11, 7, nullptr, 0); }
};
}  // namespace

TEST(TiledBackgroundTest, PaintsTilesFromTheScrolledOrigin)
{
    COwnerWnd owner;
    CTiledBackground bg(&owner, 0);
    bg.SetBitmap(MakeTile(3, 2), TRUE);
    bg.SetScrollOffset(1, 1);  // first tile at (-2, -1)
    QImage canvas(11, 7, QImage::Format_RGB32);
    // Tile colours contain only red, so any green left over marks a pixel that was not painted.
    canvas.fill(Qt::green);
    {
        CDC dc;
        ASSERT_TRUE(AttachDevice(dc, &canvas));
        ASSERT_TRUE(bg.Paint(&dc, nullptr));
    }
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 11; ++x) {
            // Canvas (0, 0) falls on tile pixel (2, 1), which has index 1 + 3 + 2 = 6 and
            // therefore red 60.
            const int tx = (x + 2) % 3, ty = (y + 1) % 2;
            ASSERT_EQ(canvas.pixel(x, y), qRgb((1 + ty * 3 + tx) * 10, 0, 0)) << x << "," << y;
        }
    // Only the given rectangle is painted.
    canvas.fill(Qt::green);
    // Covers x 4 to 5 and y 3 to 4. Tiles keep their place from the scrolled origin and do not
    // restart at this corner: (5, 4) is tile pixel (1, 1), red 50.
    RECT part{4, 3, 6, 5};
    {
        CDC dc;
        ASSERT_TRUE(AttachDevice(dc, &canvas));
        ASSERT_TRUE(bg.Paint(&dc, &part));
    }
    EXPECT_EQ(canvas.pixel(3, 3), qRgb(0, 255, 0));
    EXPECT_EQ(canvas.pixel(6, 3), qRgb(0, 255, 0));
    EXPECT_EQ(canvas.pixel(4, 3), qRgb((1 + 0 * 3 + 0) * 10, 0, 0));
    EXPECT_EQ(canvas.pixel(5, 4), qRgb((1 + 1 * 3 + 1) * 10, 0, 0));

    CTiledBackground none(&owner, 0);
    CDC dc;
    ASSERT_TRUE(AttachDevice(dc, &canvas));
    // Without a tile Paint draws nothing and returns false, so the caller can tell that the area
    // still needs filling.
    EXPECT_FALSE(none.Paint(&dc, nullptr));
}

TEST(TiledBackgroundTest, TileAndSplashFromResources)
{
    std::unique_ptr<CDIB> tile(MakeTile(5, 4));
    const QByteArray bmp = AsBmp(*tile);
    CTestDibResources dibs;
    // Background 300 and the splash picture, 148, get the same 5 x 4 bitmap; other numbers get no
    // bytes, which leaves the background without a tile.
    dibs.read = [&](UINT id) { return id == 148 || id == 300 ? bmp : QByteArray(); };
    CTiledBackground bg(nullptr, 300);
    ASSERT_NE(bg.GetBitmap(), nullptr);
    EXPECT_EQ(bg.GetBitmap()->GetWidth(), 5);
    CTiledBackground missing(nullptr, 301);
    EXPECT_EQ(missing.GetBitmap(), nullptr);

    CSplashWnd splash;
    ASSERT_TRUE(splash.Create());
    EXPECT_TRUE(splash.IsWindowVisible());
    CRect client;
    splash.GetClientRect(&client);
    // The window takes its client size from the picture.
    EXPECT_EQ(client.Size(), CSize(5, 4));
    // A frameless pop-up in the middle of the screen, painted by the window.
    QWidget* w = GetWidget(&splash);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(w->pos(), QPoint((GetSystemMetrics(SM_CXSCREEN) - 5) / 2, (GetSystemMetrics(SM_CYSCREEN) - 4) / 2));
    QImage shot = w->grab().toImage();
    // Pixel (2, 1) has index 1 + 5 + 2 = 8, so red is 80.
    EXPECT_EQ(shot.pixel(2, 1), qRgb((1 + 1 * 5 + 2) * 10, 0, 0));
    splash.OnPaletteIsChanging();
    EXPECT_FALSE(splash.IsWindowVisible());
    // Shown again so that losing the focus is tested as a second, separate way of hiding it.
    splash.ShowWindow(SW_SHOW);
    splash.SendMessage(WM_KILLFOCUS, 0, 0);
    EXPECT_FALSE(splash.IsWindowVisible());
    // Back to the embedded pictures, which hold no splash here.
    dibs.read = nullptr;
    CSplashWnd none;
    // Without a picture the window is not created, and Create reports that.
    EXPECT_FALSE(none.Create());
}
