/*
 * Carries one application object from start-up to exit and routes message boxes, help and wait
 * cursors through it. The constructor publishes the object in g_pApp, which the free functions
 * read. AfxWinMain sets the command line, initialises the object and enters Run, which ends in
 * ExitInstance, where the recent-file list is saved. File commands go to the document templates
 * the object owns. Message boxes pass through DoMessageBox, with an explicit owner handed over in
 * m_hBoxOwner.
 */
#include "platform/ui/app.h"
#include "platform/ui/wnd_p.h"

#include "platform/base/damagedfile.h"

#include "platform/ui/doc.h"
#include "platform/ui/frame.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/draw/qtstr_p.h"
#include "platform/base/registry.h"
#include "platform/base/stringtable.h"
#include "platform/ui/wnd.h"
#include "platform/ui/wndtable.h"

#include <QApplication>
#include <QFileDialog>

#include <utility>

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

namespace {
CWinApp* g_pApp = nullptr;
HelpRequest g_lastHelp;

// A data file found damaged is told of through the one message-box path.
class CMessageBoxDamagedFileTeller : public IDamagedFileTeller {
public:
    void TellDamagedFile(const CString& strText) override { AfxMessageBox(strText, MB_OK | MB_ICONWARNING); }
};
// Exists for its initialiser, which registers the teller during static initialisation. The teller
// is static so that the registered pointer stays valid.
const bool g_bTellsDamagedFiles = [] {
    static CMessageBoxDamagedFileTeller s_teller;
    RegisterDamagedFileTeller(&s_teller);
    return true;
}();
}

CWinApp* AfxGetApp() { return g_pApp; }

CWnd* AfxGetMainWnd() { return g_pApp ? g_pApp->m_pMainWnd : nullptr; }

CWinApp::CWinApp(LPCTSTR lpszAppName)
{
    // The object constructed last becomes the current one.
    g_pApp = this;
    // Only the pointer is kept, so the caller's string must outlive its use here.
    m_pszAppName = lpszAppName;
}

CWinApp::~CWinApp()
{
    // Templates passed to AddDocTemplate belong to this object and must not be deleted elsewhere.
    for (CDocTemplate* t : m_templates)
        delete t;
    // An object constructed later may have taken over g_pApp and then stays current.
    if (g_pApp == this)
        g_pApp = nullptr;
}

void CWinApp::SetCommandLine(int argc, char** argv)
{
    m_strExeName = argc > 0 && argv[0] ? argv[0] : "";
    // Keeps what follows the last slash: "/opt/bin/demo" becomes "demo". A name without a slash
    // stays whole.
    int slash = m_strExeName.ReverseFind('/');
    if (slash >= 0)
        m_strExeName = m_strExeName.Mid(slash + 1);
    // Points into m_strExeName, as m_pszAppName may too, so that string must not change while they
    // are in use.
    m_pszExeName = m_strExeName;
    if (!m_pszAppName)
        m_pszAppName = m_pszExeName;
    m_strCmdLine.Empty();
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            m_strCmdLine += ' ';
        m_strCmdLine += FromUtf8(argv[i]);
    }
    m_lpCmdLine = m_strCmdLine;
}

BOOL CWinApp::InitApplication() { return TRUE; }

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance()
{
    SaveStdProfileSettings();
    return m_nExitCode;
}

int CWinApp::Run()
{
    if (m_pMainWnd) {
        // The handler captures this, so it is removed once the loop ends and cannot run on a
        // destroyed object. Without a main window the loop is skipped and the program goes
        // straight to ExitInstance.
        SetIdleHandler([this](LONG count) { return OnIdle(count); });
        QApplication::exec();
        SetIdleHandler(nullptr);
    }
    return ExitInstance();
}

// Command states are refreshed on the first idle call only: count 0 updates them and returns TRUE,
// count 1 does nothing and returns FALSE.
BOOL CWinApp::OnIdle(LONG lCount)
{
    if (lCount <= 0 && m_pMainWnd && IsWindow(m_pMainWnd->m_hWnd)) {
        m_pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        m_pMainWnd->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    }
    return lCount < 1;
}

// Only the first template is asked, whatever the file's name.
CDocument* CWinApp::OpenDocumentFile(LPCTSTR lpszFileName)
{
    return m_templates.empty() ? nullptr : m_templates.front()->OpenDocumentFile(lpszFileName);
}

int CWinApp::DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT)
{
    // Without an icon the class library picks one from the buttons.
    if (!(nType & MB_ICONMASK)) {
        UINT buttons = nType & MB_TYPEMASK;
        if (buttons == MB_OK || buttons == MB_OKCANCEL)
            nType |= MB_ICONEXCLAMATION;
        else if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL)
            nType |= MB_ICONQUESTION;
    }
    // Taken first, so an owner given by AfxMessageBox comes before the main window's last active
    // popup.
    HWND hOwner = TakeMessageBoxOwner();
    if (!hOwner)
        if (CWnd* owner = m_pMainWnd ? m_pMainWnd->GetLastActivePopup() : nullptr)
            hOwner = owner->m_hWnd;
    return MessageBox(hOwner, lpszPrompt, m_pszAppName ? m_pszAppName : "", nType);
}

// Reads and clears in one step, so a later box does not inherit this owner.
HWND CWinApp::TakeMessageBoxOwner() { return std::exchange(m_hBoxOwner, nullptr); }

void CWinApp::WinHelp(DWORD dwData, UINT nCmd)
{
    CWnd* main = m_pMainWnd;
    WinHelpRequest(main ? main->m_hWnd : nullptr, m_pszHelpFilePath, nCmd, dwData);
}

// Stops at the first template that refuses; those after it are not asked.
BOOL CWinApp::SaveAllModified()
{
    for (CDocTemplate* t : m_templates)
        if (!t->SaveAllModified())
            return FALSE;
    return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession)
{
    for (CDocTemplate* t : m_templates)
        t->CloseAllDocuments(bEndSession);
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) { m_templates.push_back(pTemplate); }

POSITION CWinApp::GetFirstDocTemplatePosition() const
{
    // A position is the template's index plus one, which leaves null free to mean the end. Two
    // templates give positions 1, 2 and then null.
    return m_templates.empty() ? nullptr : reinterpret_cast<POSITION>(uintptr_t(1));
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const
{
    size_t i = reinterpret_cast<uintptr_t>(pos);
    if (i == 0 || i > m_templates.size()) {
        pos = nullptr;
        return nullptr;
    }
    pos = i < m_templates.size() ? reinterpret_cast<POSITION>(uintptr_t(i + 1)) : nullptr;
    return m_templates[i - 1];
}

namespace {
CString RecentKey(const CWinApp* app)
{
    // The key depends on m_pszAppName, so loading and saving must see the same name to reach the
    // same list.
    return CString("Software\\") + (app->m_pszAppName ? app->m_pszAppName : "App") + "\\Recent File List";
}
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    // Until this is called the limit is 0, and both saving and adding recent files do nothing.
    m_nMaxMRU = nMaxMRU;
    m_recentFiles.clear();
    HKEY key;
    if (RegOpenKey(HKEY_CURRENT_USER, RecentKey(this), &key) != 0)
        return;
    for (UINT i = 1; i <= nMaxMRU; ++i) {
        char name[16], value[1024];
        std::snprintf(name, sizeof name, "File%u", i);
        // One byte is held back for the terminator written below, as a registry value need not end
        // in one.
        DWORD cb = sizeof value - 1;
        if (RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &cb) == 0) {
            value[std::min<DWORD>(cb, sizeof value - 1)] = 0;
            // Missing and empty slots are skipped, so File1 and File3 load as the first two
            // entries and are saved as File1 and File2.
            if (value[0])
                m_recentFiles.push_back(value);
        }
    }
    RegCloseKey(key);
}

void CWinApp::SaveStdProfileSettings()
{
    if (m_nMaxMRU == 0)
        return;
    HKEY key;
    if (RegCreateKey(HKEY_CURRENT_USER, RecentKey(this), &key) != 0)
        return;
    for (UINT i = 1; i <= m_nMaxMRU; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "File%u", i);
        if (i <= m_recentFiles.size()) {
            const CString& v = m_recentFiles[i - 1];
            RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()), DWORD(v.GetLength() + 1));
        } else {
            // Clears slots beyond the list: with a limit of 4 and two files, File3 and File4 are
            // removed.
            RegDeleteValue(key, name);
        }
    }
    RegCloseKey(key);
}

void CWinApp::AddToRecentFileList(LPCTSTR lpszPathName)
{
    if (m_nMaxMRU == 0 || !lpszPathName || !*lpszPathName)
        return;
    // Copied first, so a pointer into an existing entry survives the erase below.
    CString path = lpszPathName;
    auto it = std::find_if(m_recentFiles.begin(), m_recentFiles.end(),
                           [&](const CString& s) { return s.CompareNoCase(path) == 0; });
    // A name differing only in case counts as the same file; it moves to the front in its new
    // spelling.
    if (it != m_recentFiles.end())
        m_recentFiles.erase(it);
    m_recentFiles.insert(m_recentFiles.begin(), path);
    if (m_recentFiles.size() > m_nMaxMRU)
        m_recentFiles.resize(m_nMaxMRU);
}

void CWinApp::DoWaitCursor(int nCode)
{
    if (nCode > 0)
        BeginWaitCursor();
    else if (nCode < 0)
        EndWaitCursor();
    else
        RestoreWaitCursor();
}

void CWinApp::OnFileNew()
{
    if (!m_templates.empty())
        m_templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen()
{
    QString path = QFileDialog::getOpenFileName(m_pMainWnd ? GetWidget(m_pMainWnd) : nullptr);
    if (!path.isEmpty())
        OpenDocumentFile(FromUtf8(path.toUtf8().toStdString()));
}

void CWinApp::OnFilePrintSetup() {}

void CWinApp::OnAppExit()
{
    // Posted rather than sent, so this command handler returns before the window closes.
    if (m_pMainWnd)
        m_pMainWnd->PostMessage(WM_CLOSE);
}

void CWinApp::OnHelpIndex() { WinHelp(0, HELP_INDEX); }
void CWinApp::OnHelpUsing() { WinHelp(0, HELP_HELPONHELP); }
void CWinApp::OnContextHelp()
{
    m_bHelpMode = FALSE;
    WinHelp(0, HELP_CONTENTS);
}

void CWinApp::OnHelp()
{
    // Offers the request to the active window and then to each parent until one answers nonzero.
    // If none does, the main window gets the default help command.
    CWnd* w = CWnd::GetActiveWindow();
    for (; w; w = w->GetParent())
        if (w->SendMessage(WM_COMMANDHELP, 0, 0))
            return;
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_COMMAND, ID_DEFAULT_HELP);
}

int AfxWinMain(int argc, char** argv)
{
    // The application object must be constructed before this call; without one the exit code is 1.
    CWinApp* app = AfxGetApp();
    if (!app)
        return 1;
    app->SetCommandLine(argc, argv);
    if (!app->InitApplication() || !app->InitInstance()) {
        // A failed start can leave a main window behind, which is destroyed before ExitInstance
        // supplies the exit code.
        if (app->m_pMainWnd && IsWindow(app->m_pMainWnd->m_hWnd))
            app->m_pMainWnd->DestroyWindow();
        return app->ExitInstance();
    }
    return app->Run();
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT nIDHelp)
{
    if (CWinApp* app = AfxGetApp())
        return app->DoMessageBox(lpszText, nType, nIDHelp);
    // Before and without the application object the program's rule still
    // holds: its caption, owned by the window with the focus.
    CWnd* focus = CWnd::GetFocus();
    return MessageBox(focus ? focus->m_hWnd : nullptr, lpszText, "Velnaro", nType);
}

int AfxMessageBox(const CWnd* pOwner, LPCTSTR lpszText, UINT nType, UINT nIDHelp)
{
    const HWND hOwner = pOwner ? pOwner->m_hWnd : nullptr;
    CWinApp* app = AfxGetApp();
    if (!app)
        return MessageBox(hOwner, lpszText, "Velnaro", nType);
    // A null owner leaves the choice to DoMessageBox, which falls back to the main window's last
    // active popup.
    app->m_hBoxOwner = hOwner;
    const int nAnswer = app->DoMessageBox(lpszText, nType, nIDHelp);
    // Cleared again because an override of DoMessageBox might not take the owner.
    app->m_hBoxOwner = nullptr;
    return nAnswer;
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString text;
    LookupString(nIDPrompt, text);
    // The default of -1 derives the help number from the prompt's own number.
    if (nIDHelp == UINT(-1))
        nIDHelp = HID_BASE_PROMPT + nIDPrompt;
    return AfxMessageBox(text, nType, nIDHelp);
}

BOOL WinHelpRequest(HWND hWndMain, LPCTSTR lpszHelp, UINT uCommand, DWORD dwData)
{
    // Recorded before the early return, so HELP_QUIT is kept as well, though it shows no box.
    g_lastHelp.file = lpszHelp ? lpszHelp : "";
    g_lastHelp.command = uCommand;
    g_lastHelp.data = dwData;
    if (uCommand == HELP_QUIT)
        return TRUE;
    CWinApp* app = AfxGetApp();
    MessageBox(hWndMain, "Help is not available in this version of the program.",
               app && app->m_pszAppName ? app->m_pszAppName : "", MB_OK | MB_ICONINFORMATION);
    return FALSE;
}

// Begins the wait cursor for the object's scope, and the destructor ends it; without an
// application object neither does anything.
CWaitCursor::CWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->BeginWaitCursor();
}

CWaitCursor::~CWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->EndWaitCursor();
}

void CWaitCursor::Restore()
{
    if (CWinApp* app = AfxGetApp())
        app->RestoreWaitCursor();
}
