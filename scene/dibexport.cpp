// The image outside the program: hexadecimal text, the clipboard, and the
// form Qt shows.
#include "scene/dib.h"
#include "platform/base/str.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <cstring>
#include <string>

void CDIB::AppendHex(CString& text) const
{
    static const char digits[] = "0123456789abcdef";
    std::string hex(2 * m_nBlockSize, '0');
    for (size_t i = 0; i < m_nBlockSize; ++i) {
        const BYTE b = m_pBlock[i];
        hex[2 * i] = digits[b >> 4];
        hex[2 * i + 1] = digits[b & 15];
    }
    text += hex.c_str();
}

void CDIB::CopyToClipboard(CWnd*) const
{
    QClipboard* clip = QGuiApplication::clipboard();
    if (!clip)
        return;
    // A whole BMP file is the portable form of the packed image here.
    QByteArray bmp;
    BITMAPFILEHEADER fh{};
    fh.bfType = DIB_FILE_TYPE;
    fh.bfSize = DWORD(m_nBlockSize + 14);
    fh.bfOffBits = DIB_FILE_BITS_OFFSET;
    bmp.append(reinterpret_cast<const char*>(&fh), sizeof fh);
    bmp.append(reinterpret_cast<const char*>(m_pBlock.get()), qsizetype(m_nBlockSize));
    auto* data = new QMimeData;
    data->setData("image/bmp", bmp);
    data->setImageData(ToQImage());
    clip->setMimeData(data);
}

QImage CDIB::ToQImage(bool transparent) const
{
    const LONG w = GetHeader()->biWidth, h = GetHeader()->biHeight;
    const int bits = GetHeader()->biBitCount;
    QImage img(w, h, QImage::Format_Indexed8);
    if (img.isNull())
        return img;
    QList<QRgb> colors(256);
    for (int i = 0; i < 256; ++i) {
        BYTE r, g, b;
        ColorOf(i, r, g, b);
        colors[i] = qRgb(r, g, b);
    }
    if (transparent && m_nTransparent >= 0 && m_nTransparent < 256)
        colors[m_nTransparent] = qRgba(0, 0, 0, 0);
    img.setColorTable(colors);
    const int stride = GetStride();
    for (LONG y = 0; y < h; ++y) {
        const BYTE* src = m_pBits + size_t(h - 1 - y) * size_t(stride);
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
