#include "scene/animview.h"
#include "scene/orvixsprite.h"
#include "scene/scenefiles.h"
#include "scene/scenehost.h"
#include "scene/scenelist.h"
#include "core/timertable.h"
#include "platform/app.h"
#include "platform/frame.h"
#include "platform/stringtable.h"
#include "support/pump.h"
#include <gtest/gtest.h>
#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <cstring>

namespace {

std::vector<UINT> g_commands;

class CSceneTestFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CSceneTestFrame)
public:
    void OnItem(UINT id) { g_commands.push_back(id); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CSceneTestFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CSceneTestFrame, CFrameWnd)
    ON_COMMAND_RANGE(29100, 29158, OnItem)
END_MESSAGE_MAP()

struct TestHost : CSceneHost {
    CSceneList list;
    BOOL stretch = FALSE;
    BOOL edit = FALSE;
    HWND main = nullptr;
    std::vector<CString> urls;
    int AddScene(const CString& f, const CString& n) override { return list.Add(f, n); }
    void UpdateScene(int i, const CString& f, const CString& n) override { list.Update(i, f, n); }
    int GetCurrentScene() override { return list.m_nCurrent; }
    BOOL IsEditMode() override { return edit; }
    BOOL IsStretchScenes() override { return stretch; }
    BOOL IsAnimateInBackground() override { return TRUE; }
    HWND GetMainWindow() override { return main; }
    BOOL EditSceneProperties(CSceneDoc&) override { return TRUE; }
    void ShowURLScene(CSceneDoc&) override {}
    void OpenURL(const CString& a) override { urls.push_back(a); }
    void SetPalette(CDIBPalette*) override {}
    void PlaySceneSound(const char*) override {}
};

constexpr UINT kSceneTemplate = 117;

struct SceneWindow : ::testing::Test {
    QTemporaryDir home;
    CWinApp app{"Velnaro"};
    TestHost host;
    CTimerTable timers;
    CSingleDocTemplate* tmpl = nullptr;
    CAnimDoc* doc = nullptr;
    CAnimView* view = nullptr;
    CFrameWnd* frame = nullptr;

    void SetUp() override
    {
        g_commands.clear();
        std::string dir = home.path().toStdString() + "/";
        ASSERT_TRUE(InstallDefaultData(FindDefaultDataDir(), dir));
        SetSceneResourceDir(dir + "rtres/");
        ASSERT_TRUE(host.list.Read());
        SetSceneHost(&host);
        SetFrameTimerTable(&timers);
        RegisterString(kSceneTemplate, "Velnaro\nVelnaro\nVelnaro\n.ovx\n.ovx\nOrvix.Document\nOrvix Document");
        tmpl = new CSingleDocTemplate(kSceneTemplate, RUNTIME_CLASS(CAnimDoc), RUNTIME_CLASS(CSceneTestFrame),
                                      RUNTIME_CLASS(CAnimView));
        app.AddDocTemplate(tmpl);
        Activate(0);
    }

    void TearDown() override
    {
        if (app.m_pMainWnd)
            app.m_pMainWnd->DestroyWindow();
        SetFrameTimerTable(nullptr);
        SetSceneHost(nullptr);
        SetSceneResourceDir("");
    }

    void Activate(int n)
    {
        host.list.m_nCurrent = n;
        doc = static_cast<CAnimDoc*>(tmpl->OpenDocumentFile(host.list.GetScenePath(n).c_str()));
        ASSERT_NE(doc, nullptr);
        frame = static_cast<CFrameWnd*>(app.m_pMainWnd);
        host.main = frame->GetSafeHwnd();
        view = DYNAMIC_DOWNCAST(CAnimView, frame->GetActiveView());
        ASSERT_NE(view, nullptr);
        frame->ShowWindow(SW_SHOW);
        frame->GetWidget()->resize(800, 640);
        frame->GetWidget()->activateWindow();
        view->SetFocus();
        RunEventsUntil([&] { return CWnd::GetFocus() == view; }, 2000);
    }

    // A point of the sprite that hit-testing finds as that sprite.
    bool VisiblePoint(CSprite* s, CPoint& out)
    {
        RECT r;
        s->GetRect(&r);
        for (int y = r.top; y < r.bottom; y += 2)
            for (int x = r.left; x < r.right; x += 2)
                if (doc->m_sprites.HitTest(x, y) == s) {
                    out = CPoint(x, y);
                    return true;
                }
        return false;
    }

    void Click(CPoint down, CPoint up)
    {
        view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(down.x, down.y));
        view->SendMessage(WM_LBUTTONUP, 0, MAKELONG(up.x, up.y));
    }
};

}  // namespace

TEST_F(SceneWindow, ShowsTheDeskAndEveryItemPostsItsCommand)
{
    ASSERT_NE(view->GetSceneImage(), nullptr);
    EXPECT_EQ(view->GetSceneImage()->GetWidth(), kStandardSceneWidth);
    EXPECT_EQ(doc->m_strName, CString("Desk"));
    ASSERT_EQ(CWnd::GetFocus(), view);

    std::vector<UINT> expected;
    for (POSITION pos = doc->m_sprites.GetHeadPosition(); pos;) {
        auto* s = static_cast<COrvixSprite*>(doc->m_sprites.GetNext(pos));
        CPoint p;
        ASSERT_TRUE(VisiblePoint(s, p)) << s->m_nCommand;
        Click(p, p);
        expected.push_back(UINT(s->m_nCommand));
    }
    ASSERT_TRUE(RunEventsUntil([&] { return g_commands.size() >= expected.size(); }));
    EXPECT_EQ(g_commands, expected);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(SceneWindow, PressAndReleaseOnDifferentItemsPostsNothing)
{
    auto* first = static_cast<CSprite*>(doc->m_sprites.GetHead());
    auto* last = static_cast<CSprite*>(doc->m_sprites.GetTail());
    CPoint a, b;
    ASSERT_TRUE(VisiblePoint(first, a));
    ASSERT_TRUE(VisiblePoint(last, b));
    Click(a, b);
    Click(a, CPoint(2, 2));  // released on the wall
    host.edit = TRUE;
    Click(a, a);  // edit mode opens nothing
    host.edit = FALSE;
    // A release with no press before it.
    view->SendMessage(WM_LBUTTONUP, 0, MAKELONG(a.x, a.y));
    RunEventsFor(50);
    EXPECT_TRUE(g_commands.empty());
    EXPECT_EQ(view->m_bPressed, 0);
}

TEST_F(SceneWindow, AddressItemsOpenTheTextBeforeTheTip)
{
    auto* s = static_cast<COrvixSprite*>(doc->m_sprites.GetHead());
    CPoint p;
    ASSERT_TRUE(VisiblePoint(s, p));
    s->m_nAction = SPRITE_ACTION_URL;
    s->SetURL("http://example.org/;Visit us");
    Click(p, p);
    s->SetURL("http://example.org/whole");
    Click(p, p);
    s->m_nAction = SPRITE_ACTION_BOOK;  // only library books open with action 2
    Click(p, p);
    ASSERT_EQ(host.urls.size(), 2u);
    EXPECT_EQ(host.urls[0], CString("http://example.org/"));
    EXPECT_EQ(host.urls[1], CString("http://example.org/whole"));
}

TEST_F(SceneWindow, HitTestingFollowsScrollAndStretch)
{
    view->ScrollToPosition(CPoint(30, 20));
    CPoint scrolled = view->ClientToScene(CPoint(10, 10));
    CRect client;
    view->GetClientRect(&client);
    if (view->GetScrollPosition().x == 30) {
        EXPECT_EQ(scrolled, CPoint(40, 30));
    }
    host.stretch = TRUE;
    CPoint p = view->ClientToScene(CPoint(200, 100));
    EXPECT_EQ(p.x, int(200.0 * kStandardSceneWidth / client.Width()));
    EXPECT_EQ(p.y, int(100.0 * doc->GetBackground()->GetHeight() / client.Height()));
}

TEST_F(SceneWindow, DirtyRectanglesMergeWithTheMostRecentOnly)
{
    view->Flush();
    view->AddDirtyRect(RECT{0, 0, 10, 10});
    view->AddDirtyRect(RECT{5, 5, 20, 20});
    ASSERT_EQ(view->GetDirtyRects().size(), 1u);
    view->AddDirtyRect(RECT{100, 100, 110, 110});
    ASSERT_EQ(view->GetDirtyRects().size(), 2u);
    EXPECT_EQ(view->GetDirtyRects()[0].left, 100);
    EXPECT_EQ(view->GetDirtyRects()[1].right, 20);
    view->Flush();
    EXPECT_TRUE(view->GetDirtyRects().empty());
}

TEST_F(SceneWindow, AnimationAdvancesOnTimerOne)
{
    ASSERT_EQ(doc->m_animated.GetCount(), 1);
    auto* globe = static_cast<COrvixSprite*>(doc->m_animated.GetHead());
    RECT r;
    globe->GetRect(&r);
    const int column = globe->GetColumn();
    auto snapshot = [&] {
        std::vector<BYTE> px;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                px.push_back(*view->GetSceneImage()->PixelAt(x, y));
        return px;
    };
    auto before = snapshot();
    timers.Tick();
    EXPECT_EQ(globe->GetColumn(), column);  // every second tick
    timers.Tick();
    EXPECT_EQ(globe->GetColumn(), column + 1);
    EXPECT_NE(snapshot(), before);
    EXPECT_TRUE(view->GetDirtyRects().empty());
}

TEST_F(SceneWindow, SwitchingScenesRebuildsTheView)
{
    CAnimView* first = view;
    Activate(1);
    EXPECT_EQ(view, first);  // the one view is reused
    EXPECT_EQ(doc->m_strName, CString("Library"));
    EXPECT_EQ(doc->m_nSceneType, SCENE_LIBRARY);
    EXPECT_EQ(doc->m_animated.GetCount(), 0);
    EXPECT_EQ(view->m_nClockTimer, 0);
    Activate(2);
    EXPECT_EQ(doc->m_strName, CString("Newsroom"));
    EXPECT_NE(view->m_nClockTimer, 0);
    Activate(3);
    EXPECT_EQ(view->m_nClockTimer, 0);  // only the newsroom keeps one
    // The composed picture is the background where no sprite stands.
    EXPECT_EQ(*view->GetSceneImage()->PixelAt(373, 5), *doc->GetBackground()->PixelAt(373, 5));

    // With VELNARO_SCREENSHOT_DIR set, every scene is saved as the window shows it.
    QByteArray shots = qgetenv("VELNARO_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        const char* names[] = {"desk", "library", "newsroom", "map"};
        for (int i = 0; i < 4; ++i) {
            Activate(i);
            view->GetWidget()->resize(kStandardSceneWidth, 560);
            RunEventsFor(100);
            EXPECT_TRUE(view->GetWidget()->grab().save(QString(shots) + "/scene-" + names[i] + ".png"));
        }
    }
}
