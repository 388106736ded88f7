// The SafeSurf dialog: nine sliders for the caution levels a user may see.
#pragma once
#include "core/bitmapstatic.h"
#include "core/safesurf.h"
#include "platform/ui/dialog.h"

#include <memory>

class CScrollBar;

class CSafeSurfDlg : public CDialog {
public:
    explicit CSafeSurfDlg(CWnd* pParent = nullptr);
    ~CSafeSurfDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    // Set by the caller before the dialog runs; after OK they hold the
    // sliders' levels and whether any slider was moved.
    CSafeSurfLevels m_levels;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void ShowCategory(int nCategory);

    CBitmapStatic m_picture;
    std::unique_ptr<CSafeSurfSession> m_pSession;
    DECLARE_MESSAGE_MAP()
};
