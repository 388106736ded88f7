/*
 * Holds the parts of the application object that own run-time objects, route help and message
 * boxes, and track the tool windows. One static object is reached everywhere through g_pApp. A
 * message box stores its prompt context in m_dwPromptContext while it is up, and OnHelp reads that
 * field to choose between the box's topic and the active window's. Tool windows are kept as
 * document, frame and handle per slot, and the handle decides whether the two pointers may still
 * be used. The directory getters depend on a directory manager that FreeRunObjects deletes, so
 * they give empty strings afterwards.
 */
#include "core/velnaroapp.h"
#include "core/alerts.h"
#include "core/settingsources.h"
#include "common/trace.h"
#include "resources/messages.h"
#include "resources/commands.h"
#include "resources/templates.h"
#include "resources/helpcontexts.h"
#include "resources/strings.h"

#include "core/addrbookbase.h"
#include "core/cmdtargets.h"
#include "core/dirmanager.h"
#include "core/idle.h"
#include "core/oemdefaults.h"
#include "common/sharedstring.h"
#include "core/windowplacements.h"
#include "platform/base/atom.h"
#include "platform/base/codepage.h"
#include "platform/ui/doc.h"
#include "platform/ui/frame.h"
#include "platform/ui/instance.h"
#include "platform/ui/menu.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/system/process.h"
#include "platform/base/registry.h"
#include "platform/ui/resource.h"
#include "platform/base/stringtable.h"
#include "platform/ui/view.h"
#include "platform/sockets/winsock.h"
#include "platform/ui/wndtable.h"
#include "platform/base/file.h"
#include "platform/base/filesystem.h"
#include "platform/base/safefile.h"

#include <algorithm>
#include <cctype>
#include <iterator>

CVelnaroApp theApp;
CVelnaroApp* g_pApp = &theApp;
CMainFrame* g_pMainFrame = nullptr;
CString g_strSceneListName;
BOOL g_bStretchScenes = TRUE;

// OnFileNew, OnFileOpen and OnFilePrintSetup are not declared in this class, so these entries
// reach the handlers inherited from CWinApp.
BEGIN_MESSAGE_MAP(CVelnaroApp, CWinApp)
    ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
    ON_COMMAND(ID_HELP, OnHelp)
    ON_COMMAND(ID_FILE_NEW, OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
    ON_COMMAND(ID_FILE_PRINT_SETUP, OnFilePrintSetup)
END_MESSAGE_MAP()

CVelnaroApp::CVelnaroApp() : CWinApp("Velnaro") {}

// The palette and the address book are not among the run objects, so they are deleted here; the
// book goes whatever its use count still is.
CVelnaroApp::~CVelnaroApp()
{
    FreeRunObjects();
    delete m_pPalette;
    delete m_pAddressBook;
}

// Gives back one use of the shared book. With a count of 2 the first release leaves 1 and keeps
// the book; the second reaches 0, deletes it and clears the pointer, so a late release of the old
// pointer no longer matches and is ignored.
void CVelnaroApp::ReleaseAddressBook(CAddrBookBase* pBook)
{
    if (!pBook || pBook != m_pAddressBook)
        return;
    if (--m_pAddressBook->m_nUseCount <= 0) {
        delete m_pAddressBook;
        m_pAddressBook = nullptr;
    }
}

// A start in the same process (tests start the program more than once) owns
// the objects an earlier run made and begins without them.
void CVelnaroApp::RemoveOrphanedTempFiles() const
{
    // The directory manager must exist by now; there is no null check.
    const CDirManager& d = *m_pDirManager;
    // The base directory down to the users' and mailboxes' own folders; the
    // data directories placed elsewhere by the installation on their own.
    ::RemoveOrphanedTempFiles(d.GetBaseDirectory(), 3);
    for (const CString* p : {&d.GetCacheDirectory(), &d.GetDefaultsDirectory(), &d.GetLibraryDirectory(),
                             &d.GetMailDirectory(), &d.GetRTResDirectory(), &d.GetUsersDirectory()}) {
        // A directory whose path begins with the base directory is left to the sweep above. With
        // the base "/v/", "/v/mail/" is skipped here and "/data/mail/" is swept.
        if (p->Left(d.GetBaseDirectory().GetLength()) != d.GetBaseDirectory())
            ::RemoveOrphanedTempFiles(*p, 1);
    }
}

// Every pointer is nulled or its list emptied after the delete, so this can run again, as it does
// when the destructor follows an earlier call.
void CVelnaroApp::FreeRunObjects()
{
    delete m_pSceneMenu;
    m_pSceneMenu = nullptr;
    for (CDocTemplate*& pTemplate : m_pTemplates) {
        delete pTemplate;
        pTemplate = nullptr;
    }
    for (CDocTemplate* pTemplate : m_templates)
        delete pTemplate;
    m_templates.clear();
    // Only cleared: templates are deleted through the two lists above, never through this pointer.
    m_pSceneTemplate = nullptr;
    // The settings sources are withdrawn while the OEM defaults and the directory manager still
    // exist.
    SetSettingsSources(nullptr, nullptr);
    delete m_pOemDefaults;
    m_pOemDefaults = nullptr;
    delete m_pDirManager;
    m_pDirManager = nullptr;
}

int CVelnaroApp::DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt)
{
    // A window's own question belongs to that window; any other box to the
    // window with the keyboard focus.
    HWND hOwner = TakeMessageBoxOwner();
    if (!hOwner)
        if (CWnd* focus = CWnd::GetFocus())
            hOwner = focus->m_hWnd;
    // The context is saved and put back because boxes can nest: when an inner box closes, F1 in
    // the outer one must find the outer prompt again. A box without a prompt number leaves the
    // current context in force.
    DWORD saved = m_dwPromptContext;
    if (nIDPrompt)
        m_dwPromptContext = HID_BASE_PROMPT + nIDPrompt;
    int r = VelnaroMessageBox(hOwner, lpszPrompt, "Velnaro", nType);
    m_dwPromptContext = saved;
    return r;
}

// Takes ownership of the palette. Passing the one already held deletes nothing; passing null drops
// it.
void CVelnaroApp::SetPalette(CObject* pPalette)
{
    if (pPalette != m_pPalette)
        delete m_pPalette;
    m_pPalette = pPalette;
}

// The handle is copied now because the frame may be freed later and could not be asked for it
// then. Call this once the window exists, or the slot can never be recognised as gone.
void CVelnaroApp::SetToolWindow(ToolSlot slot, CDocument* pDoc, CFrameWnd* pFrame)
{
    m_pToolDoc[slot] = pDoc;
    m_pToolFrame[slot] = pFrame;
    m_hToolFrame[slot] = pFrame ? pFrame->m_hWnd : nullptr;
}

// Compares pointers without touching the frame, which may already be freed. An empty slot has no
// handle and so is not "gone", but its stored pointers are null anyway.
BOOL CVelnaroApp::IsToolWindowGone(ToolSlot slot) const
{
    // A frame kept before its window was made has no handle to check.
    return m_hToolFrame[slot] && WindowFromHandle(m_hToolFrame[slot]) != m_pToolFrame[slot];
}

CFrameWnd* CVelnaroApp::GetToolFrame(ToolSlot slot) const
{
    return IsToolWindowGone(slot) ? nullptr : m_pToolFrame[slot];
}

CDocument* CVelnaroApp::GetToolDocument(ToolSlot slot) const
{
    return IsToolWindowGone(slot) ? nullptr : m_pToolDoc[slot];
}

int CVelnaroApp::TakeSavedPlacement(CWnd* pWnd, LPCTSTR lpszName, int nCmdShow) const
{
    WINDOWPLACEMENT wp{};
    if (!pWnd || !GetSavedPlacement(lpszName, wp))
        return nCmdShow;
    const int nShow = int(wp.showCmd);
    // The placement is applied with SW_HIDE so that the window moves without appearing. A window
    // saved maximised gets its rectangles here, and the caller receives SW_SHOWMAXIMIZED to show
    // it with.
    wp.showCmd = SW_HIDE;
    pWnd->SetWindowPlacement(&wp);
    return nShow;
}

CString CVelnaroApp::GetStandardUrl(int nIndex) const { return m_standardUrls.GetStandardUrl(nIndex); }

int CVelnaroApp::GetStandardUrlCount() const { return m_standardUrls.GetCount(); }

// The entry in memory changes even if the write fails; the result speaks only for the file.
BOOL CVelnaroApp::SetStandardUrl(int nIndex, const CString& strUrl)
{
    m_standardUrls.SetStandardUrl(nIndex, strUrl);
    return m_standardUrls.Save(GetDataBaseDirectory());
}

CString CVelnaroApp::GetBaseDirectory() const { return m_pDirManager ? m_pDirManager->GetBaseDirectory() : CString(); }

CString CVelnaroApp::GetRTResDirectory() const
{
    return m_pDirManager ? m_pDirManager->GetRTResDirectory() : CString();
}

CString CVelnaroApp::GetDefaultsDirectory() const
{
    return m_pDirManager ? m_pDirManager->GetDefaultsDirectory() : CString();
}

// Empty when nobody is logged in, so test it before appending a file name, which would otherwise
// become a relative path.
CString CVelnaroApp::GetUserDirectory() const
{
    CString s;
    if (m_pDirManager && m_pDirManager->IsUserLoggedIn())
        m_pDirManager->GetUserPath(s);
    return s;
}

// Help routing: the help viewer is not available here, so every request ends
// in the platform's notice; the file name keeps the secondary-window rule.
BOOL IsSplashHelpContext(DWORD c)
{
    const auto in = [](const auto& ids, DWORD id) {
        return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
    };
    // Scene numbers count both bare, as here, and with the command base added, as in the last
    // range below.
    if (c >= ID_SCENE_DESK && c <= ID_SCENE_TREASURE_MAP)
        return TRUE;
    // The bands are half open, and the base is subtracted before the lookup because the tables
    // hold plain resource and command numbers.
    if (c >= HID_BASE_RESOURCE && c < HID_BASE_PROMPT)
        return in(kSplashHelpResources, c - HID_BASE_RESOURCE);
    if (c >= HID_BASE_COMMAND && c < HID_BASE_RESOURCE) {
        const DWORD id = c - HID_BASE_COMMAND;
        return (id >= ID_DESK_MAIL && id <= ID_DESK_BROWSER) || (id >= ID_SCENE_DESK && id <= ID_SCENE_TREASURE_MAP) ||
               (id >= ID_TELNET_COPY && id <= ID_TELNET_SELECTALL) || in(kSplashHelpCommands, id);
    }
    return FALSE;
}

void CVelnaroApp::WinHelp(DWORD dwData, UINT nCmd)
{
    m_bHelpMode = FALSE;
    CWnd* active = CWnd::GetActiveWindow();
    if (!active)
        active = m_pMainWnd;
    if (!active)
        return;
    active->PostMessage(WM_KICKIDLE);
    if (m_strHelpFileName.IsEmpty()) {
        // The program file's full name with the extension ".HLP".
        char szExe[MAX_PATH * 4] = "";
        GetModuleFileName(nullptr, szExe, sizeof szExe);
        CString exe = szExe;
        // A dot counts as an extension only after the last slash: "/opt/v/prog.exe" gives
        // "/opt/v/prog.HLP", while "/opt/v.2/prog" keeps its directory's dot and gives
        // "/opt/v.2/prog.HLP". The result is kept for later requests.
        int dot = exe.ReverseFind('.');
        int slash = exe.ReverseFind('/');
        m_strHelpFileName = (dot > slash ? exe.Left(dot) : exe) + ".HLP";
    }
    CString file = m_strHelpFileName;
    if (dwData != 0x20075 && nCmd != HELP_FINDER)
        file += IsSplashHelpContext(dwData) ? ">splash" : ">proc";
    LPCTSTR saved = m_pszHelpFilePath;
    // The member only borrows the local string's buffer, so the old pointer must be back before
    // this function returns.
    m_pszHelpFilePath = file;
    active->WinHelp(dwData, nCmd);
    m_pszHelpFilePath = saved;
}

// A prompt's context comes first. Otherwise the active window and then its parents are asked in
// turn, and the first non-zero answer ends the search; the main window's default help is the last
// resort.
void CVelnaroApp::OnHelp()
{
    if (m_dwPromptContext != 0 && m_dwPromptContext != 0x3F107) {
        WinHelp(m_dwPromptContext);
        return;
    }
    for (CWnd* w = CWnd::GetActiveWindow(); w; w = w->GetParent())
        if (w->SendMessage(WM_COMMANDHELP, 0, 0))
            return;
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_COMMAND, ID_DEFAULT_HELP);
}

void CVelnaroApp::OnAppAbout()
{
    // A browser that stays (the user's No, or its question or dialog is up)
    // keeps what it shows: the About page waits for the user to ask again.
    if (CFrameWnd* browser = GetToolFrame(toolBrowser); browser && !CloseWindowAtOnce(browser->m_hWnd))
        return;
    // Without a browser window the user has been told it is not there.
    CFrameWnd* browser = OpenBrowserWindow();
    if (!browser)
        return;
    browser->ActivateFrame(-1);
    ShowInternalPage("velnaro:about");
}

// Each character is read once from the input and appended to a separate string, so the ampersand
// of a finished reference is not escaped again: "R&D" grows from 3 characters to 7.
CString HtmlEscape(const CString& text)
{
    CString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        char c = text[i];
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// The two extensions hold only the type's name; the shell follows that name to the open command
// and the icon. A null path counts as an empty one.
void RegisterBrowserDocType(LPCTSTR lpszProgramPath)
{
    CString program = lpszProgramPath ? lpszProgramPath : "";
    const char* type = "Velnaro.Browser.Document";
    auto set = [](const CString& key, const CString& value) {
        RegSetValue(HKEY_CLASSES_ROOT, key, REG_SZ, value, DWORD(value.GetLength()));
    };
    CRegistryBatch batch;  // the five values are written together
    set(type, "Velnaro Browser Document");
    CString key;
    key.Format("%s\\shell\\open\\command\\", type);
    set(key, program + " %1");
    key.Format("%s\\DefaultIcon\\", type);
    set(key, program + ",1");
    set(".htm", type);
    set(".html", type);
}
