/*
 * Calculates with plain RECTs whose right and bottom edges lie outside, so one without positive
 * width and height is empty. CRect's intersection and union call the free functions with
 * themselves as destination; these work out the result before writing it, so dst may be one of the
 * inputs.
 */
#include "platform/base/geometry.h"

#include <algorithm>

void CRect::NormalizeRect()
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}

BOOL CRect::IntersectRect(const RECT* a, const RECT* b) { return ::IntersectRect(this, a, b); }
BOOL CRect::UnionRect(const RECT* a, const RECT* b) { return ::UnionRect(this, a, b); }

BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }

BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b)
{
    // {0,0,10,10} and {10,0,20,10} only touch: left and right both become 10, which is empty.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(a) || IsRectEmpty(b) || IsRectEmpty(&r)) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b)
{
    bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
    if (ea && eb) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    // An empty rectangle must not stretch the result towards its position, so the other is taken
    // unchanged.
    if (ea) {
        *dst = *b;
        return TRUE;
    }
    if (eb) {
        *dst = *a;
        return TRUE;
    }
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    return TRUE;
}

BOOL PtInRect(const RECT* r, POINT p) { return p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom; }

BOOL SetRect(RECT* r, int l, int t, int rr, int b)
{
    *r = RECT{l, t, rr, b};
    return TRUE;
}

BOOL OffsetRect(RECT* r, int x, int y)
{
    r->left += x;
    r->right += x;
    r->top += y;
    r->bottom += y;
    return TRUE;
}

BOOL InflateRect(RECT* r, int x, int y)
{
    r->left -= x;
    r->right += x;
    r->top -= y;
    r->bottom += y;
    return TRUE;
}
