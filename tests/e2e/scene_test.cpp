// The program with its scene layer, started in a fresh VELNARO_HOME: the
// installation's data is copied in, the desk shows, its items reach the main
// frame, the scene menu switches scenes, the globe turns on timer 1, and a
// scene list that cannot be used ends start-up cleanly.
#include <gtest/gtest.h>

#include "core/appservices.h"
#include "core/corewiring.h"
#include "core/mainfrm.h"
#include "core/userprefs.h"
#include "core/velnaroapp.h"
#include "e2e/realprogram.h"
#include "e2e/standins.h"
#include "e2e/startapp.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/menu.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/draw/qtstr_p.h"
#include "platform/ui/responder.h"
#include "platform/system/sound.h"
#include "platform/ui/wndtable.h"
#include "resources/resources.h"
#include "scene/animview.h"
#include "scene/apppalette.h"
#include "scene/library.h"
#include "scene/orvixsprite.h"
#include "scene/scenefiles.h"
#include "scene/scenewiring.h"
#include "support/pump.h"
#include "platform/ui/wnd_p.h"
#include "resources/commands.h"
#include "resources/controls.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolBar>
#include <QWidget>
#include <QtMultimedia/QAudioDevice>
#include <QtMultimedia/QMediaDevices>
#include <vector>

namespace {

struct SceneStart : ::testing::Test {
    QTemporaryDir home;
    // A command line naming a file is opened as an address; without a
    // browser window the user is told so. Tests that count questions have
    // their own responder.
    CModalResponder unscripted;

    void SetUp() override
    {
        qputenv("VELNARO_HOME", home.path().toLocal8Bit());
        RegisterVelnaroResources();
        RegisterSceneLayer();
        RegisterCoreLayer();
        g_strSceneListName.Empty();
    }

    void TearDown() override
    {
        if (g_pMainFrame)
            g_pMainFrame->DestroyWindow();
        theApp.ExitInstance();
        // Later tests in this process start without the scene layer.
        RegisterToolTemplateClasses(117, RUNTIME_CLASS(CSceneStandInDoc), RUNTIME_CLASS(CMainFrame),
                                    RUNTIME_CLASS(CSceneStandInView));
        RegisterDibResources(nullptr);
        RegisterSceneServices(nullptr);
        RegisterUserServices(nullptr);
    }

    BOOL Start(std::vector<const char*> args = {}) { return StartApp(std::move(args)); }

    QString RTRes() const { return home.path() + "/rtres/"; }

    CAnimView* View() const
    {
        return g_pMainFrame ? DYNAMIC_DOWNCAST(CAnimView, g_pMainFrame->GetActiveView()) : nullptr;
    }
    CAnimDoc* Doc() const { return View() ? View()->GetAnimDoc() : nullptr; }

    void FocusView()
    {
        GetWidget(g_pMainFrame)->activateWindow();
        View()->SetFocus();
        ASSERT_TRUE(RunEventsUntil([&] { return CWnd::GetFocus() == View(); }, 2000))
            << "the scene never took the keyboard focus";
    }

    // A client point over the sprite that hit-testing finds as that sprite.
    bool ClientPointOf(CSprite* s, CPoint& out)
    {
        RECT r;
        s->GetRect(&r);
        CRect client;
        View()->GetClientRect(&client);
        CDIB* bg = Doc()->GetBackground();
        for (int y = r.top; y < r.bottom; y += 3)
            for (int x = r.left; x < r.right; x += 3) {
                if (Doc()->m_sprites.HitTest(x, y) != s)
                    continue;
                // Stretched over the client area: the inverse of ClientToScene,
                // checked through it so rounding cannot pick a neighbour.
                CPoint c(int((x + 0.5) * client.Width() / bg->GetWidth()),
                         int((y + 0.5) * client.Height() / bg->GetHeight()));
                CPoint back = View()->ClientToScene(c);
                if (Doc()->m_sprites.HitTest(back.x, back.y) == s) {
                    out = c;
                    return true;
                }
            }
        return false;
    }

    CString MenuTitle(int pos)
    {
        CString text;
        if (CMenu* menu = g_pMainFrame->GetMenu())
            menu->GetMenuString(UINT(pos), text, MF_BYPOSITION);
        return text;
    }

    // Writes a scene list of the given entries into the run-time resources.
    void WriteList(const QString& name, const std::vector<const char*>& files, const std::vector<const char*>& names)
    {
        QDir().mkpath(RTRes());
        QByteArray bytes;
        auto strings = [&](const std::vector<const char*>& list) {
            bytes.append(char(list.size() & 0xFF)).append(char(list.size() >> 8));
            for (const char* s : list)
                bytes.append(char(strlen(s))).append(s);
        };
        strings(files);
        strings(names);
        QFile f(RTRes() + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

}  // namespace

TEST_F(SceneStart, FreshHomeShowsTheDeskAndItsItemsReachTheMainFrame)
{
    ASSERT_TRUE(Start());
    // The installation's data was copied into the new home.
    EXPECT_TRUE(QFile::exists(RTRes() + "Scenes.cbx"));
    EXPECT_TRUE(QFile::exists(RTRes() + "deskanim.bmp"));
    ASSERT_NE(g_pMainFrame, nullptr);
    EXPECT_TRUE(g_pMainFrame->IsWindowVisible());
    EXPECT_EQ(theApp.GetCurrentScene(), 0);
    EXPECT_EQ(theApp.GetSceneCount(), 4);
    ASSERT_NE(View(), nullptr);
    ASSERT_NE(View()->GetSceneImage(), nullptr);
    EXPECT_EQ(View()->GetSceneImage()->GetWidth(), kStandardSceneWidth);
    EXPECT_EQ(Doc()->m_strName, CString("Desk"));
    EXPECT_EQ(MenuTitle(2), CString("&Desk"));
    // The scene menu lists the four scenes.
    CMenu* scenes = g_pMainFrame->GetMenu()->GetSubMenu(3);
    ASSERT_NE(scenes, nullptr);
    EXPECT_EQ(scenes->GetMenuItemCount(), 4u);
    EXPECT_EQ(scenes->GetMenuItemID(3), 29133u);

    FocusView();
    ASSERT_EQ(CWnd::GetFocus(), View());
    std::vector<UINT> commands;
    std::vector<CSprite*> items;
    for (POSITION pos = Doc()->m_sprites.GetHeadPosition(); pos;)
        items.push_back(static_cast<CSprite*>(Doc()->m_sprites.GetNext(pos)));
    ASSERT_GE(items.size(), 11u);
    for (CSprite* s : items) {
        auto* item = static_cast<COrvixSprite*>(s);
        ASSERT_EQ(item->m_hTarget, g_pMainFrame->GetSafeHwnd()) << item->m_nCommand;
        CPoint p;
        ASSERT_TRUE(ClientPointOf(s, p)) << item->m_nCommand;
        View()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(p.x, p.y));
        View()->SendMessage(WM_LBUTTONUP, 0, MAKELONG(p.x, p.y));
        // The click posts the item's command to the main frame.
        MSG msg{};
        ASSERT_TRUE(PeekMessage(&msg, g_pMainFrame->GetSafeHwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE))
            << item->m_nCommand;
        EXPECT_EQ(msg.wParam, WPARAM(item->m_nCommand));
        commands.push_back(UINT(msg.wParam));
    }
    for (UINT id : {29100u, 29101u, 29102u, 29103u, 29104u, 29106u, 29109u, 29110u, 29131u, 29132u, 29133u})
        EXPECT_NE(std::find(commands.begin(), commands.end(), id), commands.end()) << id;
}

TEST_F(SceneStart, ClockFacesAndBookCoversComeFromTheInstallation)
{
    ASSERT_TRUE(Start());
    const QString dibs = QString::fromStdString(FindDefaultDataDir()) + "/dib/";
    for (UINT id : {148u, 353u, 357u, 386u, 487u, 488u}) {
        QFile f(dibs + QString::number(id) + ".bmp");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << id;
        const std::string found = FindDibResource(id);
        EXPECT_EQ(found.substr(0, 2), "BM") << id;
        EXPECT_EQ(found, f.readAll().toStdString()) << id;
    }
    // The newsroom's clocks wear the face.
    CDIB face;
    ASSERT_TRUE(face.LoadFromResource(357));
    g_pMainFrame->PostMessage(WM_COMMAND, 29132);
    ASSERT_TRUE(RunEventsUntil([] { return theApp.GetCurrentScene() == 2; }));
    int clocks = 0;
    for (POSITION pos = Doc()->m_sprites.GetHeadPosition(); pos;) {
        auto* s = static_cast<CObject*>(Doc()->m_sprites.GetNext(pos));
        if (!s->IsKindOf(RUNTIME_CLASS(CClockSprite)))
            continue;
        ++clocks;
        auto* clock = static_cast<CClockSprite*>(s);
        EXPECT_EQ(clock->GetWidth(), face.GetWidth());
        EXPECT_EQ(clock->GetHeight(), face.GetHeight());
    }
    EXPECT_EQ(clocks, 5);

    // A book on the library's shelves wears the cover template.
    CLibrary* library = GetLibrary();
    ASSERT_NE(library, nullptr);
    if (library->GetSectionCount() == 0)
        library->AddSection("Reading");
    auto* book = new CBook;
    book->SetProperties("Atlas", library->GetSection(0)->m_strName, "http://atlas.example/", 0, RGB(0, 0, 192));
    library->GetSection(0)->AddBook(book);
    CDIB cover;
    ASSERT_TRUE(cover.LoadFromResource(353));
    g_pMainFrame->PostMessage(WM_COMMAND, 29131);
    ASSERT_TRUE(RunEventsUntil([] { return theApp.GetCurrentScene() == 1; }));
    int books = 0;
    for (POSITION pos = Doc()->m_sprites.GetHeadPosition(); pos;) {
        auto* s = static_cast<CObject*>(Doc()->m_sprites.GetNext(pos));
        if (!s->IsKindOf(RUNTIME_CLASS(CLibrarySprite)))
            continue;
        ++books;
        auto* shelved = static_cast<CLibrarySprite*>(s);
        EXPECT_EQ(shelved->CDIB::GetWidth(), cover.GetWidth());
        EXPECT_EQ(shelved->CDIB::GetHeight(), cover.GetHeight());
    }
    EXPECT_GE(books, 1);
}

TEST_F(SceneStart, TheSceneMenuSwitchesScenesAndRebuildsTheView)
{
    ASSERT_TRUE(Start());
    CAnimView* first = View();
    ASSERT_NE(first, nullptr);
    const char* names[] = {"Library", "Newsroom", "Treasure Map", "Desk"};
    const int order[] = {1, 2, 3, 0};
    for (int i = 0; i < 4; ++i) {
        int n = order[i];
        g_pMainFrame->PostMessage(WM_COMMAND, 29130 + n);
        ASSERT_TRUE(RunEventsUntil([&] { return theApp.GetCurrentScene() == n; }));
        ASSERT_EQ(View(), first);  // the one view is reused
        EXPECT_EQ(Doc()->m_strName, CString(names[i]));
        EXPECT_EQ(MenuTitle(2), "&" + CString(names[i]));
        EXPECT_EQ(View()->m_nClockTimer != 0, n == 2) << n;
        // The view's picture is this scene's.
        CDIB* bg = Doc()->GetBackground();
        EXPECT_EQ(*View()->GetSceneImage()->PixelAt(373, 3), *bg->PixelAt(373, 3));
        EXPECT_EQ(g_pMainFrame->GetHelpContext(), 29130 + n - 0x20000);
    }
    // Past the end of the list the scene stays.
    g_pMainFrame->SendMessage(WM_COMMAND, 29140);
    EXPECT_EQ(theApp.GetCurrentScene(), 0);
}

TEST_F(SceneStart, WithoutStretchingTheMainWindowFitsTheSceneAndTheViewsFocusSetsTheHelpTopic)
{
    ASSERT_TRUE(Start());
    g_bStretchScenes = FALSE;
    // Larger than the scene, then smaller: each scene opened makes the main
    // window the size that shows it whole, with no room left over.
    for (CSize start : {CSize(1000, 900), CSize(300, 200)}) {
        g_pMainFrame->SetWindowPos(nullptr, 0, 0, start.cx, start.cy, SWP_NOMOVE | SWP_NOZORDER);
        const int next = theApp.GetCurrentScene() == 1 ? 2 : 1;
        g_pMainFrame->SendMessage(WM_COMMAND, 29130 + next);
        ASSERT_EQ(theApp.GetCurrentScene(), next);
        RunEventsFor(50);
        CDIB* bg = Doc()->GetBackground();
        CRect client;
        View()->GetClientRect(&client);
        EXPECT_EQ(client.Size(), CSize(bg->GetWidth(), bg->GetHeight())) << start.cx;
    }
    g_bStretchScenes = TRUE;

    // The view taking the focus gives the main window its scene's help.
    g_pMainFrame->SetFocus();
    ASSERT_TRUE(RunEventsUntil([&] { return CWnd::GetFocus() != View(); }, 2000))
        << "the scene never gave the keyboard focus up";
    g_pMainFrame->SetHelpContext(0);
    FocusView();
    EXPECT_EQ(g_pMainFrame->GetHelpContext(), 29130 + theApp.GetCurrentScene() - 0x20000);
}

// A user who turned stretching off starts with the main window fitted to the
// first scene: its picture is made at start-up like any other scene's.
TEST_F(SceneStart, WithoutStretchingTheFirstSceneIsFittedAtStart)
{
    ASSERT_TRUE(Start());
    theApp.GetUserPreferences()->m_general.m_bStretchScenes = 0;
    ASSERT_TRUE(theApp.GetUserPreferences()->SaveToUserDirectory(*theApp.GetDirManager()));
    g_pMainFrame->DestroyWindow();
    theApp.ExitInstance();

    ASSERT_TRUE(Start());
    EXPECT_FALSE(g_bStretchScenes);
    RunEventsFor(100);
    CDIB* bg = Doc()->GetBackground();
    ASSERT_NE(bg, nullptr);
    CRect client;
    View()->GetClientRect(&client);
    EXPECT_EQ(client.Size(), CSize(bg->GetWidth(), bg->GetHeight()));
    // Nothing scrolls: the desk is whole, from its top-left corner.
    EXPECT_EQ(View()->ClientToScene(CPoint(0, 0)), CPoint(0, 0));
    g_bStretchScenes = TRUE;
}

TEST_F(SceneStart, TheGlobeTurnsOnTimerOne)
{
    ASSERT_TRUE(Start());
    ASSERT_EQ(Doc()->m_animated.GetCount(), 1);
    auto* globe = static_cast<COrvixSprite*>(Doc()->m_animated.GetHead());
    EXPECT_EQ(globe->m_nCommand, 29104);
    RECT r;
    globe->GetRect(&r);
    auto snapshot = [&] {
        std::vector<BYTE> px;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                px.push_back(*View()->GetSceneImage()->PixelAt(x, y));
        return px;
    };
    const int phase = globe->GetRow() * globe->GetColumnCount() + globe->GetColumn();
    auto before = snapshot();
    // Every timer-1 message of the main frame is one tick; the animation steps every second tick.
    g_pMainFrame->SendMessage(WM_TIMER, 1);
    g_pMainFrame->SendMessage(WM_TIMER, 1);
    const int now = globe->GetRow() * globe->GetColumnCount() + globe->GetColumn();
    EXPECT_EQ(now, (phase + 1) % (globe->GetRowCount() * globe->GetColumnCount()));
    EXPECT_NE(snapshot(), before);
}

TEST_F(SceneStart, AnEmptySceneListEndsStartUpWithTheMessage)
{
    WriteList("Scenes.cbx", {}, {});
    CModalResponder r;
    r.Answer(IDOK);
    EXPECT_FALSE(Start());
    ASSERT_EQ(r.Asked().size(), 1u);
    EXPECT_EQ(r.Asked()[0].text, "Unable to load scenes");
    EXPECT_EQ(g_pMainFrame, nullptr);
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
}

TEST_F(SceneStart, AMissingListNamedOnTheCommandLineEndsStartUpWithTheMessage)
{
    CModalResponder r;
    r.Answer(IDOK);
    EXPECT_FALSE(Start({"loadscene=nothere.cbx"}));
    ASSERT_EQ(r.Asked().size(), 1u);
    EXPECT_EQ(r.Asked()[0].text, "Unable to load scenes");
    EXPECT_EQ(g_pMainFrame, nullptr);
}

TEST_F(SceneStart, UnevenListsUseTheEntriesBothHaveAndSceneFilesAreBareNames)
{
    WriteList("two.cbx", {"map.ovx", "../desk.ovx", "library.ovx"}, {"Map", "Outside"});
    ASSERT_TRUE(Start({"loadscene=two.cbx"}));
    EXPECT_EQ(theApp.GetSceneCount(), 2);
    EXPECT_EQ(Doc()->m_strName, CString("Treasure Map"));
    {
        // A scene file outside the resource directory is not opened.
        CModalResponder r;
        r.Answer(IDOK);
        g_pMainFrame->SendMessage(WM_COMMAND, 29131);
        EXPECT_EQ(r.Asked().size(), 1u);
    }
    EXPECT_EQ(Doc()->m_strName, CString("Treasure Map"));
    g_pMainFrame->SendMessage(WM_COMMAND, 29132);  // no third scene
    EXPECT_NE(theApp.GetCurrentScene(), 2);
}

TEST_F(SceneStart, ASceneListNameWithADirectoryIsRefused)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(Start({(QByteArray("loadscene=") + elsewhere.path().toLocal8Bit() + "/x.cbx").constData()}));
    // The standard list is used instead.
    EXPECT_EQ(theApp.GetSceneCount(), 4);
    EXPECT_EQ(Doc()->m_strName, CString("Desk"));
}

TEST_F(SceneStart, ToolWindowsAreOneOfEachAndCloseInOrder)
{
    RegisterToolStandIn(221);
    RegisterToolStandIn(175);
    ASSERT_TRUE(Start());
    // E-mail twice gives one mail window.
    g_pMainFrame->SendMessage(WM_COMMAND, 29100);
    CFrameWnd* mail = theApp.GetToolFrame(CVelnaroApp::toolMail);
    ASSERT_NE(mail, nullptr);
    g_pMainFrame->SendMessage(WM_COMMAND, 29100);
    EXPECT_EQ(theApp.GetToolFrame(CVelnaroApp::toolMail), mail);
    EXPECT_NE(mail->GetActiveView(), nullptr);

    // A site list that does not exist yet is kept as the document's file name.
    g_pMainFrame->SendMessage(WM_COMMAND, 29102);
    ASSERT_NE(theApp.GetToolFrame(CVelnaroApp::toolFTP), nullptr);
    CDocument* ftp = theApp.GetToolDocument(CVelnaroApp::toolFTP);
    ASSERT_NE(ftp, nullptr);
    EXPECT_EQ(ftp->GetPathName(), theApp.GetBaseDirectory() + "ftpsrvrs.dat");
    // Telnet has no window here: the user is told so, nothing opens.
    {
        CModalResponder r;
        g_pMainFrame->SendMessage(WM_COMMAND, 29103);
        EXPECT_EQ(theApp.GetToolFrame(CVelnaroApp::toolTelnet), nullptr);
        ASSERT_EQ(r.Asked().size(), 1u);
        EXPECT_EQ(r.Asked()[0].text, "This feature is not available in this version of Velnaro.");
    }

    // The mail window's message windows refuse: everything stays open.
    struct CRefusingMail : IMailServices {
        int answer = 0;
        int CloseMessageWindows() override { return answer; }
    } mailServices;
    int& mailAnswer = mailServices.answer;
    RegisterMailServices(&mailServices);
    EXPECT_EQ(theApp.CloseToolWindows(), 0);
    EXPECT_EQ(theApp.GetToolFrame(CVelnaroApp::toolMail), mail);
    EXPECT_NE(theApp.GetToolFrame(CVelnaroApp::toolFTP), nullptr);
    mailAnswer = 1;
    EXPECT_EQ(theApp.CloseToolWindows(), 1);
    RunEventsUntil(
        [] { return !theApp.GetToolFrame(CVelnaroApp::toolMail) && !theApp.GetToolFrame(CVelnaroApp::toolFTP); }, 5000);
    EXPECT_EQ(theApp.GetToolFrame(CVelnaroApp::toolMail), nullptr);
    EXPECT_EQ(theApp.GetToolFrame(CVelnaroApp::toolFTP), nullptr);
    RegisterMailServices(nullptr);
    ForgetToolStandIn(221);
    ForgetToolStandIn(175);
}

TEST_F(SceneStart, EditModeWithoutASceneListStartsANewSceneThatJoinsTheListWhenSaved)
{
    CModalResponder r;
    r.AnswerDialog([](CWnd* dialog) {
        dialog->SetDlgItemText(1002, "Garden");
        dialog->SendMessage(WM_COMMAND, IDOK);
        return IDOK;
    });
    ASSERT_TRUE(Start({"editmode", "loadscene=garden.cbx"}));
    ASSERT_EQ(r.Asked().size(), 1u);
    EXPECT_EQ(r.Asked()[0].kind, ModalQuestion::Dialog);
    EXPECT_EQ(r.Asked()[0].id, 126u);
    ASSERT_NE(Doc(), nullptr);
    EXPECT_EQ(Doc()->m_strName, CString("Garden"));
    ASSERT_NE(Doc()->GetBackground(), nullptr);
    EXPECT_EQ(Doc()->GetBackground()->GetWidth(), 640);
    // The new scene joins the list at its first save, not before.
    EXPECT_EQ(theApp.GetSceneCount(), 0);
    EXPECT_FALSE(QFile::exists(RTRes() + "garden.cbx"));
    ASSERT_TRUE(Doc()->OnSaveDocument((RTRes() + "garden.ovx").toLocal8Bit().constData()));
    EXPECT_EQ(theApp.GetSceneCount(), 1);
    EXPECT_EQ(theApp.GetSceneTitle(0), CString("Garden"));
    EXPECT_EQ(theApp.GetSceneFile(0), CString("garden.ovx"));
    EXPECT_TRUE(QFile::exists(RTRes() + "garden.cbx"));
}

namespace {
// A short 8-bit mono WAVE file.
void WriteWave(const QString& path)
{
    const int samples = 800;
    auto le32 = [](QByteArray& b, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.append(char(v >> (8 * i)));
    };
    QByteArray b("RIFF");
    le32(b, 36 + samples);
    b.append("WAVEfmt ");
    le32(b, 16);
    b.append("\x01\x00\x01\x00", 4);  // PCM, one channel
    le32(b, 8000);
    le32(b, 8000);
    b.append("\x01\x00\x08\x00", 4);  // block 1, 8 bits
    b.append("data");
    le32(b, samples);
    b.append(QByteArray(samples, char(0x80)));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
}
}  // namespace

TEST_F(SceneStart, SceneMusicIsChosenWithTheFileDialogAndPlaysWhenTheSceneOpens)
{
    ASSERT_TRUE(Start());
    QTemporaryDir elsewhere;
    CString chosenDir = FromQString(elsewhere.path());
    {
        CModalResponder r;
        r.AnswerDialog([&](CWnd* dialog) {
            // "..." then a name without extension in another directory: the
            // Path field gets the name alone, with the default extension.
            dialog->SendMessage(WM_COMMAND, 1006);
            CString path;
            dialog->GetDlgItemText(1005, path);
            EXPECT_EQ(path, CString("tune.wav"));
            // A cancelled choice leaves the field as it is.
            dialog->SendMessage(WM_COMMAND, 1006);
            dialog->GetDlgItemText(1005, path);
            EXPECT_EQ(path, CString("tune.wav"));
            dialog->SendMessage(WM_COMMAND, IDOK);
            return IDOK;
        });
        r.AnswerDialog([&](CWnd* w) {
            auto* fd = static_cast<CFileDialog*>(w);
            EXPECT_TRUE(fd->m_bOpenFileDialog);
            EXPECT_EQ(fd->m_ofn.lpstrFilter, nullptr);
            fd->Choose(chosenDir + "/tune");
            return IDOK;
        });
        r.Answer(IDCANCEL);
        g_pMainFrame->SendMessage(WM_COMMAND, 32774);
        ASSERT_EQ(r.Asked().size(), 3u);
        EXPECT_EQ(r.Asked()[0].id, 126u);
        EXPECT_EQ(r.Asked()[1].id, FILEOPENORD);
        EXPECT_EQ(r.Asked()[2].id, FILEOPENORD);
    }
    EXPECT_EQ(Doc()->m_strMusicFile, CString("tune.wav"));

    // Saved with its music, the desk plays "tune.wav" of the run-time
    // resources when it opens again; without a sound device it is silent.
    WriteWave(RTRes() + "tune.wav");
    ASSERT_TRUE(Doc()->OnSaveDocument(FromQString(RTRes() + "desk.ovx")));
    g_pMainFrame->SendMessage(WM_COMMAND, 29131);
    g_pMainFrame->SendMessage(WM_COMMAND, 29130);
    ASSERT_EQ(theApp.GetCurrentScene(), 0);
    EXPECT_EQ(Doc()->m_strMusicFile, CString("tune.wav"));
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        EXPECT_FALSE(IsSoundPlaying());
    }
    PlaySound(nullptr, nullptr, 0);
}

namespace {
// The main window's tool bar button that sends the command.
QAction* MainToolBarButton(UINT nCommand)
{
    for (QToolBar* bar : GetWidget(g_pMainFrame)->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (!a->isSeparator() && a->data().toUInt() == nCommand)
                return a;
    return nullptr;
}
}  // namespace

// Saving the library scene deletes its bookcase list with the other sprites
// the view made, and so does a new background; the view keeps nothing of
// them, and the mouse moving over the scene while another window of the
// program has the focus reads nothing that is gone.
TEST_F(SceneStart, SavingOrANewBackgroundLeavesTheViewNoDeletedBookcaseList)
{
    ASSERT_TRUE(Start({"editmode"}));
    const QString wall = home.path() + "/wall.bmp";
    {
        CDIB dib;
        ASSERT_TRUE(dib.Create(64, 48));
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                *dib.PixelAt(x, y) = BYTE(10 + (x + y) % 20);
        ASSERT_TRUE(dib.Save(FromQString(wall)));
    }
    for (UINT command : {UINT(ID_FILE_SAVE), UINT(ID_SCENE_BACKGROUND)}) {
        // The library, from the desk, with its bookcase list.
        g_pMainFrame->SendMessage(WM_COMMAND, ID_SCENE_FIRST);
        g_pMainFrame->SendMessage(WM_COMMAND, ID_SCENE_FIRST + 1);
        ASSERT_EQ(theApp.GetCurrentScene(), 1) << command;
        ASSERT_NE(View()->m_pSelector, nullptr) << command;
        ASSERT_FALSE(Doc()->IsModified()) << command;

        QAction* button = MainToolBarButton(command);
        ASSERT_NE(button, nullptr) << command;
        CModalResponder r;
        r.AnswerDialog([&](CWnd* w) {
            static_cast<CFileDialog*>(w)->Choose(FromQString(wall));
            return IDOK;
        });
        button->trigger();
        RunEventsFor(20);
        EXPECT_EQ(r.Asked().size(), command == ID_SCENE_BACKGROUND ? 1u : 0u) << command;
        // The list is gone from the scene, and from the view.
        for (POSITION pos = Doc()->m_sprites.GetHeadPosition(); pos;)
            EXPECT_FALSE(Doc()->m_sprites.GetNext(pos)->IsKindOf(RUNTIME_CLASS(CListSprite))) << command;
        EXPECT_EQ(View()->m_pSelector, nullptr) << command;

        g_pMainFrame->SetFocus();
        ASSERT_TRUE(RunEventsUntil([&] { return CWnd::GetFocus() == g_pMainFrame; }, 2000)) << command;
        QWidget* w = GetWidget(View());
        const QPoint at(w->width() / 2, w->height() / 2);
        QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        RunEventsFor(20);
    }
}

// New scene, cancelled at its Scene Properties: the open scene stays as it
// was, with its name, its file and its entry in the scene list, so that a
// later save writes it where it came from.
TEST_F(SceneStart, ANewSceneCancelledAtItsPropertiesLeavesTheOpenSceneAsItWas)
{
    ASSERT_TRUE(Start({"editmode"}));
    ASSERT_EQ(Doc()->m_strName, CString("Desk"));
    const CString path = Doc()->GetPathName();
    ASSERT_EQ(path, FromQString(RTRes() + "desk.ovx"));
    const CString retrieval = Doc()->m_strRetrieval;
    const CString title = Doc()->GetTitle();
    CString caption;
    g_pMainFrame->GetWindowText(caption);
    QAction* button = MainToolBarButton(ID_FILE_NEW);
    ASSERT_NE(button, nullptr);
    CModalResponder r;
    r.AnswerDialog([](CWnd* dialog) {
        dialog->SetDlgItemText(1002, "Garden");
        dialog->SendMessage(WM_COMMAND, IDCANCEL);
        return IDCANCEL;
    });
    button->trigger();
    RunEventsFor(20);
    ASSERT_EQ(r.Asked().size(), 1u);
    EXPECT_EQ(r.Asked()[0].id, 126u);
    EXPECT_EQ(Doc()->m_strName, CString("Desk"));
    EXPECT_EQ(Doc()->m_strRetrieval, retrieval);
    EXPECT_EQ(Doc()->GetPathName(), path);
    EXPECT_EQ(Doc()->m_nSceneIndex, 0);
    EXPECT_EQ(theApp.GetSceneTitle(0), CString("Desk"));
    EXPECT_EQ(theApp.GetSceneCount(), 4);
    EXPECT_EQ(Doc()->GetTitle(), title);
    CString captionAfter;
    g_pMainFrame->GetWindowText(captionAfter);
    EXPECT_EQ(captionAfter, caption);
}

// A scene of the user's whose file was damaged since it was saved, and of
// which the installation has no copy: chosen from the Scenes menu, its file
// is kept aside and the user told which, and the scene shown stays as it was
// (its fields, sprites, picture, file, number and menu), with no new scene
// offered in its place; a save afterwards writes that scene's own file and
// its own entry of the scene list.
TEST_F(SceneStart, ADamagedSceneOfTheUsersLeavesTheSceneShownAsItWas)
{
    const QString garden = RTRes() + "garden.ovx";
    ASSERT_TRUE(Start({"editmode"}));
    {
        // The user's scene, made and saved in an earlier run.
        CModalResponder r;
        r.AnswerDialog([](CWnd* dialog) {
            dialog->SetDlgItemText(IDC_SCENE_NAME, "Garden");
            dialog->SendMessage(WM_COMMAND, IDOK);
            return IDOK;
        });
        QAction* button = MainToolBarButton(ID_FILE_NEW);
        ASSERT_NE(button, nullptr);
        button->trigger();
        RunEventsFor(20);
        ASSERT_EQ(Doc()->m_strName, CString("Garden"));
        ASSERT_TRUE(Doc()->DoSave(FromQString(garden)));
        ASSERT_EQ(theApp.GetSceneFile(4), CString("garden.ovx"));
    }
    g_pMainFrame->DestroyWindow();
    theApp.ExitInstance();
    ASSERT_TRUE(Start({"editmode"}));
    ASSERT_EQ(Doc()->m_strName, CString("Desk"));
    CAnimDoc* doc = Doc();
    const CString path = doc->GetPathName();
    const CString retrieval = doc->m_strRetrieval;
    CDIB* background = doc->GetBackground();
    const BYTE pixel = *View()->GetSceneImage()->PixelAt(373, 3);
    std::vector<CObject*> sprites;
    for (POSITION pos = doc->m_sprites.GetHeadPosition(); pos;)
        sprites.push_back(doc->m_sprites.GetNext(pos));
    ASSERT_FALSE(sprites.empty());
    const int animated = doc->m_animated.GetCount();

    // The file loses its last byte: fields and picture read, the sprites not.
    {
        QFile f(garden);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(f.size() - 1));
    }
    QAction* item = RealProgram::MenuItem(g_pMainFrame, ID_SCENE_FIRST + 4);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QString("Garden"));
    CModalResponder r;
    r.Answer(IDOK);
    item->trigger();
    RunEventsFor(50);
    // Told once, naming the file; no new scene is offered.
    ASSERT_GE(r.Asked().size(), 1u);
    EXPECT_EQ(r.Asked().size(), 1u);
    EXPECT_EQ(r.Asked()[0].kind, ModalQuestion::MessageBox);
    const std::string told = "The file \"" + garden.toStdString() + "\" was damaged and could not be read.";
    EXPECT_EQ(r.Asked()[0].text.substr(0, told.size()), told);
    EXPECT_FALSE(QFile::exists(garden));
    EXPECT_EQ(QDir(RTRes()).entryList({"garden.ovx.damaged-*"}).size(), 1);

    ASSERT_EQ(Doc(), doc);
    EXPECT_EQ(theApp.GetCurrentScene(), 0);
    EXPECT_EQ(MenuTitle(2), CString("&Desk"));
    EXPECT_EQ(doc->m_strName, CString("Desk"));
    EXPECT_EQ(doc->m_strRetrieval, retrieval);
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_EQ(doc->m_nSceneIndex, 0);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetBackground(), background);
    std::vector<CObject*> now;
    for (POSITION pos = doc->m_sprites.GetHeadPosition(); pos;)
        now.push_back(doc->m_sprites.GetNext(pos));
    EXPECT_EQ(now, sprites);
    EXPECT_EQ(doc->m_animated.GetCount(), animated);
    EXPECT_EQ(*View()->GetSceneImage()->PixelAt(373, 3), pixel);

    // Save: the desk's own file and entry.
    QAction* save = MainToolBarButton(ID_FILE_SAVE);
    ASSERT_NE(save, nullptr);
    const size_t asked = r.Asked().size();
    save->trigger();
    RunEventsFor(20);
    EXPECT_EQ(r.Asked().size(), asked);
    ASSERT_TRUE(theApp.ReadSceneList());
    ASSERT_EQ(theApp.GetSceneCount(), 5);
    EXPECT_EQ(theApp.GetSceneFile(0), CString("desk.ovx"));
    EXPECT_EQ(theApp.GetSceneTitle(0), CString("Desk"));
    EXPECT_EQ(theApp.GetSceneFile(4), CString("garden.ovx"));
    EXPECT_EQ(theApp.GetSceneTitle(4), CString("Garden"));
    // What was written is the desk, whole.
    g_pMainFrame->SendMessage(WM_COMMAND, ID_SCENE_FIRST + 1);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_SCENE_FIRST);
    ASSERT_EQ(theApp.GetCurrentScene(), 0);
    EXPECT_EQ(Doc()->m_strName, CString("Desk"));
    EXPECT_EQ(Doc()->m_sprites.GetCount(), INT_PTR(sprites.size()));
}
