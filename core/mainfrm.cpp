/*
 * Runs the main window: it creates the bars and the scene menu, routes commands, swaps the view
 * that fills the frame and carries out the close. Commands arrive through the message map, and
 * handlers mostly pass the work on to g_pApp or to a service object. m_nViewKind tells what fills
 * the frame, 0 for a scene and 2 for the browser; OnScene and OnBrowser change it around SwapView,
 * and background painting goes by it. Exit and CloseAndStart both end in WM_CLOSE, so OnClose is
 * where a close is checked and may be refused.
 */
#include "core/mainfrm.h"
#include "resources/messages.h"
#include "resources/commands.h"
#include "resources/templates.h"
#include "resources/strings.h"

#include "core/alerts.h"
#include "core/appservices.h"
#include "core/cmdtargets.h"
#include "core/prefsheet.h"
#include "core/rights.h"
#include "core/tipdlg.h"
#include "core/velnaroapp.h"
#include "platform/base/atom.h"
#include "platform/draw/dc.h"
#include "platform/draw/look.h"
#include "platform/ui/menu.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/base/stringtable.h"
#include "platform/ui/wndtable.h"
#include "platform/system/process.h"

#include <utility>

// MakeDocAndView makes documents and views through CreateObject, which works for classes declared
// and implemented in this way.
IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)
IMPLEMENT_DYNCREATE(CSceneStandInDoc, CDocument)
IMPLEMENT_DYNCREATE(CSceneStandInView, CView)

namespace {
constexpr UINT kEditMode = ID_EDIT_MODE;
constexpr UINT kToolBarStyle = 0x4130;  // right, left border, fly-by help, tool tips
// The one separator is the text pane with index 0, the pane SetStatusText writes to.
const UINT kIndicators[] = {ID_SEPARATOR};
const UINT kToolButtons[] = {ID_FILE_NEW,         ID_FILE_OPEN,        ID_FILE_SAVE,    ID_SEPARATOR,
                             ID_SCENE_BACKGROUND, ID_SCENE_ADD_SPRITE, ID_SCENE_TOOL_A, ID_SEPARATOR,
                             ID_SCENE_PROPERTIES, ID_SCENE_TOOL_B,     ID_RELEASE_NOTES};

// Turns a command into an index for GetStandardUrl. Commands of a scene item and of the map share
// an entry: ID_ITEM_TAKEOFF and ID_MAP_TAKEOFF both give 9. An id that lies in a mapped range but
// has no case here gives -1, which OnStandardUrl ignores.
int StandardUrlOf(UINT nID)
{
    switch (nID) {
    case ID_FIND_NEWSGROUP: return 2;
    case ID_ITEM_TAKEOFF:
    case ID_MAP_TAKEOFF: return 9;
    case ID_ITEM_ACTIVITIES:
    case ID_MAP_ACTIVITIES: return 7;
    case ID_ITEM_ACCESSORIES:
    case ID_MAP_ACCESSORIES: return 6;
    case ID_ITEM_FREE_STUFF:
    case ID_MAP_FREE_STUFF: return 8;
    case ID_PROBLEM_REPORT: return 11;
    case ID_SETUP_INTERESTS: return 3;
    }
    return -1;
}
}

// The ranges include both ends, and the first matching entry wins. A command caught here counts as
// handled, so it does not go on to the registered command targets. Before giving a new command an
// id, check that it does not fall into one of the OnEmpty ranges, which would swallow it.
BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_TIMER()
    ON_WM_KEYDOWN()
    ON_WM_ERASEBKGND()
    ON_WM_PALETTECHANGED()
    ON_WM_SETFOCUS()
    ON_WM_QUERYNEWPALETTE()
    ON_WM_GETMINMAXINFO()
    ON_MESSAGE(WM_OPENCOMMANDLINE, OnOpenCommandLine)
    ON_MESSAGE(WM_CLOSEANDSTART, OnCloseAndStart)
    // Scene items and menus that open tool windows. What other layers
    // handle reaches their registered command targets (OnCmdMsg).
    ON_COMMAND(ID_DESK_MAIL, OnMail)
    ON_COMMAND(ID_DESK_FTP, OnFTP)
    ON_COMMAND(ID_DESK_TELNET, OnTelnet)
    ON_COMMAND(ID_DESK_BROWSER, OnBrowserCommand)
    ON_COMMAND(ID_PREFERENCES, OnPreferences)
    ON_COMMAND(ID_TIP_OF_THE_DAY, OnTipOfTheDay)
    // Items of the scenes that do nothing.
    ON_COMMAND_RANGE(ID_ITEM_JAZZ_RADIO, ID_ITEM_JAZZ_RADIO, OnEmpty)
    ON_COMMAND_RANGE(ID_ITEM_CLOCK_SETTINGS, ID_ITEM_CLOCK_SETTINGS, OnEmpty)
    ON_COMMAND_RANGE(ID_ITEM_LIBRARY_OVERVIEW, ID_ITEM_LIBRARY_OVERVIEW, OnEmpty)
    ON_COMMAND_RANGE(ID_ITEM_ATLAS, ID_ITEM_NEXT_BOOKCASE, OnEmpty)
    ON_COMMAND_RANGE(ID_ITEM_WEATHER, ID_ITEM_SPECIAL_REPORT, OnEmpty)
    // Commands of the other windows' menus, enabled here and doing nothing.
    ON_COMMAND_RANGE(ID_SENDER_ADDRESSES, ID_SENDER_ADDRESSES, OnEmpty)
    ON_COMMAND_RANGE(ID_AB_UNUSED_1, ID_AB_UNUSED_1, OnEmpty)
    ON_COMMAND_RANGE(ID_AB_PROPERTIES, ID_AB_DELETE, OnEmpty)
    ON_COMMAND_RANGE(ID_SHARED_MENU_FIRST, ID_SHARED_MENU_LAST, OnEmpty)
    ON_COMMAND_RANGE(ID_AB_UNUSED_3, ID_AB_NEXT, OnEmpty)
    ON_COMMAND_RANGE(ID_AB_PREVIOUS, ID_AB_PREVIOUS, OnEmpty)
    ON_COMMAND_RANGE(ID_AB_NEW_INDIVIDUAL, ID_AB_NEW_GROUP, OnEmpty)
    ON_COMMAND_RANGE(ID_FILE_SAVE_AS, ID_FILE_SAVE_AS, OnEmpty)
    // Standard addresses.
    ON_COMMAND_RANGE(ID_FIND_NEWSGROUP, ID_FIND_NEWSGROUP, OnStandardUrl)
    ON_COMMAND_RANGE(ID_ITEM_TAKEOFF, ID_ITEM_FREE_STUFF, OnStandardUrl)
    ON_COMMAND_RANGE(ID_MAP_ACCESSORIES, ID_MAP_TAKEOFF, OnStandardUrl)
    ON_COMMAND_RANGE(ID_PROBLEM_REPORT, ID_PROBLEM_REPORT, OnStandardUrl)
    ON_COMMAND_RANGE(ID_SETUP_INTERESTS, ID_SETUP_INTERESTS, OnStandardUrl)
    // Scenes.
    ON_COMMAND_RANGE(ID_SCENE_FIRST, ID_SCENE_LAST, OnScene)
    ON_UPDATE_COMMAND_UI_RANGE(ID_SCENE_FIRST, ID_SCENE_LAST, OnUpdateScene)
    ON_COMMAND(kEditMode, OnEditMode)
    ON_COMMAND(ID_RELEASE_NOTES, OnReleaseNotes)
    ON_COMMAND(ID_HELP_TOPICS, OnHelpContents)
    ON_COMMAND(ID_LOGIN_DIFFERENT_USER, OnLoginAsDifferentUser)
    ON_UPDATE_COMMAND_UI(ID_LOGIN_DIFFERENT_USER, OnUpdateLoginAsDifferentUser)
    ON_UPDATE_COMMAND_UI(ID_SETUP_PROVIDERS, OnUpdateInstallation)
    ON_UPDATE_COMMAND_UI(ID_SETUP_USERS, OnUpdateInstallation)
    ON_UPDATE_COMMAND_UI(ID_SETUP_CONTENT_FILTER, OnUpdateInstallation)
    ON_UPDATE_COMMAND_UI(ID_STOP_RETRIEVING, OnUpdateStopRetrieving)
    ON_COMMAND(ID_TAKE_TOUR, OnTour)
    ON_COMMAND(ID_SETUP_WIZARD, OnSetupWizard)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
    ON_COMMAND(ID_HELP_INDEX, OnHelpIndex)
    ON_COMMAND(ID_DEFAULT_HELP, OnHelpIndex)
    ON_COMMAND(ID_HELP_USING, OnHelpUsing)
    ON_COMMAND(ID_CONTEXT_HELP, OnContextHelp)
    ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;

// The global pointer is cleared only while it still names this frame, so that a frame created
// later keeps its own entry.
CMainFrame::~CMainFrame()
{
    if (g_pMainFrame == this)
        g_pMainFrame = nullptr;
}

// The window is created hidden and appears when ActivateFrame shows it, after its placement has
// been set. When scenes do not stretch, the sizing border and the maximised start are taken away
// too, because the scene then has a fixed size.
BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style &= ~LONG(WS_VISIBLE);
    if (!g_bStretchScenes)
        cs.style &= ~LONG(WS_THICKFRAME | WS_MAXIMIZE);
    cs.lpszClass = "VelnaroAppClass";
    return CFrameWnd::PreCreateWindow(cs);
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    g_pMainFrame = this;
    m_nViewKind = 0;

    // Outside edit mode the tool bar is created but hidden, so that SwapView can show it later
    // without making it anew.
    DWORD visible = g_pApp->IsEditMode() ? WS_VISIBLE : 0;
    if (m_wndToolBar.Create(this, WS_CHILD | visible | kToolBarStyle, AFX_IDW_TOOLBAR)) {
        m_wndToolBar.LoadBitmap(IDR_SCENE);
        m_wndToolBar.SetButtons(kToolButtons, int(std::size(kToolButtons)));
        if (!visible)
            m_wndToolBar.ShowWindow(SW_HIDE);
    }
    m_pActiveBar = &m_wndToolBar;

    // The frame cannot do without its status bar: returning -1 makes the creation of the window
    // fail.
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
        !m_wndStatusBar.SetIndicators(kIndicators, 1))
        return -1;

    // Docking has to be enabled on the bar and on the frame before the bar can be docked.
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);

    // The scene menu lists the scenes of the scene list.
    if (CMenu* menu = GetMenu(); menu && g_pApp->GetSceneCount() > 0) {
        // Position 3 is the fourth menu of the menu bar, counted from 0; moving the menus in the
        // resource needs a change here.
        if (CMenu* scenes = menu->GetSubMenu(3)) {
            UINT n = 0;
            // The titles go in before the item the resource put first, which is deleted
            // afterwards. With 3 scenes they take positions 0 to 2, the old item moves to 3, and n
            // is then 3 for DeleteMenu. The ids count up from ID_SCENE_FIRST, from which OnScene
            // gets back the scene number.
            for (; int(n) < g_pApp->GetSceneCount(); ++n)
                scenes->InsertMenu(n, MF_BYPOSITION | MF_STRING, ID_SCENE_FIRST + n, g_pApp->GetSceneTitle(int(n)));
            scenes->DeleteMenu(n, MF_BYPOSITION);
            DrawMenuBar();
        }
    }

    // The table is a member of this frame, so DestroyWindow has to undo both calls.
    StartFrameTimers(this, m_timerTable);
    SetFrameTimerTable(&m_timerTable);
    return 0;
}

// The timers are stopped and the shared table pointer is cleared before the base call, since the
// frame object may be gone with its window afterwards. A table that another frame has set
// meanwhile is left alone.
BOOL CMainFrame::DestroyWindow()
{
    StopFrameTimers(this);
    if (GetFrameTimerTable() == &m_timerTable)
        SetFrameTimerTable(nullptr);
    return CFrameWnd::DestroyWindow();
}

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The edit-mode switch belongs to the frame before the view and document.
    if (nID == kEditMode && CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // The usual route asks the active view with its document, then the frame and the application.
    // What none of them handles is offered to the registered targets, so these cannot override a
    // handler on the usual route.
    if (CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return RouteToCommandTargets(nID, nCode, pExtra, pHandlerInfo);
}

void CMainFrame::RecalcLayout(BOOL bNotify) { CFrameWnd::RecalcLayout(bNotify); }

// The title is the plain program name, without the document's name. It is compared first so that
// an unchanged title is not set again and redrawn.
void CMainFrame::OnUpdateFrameTitle(BOOL)
{
    CString title;
    LookupString(IDS_APP_TITLE, title);
    if (title != CString(GetWindowTextPtr()))
        SetWindowText(title);
}

// Placement is settled at the first activation and only when scenes stretch; later calls just pass
// nCmdShow on.
void CMainFrame::ActivateFrame(int nCmdShow)
{
    if (g_bStretchScenes && !m_bActivatedOnce) {
        m_bActivatedOnce = TRUE;
        int saved = UserServices().ApplyPlacement("CMainFrame", this);
        if (saved >= 0) {
            // A window that was hidden when its placement was saved is shown normally, as the
            // program would otherwise start without a visible window.
            nCmdShow = saved == SW_HIDE ? SW_SHOWNORMAL : saved;
        } else {
            WINDOWPLACEMENT wp{};
            wp.length = sizeof wp;
            wp.showCmd = SW_SHOW;
            wp.ptMinPosition = POINT{-1, -1};
            wp.ptMaxPosition = POINT{-1, -1};
            wp.rcNormalPosition = CRect(0, 0, 547, 477);
            // Without a saved placement the frame gets its default size of 547 by 477; the
            // position is left to CenterWindow, which needs the final size.
            SetWindowPos(nullptr, 0, 0, 547, 477, SWP_NOMOVE | SWP_NOZORDER);
            CenterWindow();
            nCmdShow = SW_SHOW;
        }
    }
    CFrameWnd::ActivateFrame(nCmdShow);
}

void CMainFrame::SetStatusText(LPCTSTR lpszText) { m_wndStatusBar.SetPaneText(0, lpszText); }

// There is room for one program: a second call before the message arrives replaces the first
// one's.
void CMainFrame::CloseAndStart(LPCTSTR lpszProgram)
{
    m_strStartAfterClose = lpszProgram;
    PostReleaseMessage(m_hWnd, WM_CLOSEANDSTART, 0, 0);
}

LRESULT CMainFrame::OnCloseAndStart(WPARAM, LPARAM)
{
    // The program is this close's own. A question of the window that is up
    // refuses it, and it is forgotten; the window's dialogs ended through
    // their Cancel put it off, and it comes again with the program kept.
    switch (DeferCloseUnderModal(m_hWnd, WM_CLOSEANDSTART)) {
    case CloseDecision::posted: return 0;
    case CloseDecision::refused: m_strStartAfterClose.Empty(); return 0;
    case CloseDecision::now: break;
    }
    // Taking the program out of the member before the close makes a refused close forget it. The
    // local copy also outlives the frame object, which a successful close deletes.
    const CString strStart = std::exchange(m_strStartAfterClose, CString());
    const HWND hWnd = m_hWnd;
    // Sent and not posted, so OnClose has run to its end when the call returns and IsWindow can
    // tell whether the close went through.
    SendMessage(WM_CLOSE);
    // The frame has gone with the window: only what is kept here is used.
    if (!strStart.IsEmpty() && !::IsWindow(hWnd))
        ::WinExec(strStart, SW_SHOWNORMAL);
    return 0;
}

void CMainFrame::OnClose()
{
    // A tool window whose question or dialog is up keeps the program: the
    // close is refused before the user is asked to confirm it.
    if (!g_pApp->CanCloseToolWindows())
        return;
    // Once the Exit command was chosen the frame closes without the
    // question for the rest of the run, also when a tool window kept that
    // Exit from closing it.
    if (m_bConfirmOnClose && g_pApp->IsLoggedIn() && g_pApp->GetUserPreferences()->m_general.m_bConfirmExit) {
        if (AskInWindow(this, IDS_CONFIRM_EXIT, MB_YESNO) == IDNO)
            return;
    }
    // A tool window can still refuse here after the earlier check, and the frame then stays open.
    if (!g_pApp->CloseToolWindows())
        return;
    // The placement is saved while the window still exists, and after the last point where the
    // close can be refused.
    UserServices().SavePlacement("CMainFrame");
    CFrameWnd::OnClose();
}

void CMainFrame::OnTimer(UINT_PTR nIDEvent) { OnFrameTimer(m_timerTable, nIDEvent); }

// F12 calls the handler directly, without the command routing; OnEditMode informs the document
// itself.
void CMainFrame::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CFrameWnd::OnKeyDown(nChar, nRepCnt, nFlags);
    if (nChar == VK_F12)
        OnEditMode();
}

BOOL CMainFrame::OnEraseBkgnd(CDC* pDC)
{
    if (m_nViewKind == 0)
        return TRUE;  // the scene view covers everything
    return CFrameWnd::OnEraseBkgnd(pDC);
}

// The display is true colour: palettes need no realising here.
void CMainFrame::OnPaletteChanged(CWnd*) {}
BOOL CMainFrame::OnQueryNewPalette() { return FALSE; }

void CMainFrame::OnSetFocus(CWnd* pOldWnd) { CFrameWnd::OnSetFocus(pOldWnd); }

// When scenes do not stretch, the maximised size and position are set to the present ones, so
// maximising changes nothing. A window of 547 by 477 at (100, 50) gets exactly these values as its
// maximum.
void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    if (!g_bStretchScenes && lpMMI) {
        CRect rc;
        GetWindowRect(&rc);
        lpMMI->ptMaxSize = POINT{rc.Width(), rc.Height()};
        lpMMI->ptMaxPosition = POINT{rc.left, rc.top};
    }
    CFrameWnd::OnGetMinMaxInfo(lpMMI);
}

LRESULT CMainFrame::OnOpenCommandLine(WPARAM wParam, LPARAM lParam)
{
    ATOM atom = ATOM(wParam);
    CString text = GlobalGetAtomText(atom);
    if (!text.IsEmpty()) {
        if (lParam == 1)
            g_pApp->OpenURL(text);
        else
            g_pApp->OpenURL("file://" + text);
    }
    GlobalDeleteAtom(atom);
    return 0;
}

// Puts a new document and view into the frame in place of the active ones. The active document is
// asked to save first; when it refuses, nothing has been changed yet and the result is FALSE. With
// bDestroyOld FALSE the window of the old view is not destroyed here.
BOOL CMainFrame::SwapView(int nKind, CDocument* pDoc, CView* pView, BOOL bDestroyOld)
{
    if (CDocument* active = GetActiveDocument()) {
        if (!active->SaveModified())
            return FALSE;
        if (CDocTemplate* t = active->GetDocTemplate())
            t->RemoveDocument(active);
        CView* old = GetActiveView();
        if (bDestroyOld && old) {
            // The window goes first: a view still reads its document while
            // it is destroyed, and leaves the document (which then goes
            // too) as it is deleted.
            SetActiveView(nullptr, FALSE);
            old->DestroyWindow();
        }
    }
    if (CDocTemplate* t = g_pApp->GetDocTemplate(nKind))
        t->AddDocument(pDoc);
    if (pDoc && pView)
        pDoc->AddView(pView);
    SetActiveView(pView, TRUE);

    // The bar of the outgoing view is hidden first. For kind 0 the scene tool bar then becomes the
    // active bar and is shown again only in edit mode; for other kinds the bar stays hidden.
    if (m_pActiveBar)
        ShowControlBar(m_pActiveBar, FALSE, FALSE);
    if (nKind == 0) {
        m_pActiveBar = &m_wndToolBar;
        ShowControlBar(m_pActiveBar, g_pApp->IsEditMode(), FALSE);
        // The new menu is set before the old one is deleted, because the window uses the old one
        // until then. When loading fails, the present menu stays.
        auto* menu = new CMenu;
        if (menu->LoadMenu(IDR_SCENE)) {
            CMenu* old = m_pOwnMenu;
            m_pOwnMenu = menu;
            SetMenu(menu);
            delete old;
        } else {
            delete menu;
        }
        RecalcLayout();
    }
    // The tip styles are added to the bar's present style, so its alignment and borders are kept.
    if (m_pActiveBar)
        m_pActiveBar->SetBarStyle(m_pActiveBar->GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY);
    return TRUE;
}

namespace {
// A new document and view of a template's classes, the view filling the frame.
BOOL MakeDocAndView(CMainFrame* frame, CDocTemplate* t, CDocument** ppDoc, CView** ppView)
{
    *ppDoc = nullptr;
    *ppView = nullptr;
    // The cast gives null when the class does not make a document, and the test below treats that
    // like a failed creation. The view is handled in the same way.
    if (t && t->m_pDocClass)
        *ppDoc = dynamic_cast<CDocument*>(t->m_pDocClass->CreateObject());
    if (t && t->m_pViewClass)
        *ppView = dynamic_cast<CView*>(t->m_pViewClass->CreateObject());
    // The caller gets both objects or neither: one that was made alone is deleted again, and both
    // pointers are null on FALSE.
    if (!*ppDoc || !*ppView) {
        delete *ppDoc;
        delete *ppView;
        *ppDoc = nullptr;
        *ppView = nullptr;
        AfxMessageBox("CMainFrame::OnBrowser--No Doc and/or View");
        return FALSE;
    }
    CRect rc;
    frame->GetClientRect(&rc);
    // AFX_IDW_PANE_FIRST marks the view as the pane that the frame's layout fits into the space
    // left by the bars; the client rectangle is just its first size. On failure only the document
    // is deleted, since a view frees itself when its window cannot be made.
    if (!(*ppView)->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, rc, frame, AFX_IDW_PANE_FIRST)) {
        delete *ppDoc;
        *ppDoc = nullptr;
        *ppView = nullptr;
        AfxMessageBox("CMainFrame::OnBrowser--View create faile!");
        return FALSE;
    }
    return TRUE;
}
}

void CMainFrame::OnBrowser(LPCTSTR lpszAddress)
{
    CDocument* doc;
    CView* view;
    if (!MakeDocAndView(this, g_pApp->GetDocTemplate(2), &doc, &view))
        return;
    // The kind changes once the swap has succeeded, and before the address is opened, so that the
    // browser finds the frame in its new state. After a refused swap the scene view and its kind
    // remain.
    if (SwapView(2, doc, view, FALSE)) {
        m_nViewKind = 2;
        BrowserServices().BrowseInMainFrame(this, lpszAddress);
        Invalidate();
    }
}

// Coming from the browser, a new scene document and view are made first and the old view is
// destroyed. When a scene is already up, its view is kept and just the scene changes.
void CMainFrame::OnScene(UINT nID)
{
    if (m_nViewKind != 0) {
        CDocument* doc;
        CView* view;
        if (!MakeDocAndView(this, g_pApp->GetDocTemplate(0), &doc, &view))
            return;
        SwapView(0, doc, view, TRUE);
    }
    m_nViewKind = 0;
    g_pApp->ActivateScene(int(nID - ID_SCENE_FIRST));
    // The scene is asked for again and not taken from nID, so the help follows the scene that is
    // really current. WinHelp adds the 0x20000 subtracted here: for scene 2 it arrives at
    // ID_SCENE_FIRST + 2.
    SetHelpContext(g_pApp->GetCurrentScene() + int(ID_SCENE_FIRST) - 0x20000);
}

void CMainFrame::OnUpdateScene(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(int(pCmdUI->m_nID - ID_SCENE_FIRST) == g_pApp->GetCurrentScene());
}

// A null result means there is no window to show, and the command ends quietly. The FTP and Telnet
// commands below work in the same way.
void CMainFrame::OnMail()
{
    if (CFrameWnd* frame = g_pApp->OpenMailWindow())
        frame->ActivateFrame(-1);
}

void CMainFrame::OnFTP()
{
    // The file name is appended directly, so the base directory has to end with its separator.
    if (CFrameWnd* frame = g_pApp->OpenFTPWindow(g_pApp->GetBaseDirectory() + "ftpsrvrs.dat"))
        frame->ActivateFrame(-1);
}

void CMainFrame::OnTelnet()
{
    if (CFrameWnd* frame = g_pApp->OpenTelnetWindow(g_pApp->GetBaseDirectory() + "telnsrvr.dat"))
        frame->ActivateFrame(-1);
}

void CMainFrame::OnPreferences() { ShowPreferences(this, PREFS_ALL); }

// The tips of the current user, who is told of the next one each time.
void CMainFrame::OnTipOfTheDay()
{
    CTipDlg dlg(this);
    dlg.DoModal();
}

void CMainFrame::OnBrowserCommand()
{
    CFrameWnd* frame = g_pApp->OpenBrowserWindow();
    if (!frame)
        return;
    frame->ActivateFrame(-1);
    // Exactly 1 selects the home page; any other value goes to the current entry of the history.
    if (g_pApp->GetUserPreferences()->m_browser.m_bStartAtHomePage == 1) {
        BrowserServices().ShowHomePage();
    } else {
        g_pApp->ShowCurrentHistoryEntry();
    }
}

CDocument* CMainFrame::OpenToolDocument(LPCTSTR lpszPath, BOOL bMakeVisible)
{
    return g_pApp->OpenToolDocument(CVelnaroApp::toolFTP, IDR_FTP, g_pApp->GetToolFrame(CVelnaroApp::toolFTP), lpszPath,
                                    bMakeVisible);
}

void CMainFrame::OnEmpty(UINT) {}

void CMainFrame::OnStandardUrl(UINT nID)
{
    int n = StandardUrlOf(nID);
    if (n >= 0)
        g_pApp->OpenURL(g_pApp->GetStandardUrl(n));
}

// OnCmdMsg gives this command to the frame first, so it would not reach the document by routing.
// The document is therefore called directly, after the mode has changed, and can read the new
// state from g_pApp.
void CMainFrame::OnEditMode()
{
    g_pApp->SetEditMode(g_pApp->IsEditMode() == 0 ? 1 : 0);
    if (CDocument* doc = GetActiveDocument())
        doc->OnCmdMsg(kEditMode, CN_COMMAND, nullptr, nullptr);
    RecalcLayout();
}

void CMainFrame::OnReleaseNotes() { g_pApp->OpenURL("file://" + g_pApp->GetBaseDirectory() + "release.htm"); }

void CMainFrame::OnHelpContents() { g_pApp->WinHelp(0, HELP_FINDER); }

void CMainFrame::OnTour() { WinHelpRequest(m_hWnd, g_pApp->GetBaseDirectory() + "tour.hlp", HELP_FINDER, 0); }

// The placement is saved before Login, while the present user is still the current one.
void CMainFrame::OnLoginAsDifferentUser()
{
    UserServices().SavePlacement("CMainFrame");
    UserServices().Login();
}

void CMainFrame::OnUpdateLoginAsDifferentUser(CCmdUI* pCmdUI) { pCmdUI->Enable(UserServices().GetUserCount() > 1); }

// The Set Up commands that change what every account shares.
void CMainFrame::OnUpdateInstallation(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(g_pApp->IsLoggedIn() && CanChangeInstallation());
}

// Having an entry in the map would end the routing here. ContinueRouting passes the update on, so
// that a later target can set the state of the item.
void CMainFrame::OnUpdateStopRetrieving(CCmdUI* pCmdUI) { pCmdUI->ContinueRouting(); }

void CMainFrame::OnSetupWizard() { NetworkServices().ExecuteSetupWizard(this, 2); }

// Posted, so the command is finished before the window starts to close.
void CMainFrame::OnAppExit()
{
    m_bConfirmOnClose = FALSE;
    PostMessage(WM_CLOSE);
}

void CMainFrame::OnHelpIndex() { g_pApp->OnHelpIndex(); }
void CMainFrame::OnHelpUsing() { g_pApp->OnHelpUsing(); }
void CMainFrame::OnContextHelp() { g_pApp->OnContextHelp(); }

// Starts at the active window, which may be a dialog, and goes up through its parents until one
// answers WM_COMMANDHELP with nonzero. When none does, ID_DEFAULT_HELP opens the help index.
void CMainFrame::OnHelp()
{
    for (CWnd* w = CWnd::GetActiveWindow(); w; w = w->GetParent())
        if (w->SendMessage(WM_COMMANDHELP, 0, 0))
            return;
    SendMessage(WM_COMMAND, ID_DEFAULT_HELP);
}

void CMainFrame::WinHelp(DWORD dwData, UINT nCmd)
{
    CWaitCursor wait;
    g_pApp->m_bHelpMode = FALSE;
    // Open menus, drags and mouse captures are ended before help appears. The window with the
    // focus and the one with the capture are told separately, as they may lie outside this frame.
    SendMessage(WM_CANCELMODE);
    SendMessageToDescendants(WM_CANCELMODE);
    if (CWnd* focus = CWnd::GetFocus(); focus && focus != this) {
        focus->SendMessage(WM_CANCELMODE);
        focus->SendMessageToDescendants(WM_CANCELMODE);
    }
    if (CWnd* capture = CWnd::GetCapture())
        capture->SendMessage(WM_CANCELMODE);
    CString file = g_pApp->m_pszHelpFilePath ? g_pApp->m_pszHelpFilePath : "";
    // The value 0x20075 is replaced by the context last set with SetHelpContext, so help opens for
    // the current scene. Other values are passed on unchanged and with the plain file name.
    if (dwData == 0x20075) {
        dwData = DWORD(m_nHelpContext + 0x20000);
        // A name after ">" selects a secondary window of the help file. HELP_FINDER opens the
        // topics dialog and takes the file without one.
        if (nCmd != HELP_FINDER)
            file += IsSplashHelpContext(dwData) ? ">splash" : ">proc";
    }
    WinHelpRequest(m_hWnd, file, nCmd, dwData);
}

// Fills the whole client area with the system's desktop colour and reads nothing from the
// document.
void CSceneStandInView::OnDraw(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    pDC->FillSolidRect(&rc, GetSysColor(COLOR_BACKGROUND));
}
