// Drawing an image on a device context: whole, part, stretched and
// transparent, through the device bitmap kept for transparent drawing.
#include "scene/dib.h"
#include "scene/dibpalette.h"
#include "scene/maskedbitmap.h"
#include "platform/draw/dc.h"

#include <algorithm>
#include <cstring>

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

// The screen's copy of an 8-bit image: its pixels in 32 bits, in the colours
// they were made with, and the part of the image changed since (top-down).
// It stays selected into its own device context, so that a paint does not
// prepare the whole copy again; the pixels written carry the opaque fourth
// byte that selecting gives them.
struct CDibScreenCopy {
    CBitmap bitmap;
    CDC dc;
    DWORD* pBits = nullptr;
    DWORD colors[256];
    RECT stale{0, 0, 0, 0};
};

void CDibScreenCopyFree::operator()(CDibScreenCopy* p) const { delete p; }

void CDIB::PixelsChanged(const RECT* rect)
{
    if (!m_pScreen)
        return;
    RECT& stale = m_pScreen->stale;
    const RECT all{0, 0, CDIB::GetWidth(), CDIB::GetHeight()};
    const RECT r = rect ? *rect : all;
    if (r.left >= r.right || r.top >= r.bottom)
        return;
    stale = stale.left >= stale.right || stale.top >= stale.bottom
                ? r
                : RECT{std::min(stale.left, r.left), std::min(stale.top, r.top), std::max(stale.right, r.right),
                       std::max(stale.bottom, r.bottom)};
}

namespace {
void Blit(CDC* dc, const RECT& dest, CDC* from, const RECT& src)
{
    dc->SetStretchBltMode(COLORONCOLOR);
    dc->StretchBlt(dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, from, src.left, src.top,
                   src.right - src.left, src.bottom - src.top, SRCCOPY);
}
}  // namespace

void CDIB::StretchDraw(CDC* dc, const RECT& dest, const RECT& src)
{
    if (!dc)
        return;
    const LONG w = CDIB::GetWidth(), h = GetHeader()->biHeight;
    if (HasEightBitPixels() && w > 0 && h > 0) {
        DWORD colors[256];
        for (int i = 0; i < 256; ++i) {
            BYTE r, g, b;
            ColorOf(i, r, g, b);
            colors[i] = 0xFF000000u | DWORD(r) << 16 | DWORD(g) << 8 | b;
        }
        if (!m_pScreen || std::memcmp(colors, m_pScreen->colors, sizeof colors) != 0) {
            std::unique_ptr<CDibScreenCopy, CDibScreenCopyFree> copy(new CDibScreenCopy);
            BITMAPINFO info{};
            info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
            void* pBits = nullptr;
            if (!copy->bitmap.CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pBits))
                return;
            copy->pBits = static_cast<DWORD*>(pBits);
            copy->dc.CreateCompatibleDC(dc);
            copy->dc.SelectObject(&copy->bitmap);
            std::memcpy(copy->colors, colors, sizeof colors);
            copy->stale = RECT{0, 0, w, h};
            m_pScreen = std::move(copy);
        }
        RECT& stale = m_pScreen->stale;
        stale = RECT{std::max<LONG>(stale.left, 0), std::max<LONG>(stale.top, 0), std::min(stale.right, w),
                     std::min(stale.bottom, h)};
        for (LONG y = stale.top; y < stale.bottom && stale.left < stale.right; ++y) {
            const BYTE* s = PixelAt(stale.left, y);
            DWORD* d = m_pScreen->pBits + size_t(y) * size_t(w) + size_t(stale.left);
            for (LONG x = 0; x < stale.right - stale.left; ++x)
                d[x] = m_pScreen->colors[s[x]];
        }
        stale = RECT{0, 0, 0, 0};
        Blit(dc, dest, &m_pScreen->dc, src);
        return;
    }
    CBitmap made;
    if (!CreateDeviceBitmap(dc, &made))
        return;
    CDC mem;
    mem.CreateCompatibleDC(dc);
    CBitmap* old = mem.SelectObject(&made);
    Blit(dc, dest, &mem, src);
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

int CDIB::DrawPartTransparent(CDC* dc, const RECT& dest, const RECT& src, CDIBPalette*)
{
    if (!dc)
        return 0;
    const int sw = src.right - src.left, sh = src.bottom - src.top;
    if (m_nTransparent != -1 && m_pCache) {
        CreateDeviceBitmap(dc, m_pCache.get());
        // Source rows count from the bottom; the device copy is top-down.
        const int top = GetHeader()->biHeight - sh - src.top;
        m_pCache->DrawMasked(dc, dest, RECT{src.left, top, src.left + sw, top + sh},
                             PALETTEINDEX(WORD(m_nTransparent)));
        return sh;
    }
    return CDIB::DrawPart(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, src.left, src.top,
                          sw, sh);
}
