// The tip of the day: one short hint at a time, drawn by a control of the
// program's own window class "zztiptext", with the next and previous hints
// and the switch that shows the dialog at start-up.
#pragma once
#include "platform/draw/dc.h"
#include "platform/ui/dialog.h"

#include <memory>
#include <vector>

class CUserPreferences;

class CTipTextControl : public CWnd {
    DECLARE_DYNCREATE(CTipTextControl)
public:
    CTipTextControl();
    ~CTipTextControl() override;

    // Stored only; the owner repaints.
    void SetTipText(LPCTSTR lpszText) { m_strTip = lpszText ? lpszText : ""; }
    const CString& GetTipText() const { return m_strTip; }
    // The picture, the brushes and the two fonts.
    void SetUp();

    COLORREF m_crText = 0;
    COLORREF m_crBackground = 0xC8C8C8;
    CString m_strHeading = "Did you know...";
    BOOL m_bAutoDelete = FALSE;

protected:
    void PostNcDestroy() override;
    afx_msg void OnPaint();

    CBitmap m_bmPicture;
    CString m_strTip;
    CFont m_fontRegular;
    CFont m_fontBold;
    CBrush m_brFrame;
    CBrush m_brWhite;
    DECLARE_MESSAGE_MAP()
};

// Makes "zztiptext" windows objects of CTipTextControl; TRUE when the class
// is there afterwards (registered now or before by this program).
BOOL RegisterTipTextClass();

class CTipDlg : public CDialog {
public:
    // On the current user's settings; a test gives its own records and the
    // directory their file is saved into.
    explicit CTipDlg(CWnd* pParent = nullptr, CUserPreferences* pPrefs = nullptr,
                     const CString& strSaveDir = CString());
    // Stores the tip shown and the switch and saves the preference file.
    ~CTipDlg() override;

    void LoadTips();
    // An index out of range gives the first tip.
    CString GetTip(int nIndex) const;
    void ShowTip();
    int GetTipCount() const { return int(m_tips.size()); }
    CTipTextControl* GetTipControl() const { return m_pTipControl; }

    int m_nCurrent = 0;
    BOOL m_bShowAtStartup = TRUE;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnNextTip();
    afx_msg void OnPreviousTip();
    afx_msg void OnShowAtStartup();

    std::vector<std::unique_ptr<CString>> m_tips;
    CTipTextControl* m_pTipControl = nullptr;
    CUserPreferences* m_pPrefs;
    CString m_strSaveDir;
    DECLARE_MESSAGE_MAP()
};
