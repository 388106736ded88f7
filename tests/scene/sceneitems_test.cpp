// The scene's generated items in a real scene view: the library shelves and
// bookcase list, the newsroom's clocks and monitors, tips and item menus.
// With VELNARO_SCREENSHOT_DIR set the two scenes are saved there as PNG.
#include "tests/scene/scenewindow.h"
#include "scene/apppalette.h"
#include "scene/clocks.h"
#include "scene/library.h"
#include "scene/monitors.h"
#include "scene/orvixsprite.h"
#include "scene/scenedata.h"
#include "scene/scenefiles.h"
#include "scene/scenetipwnd.h"
#include "platform/draw/dc.h"
#include "platform/ui/dialog.h"
#include "platform/base/stringtable.h"
#include "support/pump.h"
#include "support/dibimage.h"
#include "support/dibresources.h"
#include "support/scenedirs.h"
#include "support/scenereset.h"
#include <QFile>
#include <functional>
#include <QImage>
#include <QWidget>

namespace {

// The installation names no monitor; item menus are recorded, not shown; the
// Book Properties dialog is the test's.
struct SceneItemHosts : IMonitorServices, ILibraryServices, IItemMenuTracker {
    std::vector<UINT> menus;
    // While this is empty, EditBookProperties falls through to the ILibraryServices version; a
    // test that sets it takes the place of the dialog and may change the book it is handed.
    std::function<BOOL(BookProperties&)> editBook;
    void GetInstallationMonitor(CString&, CString&, CString&) override {}
    void TrackItemMenu(CWnd*, UINT nMenu, CPoint) override { menus.push_back(nMenu); }
    BOOL EditBookProperties(BookProperties& book) override
    {
        return editBook ? editBook(book) : ILibraryServices::EditBookProperties(book);
    }
};

// Fixture that adds the library, monitor and menu services to the plain scene window. The order of
// members matters: dirs and hosts come before the references bound to their fields, since members
// are initialised in the order they are declared.
struct SceneItems : SceneWindowTest {
    CTestSceneDirs dirs;
    int& bookcase = dirs.bookcase;
    int& bookcaseSaves = dirs.bookcaseSaves;
    SceneItemHosts hosts;
    std::vector<UINT>& menus = hosts.menus;
    CTestDibResources dibResources;

    // Directories, services and picture source are put in place before the base SetUp, so they are
    // ready when Activate later opens a scene.
    void SetUp() override
    {
        const std::string dir = HomeDir();
        QDir().mkpath(home.path() + "/users/ann");
        dirs.ownBookcase = true;
        dirs.base = CString(dir.c_str());
        dirs.user = CString((dir + "users/ann/").c_str());
        dirs.defaults = CString((dir + "defaults/").c_str());
        dirs.rtres = CString((dir + "rtres/").c_str());
        ResetMonitorPictureList();
        RegisterMonitorServices(&hosts);
        RegisterLibraryServices(&hosts);
        RegisterItemMenuTracker(&hosts);
        // The pictures the artwork tool made: clock faces, book templates.
        const QString dibs = QString::fromStdString(FindDefaultDataDir()) + "/dib/";
        // The lambda outlives SetUp, so it holds its own copy of the path. An id without a file
        // gives an empty array.
        dibResources.read = [dibs](UINT id) {
            QFile f(dibs + QString::number(id) + ".bmp");
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        // Two texts parted by a newline; the tip test expects the second, "Browser", as the tip.
        RegisterString(29104, "Activate Browser\nBrowser");
        SceneWindowTest::SetUp();
    }

    void TearDown() override
    {
        // The base class destroys the main window first, while the hosts are still registered.
        // They must then be unregistered before the fixture, which owns them, goes away.
        SceneWindowTest::TearDown();
        RegisterItemMenuTracker(nullptr);
        RegisterMonitorServices(nullptr);
        ResetMonitorPictureList();
        RegisterLibraryServices(nullptr);
        SetLibrary(nullptr);
    }

    // Two bookcases: "Reading" with `books` books and "Sports" with two.
    void MakeLibrary(int books)
    {
        // Built completely before it is handed to SetLibrary; after that the tests reach it
        // through GetLibrary.
        auto lib = std::make_unique<CLibrary>("ann");
        lib->AddSection("Reading");
        static const COLORREF colors[] = {RGB(0, 0, 192), RGB(160, 20, 20), RGB(20, 120, 40), RGB(200, 160, 0),
                                          RGB(90, 40, 140)};
        // Titles and addresses count from 1 and the five colours repeat, so index 0 is "Book 1" in
        // RGB(0, 0, 192) and index 5 is "Book 6" in the same blue.
        for (int i = 0; i < books; ++i) {
            auto* book = new CBook;
            CString title, url;
            title.Format("Book %d", i + 1);
            url.Format("http://books.example/%d", i + 1);
            book->SetProperties(title, "Reading", url, 0, colors[i % 5]);
            lib->GetSection(0)->AddBook(book);
        }
        lib->AddSection("Sports");
        for (const char* t : {"Scores", "Teams"}) {
            auto* book = new CBook;
            book->SetProperties(t, "Sports", CString("http://sports.example/") + t, 0, RGB(0, 100, 0));
            lib->GetSection(1)->AddBook(book);
        }
        SetLibrary(std::move(lib));
    }

    // Picks the book sprites out of the document's list and sorts them by m_nIndex, so that a
    // position in the result does not depend on the order of the sprite list. The pointers belong
    // to the current build of the scene; fetch them again after a change that rebuilds it.
    std::vector<CLibrarySprite*> Books()
    {
        std::vector<CLibrarySprite*> out;
        for (POSITION pos = doc->m_sprites.GetHeadPosition(); pos;) {
            auto* s = static_cast<CObject*>(doc->m_sprites.GetNext(pos));
            if (s->IsKindOf(RUNTIME_CLASS(CLibrarySprite)))
                out.push_back(static_cast<CLibrarySprite*>(s));
        }
        std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->m_nIndex < b->m_nIndex; });
        return out;
    }

    // IsKindOf also accepts derived classes, so sprites of a class derived from `kind` are counted
    // too.
    int Count(CRuntimeClass* kind)
    {
        int n = 0;
        for (POSITION pos = doc->m_sprites.GetHeadPosition(); pos;)
            n += static_cast<CObject*>(doc->m_sprites.GetNext(pos))->IsKindOf(kind) ? 1 : 0;
        return n;
    }

    // The scene image is converted and checked even when no directory is set; the variable decides
    // just whether the file is written.
    void Screenshot(const char* name)
    {
        const char* dir = std::getenv("VELNARO_SCREENSHOT_DIR");
        QImage img = DibToQImage(*view->GetSceneImage());
        EXPECT_FALSE(img.isNull());
        if (dir)
            img.save(QString::fromLocal8Bit(dir) + "/" + name);
    }
};

}  // namespace

TEST_F(SceneItems, LibraryShelvesShowTwentyBooksAndABookOpensItsAddress)
{
    MakeLibrary(20);
    Activate(1);
    ASSERT_EQ(doc->m_nSceneType, SCENE_LIBRARY);
    std::vector<CLibrarySprite*> books = Books();
    ASSERT_EQ(books.size(), 20u);
    // Sixteen books to a shelf: the 17th starts the second shelf.
    EXPECT_EQ(books[0]->GetX(), 52);
    EXPECT_EQ(books[0]->GetY(), 109 - 75);
    EXPECT_EQ(books[1]->GetX(), 52 + 30);
    EXPECT_EQ(books[16]->GetX(), 52);
    EXPECT_EQ(books[16]->GetY(), 213 - 75);
    EXPECT_EQ(books[3]->m_strTitle, CString("Book 4"));
    EXPECT_EQ(books[3]->GetZ(), 90);
    EXPECT_EQ(books[3]->m_nAction, SPRITE_ACTION_BOOK);
    // The cover takes the book's colour: some pixel of the first book is dark blue.
    RECT r;
    books[0]->GetRect(&r);
    const QImage scene = DibToQImage(*view->GetSceneImage()).convertToFormat(QImage::Format_RGB32);
    // The first book's colour is RGB(0, 0, 192), which passes the test below with blue 192 over
    // 150 and red and green under 60. More than 100 such pixels are required, so a few stray ones
    // are not enough.
    int blue = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            QColor c = scene.pixelColor(x, y);
            blue += (c.blue() > 150 && c.red() < 60 && c.green() < 60) ? 1 : 0;
        }
    EXPECT_GT(blue, 100);
    Screenshot("library-shelves.png");

    CPoint p;
    // The click point comes from hit-testing, because a corner or the centre of the rectangle
    // could belong to another sprite.
    ASSERT_TRUE(VisiblePoint(books[5], p));
    // Press and release at the same point make the click. Index 5 is "Book 6", hence the address
    // ending in 6.
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(p.x, p.y));
    view->SendMessage(WM_LBUTTONUP, 0, MAKELONG(p.x, p.y));
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], CString("http://books.example/6"));
}

TEST_F(SceneItems, SelectorSwitchesBookcasesAndSavesTheChoice)
{
    MakeLibrary(3);
    // Written through the reference into dirs before the scene opens, so the view starts from this
    // stored value.
    bookcase = 7;  // beyond the list: the last bookcase is shown
    Activate(1);
    ASSERT_NE(view->m_pSelector, nullptr);
    CComboBox* combo = view->m_pSelector->m_pCombo;
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetDlgCtrlID(), 199u);
    EXPECT_EQ(combo->GetCount(), 2);
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(Books().size(), 2u);

    combo->SetCurSel(0);
    // SetCurSel sends no notification, so the test sends CBN_SELCHANGE itself, with the control id
    // 199 in the low word and the code in the high word.
    view->SendMessage(WM_COMMAND, MAKELONG(199, CBN_SELCHANGE), LPARAM(combo->GetSafeHwnd()));
    EXPECT_EQ(bookcase, 0);
    EXPECT_EQ(bookcaseSaves, 1);
    EXPECT_EQ(Books().size(), 3u);

    // A rebuild keeps the stored bookcase and its selection.
    view->RefreshScene();
    // The selector is read from the view again, since the rebuild may have replaced it; the count
    // below shows that one list sprite remains and not two.
    ASSERT_NE(view->m_pSelector, nullptr);
    EXPECT_EQ(view->m_pSelector->m_pCombo->GetCurSel(), 0);
    EXPECT_EQ(Books().size(), 3u);
    EXPECT_EQ(Count(RUNTIME_CLASS(CListSprite)), 1);
}

TEST_F(SceneItems, BookMenuEditsMovesAndRemovesTheChosenBook)
{
    MakeLibrary(3);
    Activate(1);
    std::vector<CLibrarySprite*> books = Books();
    CPoint p;
    ASSERT_TRUE(VisiblePoint(books[1], p));
    // The right click both asks for the menu and chooses the book that the following menu command
    // acts on. No menu is shown, so the test sends the command as if it had been picked.
    view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELONG(p.x, p.y));
    ASSERT_EQ(menus, std::vector<UINT>({29169}));

    CLibrary* lib = GetLibrary();
    // Stands in for the dialog: it checks that the clicked book was passed in, then changes title
    // and section. Returning TRUE accepts the changes, and the new section makes the book move.
    hosts.editBook = [&](BookProperties& b) {
        EXPECT_EQ(b.title, CString("Book 2"));
        EXPECT_EQ(b.section, lib->GetSection(0));
        b.title = "Moved";
        b.section = lib->GetSection(1);
        return TRUE;
    };
    view->SendMessage(WM_COMMAND, 33522);
    // The move takes the first bookcase from 3 books to 2 and the second from 2 to 3. The moved
    // book is found at index 2, so it was added at the end, and its stored section name has
    // followed.
    ASSERT_EQ(lib->GetSection(0)->GetBookCount(), 2);
    ASSERT_EQ(lib->GetSection(1)->GetBookCount(), 3);
    EXPECT_EQ(lib->GetSection(1)->GetBook(2)->m_strTitle, CString("Moved"));
    EXPECT_EQ(lib->GetSection(1)->GetBook(2)->m_strSection, CString("Sports"));
    // The change is on disk at once.
    CLibrary saved("ann");
    ASSERT_EQ(saved.Load(GetLibraryPath()), CLibrary::loaded);
    EXPECT_EQ(saved.GetSection(1)->GetBookCount(), 3);

    // The shelf now has two books, so the sprites are collected anew before one of them is
    // clicked.
    books = Books();
    ASSERT_EQ(books.size(), 2u);
    ASSERT_TRUE(VisiblePoint(books[0], p));
    view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELONG(p.x, p.y));
    view->SendMessage(WM_COMMAND, 33524);
    EXPECT_EQ(lib->GetSection(0)->GetBookCount(), 1);
    EXPECT_EQ(Books().size(), 1u);
    // Loading again into the same object replaces its contents: the first bookcase goes from the 2
    // books read before to 1.
    ASSERT_EQ(saved.Load(GetLibraryPath()), CLibrary::loaded);
    EXPECT_EQ(saved.GetSection(0)->GetBookCount(), 1);
}

TEST_F(SceneItems, NewsroomShowsFiveClocksAndEightMonitorsWithPanels)
{
    Activate(2);
    EXPECT_EQ(Count(RUNTIME_CLASS(CClockSprite)), 5);
    EXPECT_EQ(Count(RUNTIME_CLASS(CTextSprite)), 13);
    EXPECT_NE(view->m_nClockTimer, 0);
    int monitors = 0;
    for (POSITION pos = doc->m_sprites.GetHeadPosition(); pos;) {
        auto* s = static_cast<COrvixSprite*>(doc->m_sprites.GetNext(pos));
        // Monitors are recognised by their command ids: 29146 to 29153 is a range of eight. The
        // clocks use the five ids from 29119 to 29123.
        if (s->m_nCommand >= 29146 && s->m_nCommand <= 29153)
            ++monitors;
        if (s->IsKindOf(RUNTIME_CLASS(CClockSprite))) {
            // The item's commands go to the frame, where CSceneTestFrame records them in
            // g_sceneCommands.
            EXPECT_EQ(s->m_hTarget, frame->GetSafeHwnd());
            EXPECT_GE(s->m_nCommand, 29119);
            EXPECT_LE(s->m_nCommand, 29123);
        }
    }
    EXPECT_EQ(monitors, 8);
    // "clocks.dat" and "monitors.dat" were made for the new user.
    EXPECT_TRUE(QFile::exists(home.path() + "/users/ann/clocks.dat"));
    EXPECT_TRUE(QFile::exists(home.path() + "/users/ann/monitors.dat"));
    Screenshot("newsroom.png");

    // A monitor opens its menu and posts its command; a clock its own menu.
    for (POSITION pos = doc->m_sprites.GetHeadPosition(); pos;) {
        auto* s = static_cast<COrvixSprite*>(doc->m_sprites.GetNext(pos));
        if (s->m_nCommand == 29148 || s->m_nCommand == 29120) {
            CPoint p;
            ASSERT_TRUE(VisiblePoint(s, p));
            view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELONG(p.x, p.y));
            // The menu command is sent to the view, which answers by posting the item's own id,
            // 29148 or 29120, to the frame.
            view->SendMessage(WM_COMMAND, s->m_nCommand == 29148 ? 33525 : 33522);
        }
    }
    // Posted commands arrive only when events are processed, so wait for both, for at most two
    // seconds.
    RunEventsUntil([] { return g_sceneCommands.size() >= 2; }, 2000);
    // Both lists are sorted because the order of the clicks follows the sprite list, which the
    // test does not fix.
    std::sort(g_sceneCommands.begin(), g_sceneCommands.end());
    EXPECT_EQ(g_sceneCommands, std::vector<UINT>({29120, 29148}));
    std::sort(menus.begin(), menus.end());
    EXPECT_EQ(menus, std::vector<UINT>({29170, 29171}));

    // Saving the scene removes the generated sprites; a rebuild brings them back.
    doc->RemoveGeneratedSprites();
    view->RefreshScene();
    // The same counts as after the first opening: the rebuild neither loses sprites nor adds
    // second copies.
    EXPECT_EQ(Count(RUNTIME_CLASS(CClockSprite)), 5);
    EXPECT_EQ(Count(RUNTIME_CLASS(CTextSprite)), 13);
}

TEST_F(SceneItems, TipsNameTheItemUnderTheMouse)
{
    MakeLibrary(2);
    Activate(0);
    ASSERT_NE(view->m_pTipWnd, nullptr);
    EXPECT_EQ(GetItemTip(29104), CString("Browser"));
    EXPECT_EQ(GetItemTip(29099), CString(""));
    for (POSITION pos = doc->m_sprites.GetHeadPosition(); pos;) {
        auto* s = static_cast<COrvixSprite*>(doc->m_sprites.GetNext(pos));
        if (s->m_nCommand != 29104)
            continue;
        CPoint p;
        ASSERT_TRUE(VisiblePoint(s, p));
        // The text is set and the show timer started by the move itself, so the test need not wait
        // for the tip to appear.
        view->SendMessage(WM_MOUSEMOVE, 0, MAKELONG(p.x, p.y));
        EXPECT_EQ(CString(view->m_pTipWnd->GetWindowTextPtr()), CString("Browser"));
        EXPECT_NE(view->m_pTipWnd->m_nShowTimer, 0);
        // Leaving the item must clear the text and stop the timer, or a tip for the old item could
        // still come up.
        view->SendMessage(WM_MOUSEMOVE, 0, MAKELONG(2, 2));
        EXPECT_EQ(CString(view->m_pTipWnd->GetWindowTextPtr()), CString(""));
        EXPECT_EQ(view->m_pTipWnd->m_nShowTimer, 0);
    }
    // Near the bottom of the screen the tip goes above the cursor.
    RECT below = CSceneTipWnd::PlaceNear(100, 100, 50, 16, 800, 600);
    EXPECT_EQ(below.top, 122);
    RECT above = CSceneTipWnd::PlaceNear(100, 590, 50, 16, 800, 600);
    EXPECT_EQ(above.top, 590 + 22 - 44);
    RECT right = CSceneTipWnd::PlaceNear(790, 100, 50, 16, 800, 600);
    EXPECT_EQ(right.right, 798);
}

TEST(ListSpriteTest, SelectorIsPlacedByTheViewScales)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "p", WS_POPUP, 0, 0, 1600, 1200, nullptr, 0));
    CListSprite s;
    ASSERT_TRUE(s.CreateControl(&parent, RECT{599, 4, 738, 234}, 199));
    // The rectangle is given in unscaled scene units. Left becomes 599 * 2 = 1198, top 4 * 1.5 = 6
    // and the width (738 - 599) * 2 = 278.
    s.m_dScaleX = 2.0;
    s.m_dScaleY = 1.5;
    s.PlaceControl(TRUE);
    CRect r;
    s.m_pCombo->GetWindowRect(&r);
    // GetWindowRect gives screen coordinates, while the expected values are relative to the
    // parent.
    parent.ScreenToClient(&r);
    EXPECT_EQ(r.left, 1198);
    EXPECT_EQ(r.top, 6);
    EXPECT_EQ(r.Width(), 278);
    ASSERT_NE(s.m_pFont, nullptr);
    EXPECT_EQ(s.m_pFont->m_logFont.lfHeight, -22);
    parent.DestroyWindow();
}
