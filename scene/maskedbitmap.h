// CMaskedBitmap: the device copy of an image kept for transparent drawing.
// The copy keeps the image's colour table, so the transparent colour index
// is known to the device context's transparent blit and no monochrome mask
// is needed.
#pragma once
#include "platform/draw/dc.h"

class CMaskedBitmap : public CBitmap {
public:
    int GetWidth() const { return GetSize().cx; }
    int GetHeight() const { return GetSize().cy; }
    // Draws the source rectangle (top-down) into the destination, leaving the
    // pixels of the transparent colour untouched; PALETTEINDEX(i) names
    // colour index i.
    void DrawMasked(CDC* dc, const RECT& dest, const RECT& src, COLORREF transparent);
};
