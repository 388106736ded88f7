/*
 * Plays clicks, scrolling, timer ticks and scene switches against a scene view in a window, and
 * checks the commands, addresses, pixels and file opens that result. The fixture shows scene 0
 * before each test, and Activate changes to another one. Commands are posted, so they reach
 * g_sceneCommands only while events run, and a test has to run events before it looks there.
 * Pictures are compared either in the view's composed image or as grabbed from the screen. For
 * music, the kernel is asked which files were really opened.
 */
#include "tests/scene/scenewindow.h"
#include "scene/orvixsprite.h"
#include "scene/scenefiles.h"
#include "support/pump.h"
#include "platform/ui/wnd_p.h"
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// The files opened in some directories (each ending in "/") while the object
// lives, as the kernel reports them: the directory + the file's name.
class COpenedFiles {
public:
    // The descriptor does not block, so Take can read until the queue is empty without waiting for
    // more.
    explicit COpenedFiles(const std::vector<std::string>& dirs) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        for (const std::string& dir : dirs) {
            // One directory that cannot be watched makes the whole object invalid. Otherwise a
            // test would take missing reports for files that were not opened.
            const int wd = m_fd < 0 ? -1 : ::inotify_add_watch(m_fd, dir.c_str(), IN_OPEN);
            m_bValid = m_bValid && wd >= 0;
            m_dirs[wd] = dir;
        }
    }
    ~COpenedFiles()
    {
        // Closing the descriptor also ends its watches.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    COpenedFiles(const COpenedFiles&) = delete;
    COpenedFiles& operator=(const COpenedFiles&) = delete;

    bool IsValid() const { return m_fd >= 0 && m_bValid; }

    // What was opened since the last call.
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        // The bytes are read as inotify_event below, so the buffer needs that type's alignment.
        alignas(inotify_event) char buf[8192];
        // One read can return several events of different lengths. The outer loop ends when the
        // read fails because nothing is queued.
        for (ssize_t n; (n = ::read(m_fd, buf, sizeof buf)) > 0;) {
            for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
                // The length is 0 when the watched directory itself was opened; the entry is then
                // the directory alone.
                out.push_back(m_dirs[e->wd] + (e->len ? e->name : ""));
                // len includes the padding after the name, so it leads exactly to the next event,
                // which the length of the name would not.
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
        return out;
    }

private:
    int m_fd;
    bool m_bValid = true;
    // From watch descriptor to directory, since an event carries only the descriptor and the bare
    // name.
    std::map<int, std::string> m_dirs;
};

struct SceneWindow : SceneWindowTest {
    void SetUp() override
    {
        SceneWindowTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it is checked here
        // before the window is used.
        if (!HasFatalFailure())
            Activate(0);
    }

    bool VisiblePoint(CSprite* s, CPoint& out) { return SceneWindowTest::VisiblePoint(s, out, 2); }

    // Sends both messages directly, so they are handled before it returns. Different points make a
    // press on one item and a release on another.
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
    // Waiting for at least the expected number lets the comparison below also catch a command too
    // many that has arrived.
    ASSERT_TRUE(RunEventsUntil([&] { return g_sceneCommands.size() >= expected.size(); }));
    EXPECT_EQ(g_sceneCommands, expected);
    // The release must have given the mouse capture back.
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
    theApp.SetEditMode(TRUE);
    Click(a, a);  // edit mode opens nothing
    // Edit mode is switched off again so that it cannot be the reason why the lone release posts
    // nothing.
    theApp.SetEditMode(FALSE);
    // A release with no press before it.
    view->SendMessage(WM_LBUTTONUP, 0, MAKELONG(a.x, a.y));
    // A command posted by mistake arrives only while events run; without this the empty list would
    // prove nothing.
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
    // This click must add nothing, so two addresses remain from three clicks.
    s->m_nAction = SPRITE_ACTION_BOOK;  // only library books open with action 2
    Click(p, p);
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0], CString("http://example.org/"));
    EXPECT_EQ(urls[1], CString("http://example.org/whole"));
}

TEST_F(SceneWindow, HitTestingFollowsScrollAndStretch)
{
    // A window smaller than the scene scrolls; points are taken from where
    // the scene stands under them.
    GetWidget(frame)->resize(300, 240);
    RunEventsFor(50);
    view->ScrollToPosition(CPoint(30, 20));
    ASSERT_EQ(view->GetScrollPosition(), CPoint(30, 20));
    // The scroll position is added to the point: 10 + 30 = 40 and 10 + 20 = 30.
    EXPECT_EQ(view->ClientToScene(CPoint(10, 10)), CPoint(40, 30));

    g_bStretchScenes = TRUE;
    CRect client;
    view->GetClientRect(&client);
    ASSERT_GT(client.Width(), 0);
    CPoint p = view->ClientToScene(CPoint(200, 100));
    // Stretched, the point is scaled by scene size over client size and cut to a whole number, for
    // each axis on its own. The scroll position plays no part.
    EXPECT_EQ(p.x, int(200.0 * kStandardSceneWidth / client.Width()));
    EXPECT_EQ(p.y, int(100.0 * doc->GetBackground()->GetHeight() / client.Height()));
    // A client area without size maps nothing and divides by nothing.
    GetWidget(view)->resize(0, 0);
    // The client area is read again to make sure that the width really is 0 before the division is
    // put to the test.
    view->GetClientRect(&client);
    ASSERT_EQ(client.Width(), 0);
    EXPECT_EQ(view->ClientToScene(CPoint(200, 100)), CPoint(200, 100));
}

TEST_F(SceneWindow, DirtyRectanglesMergeWithTheMostRecentOnly)
{
    // Starts from an empty list, whatever showing the scene has left in it.
    view->Flush();
    view->AddDirtyRect(RECT{0, 0, 10, 10});
    view->AddDirtyRect(RECT{5, 5, 20, 20});
    // The second rectangle overlaps the first, so both become one from 0,0 to 20,20. The third
    // touches nothing and goes in front, so index 0 is the newest.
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
    // Copies the composed image's pixels inside the globe's rectangle, so a change there shows as
    // a different vector.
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
    // The tick has to paint and clear its own rectangles, leaving none for a later flush.
    EXPECT_TRUE(view->GetDirtyRects().empty());
}

// An animation tick repaints only its rectangles, from the picture the view
// keeps: the window then shows what a paint of the whole scene shows, the
// scene at its own size and stretched over the window.
TEST_F(SceneWindow, AnimationPaintsWhatAWholePaintShows)
{
    QWidget* w = GetWidget(view);
    // Reads the window's pixels from the screen. QWidget::grab would paint the widget anew and so
    // hide what a partial paint left behind.
    auto shown = [&] {
        QWidget* top = w->window();
        const QPoint at = w->mapTo(top, QPoint(0, 0));
        return QGuiApplication::primaryScreen()
            ->grabWindow(top->winId(), at.x(), at.y(), w->width(), w->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    for (const BOOL stretch : {FALSE, TRUE}) {
        g_bStretchScenes = stretch;
        Activate(0);
        w = GetWidget(view);
        GetWidget(frame)->resize(stretch ? 911 : 800, stretch ? 703 : 640);
        RunEventsFor(50);
        w->repaint();
        const QImage first = shown();
        ASSERT_FALSE(first.isNull());
        // The column moves at every second tick, so five ticks turn the globe at least twice.
        for (int i = 0; i < 5; ++i) {
            view->OnAnimationTimer(1);
            RunEventsFor(10);
        }
        const QImage ticked = shown();
        EXPECT_NE(ticked, first) << "stretched " << stretch;  // the globe turned
        // No tick lies between the two pictures, so a difference can only come from how the ticks
        // painted.
        w->repaint();
        EXPECT_EQ(ticked, shown()) << "stretched " << stretch;
    }
}

TEST_F(SceneWindow, SwitchingScenesRebuildsTheView)
{
    CAnimView* first = view;
    Activate(1);
    EXPECT_EQ(view, first);  // the one view is reused
    EXPECT_EQ(doc->m_strName, CString("Library"));
    EXPECT_EQ(doc->m_nSceneType, SCENE_LIBRARY);
    EXPECT_EQ(doc->m_animated.GetCount(), 0);
    // 0 means that no clock timer is running.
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
            // One size for all scenes, set after Activate so that it holds for the picture.
            GetWidget(view)->resize(kStandardSceneWidth, 560);
            RunEventsFor(100);
            EXPECT_TRUE(GetWidget(view)->grab().save(QString(shots) + "/scene-" + names[i] + ".png"));
        }
    }
}

TEST_F(SceneWindow, SceneMusicIsABareNameInTheResourceDirectory)
{
    // A file for every name a scene could give, where that name would lead.
    const std::string rtres = HomeDir() + "rtres/";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(rtres + "music")));
    const std::vector<std::string> files = {rtres + "tune.wav", HomeDir() + "tune.wav", rtres + "music/tune.wav",
                                            rtres + "c:tune.wav", rtres + "\\tune.wav"};
    for (const std::string& f : files) {
        // Opening a missing file raises no event, so each file must exist for a wrongly followed
        // name to be noticed.
        QFile out(QString::fromStdString(f));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << f;
        out.write("not a wave");  // read, found no sound, beeped
    }
    // The watches start after the files are written, so creating them is not counted.
    COpenedFiles opened({HomeDir(), rtres, rtres + "music/"});
    ASSERT_TRUE(opened.IsValid());
    // The files of those that the playing opened.
    auto played = [&] {
        std::vector<std::string> out;
        // Other opens in these directories are dropped. A file opened twice stays in twice, so the
        // expected single entry also means a single open.
        for (const std::string& path : opened.Take())
            if (std::find(files.begin(), files.end(), path) != files.end())
                out.push_back(path);
        return out;
    };
    const std::string desk = list.GetScenePath(0).str();
    Activate(0);
    EXPECT_EQ(played(), std::vector<std::string>{});  // the desk has no music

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
        // The name takes the full way through the scene file: it is set, saved, and read back by
        // Activate.
        doc->m_strMusicFile = c.music;
        ASSERT_TRUE(doc->OnSaveDocument(desk.c_str())) << c.music;
        // Throws away what saving has opened, so that only the activation below counts.
        played();
        Activate(0);
        // A refused name is still loaded exactly as it was saved; it just must not lead to any of
        // the files.
        EXPECT_EQ(doc->m_strMusicFile, CString(c.music));
        EXPECT_EQ(played(), c.played ? std::vector<std::string>{rtres + "tune.wav"} : std::vector<std::string>{})
            << c.music;
    }
}
