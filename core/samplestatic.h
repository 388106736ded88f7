// A colour-and-font sample of the preference pages: a filled rectangle,
// hatched with the word "None" when no colour is chosen, optionally with a
// sample text in the chosen font.
#pragma once
#include "core/browserdata.h"
#include "platform/ui/dialog.h"

class CSampleStatic : public CStatic {
public:
    CSampleStatic();

    void SetColor(COLORREF crColor);
    COLORREF GetColor() const { return m_crColor; }
    // FALSE when the colour is "None".
    BOOL IsSolid() const { return m_bSolid; }
    void SetSolid(BOOL bSolid);
    void ShowText(BOOL bShow);
    // With bUseFaceName the sample text becomes the font's face name.
    void SetFontInfo(const CFontInfo& font, BOOL bUseFaceName);
    const CFontInfo& GetFontInfo() const { return m_font; }
    void SetSampleText(const CString& strText);

protected:
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);

    COLORREF m_crColor = 0xFFFFFF;
    BOOL m_bSolid = 1;
    CFontInfo m_font;
    BOOL m_bShowText = 0;
    CString m_strSample;
    DECLARE_MESSAGE_MAP()
};
