// CPoint, CSize and CRect over the Windows POINT, SIZE and RECT.
#pragma once
#include "platform/base/wintypes.h"

// Subtracting two points gives a CSize, so CPoint needs the name first; the body follows once
// CSize is complete.
class CSize;
class CRect;

// Adds no fields to POINT, which CRect::TopLeft relies on when it views two edges as a CPoint.
class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int initX, int initY) : POINT{LONG(initX), LONG(initY)} {}
    CPoint(POINT p) : POINT(p) {}
    inline CPoint(SIZE s);
    // x in the low and y in the high 16 bits, both signed: 0xFFFE0003 gives (3, -2). Without the
    // int16_t cast y would be 65534.
    explicit CPoint(DWORD dwPoint) : POINT{LONG(int16_t(LOWORD(dwPoint))), LONG(int16_t(HIWORD(dwPoint)))} {}

    bool operator==(POINT p) const { return x == p.x && y == p.y; }
    bool operator!=(POINT p) const { return !(*this == p); }
    inline CPoint& operator+=(SIZE s);
    inline CPoint& operator-=(SIZE s);
    inline CPoint operator+(SIZE s) const;
    inline CPoint operator-(SIZE s) const;
    inline CSize operator-(POINT p) const;
    CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
    CPoint operator-() const { return CPoint(-x, -y); }
};

class CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int initCX, int initCY) : SIZE{LONG(initCX), LONG(initCY)} {}
    CSize(SIZE s) : SIZE(s) {}
    CSize(POINT p) : SIZE{p.x, p.y} {}
    // Packed as for CPoint: cx low, cy high, both signed.
    explicit CSize(DWORD dwSize) : SIZE{LONG(int16_t(LOWORD(dwSize))), LONG(int16_t(HIWORD(dwSize)))} {}

    bool operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
    bool operator!=(SIZE s) const { return !(*this == s); }
    CSize& operator+=(SIZE s)
    {
        cx += s.cx;
        cy += s.cy;
        return *this;
    }
    CSize& operator-=(SIZE s)
    {
        cx -= s.cx;
        cy -= s.cy;
        return *this;
    }
    CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
    CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
};

inline CPoint::CPoint(SIZE s) : POINT{s.cx, s.cy} {}
inline CPoint& CPoint::operator+=(SIZE s)
{
    x += s.cx;
    y += s.cy;
    return *this;
}
inline CPoint& CPoint::operator-=(SIZE s)
{
    x -= s.cx;
    y -= s.cy;
    return *this;
}
inline CPoint CPoint::operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
inline CPoint CPoint::operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
// The distance from p to this point: (5, 7) - (2, 3) is 3 by 4, negative where p lies further
// right or down.
inline CSize CPoint::operator-(POINT p) const { return CSize(x - p.x, y - p.y); }

// A RECT with operators and no fields of its own. Constructors take the edges as given, so left
// may exceed right; such a rectangle counts as empty until NormalizeRect swaps them.
class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{LONG(l), LONG(t), LONG(r), LONG(b)} {}
    CRect(const RECT& r) : RECT(r) {}
    // Copies through the pointer at once, so it must not be null.
    CRect(const RECT* p) : RECT(*p) {}
    // (10, 20) with a size of 30 by 40 gives {10, 20, 40, 60}.
    CRect(POINT topLeft, SIZE size) : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
    CRect(POINT topLeft, POINT bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    // No 1 is added, as the right edge is outside; negative while the edges are swapped.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    // Views left and top as x and y, so those must stay the first two fields in that order.
    // Writing through the reference moves this corner only; right and bottom stay, so the size
    // changes.
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
    const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
    // Lets a CRect be passed as it is where a RECT pointer is wanted; the pointer is to this
    // object, not a copy.
    operator RECT*() { return this; }
    operator const RECT*() const { return this; }

    // Empty: no area (width or height not positive). Null: all zero.
    BOOL IsRectEmpty() const { return right <= left || bottom <= top; }
    // {5, 5, 5, 5} is empty but not null.
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Right and bottom edges are outside, as Windows counts them.
    BOOL PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }

    void SetRect(int l, int t, int r, int b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    // Compares edges, not areas: two empty rectangles at different places are unequal.
    BOOL EqualRect(const RECT* p) const
    {
        return left == p->left && top == p->top && right == p->right && bottom == p->bottom;
    }
    // Moves both sides outwards, so the width grows by twice x: 10 wide inflated by 3 becomes 16.
    void InflateRect(int x, int y)
    {
        left -= x;
        top -= y;
        right += x;
        bottom += y;
    }
    void InflateRect(SIZE s) { InflateRect(s.cx, s.cy); }
    void InflateRect(int l, int t, int r, int b)
    {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    // Taking off more than half the width crosses the edges: {0, 0, 4, 4} deflated by 3 becomes
    // {3, 3, 1, 1}, which is empty, not clamped.
    void DeflateRect(int x, int y) { InflateRect(-x, -y); }
    void DeflateRect(SIZE s) { InflateRect(-s.cx, -s.cy); }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    void OffsetRect(int x, int y)
    {
        left += x;
        right += x;
        top += y;
        bottom += y;
    }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
    void NormalizeRect();
    // As the Windows calls: FALSE and an empty rectangle when nothing is left.
    BOOL IntersectRect(const RECT* a, const RECT* b);
    // The smallest rectangle round both, which may cover ground that is in neither. FALSE only
    // when both are empty.
    BOOL UnionRect(const RECT* a, const RECT* b);

    bool operator==(const RECT& r) const { return EqualRect(&r); }
    bool operator!=(const RECT& r) const { return !EqualRect(&r); }
    CRect& operator+=(POINT p)
    {
        OffsetRect(p);
        return *this;
    }
    CRect& operator-=(POINT p)
    {
        OffsetRect(-p.x, -p.y);
        return *this;
    }
    // This rectangle is source and destination at once, which works because the result is complete
    // before it is stored.
    CRect& operator&=(const RECT& r)
    {
        IntersectRect(this, &r);
        return *this;
    }
    CRect& operator|=(const RECT& r)
    {
        UnionRect(this, &r);
        return *this;
    }
    CRect operator+(POINT p) const
    {
        CRect r(*this);
        r.OffsetRect(p);
        return r;
    }
    CRect operator-(POINT p) const
    {
        CRect r(*this);
        r.OffsetRect(-p.x, -p.y);
        return r;
    }
    CRect operator&(const RECT& o) const
    {
        CRect r;
        r.IntersectRect(this, &o);
        return r;
    }
    CRect operator|(const RECT& o) const
    {
        CRect r;
        r.UnionRect(this, &o);
        return r;
    }
};

// The Windows functions on plain rectangles.
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b);
// Null counts as empty, so UnionRect accepts a null input, while IntersectRect reads both inputs
// first and does not.
BOOL IsRectEmpty(const RECT* r);
BOOL PtInRect(const RECT* r, POINT p);
BOOL SetRect(RECT* r, int l, int t, int rr, int b);
BOOL OffsetRect(RECT* r, int x, int y);
// Negative amounts shrink the rectangle.
BOOL InflateRect(RECT* r, int x, int y);
