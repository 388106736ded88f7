/*
 * Paints push buttons by hand. DrawItem sets the order: focus frame, border with face, picture,
 * caption and last the dotted focus rectangle, each a virtual step that a derived button can
 * replace. The border comes in two styles, chosen by the major Windows version. CBitmapPushButton
 * replaces the picture and caption steps, and its GetPictureRect ties the two together, since the
 * caption starts where the picture ends.
 */
#include "core/ownerdrawbutton.h"

#include "platform/draw/look.h"

#include <algorithm>

// The system colours are read once, so a later change of them does not reach an existing button by
// itself.
COwnerDrawButton::COwnerDrawButton()
    : m_crHighlight(GetSysColor(COLOR_BTNHIGHLIGHT)),
      m_crFace(GetSysColor(COLOR_BTNFACE)),
      m_crShadow(GetSysColor(COLOR_BTNSHADOW)),
      m_crText(GetSysColor(COLOR_BTNTEXT))
{}

// The fill leaves out the right and bottom edges, hence the added 1. From (2,5) to (6,5) it fills
// the rectangle 2,5,7,6, which is pixels 2 to 6 of row 5. The ends may come in either order.
void COwnerDrawButton::Line(CDC* pDC, int x1, int y1, int x2, int y2, COLORREF crColor)
{
    // Horizontal or vertical, end point included.
    CRect r(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1);
    pDC->FillSolidRect(&r, crColor);
}

void COwnerDrawButton::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    if (!lpDIS || lpDIS->CtlType != ODT_BUTTON || !lpDIS->pDC)
        return;
    CDC* pDC = lpDIS->pDC;
    CRect rect(lpDIS->rcItem);
    // From here on right and bottom name the last pixels drawn: an item of 80 by 24 at the origin
    // gives 0,0,79,23.
    rect.right -= 1;
    rect.bottom -= 1;
    const int nMajor = int(kWindowsVersion & 0xFF);
    const BOOL bFocus = (lpDIS->itemState & ODS_FOCUS) != 0;
    // This must come before the border, because it shrinks rect by a pixel on each side and the
    // border then fits inside the black frame.
    if (bFocus)
        DrawFocusFrame(pDC, rect, nMajor);
    DrawBorder(pDC, rect, (lpDIS->itemState & ODS_SELECTED) != 0, nMajor);
    DrawPicture(pDC, (lpDIS->itemState & ODS_SELECTED) != 0);
    COLORREF crOld = pDC->SetTextColor(m_crText);
    DrawCaption(pDC, (lpDIS->itemState & ODS_SELECTED) != 0);
    pDC->SetTextColor(crOld);
    // Drawn last, since filling the face would paint over it.
    if (bFocus)
        DrawFocusRect(pDC);
}

void COwnerDrawButton::DrawFocusFrame(CDC* pDC, CRect& rect, int nMajorVersion)
{
    CBrush black(0);
    CRect frame(rect.left, rect.top, rect.right + 1, rect.bottom + 1);
    pDC->FrameRect(&frame, &black);
    if (nMajorVersion <= 3) {
        // Rounded corners.
        pDC->SetPixel(rect.left, rect.top, m_crFace);
        pDC->SetPixel(rect.right, rect.top, m_crFace);
        pDC->SetPixel(rect.left, rect.bottom, m_crFace);
        pDC->SetPixel(rect.right, rect.bottom, m_crFace);
    }
    rect.DeflateRect(1, 1);
}

void COwnerDrawButton::DrawBorder(CDC* pDC, const CRect& rect, BOOL bPressed, int nMajorVersion)
{
    if (nMajorVersion > 3)
        DrawBorderNew(pDC, rect, bPressed);
    else
        DrawBorderOld(pDC, rect, bPressed);
}

// Both border styles fill through this method, so one override changes the face in either.
void COwnerDrawButton::FillFace(CDC* pDC, const CRect& rect) { pDC->FillSolidRect(&rect, m_crFace); }

void COwnerDrawButton::DrawBorderNew(CDC* pDC, const CRect& rect, BOOL bPressed)
{
    // rect's right and bottom are the last pixels drawn.
    CRect face(rect.left, rect.top, rect.right + 1, rect.bottom + 1);
    FillFace(pDC, face);
    if (bPressed) {
        CBrush shadow(m_crShadow);
        pDC->FrameRect(&face, &shadow);
        return;
    }
    // Black goes on the bottom and right edges, and the highlight stops a pixel short so that the
    // corners it meets stay black. For 0,0,79,23 the top highlight runs from 0 to 78, and the
    // shadow lies just inside, on row 22 and column 78.
    Line(pDC, rect.left, rect.bottom, rect.right, rect.bottom, 0);
    Line(pDC, rect.right, rect.top, rect.right, rect.bottom, 0);
    Line(pDC, rect.left, rect.top, rect.right - 1, rect.top, m_crHighlight);
    Line(pDC, rect.left, rect.top, rect.left, rect.bottom - 1, m_crHighlight);
    Line(pDC, rect.left + 1, rect.bottom - 1, rect.right - 1, rect.bottom - 1, m_crShadow);
    Line(pDC, rect.right - 1, rect.top + 1, rect.right - 1, rect.bottom - 1, m_crShadow);
}

void COwnerDrawButton::DrawBorderOld(CDC* pDC, const CRect& rect, BOOL bPressed)
{
    CRect frame(rect.left, rect.top, rect.right + 1, rect.bottom + 1);
    CBrush black(0);
    pDC->FrameRect(&frame, &black);
    CRect inner = frame;
    inner.DeflateRect(1, 1);
    FillFace(pDC, inner);
    // These are the last pixels inside the black frame, so they can go to Line unchanged.
    const int l = inner.left, t = inner.top, r = inner.right - 1, b = inner.bottom - 1;
    if (bPressed) {
        Line(pDC, l, t, r, t, m_crShadow);
        Line(pDC, l, t, l, b, m_crShadow);
        return;
    }
    // Two passes give a bevel two pixels thick, the second shorter by one so that the corners meet
    // at a slant. With l = 1 and r = 78, the highlight covers 1 to 77 on the first row and 1 to 76
    // on the second.
    for (int i = 0; i < 2; ++i) {
        Line(pDC, l, t + i, r - 1 - i, t + i, m_crHighlight);
        Line(pDC, l + i, t, l + i, b - 1 - i, m_crHighlight);
        Line(pDC, l + 1 + i, b - i, r, b - i, m_crShadow);
        Line(pDC, r - i, t + 1 + i, r - i, b, m_crShadow);
    }
}

void COwnerDrawButton::DrawCaption(CDC* pDC, BOOL bPressed)
{
    CString text;
    GetWindowText(text);
    CRect rect;
    GetClientRect(&rect);
    if (bPressed)
        rect.OffsetRect(1, 1);
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    CFont* pOld = GetFont() ? pDC->SelectObject(GetFont()) : nullptr;
    pDC->DrawText(text, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (pOld)
        pDC->SelectObject(pOld);
    pDC->SetBkMode(nOldMode);
}

// A plain button has no picture; derived buttons draw theirs here, over the face and under the
// caption.
void COwnerDrawButton::DrawPicture(CDC*, BOOL) {}

CRect COwnerDrawButton::GetPictureRect() { return CRect(0, 0, 0, 0); }

// The rectangle lies m_nMargin inside the last pixels: a client area of 80 by 24 with margin 4
// gives 4,4,75,19.
void COwnerDrawButton::DrawFocusRect(CDC* pDC)
{
    CRect rect;
    GetClientRect(&rect);
    rect.right -= 1;
    rect.bottom -= 1;
    rect.DeflateRect(m_nMargin, m_nMargin);
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    pDC->DrawFocusRect(&rect);
    pDC->SetBkMode(nOldMode);
}

BOOL CBitmapPushButton::LoadBitmaps(UINT nIDPicture, UINT nIDMask)
{
    // If the mask fails on a first load, the picture is loaded but the sizes stay 0.
    // GetPictureRect is then empty and DrawPicture draws nothing.
    if (!m_bmPicture.LoadBitmap(nIDPicture) || !m_bmMask.LoadBitmap(nIDMask))
        return FALSE;
    const CSize size = m_bmPicture.GetSize();
    m_nPictureWidth = size.cx;
    m_nPictureHeight = size.cy;
    return TRUE;
}

CRect CBitmapPushButton::GetPictureRect()
{
    if (!m_bmPicture.IsValid())
        return CRect(0, 0, 0, 0);
    CRect client;
    GetClientRect(&client);
    const int top = (client.Height() - m_nPictureHeight) / 2;
    return CRect(m_nMargin, top, m_nMargin + m_nPictureWidth, top + m_nPictureHeight);
}

void CBitmapPushButton::DrawPicture(CDC* pDC, BOOL bPressed)
{
    CRect rect = GetPictureRect();
    if (rect.IsRectEmpty())
        return;
    if (bPressed)
        rect.OffsetRect(1, 1);
    CDC mem;
    mem.CreateCompatibleDC(pDC);
    // The mask goes first: white keeps the face and black clears it. The picture is then combined
    // by OR, so it must be black wherever the mask is white or it would tint the face.
    CBitmap* pOld = mem.SelectObject(&m_bmMask);
    pDC->BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &mem, 0, 0, SRCAND);
    mem.SelectObject(&m_bmPicture);
    pDC->BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &mem, 0, 0, SRCPAINT);
    // The button's bitmap has to leave the memory DC before that DC is destroyed.
    mem.SelectObject(pOld);
}

void CBitmapPushButton::DrawCaption(CDC* pDC, BOOL bPressed)
{
    CString text;
    GetWindowText(text);
    CRect client;
    GetClientRect(&client);
    const CRect picture = GetPictureRect();
    TEXTMETRIC tm{};
    CFont* pOld = GetFont() ? pDC->SelectObject(GetFont()) : nullptr;
    // The metrics are those of the selected font, so the font must be selected before this call.
    pDC->GetTextMetrics(&tm);
    const int h = tm.tmHeight + tm.tmExternalLeading;
    // One line of height h is centred: a client height of 24 and h = 16 give top 4 and bottom 20.
    // Without a picture its right edge is 0, so the text starts at m_nMargin.
    CRect rect(picture.right + m_nMargin, (client.Height() - h) / 2, client.right - m_nMargin,
               (client.Height() - h) / 2 + h);
    if (bPressed)
        rect.OffsetRect(1, 1);
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    pDC->DrawText(text, &rect, DT_LEFT | DT_SINGLELINE);
    pDC->SetBkMode(nOldMode);
    if (pOld)
        pDC->SelectObject(pOld);
}
