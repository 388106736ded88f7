// The Preferences sheet: the current user's five settings records in one
// tabbed dialog, the pages chosen by a mask. The General and Mail pages are
// here; the browser, helper and news layers register theirs.
#pragma once
#include "core/samplestatic.h"
#include "platform/draw/dc.h"
#include "platform/ui/dialog.h"

class CGeneralData;
class CMailData;
class CUserPreferences;

enum : UINT {
    PREFS_GENERAL = 0x01,
    PREFS_BROWSER = 0x02,
    PREFS_HELPERS = 0x04,
    PREFS_MAIL = 0x08,
    PREFS_NEWS = 0x10,
    PREFS_ALL = 0x1F,
};

class CPrefsGeneralPg : public CPropertyPage {
    DECLARE_DYNCREATE(CPrefsGeneralPg)
public:
    CPrefsGeneralPg();
    // Direction 1 fills the page from the record; any other copies it back.
    void TransferData(CGeneralData& data, int nDirection);

    BOOL m_bToolbarText = 0;
    BOOL m_bSpellCheckSearch = 0;
    BOOL m_bConfirmExit = 0;
    BOOL m_bSceneAnimation = 0;
    BOOL m_bAnimateInBackground = 0;
    BOOL m_bDefaultBrowser = 0;
    BOOL m_bStretchScenes = 0;
    CString m_strUnused;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CPrefsMailPg : public CPropertyPage {
    DECLARE_DYNCREATE(CPrefsMailPg)
public:
    CPrefsMailPg();
    void TransferData(CMailData& data, int nDirection);

    CString m_strFullName;
    CString m_strReturnAddress;
    CString m_strPassword;  // clear text while the page is up
    CString m_strMailServer;
    CString m_strAccount;
    BOOL m_bNotifyNewMail = 0;
    BOOL m_bRemoveFromServer = 0;
    BOOL m_bKeepBackup = 0;
    BOOL m_bCheckAutomatically = 0;
    int m_nCheckInterval = 10;
    COLORREF m_crBackground = 0xFFFFFF;
    CFontInfo m_fontDisplay;
    CString m_strSignature;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnFont();
    afx_msg void OnBackgroundColor();
    afx_msg void OnEnableAccount();
    afx_msg void OnDisableAccount();
    void EnableAccountControls(BOOL bEnable);

    CSampleStatic m_sample;
    CFont m_fontSignature;
    DECLARE_MESSAGE_MAP()
};

// A page another layer builds: made for each run of the sheet, filled from
// the records (direction 1) and copied back on OK (direction 0).
struct PREFSPAGEDEF {
    CPropertyPage* (*pfnCreate)();
    void (*pfnTransfer)(CPropertyPage* pPage, CUserPreferences& prefs, int nDirection);
};
// nMaskBit is PREFS_BROWSER, PREFS_HELPERS or PREFS_NEWS; a later
// registration replaces an earlier one.
void RegisterPreferencePage(UINT nMaskBit, const PREFSPAGEDEF& def);

// Runs the sheet on the current user's records; IDOK when the user pressed
// OK, after which the records are copied back and the preference file saved.
int ShowPreferences(CWnd* pParent, UINT nMask);
// The same on the given records, saved into strUserDirectory.
int ShowPreferences(CWnd* pParent, UINT nMask, CUserPreferences& prefs, const CString& strUserDirectory);
