// The pictures the scene view generates: news monitor screens and title
// panels, world clock faces and library books.
#include "scene/apppalette.h"
#include "scene/dibpalette.h"
#include "scene/orvixsprite.h"
#include "scene/rgbcanvas.h"
#include "resources/bitmaps.h"

#include <algorithm>
#include <ctime>
#include <vector>

namespace {
// Bold Liberation Sans of the given character height; an escapement turns it.
void CreateSceneFont(CFont& font, int pixelHeight, int escapement = 0)
{
    // The negative height asks for character height instead of cell height. Angles are in tenths
    // of a degree, and the second one turns the glyphs along with the line.
    font.CreateFont(-pixelHeight, 0, escapement, escapement, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Liberation Sans");
}

// COLORREF keeps red in its lowest byte, the canvas keeps blue there: RGB(255, 0, 0) is 0x0000FF
// as a COLORREF and 0xFF0000 here.
constexpr DWORD Rgb32(COLORREF c) { return (DWORD(GetRValue(c)) << 16) | (DWORD(GetGValue(c)) << 8) | GetBValue(c); }

// Four-way surface fill: the region of the seed's colour takes the new one.
void FloodFill(CRgbCanvas& canvas, int x0, int y0, DWORD color)
{
    const int w = canvas.GetWidth(), h = canvas.GetHeight();
    DWORD* bits = canvas.GetBits();
    auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h; };
    if (!bits || !inside(x0, y0))
        return;
    auto at = [&](int x, int y) -> DWORD& { return bits[size_t(y) * size_t(w) + size_t(x)]; };
    const DWORD seed = at(x0, y0);
    // Without this return the loop would never end, since a filled pixel would still match the
    // seed colour and be pushed again.
    if (seed == color)
        return;
    // An explicit stack replaces recursion, which could run very deep on a large area. Neighbours
    // are pushed unchecked, some more than once; the test after each pop drops those outside the
    // canvas or already filled.
    std::vector<POINT> stack{{x0, y0}};
    while (!stack.empty()) {
        const POINT p = stack.back();
        stack.pop_back();
        if (!inside(p.x, p.y) || at(p.x, p.y) != seed)
            continue;
        at(p.x, p.y) = color;
        stack.push_back({p.x + 1, p.y});
        stack.push_back({p.x - 1, p.y});
        stack.push_back({p.x, p.y + 1});
        stack.push_back({p.x, p.y - 1});
    }
}
}

void COrvixSprite::SetImageFromRgb(const DWORD* pixels, int w, int h, const CDIBPalette* palette)
{
    if (!Create(w, h))
        return;
    RGBQUAD* table = GetColorTable();
    PALETTEENTRY entries[256];
    if (palette && palette->IsValid()) {
        // The colour table has 256 entries, so a shorter palette is filled up with black.
        for (int i = 0; i < 256; ++i)
            entries[i] = i < palette->GetEntryCount() ? palette->Entry(i) : PALETTEENTRY{0, 0, 0, 0};
    } else {
        GetStandardPaletteEntries(entries);
    }
    for (int i = 0; i < 256; ++i)
        table[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
    if (pixels)
        SetPixelsFromRgb(pixels, w, h);
    // The cell size follows from the column and row counts set beforehand: a 120-pixel image with
    // 4 columns has cells 30 wide. A count of zero is treated as one to avoid dividing by zero.
    m_nCellWidth = w / std::max(1, m_nColumns);
    m_nCellHeight = h / std::max(1, m_nRows);
}

void CTextSprite::DrawTitle(int width, int height, const CString& text)
{
    CRgbCanvas canvas(width, height);
    if (DWORD* bits = canvas.GetBits())
        std::fill(bits, bits + size_t(width) * size_t(height), Rgb32(RGB(255, 0, 0)));
    if (!text.IsEmpty()) {
        if (CDC* dc = canvas.BeginDraw()) {
            CFont font;
            CreateSceneFont(font, IsSmallScene() ? 12 : 14);
            CFont* oldFont = dc->SelectObject(&font);
            dc->SetTextColor(RGB(0, 0, 0));
            dc->SetBkMode(TRANSPARENT);
            // The top three rows stay plain red: both the clip and the text box start at row 3.
            dc->IntersectClipRect(0, 3, width, height);
            CRect box(0, 3, width, height);
            dc->DrawText(text, &box, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
            // The old font goes back in before the local one is destroyed, because a font should
            // not be deleted while selected into a device context.
            dc->SelectObject(oldFont);
            canvas.EndDraw();
        }
    }
    SetImageFromRgb(canvas.GetBits(), width, height, nullptr);
}

void COrvixSprite::DrawMonitorPicture(const CDIB* picture, int marginX, int marginY, const CDIB* paletteImage)
{
    if (!picture || picture->GetWidth() <= 0 || picture->GetHeight() <= 0)
        return;
    const int w = CDIB::GetWidth(), h = CDIB::GetHeight();
    // The target sits one row higher than the margin says: a 100 by 80 sprite with margins of 10
    // gives columns 10 to 89 and rows 9 to 69. With a top margin of 0 it starts at -1, which is
    // why the loops clamp to the sprite.
    const CRect target(marginX, marginY - 1, w - marginX, h - marginY);
    if (target.Width() <= 0 || target.Height() <= 0)
        return;
    // Colour on colour: every target pixel takes the nearest source pixel.
    BYTE map[256];
    // Matching the picture's 256 colours once up front leaves a single table lookup for each
    // pixel.
    for (int i = 0; i < 256; ++i) {
        const RGBQUAD& c = picture->GetColorTable()[i];
        map[i] = BYTE(NearestColorIndex(RGB(c.rgbRed, c.rgbGreen, c.rgbBlue)));
    }
    const int sw = picture->GetWidth(), sh = picture->GetHeight();
    for (int y = std::max(0, int(target.top)); y <= std::min(h - 1, int(target.bottom) - 1); ++y) {
        // With 122 source rows, 61 target rows and a top of 9, row 10 reads source row 1 * 122 /
        // 61 = 2. The product is formed in 64 bits so that large pictures cannot overflow it.
        const int sy = int(int64_t(y - target.top) * sh / target.Height());
        BYTE* row = PixelAt(0, y);
        const BYTE* src = picture->PixelAt(0, sy);
        if (!row || !src)
            continue;
        for (int x = std::max(0, int(target.left)); x <= std::min(w - 1, int(target.right) - 1); ++x)
            row[x] = map[src[int(int64_t(x - target.left) * sw / target.Width())]];
    }
    if (paletteImage)
        MapToPalette(nullptr, paletteImage);
}

void CClockSprite::Setup(POINT position, const CDIBPalette* palette)
{
    LoadFromResource(IsSmallScene() ? IDB_CLOCK_FACE_SMALL : IDB_CLOCK_FACE);
    m_nCellHeight = CDIB::GetHeight() / std::max(1, m_nRows);
    m_nCellWidth = CDIB::GetWidth() / std::max(1, m_nColumns);
    SetTransparentIndex(0);
    SetPosition(position.x, position.y);
    if (palette)
        MapToPalette(palette, nullptr);
    // No real hour or minute is -1, so the last time recorded differs from whatever is set next.
    m_nLastHours = m_nLastMinutes = -1;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    SetTime(local.tm_hour, local.tm_min);
}

void CClockSprite::SetTime(int hours, int minutes)
{
    m_nHours = hours;
    m_nMinutes = minutes;
    m_nLastHours = m_nLastMinutes = -1;
}

BOOL CLibrarySprite::DrawBook(int width, int height, const CString& title, COLORREF color, const CDIBPalette* palette)
{
    const bool reduced = IsSmallScene();
    CRgbCanvas canvas(width, height);
    CDIB book;
    if (canvas.GetBits() && book.LoadFromResource(reduced ? 488 : 353)) {
        // The cover from the top-left corner, as far as both reach.
        const int bw = book.CDIB::GetWidth(), bh = book.CDIB::GetHeight();
        std::vector<DWORD> cover(size_t(bw) * size_t(bh));
        book.GetRgbPixels(cover.data(), bw, bh);
        // Copied row by row because cover and canvas may differ in width; the smaller size wins in
        // each direction, and the rest of the canvas is left as it was.
        for (int y = 0; y < std::min(bh, height); ++y)
            std::copy_n(cover.data() + size_t(y) * size_t(bw), std::min(bw, width),
                        canvas.GetBits() + size_t(y) * size_t(width));
    }
    // The area connected to pixel 4,4 and of the same colour takes the book's colour; differently
    // coloured parts of the cover stay. A canvas that does not reach that pixel is not filled.
    FloodFill(canvas, 4, 4, Rgb32(color));
    if (!title.IsEmpty()) {
        if (CDC* dc = canvas.BeginDraw()) {
            const int left = reduced ? 1 : 5, top = reduced ? 3 : 8;
            const int right = width - 5 - 1, bottom = height - 8 + 2;
            dc->IntersectClipRect(left, top, right, bottom);
            // Turned to run down the spine; the text's top faces right.
            CFont font;
            // 2700 is 270 degrees counter-clockwise, so the line runs downwards.
            CreateSceneFont(font, reduced ? 10 : 12, 2700);
            CFont* oldFont = dc->SelectObject(&font);
            // The complement of the cover colour: 200,30,0 gives 55,225,255.
            dc->SetTextColor(RGB(255 - GetRValue(color), 255 - GetGValue(color), 255 - GetBValue(color)));
            dc->SetBkMode(TRANSPARENT);
            // The anchor is the text's own top-left corner, which after the turn lies at the upper
            // right; the letters extend left from there and the line runs down.
            dc->TextOut(right, top, title);
            dc->SelectObject(oldFont);
            canvas.EndDraw();
        }
    }
    SetImageFromRgb(canvas.GetBits(), width, height, palette);
    if (palette)
        MapToPalette(palette, nullptr);
    return TRUE;
}
