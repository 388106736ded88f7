// The program's one application object: start-up, exit, the single-instance
// hand-off, help routing, message boxes and the internal pages.
#pragma once
#include "platform/ui/app.h"
#include "platform/base/collections.h"
#include "core/scenelist.h"
#include "core/standardurls.h"
#include "core/userprefs.h"
#include <memory>

class CAddrBookBase;
class CDirManager;
class COemDefaults;
class CUserInfo;
class CUsersData;
struct WINDOWPLACEMENT;
class CMainFrame;
class CMenu;
class CFrameWnd;
class CDocTemplate;
class CView;
class CInstanceChannel;

class CVelnaroApp : public CWinApp {
public:
    CVelnaroApp();
    ~CVelnaroApp() override;

    BOOL InitInstance() override;
    BOOL OnIdle(LONG lCount) override;
    int ExitInstance() override;
    CDocument* OpenDocumentFile(LPCTSTR lpszFileName) override;
    int DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt) override;
    void WinHelp(DWORD dwData, UINT nCmd = HELP_CONTEXT) override;

    void DoStartNetProcessing();
    BOOL ShowInternalPage(LPCTSTR lpszAddress);
    void SetPalette(CObject* pPalette);
    // The page text of a "velnaro:" address; FALSE for one that has no page.
    BOOL BuildInternalPage(LPCTSTR lpszAddress, CString& rPage);

    // Tool windows and scenes.
    enum ToolSlot {
        toolBrowser,
        toolMail,
        toolFTP,
        toolNews,
        toolMailRead,
        toolMailCompose,
        toolNewsRead,
        toolNewsCompose,
        toolTelnet,
        toolCount
    };
    // A slot whose window is gone is empty, whether or not the tool's
    // window cleared it: its frame and document were freed with the window.
    CFrameWnd* GetToolFrame(ToolSlot slot) const;
    CDocument* GetToolDocument(ToolSlot slot) const;
    void SetToolWindow(ToolSlot slot, CDocument* pDoc, CFrameWnd* pFrame);
    CFrameWnd* GetBrowserFrame() const { return GetToolFrame(toolBrowser); }
    CFrameWnd* GetNewsFrame() const { return GetToolFrame(toolNews); }
    CDocTemplate* GetDocTemplate(int nKind) const;
    CDocTemplate* GetToolTemplate(UINT nIDResource) const;
    // One window per tool; null when it could not be made. Callers activate it.
    CFrameWnd* OpenBrowserWindow();
    CFrameWnd* OpenMailWindow();
    CFrameWnd* OpenFTPWindow(LPCTSTR lpszSiteFile);
    CFrameWnd* OpenTelnetWindow(LPCTSTR lpszHostFile);
    // Opens a file (or, without one, a new document) into a tool's one document.
    CDocument* OpenToolDocument(ToolSlot slot, UINT nTemplate, CFrameWnd* pFrame, LPCTSTR lpszPath, BOOL bMakeVisible);
    // Closes the tool windows before an exit or a change of user: each may
    // ask and stay, which keeps the program and every window after it. A
    // window whose question or dialog is up refuses the whole change before
    // anything closes (nothing is ended or posted). Non-zero: all have gone.
    int CloseToolWindows();
    // Whether no tool window has a question or dialog of its own up (nor a
    // nested wait runs), so that each may be asked to close now.
    BOOL CanCloseToolWindows() const;
    void OpenURL(LPCTSTR lpszText);
    int GoToNextLocation();
    int GoToPreviousLocation();
    void ShowCurrentHistoryEntry();

    // The scene list: scene files (bare names in the run-time resources) and titles.
    BOOL LoadScenes();
    void ActivateScene(int nIndex);
    BOOL ReadSceneList();
    void WriteSceneList();
    int AddScene(const CString& file, const CString& name);
    void UpdateScene(int index, const CString& file, const CString& name);
    int GetSceneCount() const { return m_sceneList.GetCount(); }
    CString GetSceneFile(int n) const { return m_sceneList.GetFile(n); }
    CString GetSceneTitle(int n) const { return m_sceneList.GetName(n); }
    BOOL IsSceneLayerRegistered() const;

    // The one address book: built (and read) on first use, otherwise its use
    // count rises. Every user releases it after one operation; the last
    // release deletes it. Null when the mail layer is not registered.
    CAddrBookBase* GetAddressBook();
    // A book that is not the shared one is ignored.
    void ReleaseAddressBook(CAddrBookBase* pBook);

    // Accessors.
    CDirManager* GetDirManager() const { return m_pDirManager; }
    COemDefaults* GetOemDefaults() const { return m_pOemDefaults; }
    CUserPreferences* GetUserPreferences() { return &m_userPrefs; }
    // The user list, the logged-in account and the saved window positions
    // belong to the user session (core/usersession.h).
    CUsersData* GetUsersData() const;
    CUserInfo* GetCurrentUser() const;
    void SavePlacement(LPCTSTR lpszName, const WINDOWPLACEMENT& wp);
    BOOL GetSavedPlacement(LPCTSTR lpszName, WINDOWPLACEMENT& wp) const;
    // A tool frame's activation: the placement saved under lpszName is taken
    // while the window is hidden, and its show command is the one to show
    // the window with; without one, nCmdShow.
    int TakeSavedPlacement(CWnd* pWnd, LPCTSTR lpszName, int nCmdShow) const;
    CString GetStandardUrl(int nIndex) const;
    int GetStandardUrlCount() const;
    // Replaces an entry and writes the table.
    BOOL SetStandardUrl(int nIndex, const CString& strUrl);
    CString GetBaseDirectory() const;
    CString GetRTResDirectory() const;
    CString GetDefaultsDirectory() const;
    CString GetUserDirectory() const;
    BOOL IsEditMode() const { return m_bEditMode; }
    void SetEditMode(BOOL bEditMode) { m_bEditMode = bEditMode; }
    int GetCurrentScene() const { return m_sceneList.m_nCurrent; }
    BOOL IsLoggedIn() const { return m_bLoggedIn; }

    afx_msg void OnAppAbout();
    afx_msg void OnHelp();

    CSceneList m_sceneList;
    BOOL m_bStartNetProcessing = TRUE;
    BOOL m_bMainClassRegistered = FALSE;
    CMenu* m_pSceneMenu = nullptr;
    // Set while a scene that is a web page swaps the scene view out (OpenDocumentFile).
    CDocument* m_pPrevViewOwner = nullptr;
    CDocument* m_pReplacementDoc = nullptr;
    CView* m_pPrevView = nullptr;
    DWORD m_dwPromptContext = 0;
    int m_nWizardFlags = 0;

protected:
    // Each start-up step's failure ends start-up; see InitInstance.
    BOOL HandOffToRunningInstance();
    void OnHandOff(const CString& text);
    void BuildTemplates();
    BOOL IsToolWindowGone(ToolSlot slot) const;
    CDocTemplate* CreateToolFrame(ToolSlot slot, UINT nTemplate);
    CFrameWnd* OpenViewToolWindow(ToolSlot slot, UINT nTemplate);
    CFrameWnd* OpenFileToolWindow(ToolSlot slot, UINT nTemplate, LPCTSTR lpszFile);
    void FreeRunObjects();
    CSceneList& PlaceSceneList();
    // Temporary files of saves a crash interrupted, in the data directories.
    void RemoveOrphanedTempFiles() const;

    CDirManager* m_pDirManager = nullptr;
    COemDefaults* m_pOemDefaults = nullptr;
    CStandardUrls m_standardUrls;
    CUserPreferences m_userPrefs;
    BOOL m_bLoggedIn = FALSE;
    CDocument* m_pToolDoc[toolCount] = {};
    CFrameWnd* m_pToolFrame[toolCount] = {};
    // The frames' handles, never reused: a slot whose handle is no longer a
    // window holds freed objects.
    HWND m_hToolFrame[toolCount] = {};
    CDocTemplate* m_pSceneTemplate = nullptr;
    CDocTemplate* m_pTemplates[9] = {};  // in the order of BuildTemplates
    CObject* m_pPalette = nullptr;
    CAddrBookBase* m_pAddressBook = nullptr;
    BOOL m_bEditMode = FALSE;
    BOOL m_bTipShown = FALSE;
    BOOL m_bSocketsStarted = FALSE;
    std::unique_ptr<CInstanceChannel> m_pChannel;
    CString m_strHelpFileName;
    DECLARE_MESSAGE_MAP()
};

extern CVelnaroApp* g_pApp;
extern CMainFrame* g_pMainFrame;
extern CString g_strSceneListName;
extern BOOL g_bStretchScenes;
extern CVelnaroApp theApp;

// Writes the browser document type's shell keys.
void RegisterBrowserDocType(LPCTSTR lpszProgramPath);
// The ">splash" help contexts of the help routing.
BOOL IsSplashHelpContext(DWORD dwContext);
// "&", "<", ">", '"' and "'" as character references.
CString HtmlEscape(const CString& text);
