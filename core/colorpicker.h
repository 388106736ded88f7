// A small modal palette of sixteen colour buttons that opens next to a
// sample control and returns the colour clicked.
#pragma once
#include "core/ownerdrawbutton.h"

class CColorPickerDlg : public CDialog {
public:
    // The anchor is in the parent's client coordinates; placement 1 puts the
    // dialog's top-left corner there, any other its bottom-left corner.
    CColorPickerDlg(CWnd* pParent, int nAnchorX, int nAnchorY, int nPlacement);

    // The colour each button stands for; (COLORREF)-1 for an id that is none.
    static COLORREF ButtonColor(UINT nID);

    // Set by the caller before running; the colour clicked after IDOK.
    COLORREF m_crColor = 0xFFFFFF;
    int m_nAnchorX;
    int m_nAnchorY;
    int m_nPlacement;
    COwnerDrawButton m_buttons[16];

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnColor(UINT nID);
    DECLARE_MESSAGE_MAP()
};
