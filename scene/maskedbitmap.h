// CMaskedBitmap: the device copy of an image kept for transparent drawing.
// Qt draws an indexed image whose transparent entry has alpha 0 directly, so
// the copy carries the transparency itself instead of a monochrome mask.
#pragma once
#include "platform/base/wintypes.h"
#include <QImage>

class QPainter;

class CMaskedBitmap {
public:
    // PALETTEINDEX(i) names colour index i as transparent; any other value
    // means no index is known.
    void SetBitmap(const QImage& image) { m_image = image; m_nWidth = m_nHeight = 0; }
    const QImage& GetBitmap() const { return m_image; }
    int GetWidth();
    int GetHeight();
    // Draws the source rectangle (top-down) into the destination, leaving the
    // pixels of the transparent colour index untouched.
    void DrawMasked(QPainter* dc, const RECT& dest, const RECT& src, COLORREF transparent);

private:
    QImage m_image;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
