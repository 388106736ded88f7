// Error-diffusion dithering of decoded rows to the application palette.
#include "scene/dib.h"
#include "scene/apppalette.h"
#include "scene/dibpalette.h"
#include <algorithm>
#include <cstring>
#include <new>

// Sets up what DitherRows needs: the palette split by channel, a copy of the image's present
// colours and the error rows. If an allocation fails, all of it is released and IsDithering stays
// false.
void CDIB::PrepareDither(const CDIBPalette* palette)
{
    if ((m_dwDisplayFlags & DisplayNoPalette) || !palette || !HasEightBitPixels())
        return;
    FreeDither();
    // Sized by the image, whatever cell a sprite reports as its size.
    m_nDitherWidth = CDIB::GetWidth();
    m_nDitherHeight = CDIB::GetHeight();
    m_nPlaneLength = 256;
    // Three planes of 256 bytes: red at 0, green at 256, blue at 512.
    m_pDitherPlanes = NewDibBlock(768);
    m_pDitherColors = NewDibBlock(DIB_COLOR_TABLE_SIZE);
    // Each channel has one spare cell at either end, so the neighbours of the first and last pixel
    // can be written. The closing parentheses zero the array.
    m_pDitherErrors.reset(new (std::nothrow) int32_t[3 * size_t(m_nDitherWidth + 2)]());
    if (!m_pDitherPlanes || !m_pDitherColors || !m_pDitherErrors) {
        FreeDither();
        return;
    }
    for (int i = 0; i < std::min(256, palette->GetEntryCount()); ++i) {
        const PALETTEENTRY& e = palette->Entry(i);
        m_pDitherPlanes[i] = e.peRed;
        m_pDitherPlanes[256 + i] = e.peGreen;
        m_pDitherPlanes[512 + i] = e.peBlue;
    }
    // Copied because the colour table may be replaced while rows still hold the old indices.
    for (int i = 0; i < 256; ++i) {
        BYTE r, g, b;
        ColorOf(i, r, g, b);
        m_pDitherColors[i * 4] = b;
        m_pDitherColors[i * 4 + 1] = g;
        m_pDitherColors[i * 4 + 2] = r;
    }
    m_bDithering = 1;
}

// Replaces old colour indices with palette indices in place. Errors carry over from call to call,
// so rows should come from the top down, and each just once, since a second pass would misread the
// new indices as old ones.
void CDIB::DitherRows(int firstRow, int count)
{
    if (!m_bDithering || (m_dwDisplayFlags & DisplayNoPalette) || firstRow < 0 || firstRow >= m_nDitherHeight)
        return;
    // The image must still have the size dithering was prepared for.
    if (CDIB::GetWidth() != m_nDitherWidth || CDIB::GetHeight() != m_nDitherHeight || !HasEightBitPixels())
        return;
    const int w = m_nDitherWidth;
    // Added in 64 bits so a large count cannot overflow.
    const int last = int(std::min<int64_t>(int64_t(firstRow) + count, m_nDitherHeight));
    // One array serves two rows: cells ahead of the current pixel hold errors from the row above,
    // cells behind it collect them for the row below.
    int32_t* err[3];
    for (int c = 0; c < 3; ++c)
        err[c] = m_pDitherErrors.get() + size_t(c) * size_t(w + 2) + 1;  // index -1..w
    const BYTE* planes[3] = {m_pDitherPlanes.get(), m_pDitherPlanes.get() + 256, m_pDitherPlanes.get() + 512};
    static const int srcOffset[3] = {2, 1, 0};  // red, green, blue inside blue-green-red-0
    for (int r = firstRow; r < last; ++r) {
        BYTE* row = PixelAt(0, r);
        int32_t carry[3];
        for (int c = 0; c < 3; ++c) {
            carry[c] = err[c][0];
            err[c][0] = 0;
        }
        for (int j = 0; j < w; ++j) {
            const int v = row[j];
            // Without a transparent colour this index is -1 and matches no pixel. A transparent
            // pixel drops the error that reached it and picks up the stored error for its right
            // neighbour.
            if (v == m_nUnmappedTransparent) {
                row[j] = BYTE(m_nTransparent);
                if (j < w - 1)
                    for (int c = 0; c < 3; ++c) {
                        carry[c] = err[c][j + 1];
                        err[c][j + 1] = 0;
                    }
                continue;
            }
            int x[3];
            // Clamped to keep the lookup in range: 250 with a carry of 20 becomes 255.
            for (int c = 0; c < 3; ++c)
                x[c] = std::clamp(int(m_pDitherColors[v * 4 + srcOffset[c]]) + carry[c], 0, 255);
            const BYTE n = NearestColorTable[ColorTableIndex(x[0], x[1], x[2])];
            row[j] = n;
            for (int c = 0; c < 3; ++c) {
                const int e = x[c] - planes[c][n];
                const int h = e >> 1, k = e - h, d = (3 * h) >> 8;
                err[c][j - 1] += d;
                err[c][j] += h - d;
                carry[c] = err[c][j + 1] + k - (k >> 8);
                err[c][j + 1] = k >> 8;
            }
        }
    }
}

void CDIB::FreeDither()
{
    // PrepareDither allocates nothing under this flag, so there is nothing to release.
    if (m_dwDisplayFlags & DisplayNoPalette)
        return;
    m_pDitherPlanes.reset();
    m_pDitherErrors.reset();
    m_pDitherColors.reset();
    m_bDithering = 0;
}
