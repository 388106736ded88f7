// Colour mapping: nearest colours, palettes and the application palette's
// indices.
#include "scene/dib.h"
#include "scene/apppalette.h"
#include "scene/dibpalette.h"
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <unordered_map>

// The table has two forms, told apart by m_nColorUsage: RGBQUADs, or 16-bit indices into the
// application palette. An index past that palette's entries gives black. Only the low byte of
// index counts, so 256 reads entry 0.
void CDIB::ColorOf(int index, BYTE& r, BYTE& g, BYTE& b) const
{
    if (m_nColorUsage == DIB_PAL_COLORS) {
        WORD pi = reinterpret_cast<const WORD*>(GetColorTable())[index & 0xFF];
        if (pi < ApplicationPalette.GetEntryCount()) {
            const PALETTEENTRY& e = ApplicationPalette.Entry(pi);
            r = e.peRed, g = e.peGreen, b = e.peBlue;
        } else {
            r = g = b = 0;
        }
        return;
    }
    const RGBQUAD& q = GetColorTable()[index & 0xFF];
    r = q.rgbRed, g = q.rgbGreen, b = q.rgbBlue;
}

// Picks the smallest squared distance in red, green and blue. The comparison is strict, so among
// equal colours the lowest index wins. The largest distance, 3 * 255 * 255 = 195075, fits an int
// easily. Entries beyond biClrUsed take part too.
int CDIB::NearestColorIndex(COLORREF color) const
{
    const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    int best = 0, bestDist = INT32_MAX;
    for (int i = 0; i < 256; ++i) {
        BYTE cr, cg, cb;
        ColorOf(i, cr, cg, cb);
        int d = (cr - r) * (cr - r) + (cg - g) * (cg - g) + (cb - b) * (cb - b);
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return best;
}

void CDIB::SetPixelsFromRgb(const DWORD* pixels, LONG width, LONG height)
{
    // Pictures hold few colours: each is looked up once. The whole image is
    // filled, not the cell a sprite reports as its size.
    std::unordered_map<DWORD, BYTE> nearest;
    const LONG w = std::min<LONG>(CDIB::GetWidth(), width), h = std::min<LONG>(CDIB::GetHeight(), height);
    for (LONG y = 0; y < h; ++y) {
        // Source rows are width pixels apart even when the image is narrower and only part of each
        // is used.
        const DWORD* src = pixels + size_t(y) * size_t(std::max<LONG>(width, 0));
        BYTE* row = PixelAt(0, y);
        // Null here means the image is not 8-bit; nothing has been written then.
        if (!row)
            return;
        for (LONG x = 0; x < w; ++x) {
            // The top byte is dropped so that pixels differing only there share one lookup. For
            // 0xFF8000 the shifts below give red 255, green 128, blue 0; RGB() then packs them in
            // COLORREF order, with red lowest.
            const DWORD c = src[x] & 0xFFFFFF;
            auto it = nearest.find(c);
            if (it == nearest.end())
                it = nearest.emplace(c, BYTE(NearestColorIndex(RGB(BYTE(c >> 16), BYTE(c >> 8), BYTE(c))))).first;
            row[x] = it->second;
        }
    }
}

// Output rows are width pixels apart; whatever lies outside the image is left untouched, as is the
// whole buffer for an unsupported depth.
void CDIB::GetRgbPixels(DWORD* pixels, LONG width, LONG height) const
{
    const int bits = GetBitCount();
    if (bits != 1 && bits != 4 && bits != 8)
        return;
    DWORD colors[256];
    for (int i = 0; i < 256; ++i) {
        BYTE r, g, b;
        ColorOf(i, r, g, b);
        colors[i] = (DWORD(r) << 16) | (DWORD(g) << 8) | b;
    }
    const LONG rows = GetHeader()->biHeight;
    const LONG w = std::min<LONG>(GetHeader()->biWidth, width), h = std::min<LONG>(rows, height);
    // Shallow pixels are packed from the high bits down. At 4 bits there are 2 per byte and the
    // mask is 15: x = 2 takes byte 1 shifted by 4, x = 3 takes byte 1 shifted by 0.
    const int perByte = 8 / bits, mask = (1 << bits) - 1;
    const size_t stride = size_t(GetStride());
    for (LONG y = 0; y < h; ++y) {
        const BYTE* src = m_pBits + size_t(rows - 1 - y) * stride;
        DWORD* dst = pixels + size_t(y) * size_t(width);
        for (LONG x = 0; x < w; ++x)
            dst[x] = colors[bits == 8 ? src[x] : (src[x / perByte] >> ((perByte - 1 - x % perByte) * bits)) & mask];
    }
}

namespace {
// Runs over the padding at the row ends as well, which is harmless, since the map has an entry for
// each byte value.
void RemapPixels(BYTE* bits, size_t n, const BYTE* map)
{
    for (size_t i = 0; i < n; ++i)
        bits[i] = map[bits[i]];
}
}

// Renumbers the pixels to palette indices and makes the palette the image's colour table. On a
// display without a palette, the reference image's table is used instead, and the result is TRUE
// even when there is no reference.
BOOL CDIB::MapToPalette(const CDIBPalette* palette, const CDIB* reference)
{
    if (!HasEightBitPixels())
        return FALSE;
    if (m_dwDisplayFlags & DisplayNoPalette) {
        if (reference)
            MapToColorTable(reference);
        return TRUE;
    }
    if (!palette || !palette->IsValid())
        return FALSE;
    // The map must be complete before the table is cleared, because ColorOf reads the old colours
    // from it.
    BYTE map[256];
    for (int i = 0; i < 256; ++i) {
        BYTE r, g, b;
        ColorOf(i, r, g, b);
        map[i] = BYTE(palette->GetNearestPaletteIndex(RGB(r, g, b)));
    }
    RemapPixels(m_pBits, GetImageSize(), map);
    RGBQUAD* table = GetColorTable();
    // Clearing first leaves black in the entries a short palette does not fill.
    std::memset(table, 0, DIB_COLOR_TABLE_SIZE);
    for (int i = 0; i < std::min(256, palette->GetEntryCount()); ++i) {
        const PALETTEENTRY& e = palette->Entry(i);
        table[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
    }
    m_nColorUsage = DIB_RGB_COLORS;
    GetHeader()->biClrUsed = 256;
    return TRUE;
}

BOOL CDIB::MapToColorTable(const CDIB* reference)
{
    if (!reference || !HasEightBitPixels())
        return FALSE;
    BYTE map[256];
    for (int i = 0; i < 256; ++i) {
        BYTE r, g, b;
        ColorOf(i, r, g, b);
        map[i] = BYTE(reference->NearestColorIndex(RGB(r, g, b)));
    }
    RemapPixels(m_pBits, GetImageSize(), map);
    RGBQUAD* table = GetColorTable();
    for (int i = 0; i < 256; ++i) {
        BYTE r, g, b;
        // Read through ColorOf, so a reference that holds palette indices still yields real
        // colours here.
        reference->ColorOf(i, r, g, b);
        table[i] = RGBQUAD{b, g, r, 0};
    }
    m_nColorUsage = DIB_RGB_COLORS;
    GetHeader()->biClrUsed = 256;
    return TRUE;
}

// Replaces the colour table but leaves the pixels with their old numbers; map, if given, tells the
// caller how to translate them. PrepareDither copies the old colours, so it has to run before this
// when DitherRows is to do the translation.
BOOL CDIB::MapColorTableToPalette(const CDIBPalette* palette, BYTE* map)
{
    if ((m_dwDisplayFlags & DisplayNoPalette) || !palette || !palette->IsValid())
        return FALSE;
    if (map) {
        for (int i = 0; i < 256; ++i) {
            BYTE r, g, b;
            ColorOf(i, r, g, b);
            map[i] = BYTE(palette->GetNearestPaletteIndex(RGB(r, g, b)));
        }
    }
    // Both numbers are kept: DitherRows recognises transparent pixels by the old index and writes
    // the new one.
    if (m_nTransparent != -1) {
        m_nUnmappedTransparent = m_nTransparent;
        BYTE r, g, b;
        ColorOf(m_nTransparent, r, g, b);
        m_nTransparent = int(palette->GetNearestPaletteIndex(RGB(r, g, b)));
    }
    RGBQUAD* table = GetColorTable();
    std::memset(table, 0, DIB_COLOR_TABLE_SIZE);
    for (int i = 0; i < std::min(256, palette->GetEntryCount()); ++i) {
        const PALETTEENTRY& e = palette->Entry(i);
        table[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
    }
    m_nColorUsage = DIB_RGB_COLORS;
    GetHeader()->biClrUsed = 256;
    return TRUE;
}

// Overwrites the start of the colour table with 256 words, entry i naming palette entry i. The RGB
// colours there are lost, so the pixels must already be palette indices.
void CDIB::UsePaletteIndices()
{
    if (m_dwDisplayFlags & DisplayNoPalette)
        return;
    auto* words = reinterpret_cast<WORD*>(GetColorTable());
    for (int i = 0; i < 256; ++i)
        words[i] = WORD(i);
    m_nColorUsage = DIB_PAL_COLORS;
}
