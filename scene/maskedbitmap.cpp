/*
 * Copies part of a bitmap to a device context, skipping one colour.
 */
#include "scene/maskedbitmap.h"

void CMaskedBitmap::DrawMasked(CDC* dc, const RECT& dest, const RECT& src, COLORREF transparent)
{
    if (!dc || !IsValid())
        return;
    CDC mem;
    mem.CreateCompatibleDC(dc);
    CBitmap* old = mem.SelectObject(this);
    dc->TransparentBlt(dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, &mem, src.left, src.top,
                       src.right - src.left, src.bottom - src.top, transparent);
    // Putting the old bitmap back releases this one before mem goes away.
    mem.SelectObject(old);
}
