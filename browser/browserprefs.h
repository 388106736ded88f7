// The Browser preference page: home page, start, caching, history length,
// the three fonts, image rendering and the link colours of the browser
// settings record. Like every page it edits copies; the disk cache takes the
// new cache settings only when the sheet's OK writes them back.
#pragma once
#include "core/browserdata.h"
#include "core/samplestatic.h"
#include "platform/ui/dialog.h"

class CBrowserPrefsDlg : public CPropertyPage {
    DECLARE_DYNCREATE(CBrowserPrefsDlg)
public:
    CBrowserPrefsDlg();
    // Direction 1 fills the page from the record; 0 copies it back and
    // applies the cache settings.
    void TransferData(CBrowserData& data, int nDirection);
    // 0 shows the working styles in the samples; 1 reads them back.
    void SyncStyleControls(int nDirection);

    int m_nImageRendering = -1;
    CString m_strHomePage;
    int m_bCaching = 1;
    int m_nCacheShare = 1;
    int m_nStartChoice = 0;  // 0 at the home page, 1 where the user left off
    int m_nHistoryDays = 45;
    CBrowserStyleInfo m_styles;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void ChooseFont(CFontInfo& font);
    void ChooseLinkColor(CSampleStatic& sample, COLORREF& crLink);
    afx_msg void OnProportionalFont();
    afx_msg void OnFixedFont();
    afx_msg void OnHeaderFont();
    afx_msg void OnUnvisitedColor();
    afx_msg void OnVisitedColor();
    afx_msg void OnEmptyCache();
    afx_msg void OnRestoreDefaults();
    DECLARE_MESSAGE_MAP()

    CSampleStatic m_sampleProportional;
    CSampleStatic m_sampleFixed;
    CSampleStatic m_sampleHeader;
    CSampleStatic m_sampleVisited;
    CSampleStatic m_sampleUnvisited;
};

// Adds the page to the Preferences sheet; start-up calls it.
void RegisterBrowserPreferencePage();
