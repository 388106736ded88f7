// The application object of the class library: start-up and exit, the main
// loop with idle processing, document templates, message boxes and help.
#pragma once
#include "platform/ui/afxres.h"
#include "platform/ui/cmdtarget.h"
#include "platform/base/collections.h"
#include "platform/base/str.h"
#include <vector>

class CDocTemplate;
class CDocument;
class CWnd;

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    CWnd* m_pMainWnd = nullptr;
    LPCTSTR m_pszAppName = nullptr;
    LPCTSTR m_pszExeName = nullptr;
    LPCTSTR m_pszHelpFilePath = nullptr;
    LPCTSTR m_lpCmdLine = "";  // the arguments after the program name, joined by blanks
    int m_nCmdShow = 1;        // SW_SHOWNORMAL
    BOOL m_bHelpMode = FALSE;

    // Takes the program name and arguments (before InitInstance).
    void SetCommandLine(int argc, char** argv);

    virtual BOOL InitApplication();
    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // The message loop; returns ExitInstance's result when the main window is gone.
    virtual int Run();
    virtual BOOL OnIdle(LONG lCount);
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
    virtual int DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt);
    // The window a window's own box was asked for (AfxMessageBox with an
    // owner), taken once by DoMessageBox; null when none was given.
    HWND TakeMessageBoxOwner();
    virtual void WinHelp(DWORD dwData, UINT nCmd = HELP_CONTEXT);
    virtual BOOL SaveAllModified();
    void CloseAllDocuments(BOOL bEndSession);

    void AddDocTemplate(CDocTemplate* pTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;

    // The recent-file list, kept in the registry store.
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    void SaveStdProfileSettings();
    virtual void AddToRecentFileList(LPCTSTR lpszPathName);

    // Platform services these calls switched on; nothing is needed here.
    void EnableShellOpen() {}
    BOOL Enable3dControls() { return TRUE; }
    void DoWaitCursor(int nCode);

    afx_msg void OnFileNew();
    afx_msg void OnFileOpen();
    afx_msg void OnFilePrintSetup();
    afx_msg void OnAppExit();
    afx_msg void OnHelpIndex();
    afx_msg void OnHelpUsing();
    afx_msg void OnContextHelp();
    afx_msg void OnHelp();

    int m_nExitCode = 0;

protected:
    std::vector<CDocTemplate*> m_templates;
    std::vector<CString> m_recentFiles;
    UINT m_nMaxMRU = 0;
    CString m_strCmdLine;
    CString m_strExeName;
    CString m_strHelpFile;
    DECLARE_MESSAGE_MAP()

private:
    friend int AfxMessageBox(const CWnd* pOwner, LPCTSTR lpszText, UINT nType, UINT nIDHelp);
    HWND m_hBoxOwner = nullptr;
};

// Runs the application object: InitInstance, then Run (or ExitInstance when
// start-up failed). Returns the exit code.
int AfxWinMain(int argc, char** argv);
CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
void AfxPostQuitMessage(int nExitCode);

int AfxMessageBox(LPCTSTR lpszText, UINT nType = 0, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = 0, UINT nIDHelp = UINT(-1));
// A window's own question or message (its close question, its document's
// save question): as AfxMessageBox, but the box belongs to that window
// whichever window has the keyboard focus, so a close of the window asked
// while it is up is refused and the answer stays the user's.
int AfxMessageBox(const CWnd* pOwner, LPCTSTR lpszText, UINT nType = 0, UINT nIDHelp = 0);

// The system help viewer does not exist here: every request tells the user
// so. The last request is kept for tests.
struct HelpRequest {
    CString file;
    UINT command = 0;
    DWORD data = 0;
};
BOOL WinHelpRequest(HWND hWndMain, LPCTSTR lpszHelp, UINT uCommand, DWORD dwData);

class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    void Restore();
};
