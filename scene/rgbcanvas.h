// A true-colour picture drawn on through a device context and read back
// pixel by pixel: a 32-bit DIB section, rows top-down, each pixel
// 0x??RRGGBB (the top byte is not the picture's).
#pragma once
#include "platform/base/wintypes.h"
#include "platform/draw/dc.h"

class CRgbCanvas {
public:
    // All black; without pixels when the size is empty or too large.
    CRgbCanvas(int width, int height);
    ~CRgbCanvas();
    CRgbCanvas(const CRgbCanvas&) = delete;
    CRgbCanvas& operator=(const CRgbCanvas&) = delete;

    DWORD* GetBits() { return m_pBits; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }

    // A device context on the pixels; EndDraw before they are read again.
    // Null without pixels.
    CDC* BeginDraw();
    void EndDraw();

private:
    CBitmap m_bitmap;
    CDC m_dc;
    CBitmap* m_pOldBitmap = nullptr;
    bool m_bDrawing = false;
    DWORD* m_pBits = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
