/*
 * Checks the scene file format byte by byte, and how scene files are named, found and installed.
 * The scene tests build a CAnimDoc from a background and sprites, pass it through Store and Load,
 * and compare the raw bytes or the document read back. The resource directory and the small-scene
 * decision are shared by the whole process, so tests that set them reset them when they end. The
 * installation tests copy from a share directory to a temporary home, and the last one loads the
 * generated scenes with the same Load helper.
 */
#include "core/scenelist.h"
#include "scene/scenedoc.h"
#include "scene/scenefiles.h"
#include "scene/orvixsprite.h"
#include "platform/base/archive.h"
#include "platform/base/file.h"
#include "platform/ui/responder.h"
#include "support/sceneitem.h"
#include "support/scenereset.h"
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <set>

namespace {

// Returns a raw pointer made with new; the tests pass it to SetBackground and do not delete it
// themselves. The fill covers the whole image size, including any bytes that pad a row.
CDIB* MakeBackground(int w, int h, BYTE fill)
{
    auto* d = new CDIB;
    d->Create(w, h);
    std::memset(d->GetBits(), fill, d->GetImageSize());
    return d;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void Store(CAnimDoc& doc, const QString& path)
{
    CFile file(path.toLocal8Bit().constData(), CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store);
    doc.Serialize(ar);
    // The archive buffers its output, so it is closed before the file is. The two locals are also
    // destroyed in that order, the archive first.
    ar.Close();
}

// An exception from Serialize passes through to the caller, which the test of files cut short
// relies on. The document may already hold a scene.
void Load(CAnimDoc& doc, const QString& path)
{
    CFile file(path.toLocal8Bit().constData(), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    doc.Serialize(ar);
    ar.Close();
}

struct SceneDir : ::testing::Test {
    QTemporaryDir dir;
    CModalResponder responder;  // answers the damaged-file notes
    QString Path(const char* name) const { return dir.filePath(name); }
    // Loading a scene also looks in this directory for deskanim.bmp, so a fresh folder keeps other
    // tests' files out of the result.
    void SetUp() override { SetSceneResourceDir(dir.path().toStdString()); }
    void TearDown() override { SetSceneResourceDir(""); }
};

int32_t Int32At(const QByteArray& b, int at)
{
    int32_t v;
    // Copied rather than read through a pointer, since a field may lie at an offset that is not a
    // multiple of four, such as the BMP size at 54.
    std::memcpy(&v, b.constData() + at, 4);
    return v;
}

}  // namespace

TEST_F(SceneDir, SceneFileLayoutAndRoundTrip)
{
    CAnimDoc doc;
    doc.m_bContinuous = 1;
    doc.m_bMusicActive = 1;
    doc.m_strMusicFile = "tune.wav";
    doc.m_strName = "Desk";
    doc.m_strRetrieval = "desk.ovx";
    doc.m_nSceneType = SCENE_LIBRARY;
    doc.m_nTickerPosition = 1;
    doc.SetBackground(MakeBackground(12, 6, 4), FALSE);
    doc.m_sprites.AddByZ(MakeSceneItem(4, 3, 1, 2, 20, 29100));
    // The last two arguments are rows and columns, so this sprite has two cells side by side and
    // the one before it has a single cell.
    doc.m_sprites.AddByZ(MakeSceneItem(8, 2, 5, 1, 10, 29101, 1, 2));
    Store(doc, Path("a.ovx"));

    QByteArray bytes = ReadAll(Path("a.ovx"));
    // Four 32-bit integers fill bytes 0 to 15, which puts the length byte of the first string at
    // 16.
    EXPECT_EQ(Int32At(bytes, 0), 1);
    EXPECT_EQ(Int32At(bytes, 4), 0);
    EXPECT_EQ(Int32At(bytes, 8), 1);
    EXPECT_EQ(Int32At(bytes, 12), 0);
    // Four strings with one-byte lengths, then type, ticker position and the background flag.
    EXPECT_EQ(bytes.mid(16, 9), QByteArray("\x08tune.wav"));
    // The literal is split because D is a hexadecimal digit and would otherwise be read as part of
    // the escape. The same holds for desk.ovx below.
    EXPECT_EQ(bytes.mid(25, 5), QByteArray("\x04"
                                           "Desk"));
    // The third string was left empty and takes one zero byte. The offsets add up as 16 + 9 = 25,
    // + 5 = 30, + 1 = 31, + 9 = 40.
    EXPECT_EQ(bytes.at(30), 0);
    EXPECT_EQ(bytes.mid(31, 9), QByteArray("\x08"
                                           "desk.ovx"));
    EXPECT_EQ(Int32At(bytes, 40), SCENE_LIBRARY);
    EXPECT_EQ(Int32At(bytes, 44), 1);
    EXPECT_EQ(Int32At(bytes, 48), 1);
    // The background as a whole BMP file: headers, 256 colours, 6 rows of 12.
    const int bmp = 14 + 40 + 1024 + 12 * 6;
    EXPECT_EQ(bytes.mid(52, 2), QByteArray("BM"));
    // The size field inside the BMP header: 14 + 40 + 1024 + 72 = 1150. Rows of 12 bytes need no
    // padding, and the sprite list starts at 52 + 1150 = 1202.
    EXPECT_EQ(Int32At(bytes, 54), bmp);
    // The sprite list: a 16-bit count, the first sprite with its class
    // record, the second with a reference to that class; nothing after.
    // A sprite is its whole picture (every cell) and 40 bytes of fields.
    auto spriteSize = [](CSprite* s) {
        // Rows are rounded up to a multiple of four bytes. The CDIB size is asked for by name
        // because a sprite's own GetWidth and GetHeight need not cover every cell. The 4 by 3
        // sprite takes 1078 + 12 + 40 = 1130 bytes.
        return 14 + 40 + 1024 + ((s->CDIB::GetWidth() + 3) & ~3) * s->CDIB::GetHeight() + 12 + 16 + 12;
    };
    const int first = spriteSize(static_cast<CSprite*>(doc.m_sprites.GetHead()));
    const int second = spriteSize(static_cast<CSprite*>(doc.m_sprites.GetTail()));
    const int list = 52 + bmp;
    // The length is given because the literal contains a zero byte, at which a plain string would
    // end.
    EXPECT_EQ(bytes.mid(list, 2), QByteArray("\x02\x00", 2));
    // The mark for a new class, a schema number of 0, the name's length of 12 and the name: 2 + 2
    // + 2 + 12 = 18 bytes. With the count before it, the first sprite's data starts at list + 20.
    EXPECT_EQ(bytes.mid(list + 2, 18), QByteArray("\xff\xff\x00\x00\x0c\x00"
                                                  "COrvixSprite",
                                                  18));
    // Little-endian 0x8001: the high bit marks a class seen before, and 1 is its index in the
    // archive.
    EXPECT_EQ(bytes.mid(list + 20 + first, 2), QByteArray("\x01\x80", 2));
    EXPECT_EQ(bytes.size(), list + 20 + first + 2 + second);

    CAnimDoc back;
    Load(back, Path("a.ovx"));
    EXPECT_EQ(back.m_strName, CString("Desk"));
    EXPECT_EQ(back.m_nSceneType, SCENE_LIBRARY);
    ASSERT_NE(back.GetBackground(), nullptr);
    EXPECT_EQ(back.GetBackground()->GetWidth(), 12);
    EXPECT_EQ(back.m_sprites.GetCount(), 2);
    // The list of animated sprites is not in the file, as the size check above shows; loading
    // builds it from the sprites' cell counts.
    EXPECT_EQ(back.m_animated.GetCount(), 1);  // only the two-cell sprite
    EXPECT_FALSE(back.IsModified());
    // Storing what was loaded must give the same bytes, which also covers fields that are not
    // compared one by one here.
    Store(back, Path("b.ovx"));
    EXPECT_EQ(ReadAll(Path("b.ovx")), bytes);
}

TEST_F(SceneDir, DeskAnimationReplacesOnlyTheFirstBrowserItem)
{
    {
        // Despite its extension the file holds a whole serialized sprite, with position and cells
        // as well as the picture. This sprite goes into no document, so the test frees it.
        std::unique_ptr<COrvixSprite> anim(MakeSceneItem(16, 6, 30, 40, 5, 29104, 2, 4));
        CFile file(Path("deskanim.bmp").toLocal8Bit().constData(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        anim->Serialize(ar);
        ar.Close();
    }
    CAnimDoc doc;
    doc.SetBackground(MakeBackground(40, 40, 0), FALSE);
    // Both items have the command 29104. Only the first may be replaced by the animation, so they
    // are given different positions to tell them apart.
    doc.m_sprites.AddByZ(MakeSceneItem(4, 4, 1, 1, 20, 29104));
    doc.m_sprites.AddByZ(MakeSceneItem(4, 4, 9, 9, 30, 29104));
    Store(doc, Path("s.ovx"));
    CAnimDoc back;
    Load(back, Path("s.ovx"));
    ASSERT_EQ(back.m_sprites.GetCount(), 2);
    auto* first = static_cast<COrvixSprite*>(back.m_sprites.GetHead());
    // Position 30 and four columns come from the animation file; the stored item was at 1 with one
    // cell. The second item keeps its 9.
    EXPECT_EQ(first->GetX(), 30);
    EXPECT_EQ(first->GetColumnCount(), 4);
    auto* second = static_cast<COrvixSprite*>(back.m_sprites.GetTail());
    EXPECT_EQ(second->GetX(), 9);
    EXPECT_EQ(back.m_animated.GetCount(), 1);

    // A damaged animation file leaves the item as stored.
    QFile::resize(Path("deskanim.bmp"), 30);
    CAnimDoc again;
    Load(again, Path("s.ovx"));
    EXPECT_EQ(static_cast<COrvixSprite*>(again.m_sprites.GetHead())->GetX(), 1);
}

// A scene file that ends early, wherever it ends (in the fields, in the
// picture, in the middle of a sprite), throws and leaves the open scene as
// it was: fields, picture and sprites; what was read of it is let go.
TEST_F(SceneDir, AFileCutShortLeavesTheOpenSceneAsItWas)
{
    CAnimDoc other;
    other.m_strName = "Garden";
    other.m_strRetrieval = "garden.ovx";
    other.SetBackground(MakeBackground(12, 6, 4), FALSE);
    other.m_sprites.AddByZ(MakeSceneItem(4, 3, 1, 2, 20, 29100));
    other.m_sprites.AddByZ(MakeSceneItem(8, 2, 5, 1, 10, 29101, 1, 2));
    Store(other, Path("garden.ovx"));
    const QByteArray whole = ReadAll(Path("garden.ovx"));

    CAnimDoc doc;
    doc.m_strName = "Desk";
    doc.m_strRetrieval = "desk.ovx";
    doc.SetBackground(MakeBackground(20, 10, 3), FALSE);
    doc.m_sprites.AddByZ(MakeSceneItem(4, 4, 1, 1, 20, 29102, 2, 1));
    // The sprite has two rows, so it belongs in the animated list. That gives the count of 1
    // checked after each failed load something to lose.
    doc.RebuildAnimatedList(nullptr);
    doc.SetModifiedFlag(FALSE);
    // Kept as pointers so the checks show that the very same objects remain, not equal copies put
    // back afterwards.
    CDIB* background = doc.GetBackground();
    CObject* sprite = doc.m_sprites.GetHead();
    // The first two lengths end in the fields and 100 in the picture's headers. 60 bytes from the
    // end reaches back past the last sprite's 40 bytes of fields into its picture, and the final
    // case lacks a single byte.
    for (int cut : {10, 40, 100, int(whole.size()) - 60, int(whole.size()) - 1}) {
        QFile f(Path("cut.ovx"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(whole.left(cut));
        f.close();
        // Every cut is loaded into the same document, so damage done by one would also show in the
        // following rounds.
        EXPECT_ANY_THROW(Load(doc, Path("cut.ovx"))) << cut;
        EXPECT_EQ(doc.m_strName, CString("Desk")) << cut;
        EXPECT_EQ(doc.m_strRetrieval, CString("desk.ovx")) << cut;
        EXPECT_EQ(doc.GetBackground(), background) << cut;
        ASSERT_EQ(doc.m_sprites.GetCount(), 1) << cut;
        EXPECT_EQ(doc.m_sprites.GetHead(), sprite) << cut;
        EXPECT_EQ(doc.m_animated.GetCount(), 1) << cut;
        EXPECT_FALSE(doc.IsModified()) << cut;
    }
}

TEST_F(SceneDir, SceneWithoutBackgroundGetsAFreshOne)
{
    CAnimDoc none;
    Store(none, Path("none.ovx"));
    CAnimDoc doc;
    // The document starts with a 20 by 10 background. Were it left in place by a file that has
    // none, the size checks below would notice.
    doc.SetBackground(MakeBackground(20, 10, 3), FALSE);
    CDIB* previous = doc.GetBackground();
    Load(doc, Path("none.ovx"));
    ASSERT_NE(doc.GetBackground(), nullptr);
    EXPECT_NE(doc.GetBackground(), previous);
    EXPECT_EQ(doc.GetBackground()->GetWidth(), 640);
    EXPECT_EQ(doc.GetBackground()->GetHeight(), 480);
}

TEST_F(SceneDir, GeneratedSpritesAreNeverWritten)
{
    CAnimDoc doc;
    doc.SetBackground(MakeBackground(20, 10, 3), FALSE);
    doc.m_sprites.AddByZ(MakeSceneItem(4, 4, 1, 1, 20, 29100));
    auto* clock = new CClockSprite;
    clock->Create(4, 4);
    doc.m_sprites.AddByZ(clock);
    auto* book = new CLibrarySprite;
    book->Create(4, 4);
    doc.m_sprites.AddByZ(book);
    doc.m_sprites.AddByZ(new CListSprite);
    Store(doc, Path("g.ovx"));
    // Saving removes the generated sprites from the open document too, not just from the file:
    // four were added and one is left.
    EXPECT_EQ(doc.m_sprites.GetCount(), 1);
    QByteArray bytes = ReadAll(Path("g.ovx"));
    // A stored object brings its class name with it the first time, so the absence of the name
    // shows that none was written.
    EXPECT_FALSE(bytes.contains("CClockSprite"));
    EXPECT_FALSE(bytes.contains("CLibrarySprite"));
    EXPECT_FALSE(bytes.contains("CListSprite"));
}

TEST(SceneFiles, BareFileNames)
{
    // Besides separators and colons, only the exact names "." and ".." and the empty name are
    // refused; "..x" merely starts with dots and is accepted.
    struct Case {
        const char* name;
        bool bare;
    } cases[] = {{"desk.ovx", true},  {"Scenes.cbx", true}, {"", false},         {"..", false},  {".", false},
                 {"../x.ovx", false}, {"a/b.ovx", false},   {"a\\b.ovx", false}, {"c:x", false}, {"..x", true}};
    for (const Case& c : cases)
        EXPECT_EQ(IsBareFileName(c.name), c.bare) << c.name;
    EXPECT_TRUE(SceneResourcePath("../etc/passwd").empty());
    EXPECT_EQ(GetFileNamePart("C:\\Velnaro\\rtres\\desk.ovx"), CString("desk.ovx"));
    // A drive colon ends the directory part just as a backslash does, even when no backslash
    // follows.
    EXPECT_EQ(GetFileNamePart("c:desk.ovx"), CString("desk.ovx"));
    EXPECT_EQ(GetFileNamePart("desk.ovx"), CString("desk.ovx"));
}

TEST(SceneFiles, SmallSceneIsDecidedOnce)
{
    // The decision is kept outside any document, so each case must clear it first, and the last
    // reset leaves nothing for later tests.
    ResetSmallSceneDecision();
    CAnimDoc doc;
    doc.SetBackground(MakeBackground(520, 20, 0), FALSE);
    EXPECT_TRUE(IsSmallScene());
    // The first background decided it at 520 wide, so a wider one changes nothing. The next case
    // shows the reverse: 747 first, and 320 no longer makes the scene small.
    doc.SetBackground(MakeBackground(747, 20, 0), FALSE);
    EXPECT_TRUE(IsSmallScene());
    ResetSmallSceneDecision();
    doc.SetBackground(MakeBackground(747, 20, 0), FALSE);
    doc.SetBackground(MakeBackground(320, 20, 0), FALSE);
    EXPECT_FALSE(IsSmallScene());
    ResetSmallSceneDecision();
    // Exactly 640 is not small, so the limit lies above 520 and no higher than 640.
    doc.SetBackground(MakeBackground(640, 20, 0), FALSE);
    EXPECT_FALSE(IsSmallScene());
    ResetSmallSceneDecision();
}

// A copy cut short by a crash left only its ".part": the file is missing under
// its name and is copied whole at the next start; nothing is left beside it.
TEST(DefaultData, InterruptedCopyIsDoneAgainWhole)
{
    QTemporaryDir share, home;
    auto write = [](const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // Much longer than the 4096 bytes left in the .part file, so carrying on from the partial copy
    // or renaming it would not pass for a whole one unnoticed.
    const QByteArray scene(100000, 'S');
    write(share.path() + "/rtres/desk.ovx", scene);
    write(share.path() + "/dib/1.bmp", "BM");
    write(home.path() + "/rtres/desk.ovx.part", scene.left(4096));
    write(home.path() + "/dib/1.bmp", "mine");
    // The home directory is passed with a trailing slash and the share directory without one.
    ASSERT_TRUE(InstallDefaultData(share.path().toStdString(), home.path().toStdString() + "/"));
    QFile f(home.path() + "/rtres/desk.ovx");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared inside EXPECT_TRUE, so a failure does not print both sets of 100000 bytes.
    EXPECT_TRUE(f.readAll() == scene);
    EXPECT_FALSE(QFile::exists(home.path() + "/rtres/desk.ovx.part"));
    QFile mine(home.path() + "/dib/1.bmp");
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), QByteArray("mine"));
}

// Whatever has a file's name, in any letter case or as a link that leads
// nowhere, is the user's and stays; only what is missing is copied.
TEST(DefaultData, WhatHasAFilesNameStays)
{
    QTemporaryDir share, home;
    auto write = [](const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    for (const char* name : {"/dib/1.bmp", "/dib/2.bmp", "/dib/3.bmp", "/rtres/Scenes.cbx"})
        write(share.path() + name, "installed");
    // The home has its directory in capitals while the share has it in small letters. This write
    // also creates the directory that the link below needs.
    write(home.path() + "/DIB/2.BMP", "mine");
    ASSERT_TRUE(QFile::link(home.path() + "/nowhere", home.path() + "/DIB/3.bmp"));
    ASSERT_TRUE(InstallDefaultData(share.path().toStdString(), home.path().toStdString() + "/"));
    auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    };
    // The missing file goes into the existing DIB directory rather than into a second one named
    // dib.
    EXPECT_EQ(read(home.path() + "/DIB/1.bmp"), QByteArray("installed"));
    EXPECT_EQ(read(home.path() + "/DIB/2.BMP"), QByteArray("mine"));
    EXPECT_FALSE(QFile::exists(home.path() + "/DIB/2.bmp"));
    // The link must still point to its missing target; a check that follows links would take the
    // file for absent and copy over it.
    EXPECT_EQ(QFileInfo(home.path() + "/DIB/3.bmp").symLinkTarget(), home.path() + "/nowhere");
    EXPECT_EQ(read(home.path() + "/rtres/Scenes.cbx"), QByteArray("installed"));
    // The System filter is needed for the list to include a link whose target is missing. The
    // three entries are 1.bmp, 2.BMP and 3.bmp.
    EXPECT_EQ(QDir(home.path() + "/DIB").entryList(QDir::Files | QDir::System).size(), 3);
}

// The installation's data made by the artwork tool at build time.
TEST(DefaultData, GeneratedScenesLoadAndInstall)
{
    std::string share = FindDefaultDataDir();
    ASSERT_FALSE(share.empty()) << "share/velnaro not built";
    QTemporaryDir home;
    std::string homeDir = home.path().toStdString() + "/";
    ASSERT_TRUE(InstallDefaultData(share, homeDir));
    // Set after the install and before any scene is loaded, because loading looks here for the
    // desk animation.
    SetSceneResourceDir(homeDir + "rtres/");

    CSceneList list;
    list.SetLocation((homeDir + "rtres/").c_str(), "Scenes.cbx");
    ASSERT_TRUE(list.Read());
    ASSERT_GE(list.GetCount(), 4);
    const char* names[] = {"Desk", "Library", "Newsroom", "Treasure Map"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list.GetName(i), CString(names[i]));

    std::set<int> deskCommands;
    for (int i = 0; i < 4; ++i) {
        CAnimDoc doc;
        Load(doc, QString(list.GetScenePath(i).c_str()));
        ASSERT_NE(doc.GetBackground(), nullptr);
        EXPECT_EQ(doc.GetBackground()->GetWidth(), kStandardSceneWidth);
        EXPECT_EQ(doc.m_nSceneType, i == 1 ? SCENE_LIBRARY : SCENE_ORVIX);
        const RGBQUAD* bg = doc.GetBackground()->GetColorTable();
        for (POSITION pos = doc.m_sprites.GetHeadPosition(); pos;) {
            auto* s = static_cast<COrvixSprite*>(doc.m_sprites.GetNext(pos));
            // Each sprite must have the background's colour table, all 256 entries of 4 bytes, so
            // that the same pixel index means the same colour in both.
            EXPECT_EQ(std::memcmp(s->GetColorTable(), bg, 1024), 0);
            if (i == 0)
                deskCommands.insert(s->m_nCommand);
        }
        if (i == 0) {
            EXPECT_EQ(doc.m_animated.GetCount(), 1);  // the turning globe
        }
    }
    for (int command : {29100, 29101, 29102, 29103, 29104, 29106, 29109, 29110, 29131, 29132, 29133})
        EXPECT_TRUE(deskCommands.count(command)) << command;

    // A second install keeps what the user already has.
    QFile::remove(QString::fromStdString(homeDir + "rtres/map.ovx"));
    {
        QFile f(QString::fromStdString(homeDir + "rtres/Scenes.cbx"));
        // Opening for writing alone empties the file. The install must leave it at size 0, since a
        // file counts as present whatever it contains, while the removed map.ovx is copied again.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(InstallDefaultData(share, homeDir));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(homeDir + "rtres/map.ovx")));
    EXPECT_EQ(QFileInfo(QString::fromStdString(homeDir + "rtres/Scenes.cbx")).size(), 0);
    SetSceneResourceDir("");
}
