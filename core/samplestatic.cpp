/*
 * Paints a colour swatch or a hatched "None" box, with an optional line of sample text on top. The
 * setters only store state and repaint when a window exists, so they can be called before the
 * control is created; OnPaint draws everything from that state. A left click flips the solid state
 * through SetSolid.
 */
#include "core/samplestatic.h"

#include "platform/ui/windowdc.h"

BEGIN_MESSAGE_MAP(CSampleStatic, CStatic)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CSampleStatic::CSampleStatic() = default;

void CSampleStatic::SetColor(COLORREF crColor)
{
    m_crColor = crColor;
    if (m_hWnd)
        Invalidate();
}

void CSampleStatic::SetSolid(BOOL bSolid)
{
    m_bSolid = bSolid ? 1 : 0;
    if (m_hWnd)
        Invalidate();
}

void CSampleStatic::ShowText(BOOL bShow)
{
    m_bShowText = bShow ? 1 : 0;
    if (m_hWnd)
        Invalidate();
}

void CSampleStatic::SetFontInfo(const CFontInfo& font, BOOL bUseFaceName)
{
    m_font = font;
    if (bUseFaceName)
        m_strSample = font.m_strFaceName;
    if (m_hWnd)
        Invalidate();
}

void CSampleStatic::SetSampleText(const CString& strText)
{
    m_strSample = strText;
    if (m_hWnd)
        Invalidate();
}

void CSampleStatic::OnLButtonDown(UINT nFlags, CPoint point)
{
    SetSolid(!m_bSolid);
    CStatic::OnLButtonDown(nFlags, point);
}

void CSampleStatic::OnPaint()
{
    CPaintDC dc(this);
    CRect rect;
    GetClientRect(&rect);
    if (m_bSolid) {
        dc.FillSolidRect(&rect, m_crColor);
    } else {
        CBrush hatch;
        hatch.CreateHatchBrush(HS_DIAGCROSS, m_crColor);
        dc.SetBkColor(0xFFFFFF);
        dc.FillRect(&rect, &hatch);
        CFont* pOld = GetFont() ? dc.SelectObject(GetFont()) : nullptr;
        // Opaque text puts white behind the word, so it stays readable over the hatch lines.
        dc.SetBkMode(OPAQUE);
        dc.DrawText("None", -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (pOld)
            dc.SelectObject(pOld);
    }
    if (m_bShowText) {
        CFont font;
        m_font.CreateFont(font, &dc);
        // The old font goes back into the DC below, before the local font is destroyed at the end
        // of the block.
        CFont* pOld = dc.SelectObject(&font);
        COLORREF crOld = dc.SetTextColor(m_font.m_crColor);
        int nOldMode = dc.SetBkMode(TRANSPARENT);
        dc.DrawText(m_strSample, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        dc.SetBkMode(nOldMode);
        dc.SetTextColor(crOld);
        dc.SelectObject(pOld);
    }
    // The frame comes last so that neither fill nor text covers it.
    CBrush black(0);
    dc.FrameRect(&rect, &black);
}
