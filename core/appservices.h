// What the application core asks of the layers above it, one interface per
// concern. A layer derives from the interface, overrides what it does and
// registers one object from its registration function, which app/main.cpp
// calls once at start-up. Until then the interface's own defaults answer
// (nothing to load or save, no window to close), so callers use the
// accessor and never ask whether anything is registered.
#pragma once
#include "platform/base/str.h"

#include <vector>

class CAddrBookBase;
class CFrameWnd;
class CWnd;
class CMainFrame;
struct CRuntimeClass;

// User accounts, the login and the main window's saved placement.
class IUserServices {
public:
    virtual ~IUserServices() = default;
    // FALSE: no users file could be opened (a first start).
    virtual BOOL LoadUsersFile() { return TRUE; }
    virtual void DeleteUsersFile() {}
    // TRUE when the accounts are more than the first start's own: another
    // account, or that one changed.
    virtual BOOL HasAccountsSetUp() { return FALSE; }
    virtual BOOL SaveUsersFile() { return TRUE; }
    // TRUE: a user is logged in.
    virtual BOOL Login() { return FALSE; }
    // Clears the current user after a cancelled first start.
    virtual void Logout() {}
    virtual void SavePlacement(LPCTSTR /*lpszName*/) {}
    // The saved show command, applied; -1 when none was saved.
    virtual int ApplyPlacement(LPCTSTR /*lpszName*/, CWnd* /*pWnd*/) { return -1; }
    virtual int GetUserCount() { return 0; }
    virtual BOOL IsAdministrator() { return FALSE; }
    // At a first start, the account logged in then, for as long as nobody
    // else has logged in since.
    virtual BOOL IsFirstStartAccount() { return FALSE; }
    virtual CString GetCurrentUserName() { return CString(); }
    // Both end with "/"; by default the directory manager's.
    virtual CString GetCurrentUserDirectory();
    virtual CString GetCurrentUserMailDirectory();
};

// The network layer: dial-up, the live-object queue and the set-up wizard.
class INetworkServices {
public:
    virtual ~INetworkServices() = default;
    // Whether the remote-access functions (dial-up or TCP/IP) are there.
    virtual BOOL CanBindRemoteAccess() { return TRUE; }
    virtual void CancelAllTasks() {}
    // 1 when the user pressed Finish; with nothing to set up, 1.
    virtual int ExecuteSetupWizard(CWnd* /*pParent*/, int /*nFlags*/) { return 1; }
    // The socket layer's switch for stacks that call themselves "core".
    virtual void SetSkipNonBlocking(BOOL /*bSkip*/) {}
};

// The scene layer: installation data, splash and palettes.
class ISceneServices {
public:
    virtual ~ISceneServices() = default;
    // Into the base directory, keeping what is already there.
    virtual void InstallDefaultData(const CString& /*strBaseDirectory*/) {}
    virtual void CreateSplash() {}
    // Shows the splash window, when there is one, and paints it at once.
    virtual void ShowSplash() {}
    virtual void DestroySplash() {}
    virtual void BuildPalettes() {}
};

// The browser: addresses, history, cache and internal pages.
class IBrowserServices {
public:
    virtual ~IBrowserServices() = default;
    // Completes typed input and dispatches it to the browser window.
    virtual void OpenURL(LPCTSTR /*lpszText*/) {}
    // +1 next, -1 previous, 0 current; the navigation's result or 0.
    virtual int ShowHistoryEntry(int /*nStep*/) { return 0; }
    virtual void ShowHomePage() {}
    virtual void LoadCacheIndex() {}
    virtual void SaveCacheIndex() {}
    virtual void SaveHistory() {}
    // Shows a page built here under its address in the browser window.
    virtual void ShowHtmlPage(LPCTSTR /*lpszAddress*/, LPCTSTR /*lpszPage*/) {}
    // The address in the browser view that the main frame just put in place.
    virtual void BrowseInMainFrame(CMainFrame* /*pFrame*/, LPCTSTR /*lpszAddress*/) {}
    // The search dialog of kind nKind on rText; 1 when the user confirmed,
    // with rText replaced by the query.
    virtual int DoInternetSearch(CWnd* /*pParent*/, int /*nKind*/, CString& /*rText*/) { return 0; }
    // The dictionary (0) or encyclopedia (1) look-up of the text.
    virtual void DoReferenceSearch(CWnd* /*pParent*/, int /*nKind*/, LPCTSTR /*lpszText*/) {}
    // Has the virus scanner check a file that arrived, in the background;
    // the check tells the user of anything it finds itself. When it is over,
    // nNotifyMsg (wParam and lParam 0) is posted to hNotify, if given; with
    // no scanner here that is at once. Always 0.
    virtual int ScanForViruses(LPCTSTR lpszPath, HWND hNotify = nullptr, UINT nNotifyMsg = 0);
    // The same for the files an FTP copy received, checked together in a
    // queue of their own (a download's check never waits behind them); the
    // message is posted once, when all of them were checked.
    virtual int ScanFilesForViruses(const std::vector<CString>& files, HWND hNotify, UINT nNotifyMsg);
    // Fetches the address into a document nobody sees; its answer is not
    // used (the rating reports).
    virtual void SubmitInBackground(LPCTSTR /*lpszAddress*/) {}
};

// Mail: the mailbox list and the message windows.
class IMailServices {
public:
    virtual ~IMailServices() = default;
    virtual void LoadMailboxes() {}
    virtual void SaveMailboxes() {}
    // Closes the reading and compose windows; 1 lets the close go on.
    virtual int CloseMessageWindows() { return 1; }
    // A new address book read from the user's file (use count 1); null
    // when there is no mail layer.
    virtual CAddrBookBase* CreateAddressBook() { return nullptr; }
    // The mailbox of an address the user gave up (which may ask whether to
    // keep its mail), and the one of a new address, found or added.
    virtual void ReleaseMailbox(LPCTSTR /*lpszAddress*/) {}
    virtual void FindOrAddMailbox(LPCTSTR /*lpszAddress*/) {}
    // Has the mail frame open a compose window addressed to lpszTo.
    virtual void ComposeMessageTo(CFrameWnd* /*pMailFrame*/, LPCTSTR /*lpszTo*/) {}
    // Checks the text word by word, correcting it in place; texts with
    // "://" only when forced. 2 when the user cancelled.
    virtual int SpellCheckText(CString& /*rText*/, CWnd* /*pParent*/, BOOL /*bForce*/) { return 0; }
    // TRUE when this installation lets the user remove mail from the server
    // although its defaults disable that choice.
    virtual BOOL IsServerMailRemovalUnlocked() { return FALSE; }
};

// News: the server database and the message windows.
class INewsServices {
public:
    virtual ~INewsServices() = default;
    // Saves the news-server database when it changed, and lets it go.
    virtual void SaveServers() {}
    // 1 lets the close go on.
    virtual int CloseMessageWindows() { return 1; }
};

// The registered object, or the defaults. Registering null puts the
// defaults back (tests).
IUserServices& UserServices();
void RegisterUserServices(IUserServices* pServices);
INetworkServices& NetworkServices();
void RegisterNetworkServices(INetworkServices* pServices);
ISceneServices& SceneServices();
void RegisterSceneServices(ISceneServices* pServices);
IBrowserServices& BrowserServices();
void RegisterBrowserServices(IBrowserServices* pServices);
IMailServices& MailServices();
void RegisterMailServices(IMailServices* pServices);
INewsServices& NewsServices();
void RegisterNewsServices(INewsServices* pServices);

// The document, frame and view classes of a tool's template, registered by
// its layer before start-up builds the templates. A tool without them is
// not in this version.
void RegisterToolTemplateClasses(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                 CRuntimeClass* pViewClass);
BOOL GetToolTemplateClasses(UINT nIDResource, CRuntimeClass** ppDocClass, CRuntimeClass** ppFrameClass,
                            CRuntimeClass** ppViewClass);
