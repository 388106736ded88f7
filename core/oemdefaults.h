// Installation defaults: section "Defaults" of "Velnaro.ini" in the base
// directory, read once at start-up and never changed at run time.
#pragma once
#include "platform/base/str.h"

// Holds the installation's switches, one count and a set of texts as public fields. Their
// initialisers are the defaults: Load restores them before it reads, so a key missing from the
// file leaves its field at the value given here.
class COemDefaults {
public:
    COemDefaults();
    explicit COemDefaults(LPCTSTR pszPath) { Load(pszPath); }

    void Load(LPCTSTR pszPath);

    // 1 once Load has got a non-empty section; the other fields hold plain defaults while it is 0.
    LONG m_bFound = 0;
    LONG m_bBadKeyWarning = 0;
    LONG m_bDisableBrowseProviders = 0;
    LONG m_bDisableDeleteServerMail = 0;
    LONG m_bNoAutoCheckMail = 0;
    LONG m_bNoBackupMail = 0;
    LONG m_bEnableMailLoginAccount = 0;
    // Text without leading digits gives 0, not 10.
    LONG m_nBrowserAnimationFrames = 10;
    CString m_strHomePage;
    CString m_strISPSelectPage;
    CString m_strMailServer;
    CString m_strMonitorBitmapFilename;
    CString m_strMonitorDefaultFilename;
    CString m_strMonitorTitle;
    CString m_strNewsServer;
    CString m_strPathCache;
    CString m_strPathDefaults;
    CString m_strPathLibrary;
    CString m_strPathMail;
    CString m_strPathRTRes;
    CString m_strPathTemp;
    CString m_strPathUsers;
    CString m_strPhoneTip;
    CString m_strReturnAddressLabel;
    CString m_strEmailAccountLabel;
    CString m_strISPName;
    CString m_strISPConfigNumber;

private:
    void Reset();
};
