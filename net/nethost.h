// What the network layer's dialogs need of the application: standard
// addresses, the browser, the installation defaults, the main window and
// the user accounts. Start-up registers the application's host; until then
// (and in tests) a plain host answers with empty values.
#pragma once
#include "platform/base/str.h"

class CWnd;

class CNetHost {
public:
    virtual ~CNetHost() = default;
    virtual CString GetStandardUrl(int /*nIndex*/) { return CString(); }
    virtual void OpenURL(const CString& /*strAddress*/) {}
    // The application's start-network-processing flag.
    virtual void SetStartNetProcessing(BOOL /*bStart*/) {}
    virtual BOOL HasMainFrame() { return FALSE; }
    // The window that takes the address hand-off (WM_OPENCOMMANDLINE).
    virtual HWND GetMainWindow() { return nullptr; }
    // Installation defaults.
    virtual CString GetISPConfigNumber() { return CString(); }
    virtual CString GetISPName() { return CString(); }
    virtual BOOL IsBrowseProvidersDisabled() { return FALSE; }
    // The area code the user dials from, kept between runs.
    virtual CString GetUserAreaCode();
    // The User Setup dialog may be opened only by an administrator, or at a
    // first start, when the new account is the only one.
    virtual BOOL CanSetUpUsers() { return FALSE; }
    // Runs the User Setup dialog; on OK the accounts are applied and the
    // users file saved. TRUE after OK.
    virtual BOOL RunUserSetup(CWnd* /*pParent*/) { return FALSE; }
    // The start-up trace; it shows nothing in the program.
    virtual void Trace(LPCTSTR /*lpszText*/) {}
    // The application's base directory; empty while the directory manager
    // is not made yet (the network layer then takes the default one).
    virtual CString GetBaseDirectory() { return CString(); }
};

CNetHost& NetHost();
// Null puts the plain host back.
void RegisterNetHost(CNetHost* pHost);

// The user's area code: key "areacode" of section "dialing" of the
// installation file "velnaro.ini".
CString ReadUserAreaCode();

// A message box with the program's caption, owned by the window that has
// the keyboard focus.
int NetMessageBox(const CString& strText, UINT nType);

// A query value percent-encoded (letters,
// digits and "-._~" stay as they are).
CString PercentEncode(const CString& strValue);
