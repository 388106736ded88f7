#include "tests/scene/scenewindow.h"
#include "scene/orvixsprite.h"
#include "scene/scenefiles.h"
#include "support/pump.h"
#include "platform/ui/wnd_p.h"
#include <QWidget>

namespace {

struct SceneWindow : SceneWindowTest {
    void SetUp() override
    {
        SceneWindowTest::SetUp();
        if (!HasFatalFailure())
            Activate(0);
    }

    bool VisiblePoint(CSprite* s, CPoint& out) { return SceneWindowTest::VisiblePoint(s, out, 2); }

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
    ASSERT_TRUE(RunEventsUntil([&] { return g_sceneCommands.size() >= expected.size(); }));
    EXPECT_EQ(g_sceneCommands, expected);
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
    EXPECT_TRUE(g_sceneCommands.empty());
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
    // A window smaller than the scene scrolls; points are taken from where
    // the scene stands under them.
    GetWidget(frame)->resize(300, 240);
    RunEventsFor(50);
    view->ScrollToPosition(CPoint(30, 20));
    ASSERT_EQ(view->GetScrollPosition(), CPoint(30, 20));
    EXPECT_EQ(view->ClientToScene(CPoint(10, 10)), CPoint(40, 30));

    host.stretch = TRUE;
    CRect client;
    view->GetClientRect(&client);
    ASSERT_GT(client.Width(), 0);
    CPoint p = view->ClientToScene(CPoint(200, 100));
    EXPECT_EQ(p.x, int(200.0 * kStandardSceneWidth / client.Width()));
    EXPECT_EQ(p.y, int(100.0 * doc->GetBackground()->GetHeight() / client.Height()));
    // A client area without size maps nothing and divides by nothing.
    GetWidget(view)->resize(0, 0);
    view->GetClientRect(&client);
    ASSERT_EQ(client.Width(), 0);
    EXPECT_EQ(view->ClientToScene(CPoint(200, 100)), CPoint(200, 100));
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
            GetWidget(view)->resize(kStandardSceneWidth, 560);
            RunEventsFor(100);
            EXPECT_TRUE(GetWidget(view)->grab().save(QString(shots) + "/scene-" + names[i] + ".png"));
        }
    }
}

TEST_F(SceneWindow, SceneMusicIsABareNameInTheResourceDirectory)
{
    EXPECT_TRUE(host.sounds.empty());  // the desk has no music
    const std::string desk = host.list.GetScenePath(0).str();
    struct Case {
        const char* music;
        bool played;
    } cases[] = {{"tune.wav", true},
                 {"../tune.wav", false},
                 {"music/tune.wav", false},
                 {"c:tune.wav", false},
                 {"..", false},
                 {"\\tune.wav", false},
                 {"", false}};
    for (const Case& c : cases) {
        host.sounds.clear();
        doc->m_strMusicFile = c.music;
        ASSERT_TRUE(doc->OnSaveDocument(desk.c_str())) << c.music;
        Activate(0);
        EXPECT_EQ(doc->m_strMusicFile, CString(c.music));
        if (c.played) {
            ASSERT_EQ(host.sounds.size(), 1u) << c.music;
            EXPECT_EQ(host.sounds[0], HomeDir() + "rtres/" + c.music);
        } else {
            EXPECT_TRUE(host.sounds.empty()) << c.music;
        }
    }
}
