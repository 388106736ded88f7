// Operations of Parts that live in higher folders (network, scene, browser,
// mail, news) or are not built yet, as the application core calls them. Each
// layer fills its members at start-up (app/main.cpp calls the layers'
// registration functions); an empty member is a step that does nothing yet.
#pragma once
#include "platform/base/str.h"
#include <functional>

class CWnd;
class CMainFrame;
class CDocument;
class CFrameWnd;
struct CRuntimeClass;

struct CAppServices {
    // Users file and login (user accounts).
    std::function<BOOL()> loadUsersFile;      // FALSE: no file could be opened (first start)
    std::function<void()> deleteUsersFile;
    std::function<BOOL()> saveUsersFile;
    std::function<BOOL()> login;              // TRUE: a user is logged in
    std::function<void(LPCTSTR)> savePlacement;  // saves the main frame's placement under a name
    std::function<int(LPCTSTR, CWnd*)> applyPlacement;  // the saved show command applied, -1 when none was saved
    std::function<int()> userCount;
    std::function<BOOL(CWnd*)> runUserSetup;   // the User Setup dialog; on OK the accounts are applied and saved
    std::function<BOOL()> isAdministrator;
    std::function<CString()> currentUserName;
    std::function<CString()> currentUserDirectory;  // ends with "/"
    std::function<CString()> currentUserMailDirectory;
    std::function<void()> logoutUser;         // clears the current user after a cancelled first start

    // Network: dial-up manager, live-object queue, set-up wizard.
    std::function<BOOL()> canBindRemoteAccess;
    std::function<void()> cancelAllTasks;
    std::function<int(CWnd*, int)> executeSetupWizard;
    std::function<void(BOOL)> setSkipNonBlocking;  // the socket layer's switch for stacks named "core"

    // Scenes, palettes and splash.
    std::function<void(const CString&)> installDefaultData;  // into the base directory, keeping what is there
    std::function<void()> createSplash;
    std::function<void()> destroySplash;
    std::function<void()> buildPalettes;
    std::function<void(CMainFrame*)> refreshScene;  // rebuilds the generated sprites of the shown scene

    // Browser: addresses, cache, history, internal pages.
    std::function<void(LPCTSTR)> openURL;  // completes typed input and dispatches it to the browser window
    std::function<int(int)> showHistoryEntry;  // +1 next, -1 previous, 0 current; the navigation's result or 0
    std::function<void()> showHomePage;
    std::function<void()> loadCacheIndex;
    std::function<void()> saveCacheIndex;
    std::function<void()> saveHistory;
    std::function<BOOL(LPCTSTR, LPCTSTR)> showHtmlPage;  // address, page text: shows it in the browser window
    std::function<BOOL(CMainFrame*, LPCTSTR)> browseInMainFrame;

    // Mail and news.
    std::function<void()> loadMailboxes;
    std::function<void()> saveMailboxes;
    std::function<void()> saveNewsServers;
    std::function<int()> closeToolWindows;  // non-zero lets the close go on
    std::function<int()> closeMailMessageWindows;  // 1 lets the close go on
    std::function<int()> closeNewsMessageWindows;
};

CAppServices& AppServices();

// Document, frame and view classes of the nine tool templates, registered by
// their layers before start-up builds the templates.
void RegisterToolTemplateClasses(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                 CRuntimeClass* pViewClass);
BOOL GetToolTemplateClasses(UINT nIDResource, CRuntimeClass** ppDocClass, CRuntimeClass** ppFrameClass,
                            CRuntimeClass** ppViewClass);
