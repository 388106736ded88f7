// DIB sections: bitmaps over pixels the caller holds, and lines.
#include "platform/draw/dc_p.h"

#include "platform/draw/look_p.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <cstring>

BOOL CBitmap::CreateDIBSection(CDC*, const BITMAPINFO* pInfo, UINT nUsage, void** ppvBits)
{
    if (ppvBits)
        *ppvBits = nullptr;
    if (!pInfo || nUsage != DIB_RGB_COLORS)
        return FALSE;
    const BITMAPINFOHEADER& h = pInfo->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biBitCount != 32 || h.biCompression != BI_RGB || h.biWidth <= 0 ||
        h.biHeight >= 0 || h.biWidth > 0x7FFF || h.biHeight < -0x7FFF)
        return FALSE;
    const int w = h.biWidth, height = -h.biHeight;
    const size_t bytes = size_t(w) * size_t(height) * 4;
    auto bits = std::make_unique<BYTE[]>(bytes);
    std::memset(bits.get(), 0, bytes);
    // 0x??RRGGBB in memory order B, G, R, the fourth byte: Qt's RGB32.
    auto image = std::make_unique<QImage>(bits.get(), w, height, qsizetype(w) * 4, QImage::Format_RGB32);
    if (image->isNull())
        return FALSE;
    m_pData->pixmap.reset();
    m_pData->image = std::move(image);
    m_pData->sectionBits = std::move(bits);
    m_bValid = TRUE;
    if (ppvBits)
        *ppvBits = m_pData->sectionBits.get();
    return TRUE;
}

bool IsDibSection(const CBitmap& bitmap)
{
    const CBitmapData* d = bitmap.Impl();
    return d->image && d->sectionBits && d->image->constBits() == d->sectionBits.get();
}

QImage* PrepareDibSection(CBitmap& bitmap)
{
    // Qt takes RGB32 pixels as opaque: the fourth byte, which a DIB leaves
    // zero, is made 0xFF before anything is drawn.
    QImage* image = bitmap.Impl()->image.get();
    const qsizetype n = qsizetype(image->width()) * image->height();
    auto* pixels = reinterpret_cast<QRgb*>(bitmap.Impl()->sectionBits.get());
    for (qsizetype i = 0; i < n; ++i)
        pixels[i] |= 0xFF000000u;
    return image;
}

CPoint CDC::MoveTo(int x, int y)
{
    const CPoint old = m_pos;
    m_pos = CPoint(x, y);
    return old;
}

BOOL CDC::LineTo(int x, int y)
{
    if (m_pData->painter) {
        ApplyPen();
        m_pData->painter->drawLine(m_pos.x, m_pos.y, x, y);
    }
    m_pos = CPoint(x, y);
    return TRUE;
}
