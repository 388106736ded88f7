// The class library's document/view/frame architecture: command routing by
// id, command-enable updates, menus from resources, control bars and the
// single-document template.
#include <gtest/gtest.h>

#include "platform/ui/app.h"
#include "platform/ui/ctrlbar.h"
#include "platform/ui/doc.h"
#include "platform/ui/frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "platform/base/stringtable.h"
#include "platform/ui/view.h"
#include "platform/ui/wndtable.h"
#include "platform/ui/wnd_p.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <string>
#include <vector>

namespace {
std::vector<std::string> g_calls;

class CTestDoc : public CDocument {
    DECLARE_DYNCREATE(CTestDoc)
public:
    void OnShared() { g_calls.push_back("doc:shared"); }
    void OnDocOnly() { g_calls.push_back("doc:only"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestDoc, CDocument)
BEGIN_MESSAGE_MAP(CTestDoc, CDocument)
    ON_COMMAND(100, OnShared)
    ON_COMMAND(101, OnDocOnly)
END_MESSAGE_MAP()

class CTestView : public CView {
    DECLARE_DYNCREATE(CTestView)
public:
    void OnDraw(CDC* pDC) override
    {
        ++draws;
        pDC->GetClipBox(&clip);
    }
    void OnViewCmd() { g_calls.push_back("view:110"); }
    BOOL OnMaybe(UINT)
    {
        g_calls.push_back("view:maybe");
        return FALSE;
    }
    int draws = 0;
    CRect clip;
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestView, CView)
BEGIN_MESSAGE_MAP(CTestView, CView)
    ON_COMMAND(110, OnViewCmd)
    ON_COMMAND_EX(111, OnMaybe)
END_MESSAGE_MAP()

class CTestScrollView : public CScrollView {
    DECLARE_DYNCREATE(CTestScrollView)
public:
    void OnDraw(CDC*) override { ++draws; }
    int draws = 0;
};
IMPLEMENT_DYNCREATE(CTestScrollView, CScrollView)

class CTestFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CTestFrame)
public:
    void OnShared() { g_calls.push_back("frame:shared"); }
    void OnMaybe() { g_calls.push_back("frame:111"); }
    void OnDisabled() { g_calls.push_back("frame:disabled"); }
    void OnUpdateDisabled(CCmdUI* ui) { ui->Enable(FALSE); }
    void OnUpdateChecked(CCmdUI* ui) { ui->SetCheck(1); }
    void OnRange(UINT id) { g_calls.push_back("frame:range" + std::to_string(id)); }
    int OnCreate(LPCREATESTRUCT cs)
    {
        if (CFrameWnd::OnCreate(cs) == -1)
            return -1;
        static const UINT buttons[] = {101, 0, 120};
        m_toolBar.Create(this);
        m_toolBar.SetButtons(buttons, 3);
        m_statusBar.Create(this);
        static const UINT panes[] = {0};
        m_statusBar.SetIndicators(panes, 1);
        return 0;
    }
    CToolBar m_toolBar;
    CStatusBar m_statusBar;
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_COMMAND(100, OnShared)
    ON_COMMAND(111, OnMaybe)
    ON_COMMAND(102, OnDisabled)
    ON_UPDATE_COMMAND_UI(102, OnUpdateDisabled)
    ON_UPDATE_COMMAND_UI(101, OnUpdateChecked)
    ON_COMMAND_RANGE(130, 133, OnRange)
END_MESSAGE_MAP()

constexpr UINT kRes = 4000;

void RegisterTestResources()
{
    RegisterString(kRes, "Tester\nSample\nSample\n\n\n\n");
    RegisterString(101, "Only the document\nDocument only");
    RegisterString(0xE001, "Ready");
    static const MENUITEMDEF menu[] = {
        {MF_POPUP, 0, "&File"},     {0, 100, "&Shared"},      {0, 102, "&Disabled"},
        {MF_SEPARATOR, 0, nullptr}, {MF_END, 120, "&Nobody"}, {MF_POPUP | MF_END, 0, "&Doc"},
        {MF_END, 101, "&Only"},
    };
    RegisterMenuResource(kRes, menu, int(std::size(menu)));
}

struct Fixture {
    CWinApp app{"Tester"};
    CSingleDocTemplate* tmpl;
    CTestDoc* doc;
    CTestFrame* frame;
    explicit Fixture(CRuntimeClass* pViewClass = RUNTIME_CLASS(CTestView))
    {
        g_calls.clear();
        RegisterTestResources();
        tmpl = new CSingleDocTemplate(kRes, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestFrame), pViewClass);
        app.AddDocTemplate(tmpl);
        doc = static_cast<CTestDoc*>(tmpl->OpenDocumentFile(nullptr));
        frame = static_cast<CTestFrame*>(app.m_pMainWnd);
    }
    ~Fixture()
    {
        if (app.m_pMainWnd)
            app.m_pMainWnd->DestroyWindow();
        // The main frame gone asks the application to quit, as in the program.
        // Outside the application's own loop that request stays and would end
        // every loop a later test starts (a box's, a dialog's) at once; the
        // application's loop takes it back when it starts and when it ends.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
};
}

TEST(Framework, TemplateBuildsFrameViewAndDocument)
{
    Fixture f;
    ASSERT_NE(f.doc, nullptr);
    ASSERT_NE(f.frame, nullptr);
    EXPECT_TRUE(f.frame->IsKindOf(RUNTIME_CLASS(CTestFrame)));
    auto* view = DYNAMIC_DOWNCAST(CTestView, f.frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDocument(), f.doc);
    EXPECT_EQ(f.frame->GetActiveDocument(), f.doc);
    EXPECT_EQ(view->GetDlgCtrlID(), UINT(AFX_IDW_PANE_FIRST));
    EXPECT_EQ(f.doc->GetTitle(), "Sample");
    EXPECT_STREQ(f.frame->GetWindowTextPtr(), "Sample - Tester");
    auto* mw = qobject_cast<QMainWindow*>(GetWidget(f.frame));
    ASSERT_NE(mw, nullptr);
    EXPECT_EQ(mw->centralWidget(), GetWidget(view));
    ASSERT_NE(mw->menuBar(), nullptr);
    EXPECT_EQ(mw->menuBar()->actions().size(), 2);
    CString s;
    EXPECT_TRUE(f.tmpl->GetDocString(s, CDocTemplate::docName));
    EXPECT_EQ(s, "Sample");
    EXPECT_FALSE(f.tmpl->GetDocString(s, CDocTemplate::filterExt));
}

// A view paints only what was invalidated: the clip box of its painting is
// that rectangle, in the view's own coordinates, below the frame's menu and
// tool bar; also at the view's bottom, as far below its top as the view
// stands below the window's.
TEST(Framework, TheClipBoxOfAPaintIsTheInvalidatedRectangle)
{
    Fixture f;
    auto* view = DYNAMIC_DOWNCAST(CTestView, f.frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    GetWidget(f.frame)->resize(400, 300);
    f.frame->ShowWindow(SW_SHOW);
    auto settle = [] {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 100)
            QCoreApplication::processEvents();
    };
    settle();
    CRect client;
    view->GetClientRect(&client);
    ASSERT_GT(GetWidget(view)->y(), 20) << "the view stands below the menu and tool bar";
    const CRect cases[] = {
        {10, 20, 30, 40},
        {client.right - 30, client.bottom - 12, client.right - 10, client.bottom},
        {0, client.bottom - 1, client.right, client.bottom},
        client,
    };
    auto text = [](const CRect& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    };
    for (const CRect& rc : cases) {
        const int before = view->draws;
        view->InvalidateRect(&rc, FALSE);
        settle();
        EXPECT_EQ(view->draws, before + 1);
        EXPECT_EQ(text(view->clip), text(rc));
    }
}

// A scroll view's bars paint all of their own area: a page that grows while
// it loads (a new range on the bar, again and again) repaints nothing of the
// view behind them.
TEST(Framework, ANewScrollRangeRepaintsNothingOfTheView)
{
    Fixture f(RUNTIME_CLASS(CTestScrollView));
    auto* view = DYNAMIC_DOWNCAST(CTestScrollView, f.frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    GetWidget(f.frame)->resize(400, 300);
    f.frame->ShowWindow(SW_SHOW);
    auto settle = [] {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 50)
            QCoreApplication::processEvents();
    };
    view->SetScrollSizes(MM_TEXT, CSize(0, 5000));
    settle();
    const int before = view->draws;
    ASSERT_GT(before, 0);
    for (LONG height = 6000; height < 6010; ++height) {
        view->SetScrollSizes(MM_TEXT, CSize(0, height));
        settle();
    }
    EXPECT_EQ(view->draws, before);
}

// The bars themselves repaint for a new range only when their slider moves
// or changes its length: a long page that grows at its end leaves the slider
// at its shortest, at the top.
TEST(Framework, AScrollBarRepaintsForANewRangeOnlyWhenItsSliderChanges)
{
    Fixture f(RUNTIME_CLASS(CTestScrollView));
    auto* view = DYNAMIC_DOWNCAST(CTestScrollView, f.frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    GetWidget(f.frame)->resize(400, 300);
    f.frame->ShowWindow(SW_SHOW);
    QScrollBar* pBar = nullptr;
    for (QScrollBar* p : GetWidget(view)->findChildren<QScrollBar*>())
        if (p->orientation() == Qt::Vertical)
            pBar = p;
    ASSERT_NE(pBar, nullptr);
    struct CPaints : QObject {
        int n = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            n += e->type() == QEvent::Paint;
            return false;
        }
    } paints;
    pBar->installEventFilter(&paints);
    auto settle = [] {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 50)
            QCoreApplication::processEvents();
    };
    view->SetScrollSizes(MM_TEXT, CSize(0, 1000000));
    settle();
    ASSERT_GT(paints.n, 0);
    int nBefore = paints.n;
    for (LONG height = 1000100; height <= 1001000; height += 100) {
        view->SetScrollSizes(MM_TEXT, CSize(0, height), CSize(0, 280), CSize(0, 48));
        settle();
    }
    EXPECT_EQ(paints.n, nBefore) << "a range that leaves the slider as it is repainted the bar";
    // A short page makes the slider long; a scrolled one moves it.
    const struct {
        const char* pszWhat;
        LONG nHeight;
        int nScrollY;
    } changes[] = {{"a shorter page", 600, 0}, {"a scroll", 600, 200}, {"a longer page under a scroll", 900, 200}};
    for (const auto& change : changes) {
        SCOPED_TRACE(change.pszWhat);
        nBefore = paints.n;
        view->SetScrollSizes(MM_TEXT, CSize(0, change.nHeight), CSize(0, 280), CSize(0, 48));
        view->ScrollToPosition(CPoint(0, change.nScrollY));
        settle();
        EXPECT_GT(paints.n, nBefore);
    }
    pBar->removeEventFilter(&paints);
}

TEST(Framework, CommandsRouteViewThenDocumentThenFrame)
{
    Fixture f;
    f.frame->SendMessage(WM_COMMAND, 100);  // the document wins over the frame
    f.frame->SendMessage(WM_COMMAND, 110);  // the view's own
    f.frame->SendMessage(WM_COMMAND, 111);  // the view declines (ON_COMMAND_EX), the frame takes it
    f.frame->SendMessage(WM_COMMAND, 132);  // a range handler gets the id
    f.frame->SendMessage(WM_COMMAND, 102);  // disabled by its update handler: refused
    f.frame->SendMessage(WM_COMMAND, 999);  // nobody
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"doc:shared", "view:110", "view:maybe", "frame:111", "frame:range132"}));
}

TEST(Framework, MenuAndToolBarUpdatesFollowHandlers)
{
    Fixture f;
    CMenu* file = f.frame->GetMenu()->GetSubMenu(0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetMenuItemCount(), 4u);
    f.frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
    EXPECT_EQ(file->GetMenuState(100, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_NE(file->GetMenuState(102, MF_BYCOMMAND) & MF_GRAYED, 0u);  // its update disables it
    EXPECT_NE(file->GetMenuState(120, MF_BYCOMMAND) & MF_GRAYED, 0u);  // no handler anywhere
    CMenu* docMenu = f.frame->GetMenu()->GetSubMenu(1);
    f.frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(docMenu), 1);
    EXPECT_NE(docMenu->GetMenuState(101, MF_BYCOMMAND) & MF_CHECKED, 0u);

    // Idle updates reach the tool bar: 120 has no handler and is disabled.
    f.frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0);
    auto* bar = qobject_cast<QToolBar*>(GetWidget(&f.frame->m_toolBar));
    ASSERT_NE(bar, nullptr);
    QList<QAction*> actions = bar->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_TRUE(actions[0]->isEnabled());
    EXPECT_TRUE(actions[0]->isChecked());
    EXPECT_FALSE(actions[2]->isEnabled());
    EXPECT_EQ(actions[0]->toolTip(), "Document only");
    EXPECT_EQ(f.frame->m_statusBar.GetPaneText(0), "Ready");
    f.frame->SetMessageText(101);
    EXPECT_EQ(f.frame->m_statusBar.GetPaneText(0), "Only the document");
    // A prompt that is a menu text shows without its mnemonic marks.
    RegisterString(103, "&Login as different user..\nLogin");
    RegisterString(104, "Salt && &Pepper&");
    f.frame->SetMessageText(103);
    EXPECT_EQ(f.frame->m_statusBar.GetPaneText(0), "Login as different user..");
    f.frame->SetMessageText(104);
    EXPECT_EQ(f.frame->m_statusBar.GetPaneText(0), "Salt & Pepper");
}

// A menu item pointed at shows its prompt in the status line; when the menu
// closes, the line says "Ready" again instead of keeping the prompt.
TEST(Framework, TheMenuPromptGoesWithTheMenu)
{
    Fixture f;
    auto* mw = qobject_cast<QMainWindow*>(GetWidget(f.frame));
    ASSERT_NE(mw, nullptr);
    QMenu* doc = mw->menuBar()->actions().at(1)->menu();
    ASSERT_NE(doc, nullptr);
    emit doc->aboutToShow();  // fills the menu afresh
    QAction* only = nullptr;
    for (QAction* a : doc->actions())
        if (a->data().toUInt() == 101)
            only = a;
    ASSERT_NE(only, nullptr);
    only->hover();
    EXPECT_EQ(f.frame->m_statusBar.GetPaneText(0), "Only the document");
    emit doc->aboutToHide();
    EXPECT_EQ(f.frame->m_statusBar.GetPaneText(0), "Ready");
}

TEST(Framework, LabelledToolBarButtonsShowTheShortTextUnderThePicture)
{
    Fixture f;
    auto* bar = qobject_cast<QToolBar*>(GetWidget(&f.frame->m_toolBar));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    f.frame->m_toolBar.SetSizes(CSize(38, 36), CSize(32, 30));
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QList<QAction*> actions = bar->actions();
    ASSERT_FALSE(actions.isEmpty());
    EXPECT_EQ(actions[0]->text(), "Document only");
    QWidget* button = bar->widgetForAction(actions[0]);
    ASSERT_NE(button, nullptr);
    EXPECT_GE(button->minimumWidth(), 38);
    EXPECT_GE(button->minimumHeight(), 36);
}

TEST(Framework, MenuHandlesShareAndSurviveRemoval)
{
    RegisterTestResources();
    CMenu main, other;
    ASSERT_TRUE(main.LoadMenu(kRes));
    ASSERT_TRUE(other.LoadMenu(kRes));
    CMenu* popup = other.GetSubMenu(1);
    ASSERT_TRUE(main.InsertMenu(1, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup->m_hMenu), "&Scene"));
    EXPECT_EQ(main.GetMenuItemCount(), 3u);
    CString text;
    main.GetMenuString(1, text, MF_BYPOSITION);
    EXPECT_EQ(text, "&Scene");
    EXPECT_EQ(main.GetSubMenu(1)->GetMenuItemID(0), 101u);
    EXPECT_TRUE(main.RemoveMenu(1, MF_BYPOSITION));
    EXPECT_EQ(main.GetMenuItemCount(), 2u);
    EXPECT_EQ(other.GetSubMenu(1)->GetMenuItemID(0), 101u);
    EXPECT_FALSE(main.RemoveMenu(7, MF_BYPOSITION));
}

TEST(Framework, ClosingAskToSaveAndCancelKeepsEverything)
{
    Fixture f;
    RegisterString(AFX_IDP_ASK_TO_SAVE, "Save changes to %1?");
    f.doc->SetModifiedFlag(TRUE);
    HWND h = f.frame->m_hWnd;
    CModalResponder r;
    r.Answer(IDCANCEL);
    f.frame->SendMessage(WM_CLOSE);
    ASSERT_EQ(r.Asked().size(), 1u);
    EXPECT_EQ(r.Asked()[0].text, "Save changes to Sample?");
    EXPECT_TRUE(IsWindow(h));
    r.Answer(IDNO);
    f.frame->SendMessage(WM_CLOSE);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(f.app.m_pMainWnd, nullptr);
    EXPECT_EQ(f.tmpl->m_pOnlyDoc, nullptr);
}

// The default rectangle means the default size as well, and must not be
// measured (right - left would overflow); a given rectangle is kept.
TEST(Framework, FrameCreatedAtTheDefaultPlaceOrAGivenOne)
{
    auto* byDefault = new CFrameWnd;
    ASSERT_TRUE(byDefault->Create(nullptr, "Default", WS_OVERLAPPEDWINDOW));
    HWND h = byDefault->m_hWnd;
    EXPECT_TRUE(IsWindow(h));
    byDefault->DestroyWindow();  // deletes itself
    EXPECT_FALSE(IsWindow(h));

    auto* placed = new CFrameWnd;
    ASSERT_TRUE(placed->Create(nullptr, "Placed", WS_OVERLAPPEDWINDOW, CRect(10, 20, 310, 220)));
    CRect r;
    placed->GetWindowRect(&r);
    EXPECT_EQ(r.Width(), 300);
    EXPECT_EQ(r.Height(), 200);
    placed->DestroyWindow();
}
