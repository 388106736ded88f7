/*
 * Wraps a 32-bit DIB section in a memory device context, so that GDI drawing and direct pixel
 * access share one buffer.
 */
#include "scene/rgbcanvas.h"

CRgbCanvas::CRgbCanvas(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    if (!m_bitmap.CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits))
        return;
    m_pBits = static_cast<DWORD*>(bits);
    m_nWidth = width;
    m_nHeight = height;
}

CRgbCanvas::~CRgbCanvas() { EndDraw(); }

CDC* CRgbCanvas::BeginDraw()
{
    if (!m_pBits)
        return nullptr;
    // A repeated call must not select the bitmap again, or m_pOldBitmap would hold the canvas's
    // own bitmap and EndDraw could not release it.
    if (!m_bDrawing) {
        m_dc.CreateCompatibleDC(nullptr);
        m_pOldBitmap = m_dc.SelectObject(&m_bitmap);
        m_bDrawing = true;
    }
    return &m_dc;
}

void CRgbCanvas::EndDraw()
{
    if (!m_bDrawing)
        return;
    m_dc.SelectObject(m_pOldBitmap);
    m_bDrawing = false;
}
