// Drawing an image on a device context: whole, part, stretched and
// transparent, through the device bitmap kept for transparent drawing.
#include "scene/dib.h"
#include "scene/dibpalette.h"
#include "scene/maskedbitmap.h"
#include "platform/draw/dc.h"

namespace {
// The header and the 256 colours as they are drawn: palette indices are
// resolved through the application palette here, so the device context
// only ever sees RGB colours.
struct DrawInfo {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[256];
    const BITMAPINFO* Get() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};

void FillDrawInfo(const CDIB& dib, DrawInfo& info)
{
    info.bmiHeader = *dib.GetHeader();
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biClrUsed = 0;  // the whole table of the bit count
    for (int i = 0; i < 256; ++i) {
        BYTE r, g, b;
        dib.ColorOf(i, r, g, b);
        info.bmiColors[i] = RGBQUAD{b, g, r, 0};
    }
}
}  // namespace

int CDIB::DrawPart(CDC* dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh)
{
    if (!dc)
        return 0;
    // Source rectangles count rows from the bottom, as device-independent
    // bitmaps store them.
    DrawInfo info;
    FillDrawInfo(*this, info);
    dc->SetStretchBltMode(COLORONCOLOR);
    return dc->StretchDIBits(x, y, w, h, sx, sy, sw, sh, m_pBits, info.Get(), DIB_RGB_COLORS, SRCCOPY);
}

int CDIB::Draw(CDC* dc, int x, int y)
{
    const LONG w = GetHeader()->biWidth, h = GetHeader()->biHeight;
    return CDIB::DrawPart(dc, x, y, w, h, 0, 0, w, h);
}

CBitmap* CDIB::CreateDeviceBitmap(CDC* dc, CBitmap* bitmap) const
{
    DrawInfo info;
    FillDrawInfo(*this, info);
    std::unique_ptr<CBitmap> made;
    if (!bitmap) {
        made = std::make_unique<CBitmap>();
        bitmap = made.get();
    }
    if (!bitmap->CreateDIBitmap(dc, &info.bmiHeader, CBM_INIT, m_pBits, info.Get(), DIB_RGB_COLORS))
        return nullptr;
    made.release();
    return bitmap;
}

void CDIB::StretchDraw(CDC* dc, const RECT& dest, const RECT& src)
{
    if (!dc)
        return;
    CBitmap bitmap;
    if (!CreateDeviceBitmap(dc, &bitmap))
        return;
    CDC mem;
    mem.CreateCompatibleDC(dc);
    CBitmap* old = mem.SelectObject(&bitmap);
    dc->SetStretchBltMode(COLORONCOLOR);
    dc->StretchBlt(dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, &mem, src.left, src.top,
                   src.right - src.left, src.bottom - src.top, SRCCOPY);
    mem.SelectObject(old);
}

void CDIB::CacheDeviceBitmap()
{
    if (m_nTransparent == -1 || m_pCache)
        return;
    m_pCache = std::make_unique<CMaskedBitmap>();
    CreateDeviceBitmap(nullptr, m_pCache.get());
    m_pCachePalette = std::make_unique<CDIBPalette>();
    m_pCachePalette->CreateFromDIB(this);
}

void CDIB::FreeDeviceBitmap()
{
    m_pCache.reset();
    m_pCachePalette.reset();
}

void CDIB::DrawTransparent(CDC* dc, int x, int y, int w, int h, CDIBPalette*)
{
    if (!dc)
        return;
    const LONG iw = GetHeader()->biWidth, ih = GetHeader()->biHeight;
    if (m_nTransparent == -1 || dc->IsPrinting()) {
        CDIB::DrawPart(dc, x, y, w, h, 0, 0, iw, ih);
        return;
    }
    const bool made = !m_pCache;
    CacheDeviceBitmap();
    // The cache follows the current pixels.
    CreateDeviceBitmap(dc, m_pCache.get());
    m_pCache->DrawMasked(dc, RECT{x, y, x + w, y + h}, RECT{0, 0, iw, ih}, PALETTEINDEX(WORD(m_nTransparent)));
    if (made)
        FreeDeviceBitmap();
}
