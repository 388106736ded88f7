// The scene editor in a real scene window: a sprite added from a bitmap
// file, dragged, re-layered, given a command and saved; the scene file
// opened again; a sprite saved alone; the sprite menu and properties.
#include "tests/scene/scenewindow.h"
#include "platform/base/archive.h"
#include "platform/base/file.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "resources/resources.h"
#include "scene/dib.h"
#include "scene/orvixsprite.h"
#include "scene/scenefiles.h"
#include "support/pump.h"

#include <QDir>
#include <QFile>

#include <string>

namespace {

struct SceneEditor : SceneWindowTest {
    void SetUp() override
    {
        // Registered before the base class sets up its scene window.
        RegisterVelnaroResources();
        SceneWindowTest::SetUp();
        // A fatal failure in the base only returns from the base's SetUp, so without this check
        // the lines below would go on with a window that may not exist.
        if (HasFatalFailure())
            return;
        Activate(0);
        theApp.SetEditMode(TRUE);
        // Edit mode is set in the application and then passed to the document; leaving it later
        // takes the same two steps.
        doc->UpdateEditMode(TRUE);
    }

    // An 8-bit bitmap file of the given size.
    std::string WriteBitmap(const char* name, int w, int h)
    {
        const std::string path = HomeDir() + name;
        CDIB dib;
        EXPECT_TRUE(dib.Create(w, h));
        // Fills the picture with diagonal stripes of the indexes 10 to 29. At x = 3, y = 19 the
        // sum 22 leaves 2, giving 12.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                *dib.PixelAt(x, y) = BYTE(10 + (x + y) % 20);
        EXPECT_TRUE(dib.Save(path.c_str()));
        return path;
    }

    // Answers the next file dialog with the path.
    static CModalResponder::DialogScript ChooseFile(const std::string& path)
    {
        // The path is captured by value because the script runs later, when the dialog opens. The
        // cast requires that next dialog to be a file dialog.
        return [path](CWnd* w) {
            static_cast<CFileDialog*>(w)->Choose(path.c_str());
            return IDOK;
        };
    }

    // Returns the first match in list order, or null. A sprite just added has the command 0, which
    // is how the tests find it.
    COrvixSprite* FindByCommand(int command)
    {
        for (POSITION pos = doc->m_sprites.GetHeadPosition(); pos;) {
            auto* s = static_cast<COrvixSprite*>(doc->m_sprites.GetNext(pos));
            if (s->m_nCommand == command)
                return s;
        }
        return nullptr;
    }

    CPoint ClientPoint(CSprite* s)
    {
        CPoint p;
        EXPECT_TRUE(VisiblePoint(s, p));
        // Since window and scene coordinates agree, a mouse movement can be compared directly with
        // the change in a sprite's position.
        EXPECT_EQ(view->ClientToScene(p), p);  // the window shows the scene unscaled
        return p;
    }

    void Command(UINT id)
    {
        // The message is handled before SendMessage returns; running events afterwards lets posted
        // work finish too.
        frame->SendMessage(WM_COMMAND, id);
        RunEventsFor(20);
    }
};

// A 4-bit bitmap file: it loads, but the scenes take only 8-bit pictures.
void WriteFourBitBitmap(const std::string& path, int w, int h)
{
    // Rows are rounded up to whole 32-bit units: a width of 8 needs 32 bits, and (32 + 31) / 32 *
    // 4 gives 4 bytes.
    const int stride = ((w * 4 + 31) / 32) * 4;
    const int offset = 14 + 40 + 16 * 4;
    QByteArray b("BM");
    // Appends the lowest n bytes of the value, least significant first, as the BMP headers
    // require.
    const auto le = [&b](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b.append(char(v >> (8 * i)));
    };
    // The whole file's size. For 8 by 8 the pixels start at 14 + 40 + 64 = 118, and 4 * 8 bytes of
    // them make 150.
    le(uint32_t(offset + stride * h), 4);
    le(0, 4);
    le(uint32_t(offset), 4);
    le(40, 4);
    le(uint32_t(w), 4);
    le(uint32_t(h), 4);
    le(1, 2);
    le(4, 2);
    le(0, 4);
    le(uint32_t(stride * h), 4);
    le(2835, 4);
    le(2835, 4);
    le(16, 4);
    le(0, 4);
    // A grey ramp from black to white: multiplying by 0x111111 puts the same value into all three
    // colours and leaves the fourth byte zero.
    for (uint32_t i = 0; i < 16; ++i)
        le(i * 0x111111u, 4);
    b.append(QByteArray(stride * h, char(0x12)));
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
}

}  // namespace

TEST_F(SceneEditor, AnEditedSceneRoundTripsAndItsNewSpriteRoutesItsCommand)
{
    const std::string picture = WriteBitmap("kite.bmp", 40, 30);
    CModalResponder r;
    // The answer has to be queued before the command is sent, because the file dialog opens and
    // closes while the command is being handled.
    r.AnswerDialog(ChooseFile(picture));
    doc->SetModifiedFlag(FALSE);
    Command(ID_SCENE_ADD_SPRITE);
    COrvixSprite* sprite = FindByCommand(0);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetZ(), 50);
    EXPECT_EQ(sprite->GetWidth(), 40);
    EXPECT_TRUE(doc->IsModified());

    // Dragged 100 to the right and 200 down: the status line follows.
    sprite->SetZ(95);  // above the desk's items, so the press finds it
    const CPoint down = ClientPoint(sprite);
    const CPoint start(sprite->GetX(), sprite->GetY());
    // The sprite moves by the distance the mouse travels, not to the mouse position, so the point
    // at which it was grabbed does not matter.
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(down.x, down.y));
    view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELONG(down.x + 100, down.y + 200));
    view->SendMessage(WM_LBUTTONUP, 0, MAKELONG(down.x + 100, down.y + 200));
    EXPECT_EQ(CPoint(sprite->GetX(), sprite->GetY()), CPoint(start.x + 100, start.y + 200));
    CString expected;
    expected.Format("Cursor: %d,%d. Sprite: %d,%d,95 Cell: 0,0.", int(down.x + 100), int(down.y + 200),
                    int(start.x + 100), int(start.y + 200));
    EXPECT_EQ(g_sceneStatus, expected);

    // Depth 70 through the sprite menu; its item of the present depth is
    // checked.
    doc->SetModifiedFlag(FALSE);
    // Starts from a depth other than 70, so that the menu choice is a real change and marks the
    // document.
    sprite->SetZ(90);
    const CPoint at = ClientPoint(sprite);
    r.Answer(ID_SPRITE_Z70);
    view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELONG(at.x, at.y));
    RunEventsFor(20);
    EXPECT_EQ(sprite->GetZ(), 70);
    EXPECT_TRUE(doc->IsModified());
    ASSERT_FALSE(r.Asked().empty());
    EXPECT_EQ(r.Asked().back().kind, ModalQuestion::PopupMenu);
    EXPECT_NE(r.Asked().back().text.find("32821 &Save Sprite..."), std::string::npos) << r.Asked().back().text;

    // A command through its properties: an item no desk sprite has, two rows.
    doc->SetModifiedFlag(FALSE);
    std::vector<std::string> shown;
    // Runs inside the dialog that the double click opens. It notes what the dialog showed first,
    // then makes the changes, so both can be checked afterwards.
    r.AnswerDialog([&](CWnd* w) {
        CString columns, rows;
        w->GetDlgItemText(IDC_SPRITE_COLUMNS, columns);
        w->GetDlgItemText(IDC_SPRITE_ROWS, rows);
        shown = {columns.c_str(), rows.c_str(),
                 std::to_string(static_cast<CComboBox*>(w->GetDlgItem(IDC_SPRITE_SCENE_ITEM))->GetCount())};
        w->CheckRadioButton(IDC_SPRITE_ORVIX, IDC_SPRITE_OEM, IDC_SPRITE_ORVIX);
        static_cast<CComboBox*>(w->GetDlgItem(IDC_SPRITE_SCENE_ITEM))->SetCurSel(5);  // Finger
        w->SetDlgItemText(IDC_SPRITE_ROWS, "2");
        // The dialog handles its own OK here, and the checks below see the changes applied
        // although the script returns IDCANCEL.
        w->SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    });
    const CPoint again = ClientPoint(sprite);
    // A double click arrives as a press, a release and then the double-click message, so the first
    // click is sent as well.
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(again.x, again.y));
    view->SendMessage(WM_LBUTTONUP, 0, MAKELONG(again.x, again.y));
    view->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELONG(again.x, again.y));
    EXPECT_EQ(shown, (std::vector<std::string>{"1", "1", "58"}));
    // Choosing item 5 in the list gives the command 29105.
    EXPECT_EQ(sprite->m_nCommand, 29105);
    EXPECT_EQ(sprite->m_nAction, SPRITE_ACTION_COMMAND);
    EXPECT_EQ(sprite->GetRowCount(), 2);
    // With two rows the sprite has more than one cell and joins the animated list without the
    // scene being loaded again.
    EXPECT_TRUE(doc->m_animated.Find(sprite));
    EXPECT_TRUE(doc->IsModified());

    // Outside edit mode it posts its command at once, before any reopening.
    theApp.SetEditMode(FALSE);
    doc->UpdateEditMode(FALSE);
    const CPoint click = ClientPoint(sprite);
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(click.x, click.y));
    view->SendMessage(WM_LBUTTONUP, 0, MAKELONG(click.x, click.y));
    // The command is posted, not sent, so it arrives only once events run. Comparing the whole
    // vector also shows that it came just once.
    ASSERT_TRUE(RunEventsUntil([&] { return !g_sceneCommands.empty(); }));
    EXPECT_EQ(g_sceneCommands, (std::vector<UINT>{29105}));
    const CPoint moved(sprite->GetX(), sprite->GetY());

    // Saved under a new name: the scene list's entry follows; opened again
    // the sprite is where it was left, and still routes its command.
    const std::string saved = HomeDir() + "rtres/edited.ovx";
    ASSERT_TRUE(doc->OnSaveDocument(saved.c_str()));
    EXPECT_EQ(list.GetFile(0), CString("edited.ovx"));
    // A separate list read from disk shows that the new file name was written to Scenes.cbx and
    // not only changed in memory.
    CSceneList written;
    written.SetLocation((HomeDir() + "rtres/").c_str(), "Scenes.cbx");
    ASSERT_TRUE(written.Read());
    EXPECT_EQ(written.GetFile(0), CString("edited.ovx"));
    EXPECT_EQ(written.GetCount(), list.GetCount());
    const QByteArray firstBytes = [&] {
        QFile f(QString::fromStdString(saved));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Entry 0 now names edited.ovx, so this loads the saved file. The sprite is looked up again
    // from here on, as the old pointer belongs to the scene before the reload.
    Activate(0);
    COrvixSprite* reopened = FindByCommand(29105);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(CPoint(reopened->GetX(), reopened->GetY()), moved);
    EXPECT_EQ(reopened->GetZ(), 70);
    EXPECT_EQ(reopened->GetRowCount(), 2);
    EXPECT_FALSE(doc->IsModified());
    // Saving the reopened scene unchanged must give the same bytes, so nothing is lost or altered
    // by a round trip through the window.
    ASSERT_TRUE(doc->OnSaveDocument(saved.c_str()));
    QFile f(QString::fromStdString(saved));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), firstBytes);
    // Cleared first, or the wait below would end at once on the command left from the earlier
    // click.
    g_sceneCommands.clear();
    const CPoint p = ClientPoint(reopened);
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(p.x, p.y));
    view->SendMessage(WM_LBUTTONUP, 0, MAKELONG(p.x, p.y));
    ASSERT_TRUE(RunEventsUntil([&] { return !g_sceneCommands.empty(); }));
    EXPECT_EQ(g_sceneCommands, (std::vector<UINT>{29105}));
}

TEST_F(SceneEditor, ASpriteSavedAloneWritesItsRecordBesideThePicture)
{
    auto* sprite = static_cast<COrvixSprite*>(doc->m_sprites.GetTail());
    // A known command is set so that it can be recognised in the record read back.
    sprite->m_nCommand = 29101;
    struct Case {
        const char* chosen;  // under the home
        const char* record;
    };
    // The extension of the file name is replaced; a dot in a directory
    // name is not the name's.
    QDir().mkpath(QString::fromStdString(HomeDir() + "art.v2"));
    // desk.bmp loses its extension to .ovs, while art.v2/globe has none and gets .ovs appended;
    // cutting at the last dot of the whole path would give art.ovs.
    const Case cases[] = {{"desk.bmp", "desk.ovs"}, {"art.v2/globe", "art.v2/globe.ovs"}};
    for (const Case& c : cases) {
        const CPoint at = ClientPoint(sprite);
        CModalResponder r;
        // Two answers are used in turn: the menu choice first, then the file dialog which that
        // choice opens.
        r.Answer(ID_SPRITE_SAVE);
        r.AnswerDialog(ChooseFile(HomeDir() + c.chosen));
        const LONG depth = sprite->GetZ();
        view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELONG(at.x, at.y));
        RunEventsFor(20);
        EXPECT_EQ(sprite->GetZ(), depth) << c.chosen;  // saving changes no depth
        ASSERT_TRUE(QFile::exists(QString::fromStdString(HomeDir() + c.chosen))) << c.chosen;
        CFile file;
        ASSERT_TRUE(file.Open((HomeDir() + c.record).c_str(), CFile::modeRead)) << c.record;
        CArchive ar(&file, CArchive::load, 4096);
        COrvixSprite read;
        // The record is read as a complete sprite, so position, command and picture size all have
        // to come back from this file alone.
        read.Serialize(ar);
        EXPECT_EQ(read.m_nCommand, 29101);
        EXPECT_EQ(read.GetX(), sprite->GetX());
        EXPECT_EQ(read.GetWidth(), sprite->GetWidth());
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(HomeDir() + "temp.ovs")));
}

TEST_F(SceneEditor, DeletingAndANewBackgroundMarkTheScene)
{
    const int before = int(doc->m_sprites.GetCount());
    auto* sprite = static_cast<COrvixSprite*>(doc->m_sprites.GetTail());
    const CPoint at = ClientPoint(sprite);
    doc->SetModifiedFlag(FALSE);
    {
        // This responder lives only for the menu choice, so the checks further down work with one
        // of their own.
        CModalResponder r;
        r.Answer(ID_SPRITE_DELETE);
        view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELONG(at.x, at.y));
        RunEventsFor(20);
    }
    EXPECT_EQ(int(doc->m_sprites.GetCount()), before - 1);
    // The sprite under the menu is gone, so the view must not keep a pointer to it.
    EXPECT_EQ(view->m_pContext, nullptr);
    EXPECT_TRUE(doc->IsModified());

    // Not 8 bits: refused, nothing changes.
    doc->SetModifiedFlag(FALSE);
    const std::string deepPath = HomeDir() + "four.bmp";
    WriteFourBitBitmap(deepPath, 8, 8);
    CModalResponder r;
    r.AnswerDialog(ChooseFile(deepPath));
    // The file dialog is followed by a message box about the refused picture, which needs its own
    // answer.
    r.Answer(IDOK);
    Command(ID_SCENE_BACKGROUND);
    EXPECT_EQ(r.Asked().back().text, "Only 8 bpp DIBs are supported");
    // The bit depth is checked before anything is replaced: the sprites are all still there and
    // the document stays unmarked.
    EXPECT_EQ(int(doc->m_sprites.GetCount()), before - 1);
    EXPECT_FALSE(doc->IsModified());

    // An 8-bit one replaces the background and every sprite.
    r.AnswerDialog(ChooseFile(WriteBitmap("wall.bmp", 320, 200)));
    Command(ID_SCENE_BACKGROUND);
    // Choosing a new background starts an empty scene, so the sprites left after the deletion
    // above go as well.
    EXPECT_EQ(doc->m_sprites.GetCount(), 0);
    EXPECT_EQ(doc->GetBackground()->GetWidth(), 320);
    EXPECT_TRUE(doc->IsModified());
}
