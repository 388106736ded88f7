/*
 * Runs a top-level window on a Qt main window and ties together its menu, accelerators, title,
 * control bars and active view. LoadFrame goes through Create, which sets the title and menu
 * before the window exists, since OnCreate then draws the menu, builds the view and lays it out.
 * The active view is the shared state: it decides the central widget, the document named in the
 * title, where commands go first and where focus lands. Title changes are only flagged and are
 * carried out at idle time. The frame lives on the heap and deletes itself in PostNcDestroy.
 */
#include "platform/ui/frame.h"

#include "platform/ui/app.h"
#include "platform/ui/ctrlbar.h"
#include "platform/ui/doc.h"
#include "platform/ui/menu.h"
#include "platform/ui/messages.h"
#include "platform/ui/print.h"
#include "platform/draw/qtstr_p.h"
#include "platform/base/stringtable.h"
#include "platform/ui/view.h"
#include "platform/ui/wndtable.h"
#include "platform/ui/wndwidget_p.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QStatusBar>

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_SETFOCUS()
    ON_WM_INITMENUPOPUP()
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
    ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
    ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
    ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateControlBarMenu)
    ON_COMMAND_EX(ID_VIEW_STATUS_BAR, OnBarCheck)
    ON_COMMAND_EX(ID_VIEW_TOOLBAR, OnBarCheck)
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(int(0x80000000u), int(0x80000000u), 0, 0);

CFrameWnd::CFrameWnd() = default;

// Create stores the same pointer in m_pMenu, but ownership lies with m_pOwnMenu alone.
CFrameWnd::~CFrameWnd() { delete m_pOwnMenu; }

HWIDGET CFrameWnd::CreateWidget(HWIDGET hParent, const CREATESTRUCT& cs)
{
    QWidget* pParent = QtWidget(hParent);
    auto* w = new TWndWidget<QMainWindow>(this, pParent);
    // A caption without a sizing border means a fixed-size window. Without a caption the hint is
    // left alone.
    if (!(cs.style & WS_THICKFRAME) && (cs.style & WS_CAPTION))
        w->setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    if (!(cs.style & WS_MAXIMIZEBOX))
        w->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    return WidgetHandle(w);
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                       UINT nIDMenu, DWORD dwExStyle, CCreateContext* pContext)
{
    // Kept apart from the window text, because OnUpdateFrameTitle builds each title from this
    // base.
    m_strTitle = lpszWindowName ? lpszWindowName : "";
    if (nIDMenu) {
        auto* menu = new CMenu;
        // A menu that fails to load is dropped and the earlier one stays. The old menu is deleted
        // only once its replacement is there.
        if (menu->LoadMenu(nIDMenu)) {
            delete m_pOwnMenu;
            m_pOwnMenu = menu;
            m_pMenu = menu;
        } else {
            delete menu;
        }
    }
    // The default position carries the default size too; test it before any
    // arithmetic, as right - left would overflow.
    const int kUseDefault = int(0x80000000u);
    // A real rectangle is turned into a size: left 100, top 50, right 740, bottom 530 gives 640 by
    // 480.
    int cx = kUseDefault, cy = kUseDefault;
    if (rect.left != kUseDefault) {
        cx = rect.right - rect.left;
        cy = rect.bottom - rect.top;
    }
    return CreateEx(dwExStyle, lpszClassName ? lpszClassName : "AfxFrameOrView", lpszWindowName, dwStyle, rect.left,
                    rect.top, cx, cy, pParentWnd ? pParentWnd->m_hWnd : nullptr, 0, pContext);
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    CString full;
    LookupString(nIDResource, full);
    // "Editor\nDocument" gives the title "Editor"; a string without a line break is used whole.
    int nl = full.Find('\n');
    CString title = nl < 0 ? full : full.Left(nl);
    // Menu id 0 makes Create skip the menu, so a resource without one still yields a frame.
    if (!Create(nullptr, title, dwDefaultStyle, rectDefault, pParentWnd,
                FindMenuResource(nIDResource) ? nIDResource : 0, 0, pContext))
        return FALSE;
    LoadAccelTable(nIDResource);
    // With a context the initial update is left to InitialUpdateFrame, which sends the same
    // message; sending it here too would update the views twice.
    if (!pContext)
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(UINT nIDResource)
{
    // The result may be null. LoadFrame ignores the return value, so a frame without accelerators
    // still loads.
    m_hAccelTable = LoadAccelerators(nIDResource);
    InstallAccelerators(this, m_hAccelTable);
    return m_hAccelTable != nullptr;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    // This is the context that Create passed to CreateEx. It is null for a frame made without one.
    auto* ctx = lpcs ? static_cast<CCreateContext*>(lpcs->lpCreateParams) : nullptr;
    if (m_pMenu)
        DrawMenuBar();
    // Returning -1 from the create message makes the window's creation fail.
    if (!OnCreateClient(lpcs, ctx))
        return -1;
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    if (pContext && pContext->m_pNewViewClass)
        return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    CObject* obj = pContext->m_pNewViewClass->CreateObject();
    // The cast also covers a null object; a class that is not a window is deleted here, as nobody
    // else owns it yet.
    auto* view = dynamic_cast<CWnd*>(obj);
    if (!view) {
        delete obj;
        return nullptr;
    }
    // The empty rectangle does not matter: RecalcLayout makes the pane the central widget, and Qt
    // sizes it.
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), this, nID, pContext))
        return nullptr;  // the view deleted itself
    return view;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    CView* old = m_pViewActive;
    if (old == pViewNew)
        return;
    // Set before the notifications, so that a view asking for the active view from inside them
    // gets the new one.
    m_pViewActive = pViewNew;
    // The old view may already have lost its window; it is then not told.
    if (bNotify && old && IsWindow(old->m_hWnd))
        old->OnActivateView(FALSE, pViewNew, old);
    if (bNotify && pViewNew)
        pViewNew->OnActivateView(TRUE, pViewNew, old);
    DelayUpdateFrameTitle();
    RecalcLayout();
}

CDocument* CFrameWnd::GetActiveDocument() { return m_pViewActive ? m_pViewActive->GetDocument() : nullptr; }

void CFrameWnd::RecalcLayout(BOOL)
{
    auto* mw = qobject_cast<QMainWindow*>(GetWidget(this));
    if (!mw || m_bInRecalcLayout)
        return;
    // Swapping widgets can lead back here; the flag makes such a nested call return at once.
    m_bInRecalcLayout = TRUE;
    // The active view counts only as a direct child. One nested deeper, in a splitter for example,
    // must stay in its container, so the first pane is taken instead.
    CWnd* pane = m_pViewActive && IsWindow(m_pViewActive->m_hWnd) && m_pViewActive->GetParent() == this
                     ? static_cast<CWnd*>(m_pViewActive)
                     : GetDlgItem(AFX_IDW_PANE_FIRST);
    QWidget* want = pane ? GetWidget(pane) : nullptr;
    if (want && mw->centralWidget() != want) {
        // The previous pane stays a hidden child: only its own window may delete it.
        if (QWidget* old = mw->takeCentralWidget()) {
            old->setParent(mw);
            old->hide();
        }
        mw->setCentralWidget(want);
        // Reparenting hides a widget in Qt, so a pane is shown again, but only if its style says
        // it is visible.
        if (pane->GetStyle() & WS_VISIBLE)
            want->show();
    }
    m_bInRecalcLayout = FALSE;
}

void CFrameWnd::OnSetPreviewMode(BOOL bPreview, CPrintPreviewState* pState)
{
    if (!pState)
        return;
    if (bPreview) {
        pState->hiddenBars.clear();
        for (CWnd* p = GetWindow(GW_CHILD); p; p = p->GetWindow(GW_HWNDNEXT)) {
            auto* bar = DYNAMIC_DOWNCAST(CControlBar, p);
            // Only bars visible now are recorded, so those already hidden stay hidden when the
            // preview ends.
            if (bar && bar->IsWindowVisible()) {
                pState->hiddenBars.push_back(bar->m_hWnd);
                ShowControlBar(bar, FALSE, FALSE);
            }
        }
    } else {
        // Handles are kept rather than pointers, so a bar destroyed during the preview is simply
        // not found.
        for (HWND h : pState->hiddenBars)
            if (auto* bar = DYNAMIC_DOWNCAST(CControlBar, CWnd::FromHandlePermanent(h)))
                ShowControlBar(bar, TRUE, FALSE);
        pState->hiddenBars.clear();
    }
    RecalcLayout();
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    if (!m_pViewActive) {
        // The view is made active without notice; it hears of its activation below, after its
        // initial update.
        if (auto* view = DYNAMIC_DOWNCAST(CView, GetDlgItem(AFX_IDW_PANE_FIRST)))
            SetActiveView(view, FALSE);
    }
    if (bMakeVisible) {
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
        if (m_pViewActive)
            m_pViewActive->OnActivateView(TRUE, m_pViewActive, m_pViewActive);
    }
    OnUpdateFrameTitle(TRUE);
    if (bMakeVisible) {
        int nCmdShow = -1;
        CWinApp* app = AfxGetApp();
        if (pDoc && pDoc->m_bEmbedded)
            nCmdShow = -1;
        else if (app && app->m_pMainWnd == this) {
            // The start-up show command is used once. If it was SW_SHOWMAXIMIZED, the first call
            // maximizes the frame and later ones pass -1, leaving the choice to ActivateFrame.
            nCmdShow = app->m_nCmdShow;
            app->m_nCmdShow = -1;
        }
        ActivateFrame(nCmdShow);
        if (m_pViewActive)
            m_pViewActive->SetFocus();
    }
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    // A frame that is visible and not minimized keeps -1 and skips ShowWindow, so a maximized one
    // is not restored.
    if (nCmdShow == -1) {
        if (!(GetStyle() & WS_VISIBLE))
            nCmdShow = SW_SHOWNORMAL;
        else if (IsIconic())
            nCmdShow = SW_RESTORE;
    }
    if (nCmdShow != -1)
        ShowWindow(nCmdShow);
    BringWindowToTop();
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    CString title = m_strTitle;
    CDocument* doc = GetActiveDocument();
    // Document "Notes" in frame "Editor" gives "Notes - Editor". Without the style, a document or
    // a document title, the base title stands alone.
    if (bAddToTitle && (GetStyle() & FWS_ADDTOTITLE) && doc && !doc->GetTitle().IsEmpty())
        title = doc->GetTitle() + " - " + m_strTitle;
    if (title != CString(GetWindowTextPtr()))
        SetWindowText(title);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The first to handle the command ends the routing, so a view's handler hides the frame's, and
    // the frame's hides the application's.
    if (CView* view = GetActiveView(); view && IsWindow(view->m_hWnd))
        if (view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWinApp* app = AfxGetApp())
        if (app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    return FALSE;
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The command may destroy the frame, and PostNcDestroy deletes the object, so no member may be
    // read after the call.
    HWND h = m_hWnd;
    BOOL r = CWnd::OnCommand(wParam, lParam);
    // A command may have changed what its items show.
    if (IsWindow(h) && lParam == 0)
        ::PostMessage(h, WM_KICKIDLE, 0, 0);
    return r;
}

void CFrameWnd::GetMessageString(UINT nID, CString& rMessage) const
{
    CString s;
    rMessage.Empty();
    if (LookupString(nID, s)) {
        int nl = s.Find('\n');
        const CString prompt = nl < 0 ? s : s.Left(nl);
        // A prompt that is the menu text shows without its mnemonic marks.
        for (int i = 0; i < prompt.GetLength(); ++i) {
            // The character after a mark is copied unseen: "&Save" gives "Save", "A && B" gives "A
            // & B", and a lone mark at the end is dropped.
            if (prompt[i] == '&' && ++i == prompt.GetLength())
                break;
            rMessage += prompt[i];
        }
    }
}

void CFrameWnd::SetMessageText(LPCTSTR lpszText)
{
    // Sent, not posted, so the caller's text need only live until this returns.
    SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(lpszText));
}

void CFrameWnd::SetMessageText(UINT nID) { SendMessage(WM_SETMESSAGESTRING, nID, 0); }

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    CString text;
    // Text wins over an id; with neither, the empty string clears the pane.
    if (lParam)
        text = reinterpret_cast<LPCTSTR>(lParam);
    else if (wParam)
        GetMessageString(UINT(wParam), text);
    if (auto* bar = DYNAMIC_DOWNCAST(CStatusBar, GetDescendantWindow(AFX_IDW_STATUS_BAR, TRUE)))
        bar->SetPaneText(0, text);
    return 0;
}

LRESULT CFrameWnd::OnCommandHelp(WPARAM, LPARAM lParam)
{
    // A context given by the sender wins; otherwise the resource id set by LoadFrame supplies it.
    if (lParam == 0 && m_nIDHelp)
        lParam = HID_BASE_RESOURCE + m_nIDHelp;
    if (lParam) {
        if (CWinApp* app = AfxGetApp())
            app->WinHelp(DWORD(lParam));
        return TRUE;
    }
    return FALSE;
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    if (m_bDelayedTitle) {
        // Cleared first, so a request made during the update survives to the next idle time.
        m_bDelayedTitle = FALSE;
        OnUpdateFrameTitle(TRUE);
    }
    return 0;
}

void CFrameWnd::OnInitMenuPopup(CMenu* pMenu, UINT, BOOL bSysMenu)
{
    if (bSysMenu || !pMenu)
        return;
    UINT count = pMenu->GetMenuItemCount();
    for (UINT i = 0; i < count && i != UINT(-1); ++i) {
        UINT id = pMenu->GetMenuItemID(int(i));
        // Separators have id 0 and submenus -1; neither carries a command.
        if (id == 0 || id == UINT(-1))
            continue;
        CCmdUI ui;
        ui.m_nID = id;
        ui.m_nIndex = i;
        ui.m_nIndexMax = count;
        ui.m_pMenu = pMenu;
        // Ids from 0xF000 up are still updated but never disabled for want of a handler.
        ui.DoUpdate(this, m_bAutoMenuEnable && id < 0xF000);
    }
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI)
{
    // The command id is also the bar's child id, so one handler serves both menu items.
    CControlBar* bar = GetControlBar(pCmdUI->m_nID);
    if (!bar) {
        // Without such a bar, others on the route may still answer.
        pCmdUI->ContinueRouting();
        return;
    }
    // The style is read, not IsWindowVisible, which would also depend on the parents being
    // visible.
    pCmdUI->SetCheck((bar->GetStyle() & WS_VISIBLE) != 0);
}

BOOL CFrameWnd::OnBarCheck(UINT nID)
{
    CControlBar* bar = GetControlBar(nID);
    if (!bar)
        return FALSE;
    ShowControlBar(bar, !(bar->GetStyle() & WS_VISIBLE), FALSE);
    return TRUE;
}

void CFrameWnd::EnableDocking(DWORD) {}
void CFrameWnd::DockControlBar(CControlBar*, UINT, LPCRECT) {}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL)
{
    if (pBar)
        pBar->ShowWindow(bShow ? SW_SHOWNA : SW_HIDE);
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) { return DYNAMIC_DOWNCAST(CControlBar, GetDlgItem(int(nID))); }

void CFrameWnd::OnClose()
{
    // The document can refuse before anything is closed.
    CDocument* doc = GetActiveDocument();
    if (doc && !doc->CanCloseFrame(this))
        return;
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        if (!doc && !app->SaveAllModified())
            return;
        app->CloseAllDocuments(FALSE);
        // PostNcDestroy clears this pointer and then deletes the frame, so null means that no
        // member may be touched.
        if (!app->m_pMainWnd)
            return;  // the documents took the frame with them
    }
    if (doc && doc->m_bAutoDelete) {
        doc->OnCloseDocument();
        return;
    }
    DestroyWindow();
}

void CFrameWnd::OnDestroy() { Default(); }

void CFrameWnd::OnSetFocus(CWnd*)
{
    // The frame passes focus on, so that typing reaches the view.
    if (m_pViewActive && IsWindow(m_pViewActive->m_hWnd))
        m_pViewActive->SetFocus();
}

void CFrameWnd::PostNcDestroy()
{
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        // Cleared before the deletion, so the application never points at a dead frame.
        app->m_pMainWnd = nullptr;
        AfxPostQuitMessage(0);
    }
    delete this;
}

CFrameWnd* CWnd::GetParentFrame() const
{
    // The search starts at the parent: a frame is not its own parent frame.
    for (CWnd* p = GetParent(); p; p = p->GetParent())
        if (p->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            return static_cast<CFrameWnd*>(p);
    return nullptr;
}

void AfxPostQuitMessage(int nExitCode)
{
    if (CWinApp* app = AfxGetApp())
        app->m_nExitCode = nExitCode;
    QCoreApplication::exit(nExitCode);
}
