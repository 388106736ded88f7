// A CDIB as a Qt image, for tests and tools that look at or save its
// pixels: top-down, with the colours of the table (palette indices resolved
// through the application palette); the transparent index clear when asked.
#pragma once
#include "scene/dib.h"

#include <QImage>
#include <QList>
#include <cstring>

inline QImage DibToQImage(const CDIB& dib, bool transparent = false)
{
    const LONG w = dib.GetHeader()->biWidth, h = dib.GetHeader()->biHeight;
    const int bits = dib.GetHeader()->biBitCount;
    QImage img(w, h, QImage::Format_Indexed8);
    if (img.isNull() || (bits != 1 && bits != 4 && bits != 8))
        return img;
    QList<QRgb> colors(256);
    for (int i = 0; i < 256; ++i) {
        BYTE r, g, b;
        dib.ColorOf(i, r, g, b);
        colors[i] = qRgb(r, g, b);
    }
    const int t = dib.GetTransparentIndex();
    if (transparent && t >= 0 && t < 256)
        colors[t] = qRgba(0, 0, 0, 0);
    img.setColorTable(colors);
    const int stride = dib.GetStride();
    for (LONG y = 0; y < h; ++y) {
        const BYTE* src = dib.GetBits() + size_t(h - 1 - y) * size_t(stride);
        uchar* dst = img.scanLine(y);
        if (bits == 8) {
            std::memcpy(dst, src, size_t(w));
        } else {
            const int perByte = 8 / bits, mask = (1 << bits) - 1;
            for (LONG x = 0; x < w; ++x)
                dst[x] = uchar((src[x / perByte] >> ((perByte - 1 - x % perByte) * bits)) & mask);
        }
    }
    return img;
}
