// Push buttons that paint their own three-dimensional border in the style
// of the running Windows version, with a face colour of their own; the
// bitmap form draws a transparent picture left of its caption.
#pragma once
#include "platform/draw/dc.h"
#include "platform/ui/dialog.h"

class COwnerDrawButton : public CButton {
public:
    COwnerDrawButton();

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    virtual void DrawFocusFrame(CDC* pDC, CRect& rect, int nMajorVersion);
    virtual void DrawBorder(CDC* pDC, const CRect& rect, BOOL bPressed, int nMajorVersion);
    virtual void DrawCaption(CDC* pDC, BOOL bPressed);
    virtual void DrawPicture(CDC* pDC, BOOL bPressed);
    virtual void FillFace(CDC* pDC, const CRect& rect);
    virtual void DrawBorderOld(CDC* pDC, const CRect& rect, BOOL bPressed);
    virtual void DrawBorderNew(CDC* pDC, const CRect& rect, BOOL bPressed);
    virtual CRect GetPictureRect();
    virtual void DrawFocusRect(CDC* pDC);

    void SetFaceColor(COLORREF crFace) { m_crFace = crFace; }
    COLORREF GetFaceColor() const { return m_crFace; }

    int m_nMargin = 4;
    int m_nPictureWidth = 0;
    int m_nPictureHeight = 0;
    COLORREF m_crHighlight;
    COLORREF m_crFace;
    COLORREF m_crShadow;
    COLORREF m_crText;

protected:
    // Lines and frames in plain colours, one pixel wide.
    void Line(CDC* pDC, int x1, int y1, int x2, int y2, COLORREF crColor);
};

class CBitmapPushButton : public COwnerDrawButton {
public:
    // Loads the picture and its mask (white where the face shows through).
    BOOL LoadBitmaps(UINT nIDPicture, UINT nIDMask);

    void DrawCaption(CDC* pDC, BOOL bPressed) override;
    void DrawPicture(CDC* pDC, BOOL bPressed) override;
    CRect GetPictureRect() override;

protected:
    CBitmap m_bmPicture;
    CBitmap m_bmMask;
};
