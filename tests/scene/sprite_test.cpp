/*
 * Builds small 8-bit sprites in memory and checks how they behave alone and inside a depth-ordered
 * list: hit-testing, stepping through cells, rendering with a clip, reporting changed rectangles
 * and surviving an archive. MakeSprite gives most tests an image of one flat colour with a single
 * transparent pixel, so that an expected pixel or hit can be worked out by hand. Archive tests
 * write into a temporary file, close it and load the result into fresh objects. The later tests
 * also replace the source of bitmap resources and the global palette state, and the palette state
 * is put back at the end.
 */
#include "scene/apppalette.h"
#include "scene/dibpalette.h"
#include "scene/orvixsprite.h"
#include "scene/spritelist.h"
#include "platform/base/archive.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "support/dibresources.h"
#include "resources/bitmaps.h"
#include <gtest/gtest.h>
#include <vector>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

// Stands in for the window that would repaint. Each reported rectangle is copied in order of
// arrival, so tests can check both how many there were and which came first.
struct Recorder : ISpriteListView {
    void AddDirtyRect(const RECT& r) override { rects.push_back(r); }
    std::vector<RECT> rects;
};

// RECT is a plain struct without an equality operator, so the edges are compared one by one.
bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A sprite of w x h whose pixel (0, 0) is 9 (its transparent colour) and
// whose other pixels are 1, except where `fill` says.
template <class T> T* MakeSprite(int w, int h, int x, int y, int z = 50)
{
    // The caller gets a bare pointer. It either goes into a list, which is emptied with RemoveAll,
    // or into a unique_ptr.
    auto* s = new T;
    s->Create(w, h);
    std::memset(s->GetBits(), 1, s->GetImageSize());
    *s->PixelAt(0, 0) = 9;
    // Initialize takes the transparent colour from pixel (0, 0) and goes back to one cell, so it
    // has to follow the pixel writes and come before any grid setting.
    s->Initialize();
    s->SetPosition(x, y);
    s->SetZ(z);
    return s;
}

// The directory is declared before the path because members are initialised in that order and the
// path is built from it. The directory and the file vanish with the object.
struct ArchiveFile {
    QTemporaryDir dir;
    std::string path = dir.filePath("scene.dat").toStdString();
    // Reads the whole file afresh on each call, so the writing archive must have been closed first
    // for the bytes to be complete.
    QByteArray Bytes()
    {
        QFile f(QString::fromStdString(path));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

}  // namespace

TEST(SpriteTest, EqualDepthsNewestFirstAndHitFirst)
{
    CSpriteList list;
    CSprite* a = MakeSprite<CSprite>(10, 10, 0, 0);
    CSprite* b = MakeSprite<CSprite>(10, 10, 0, 0);
    // Depth 90 lies behind the default 50: the head of the list is the nearest sprite and the tail
    // the farthest.
    CSprite* far = MakeSprite<CSprite>(10, 10, 0, 0, 90);
    list.AddByZ(far);
    list.AddByZ(a);
    list.AddByZ(b);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetHead(), b);
    EXPECT_EQ(list.GetTail(), far);
    // Both a and b are opaque at (5, 5), so the answer depends on list order alone, and b was
    // added last.
    EXPECT_EQ(list.HitTest(5, 5), b);
    EXPECT_EQ(b->GetNotify(), list.GetNotify());
    // Changing the depth moves the sprite in the list.
    b->SetZ(95);
    EXPECT_EQ(list.GetHead(), a);
    EXPECT_EQ(list.GetTail(), b);
    EXPECT_EQ(list.Remove(a), a);
    // A sprite that is no longer in the list gives null. The first Remove handed a back without
    // destroying it, which is why the test deletes it itself.
    EXPECT_EQ(list.Remove(a), nullptr);
    delete a;
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(SpriteTest, HitTestCoversTheImageButNotTransparentPixels)
{
    // At (10, 20) with 30 x 40 pixels the sprite covers x 10 to 39 and y 20 to 59. Point (39, 59)
    // is therefore image pixel (29, 39), the last one, while x 40 and y 60 are just outside.
    std::unique_ptr<CSprite> s(MakeSprite<CSprite>(30, 40, 10, 20));
    *s->PixelAt(29, 39) = 2;
    struct {
        int x, y;
        bool hit;
    } cases[] = {
        {10, 20, false},  // pixel (0, 0) is the transparent colour
        {11, 20, true},  {39, 59, true}, {40, 20, false}, {10, 60, false}, {9, 25, false},
    };
    for (auto c : cases)
        EXPECT_EQ(bool(s->HitTest(c.x, c.y)), c.hit) << c.x << "," << c.y;
}

TEST(SpriteTest, PhasedSpriteGridAndStepping)
{
    std::unique_ptr<CPhasedSprite> s(MakeSprite<CPhasedSprite>(30, 20, 0, 0));
    // With a single cell there is no other phase to move to, so the call reports no change.
    EXPECT_FALSE(s->NextPhase());
    EXPECT_FALSE(s->SetRowCount(0));
    // The image is 20 pixels high, so 21 rows would leave cells less than a pixel high.
    EXPECT_FALSE(s->SetRowCount(21));
    EXPECT_FALSE(s->SetColumnCount(-1));
    ASSERT_TRUE(s->SetRowCount(2));
    ASSERT_TRUE(s->SetColumnCount(3));
    // The reported size is that of one cell: 30 / 3 = 10 wide and 20 / 2 = 10 high.
    EXPECT_EQ(s->GetWidth(), 10);
    EXPECT_EQ(s->GetHeight(), 10);
    std::vector<std::pair<int, int>> seen{{s->GetRow(), s->GetColumn()}};
    // Columns advance first, then rows. Six steps over 2 x 3 cells visit each cell and wrap from
    // (1, 2) back to (0, 0).
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(s->NextPhase());
        seen.push_back({s->GetRow(), s->GetColumn()});
    }
    std::vector<std::pair<int, int>> want{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {0, 0}};
    EXPECT_EQ(seen, want);
    // Rows run from 0 to 1 here, so 2 is refused. False thus means either out of range or nothing
    // to change.
    EXPECT_FALSE(s->SetRow(2));
    EXPECT_FALSE(s->SetRow(0));  // already current

    // Cells count from the top for hit-testing and rendering.
    for (int y = 10; y < 20; ++y)
        for (int x = 20; x < 30; ++x)
            *s->PixelAt(x, y) = 4;
    *s->PixelAt(0, 0) = 0;
    s->Initialize();  // transparent 0, one cell
    // The grid must be set again before a cell is chosen, because with one row and one column
    // SetRow(1) and SetColumn(2) would be out of range.
    s->SetRowCount(2);
    s->SetColumnCount(3);
    s->SetRow(1);
    s->SetColumn(2);
    s->SetPosition(5, 5);
    CDIB scene;
    ASSERT_TRUE(scene.Create(40, 40));
    ASSERT_TRUE(s->Render(&scene, nullptr));
    // Cell (1, 2) begins at image pixel (20, 10), the block just filled with 4. Drawn at (5, 5) it
    // ends at (14, 14), so (15, 15) keeps the scene's 0.
    EXPECT_EQ(*scene.PixelAt(5, 5), 4);
    EXPECT_EQ(*scene.PixelAt(14, 14), 4);
    EXPECT_EQ(*scene.PixelAt(15, 15), 0);
    // Image pixel (0, 0) is transparent, so a hit here proves that the test looks into the current
    // cell, at pixel (20, 10), and not at the start of the image.
    EXPECT_TRUE(s->HitTest(5, 5));
    // Right and bottom are exclusive: the clip still lets (5, 5) through but not (6, 6).
    RECT clip{0, 0, 6, 6};
    CDIB again;
    again.Create(40, 40);
    ASSERT_TRUE(s->Render(&again, &clip));
    EXPECT_EQ(*again.PixelAt(5, 5), 4);
    EXPECT_EQ(*again.PixelAt(6, 6), 0);
    RECT away{30, 30, 40, 40};
    // The sprite covers 5 to 14 in both directions and the clip starts at 30. With no overlap
    // nothing is drawn and Render says so.
    EXPECT_FALSE(s->Render(&again, &away));
}

TEST(SpriteTest, NotificationsCarryTheRectangles)
{
    CSpriteList list;
    Recorder view;
    list.SetView(&view);
    CPhasedSprite* s = MakeSprite<CPhasedSprite>(20, 10, 0, 0);
    s->SetRowCount(1);
    s->SetColumnCount(2);
    list.AddByZ(s);
    s->SetPosition(3, 4);
    // Moving reports the old place first, to be uncovered, and then the new one. Adding the sprite
    // reported nothing, or there would be more than two.
    ASSERT_EQ(view.rects.size(), 2u);
    EXPECT_TRUE(Same(view.rects[0], RECT{0, 0, 10, 10}));
    EXPECT_TRUE(Same(view.rects[1], RECT{3, 4, 13, 14}));
    s->SetColumn(1);
    ASSERT_EQ(view.rects.size(), 3u);
    // A new cell has the same size and place as the one before, so one rectangle is enough. It is
    // 10 wide, half of the 20-pixel image.
    EXPECT_TRUE(Same(view.rects[2], RECT{3, 4, 13, 14}));
    s->SetZ(50);  // unchanged: nothing
    EXPECT_EQ(view.rects.size(), 3u);
    s->SetZ(10);
    // A real change of depth alters what overlaps what, so the sprite's rectangle is reported once
    // although it did not move.
    EXPECT_EQ(view.rects.size(), 4u);
    list.RemoveAll();
}

TEST(SpriteTest, SceneItemArchiveForms)
{
    struct {
        int action;
        const char* url;
        // The 12 bytes are action, command and flags at 4 each. Actions 1 and 2 add a length byte
        // and the address, and action 2 also adds the 4-byte extra value. Action 3 has an address
        // set, but it is not stored.
        size_t tail;  // bytes after the grid values
    } cases[] = {{0, "", 12}, {1, "http://a/", 12 + 1 + 9}, {2, "book.htm", 12 + 1 + 8 + 4}, {3, "x", 12}};
    for (auto c : cases) {
        COrvixSprite s;
        s.Create(4, 2);
        s.m_nAction = c.action;
        s.m_nCommand = 29101;
        s.m_nFlags = 5;
        s.m_nExtra = 77;
        s.SetURL(c.url);
        ArchiveFile file;
        {
            CFile f(file.path.c_str(), CFile::modeCreate | CFile::modeWrite);
            CArchive ar(&f, CArchive::store);
            s.Serialize(ar);
            ar.Close();
        }
        // A bitmap file header of 14, an info header of 40 and 256 colours of 4 bytes make 1078,
        // followed by two rows of 4 pixels. For action 2 the whole file is 1086 + 12 + 16 + 25 =
        // 1139 bytes.
        const size_t bmp = 1078 + 4 * 2;
        EXPECT_EQ(size_t(file.Bytes().size()), bmp + 12 + 16 + c.tail) << c.action;

        CFile f(file.path.c_str(), CFile::modeRead);
        CArchive ar(&f, CArchive::load);
        COrvixSprite back;
        back.Serialize(ar);
        EXPECT_EQ(back.m_nAction, c.action);
        EXPECT_EQ(back.m_nCommand, 29101);
        EXPECT_EQ(back.m_nFlags, 5);
        EXPECT_EQ(std::string(back.GetURL()), c.action == 1 || c.action == 2 ? c.url : "");
        // The extra value was 77 in each stored sprite but comes back only for action 2; otherwise
        // the new object keeps its 0.
        EXPECT_EQ(back.m_nExtra, c.action == 2 ? 77 : 0);
    }
}

TEST(SpriteTest, SpriteListArchiveKeepsKindsOrderAndGrid)
{
    ArchiveFile file;
    {
        CSpriteList list;
        auto* book = MakeSprite<CLibrarySprite>(12, 6, 1, 2, 90);
        book->m_nAction = SPRITE_ACTION_BOOK;
        book->SetURL("b1.htm");
        auto* item = MakeSprite<COrvixSprite>(30, 20, 5, 6, 40);
        item->SetRowCount(2);
        item->SetColumnCount(3);
        item->SetRow(1);
        item->SetColumn(2);
        list.AddByZ(book);
        list.AddByZ(item);
        list.AddByZ(MakeSprite<CTextSprite>(3, 3, 0, 0, 60));
        CFile f(file.path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store);
        list.Serialize(ar);
        // A marker behind the list. It reads back correctly only if loading consumes exactly the
        // bytes that storing wrote.
        ar << LONG(1234);
        ar.Close();
        list.RemoveAll();
    }
    QByteArray bytes = file.Bytes();
    // The archive names the class of each object, which lets loading create the right kind of
    // sprite.
    EXPECT_TRUE(bytes.contains("COrvixSprite"));
    EXPECT_TRUE(bytes.contains("CLibrarySprite"));

    CFile f(file.path.c_str(), CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    CSpriteList list;
    list.Serialize(ar);
    LONG after = 0;
    ar >> after;
    EXPECT_EQ(after, 1234);
    ASSERT_EQ(list.GetCount(), 3);
    // The sprites were added with depths 90, 40 and 60, so the walk from the head must give 40, 60
    // and 90. GetNext returns the current sprite and moves the position on.
    POSITION pos = list.GetHeadPosition();
    CObject* first = list.GetNext(pos);
    CObject* second = list.GetNext(pos);
    CObject* third = list.GetNext(pos);
    auto* item = DYNAMIC_DOWNCAST(COrvixSprite, first);
    auto* text = DYNAMIC_DOWNCAST(CTextSprite, second);
    auto* book = DYNAMIC_DOWNCAST(CLibrarySprite, third);
    ASSERT_TRUE(item && text && book);
    EXPECT_EQ(item->GetZ(), 40);
    EXPECT_EQ(item->GetX(), 5);
    EXPECT_EQ(item->GetRowCount(), 2);
    EXPECT_EQ(item->GetColumnCount(), 3);
    EXPECT_EQ(item->GetRow(), 1);
    EXPECT_EQ(item->GetColumn(), 2);
    EXPECT_EQ(item->GetTransparentColor(), 9);
    EXPECT_EQ(std::string(book->GetURL()), "b1.htm");
    // Loaded sprites must be tied to the new list again, or later moves and depth changes would
    // not reach it.
    EXPECT_EQ(item->GetNotify(), list.GetNotify());
    list.RemoveAll();
}

TEST(SpriteTest, InvalidStoredGridLeavesOneCell)
{
    ArchiveFile file;
    {
        CPhasedSprite s;
        s.Create(10, 10);
        CFile f(file.path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store);
        // The sprite's fields by hand, with a grid that does not fit.
        static_cast<CDIB&>(s).Serialize(ar);
        ar << LONG(1) << LONG(2) << LONG(3) << LONG(0) << LONG(11) << LONG(0) << LONG(7);
        ar.Close();
    }
    CFile f(file.path.c_str(), CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    CPhasedSprite back;
    back.Serialize(ar);
    EXPECT_EQ(back.GetRowCount(), 1);
    EXPECT_EQ(back.GetColumnCount(), 1);
    EXPECT_EQ(back.GetWidth(), 10);
    EXPECT_EQ(back.GetRow(), 0);
}

TEST(SpriteTest, ClockDrawsHandsOnlyWhenTheTimeChanges)
{
    // A 41 x 41 white face with black in its table.
    CDIB face;
    face.Create(41, 41);
    face.GetColorTable()[1] = RGBQUAD{255, 255, 255, 0};
    std::memset(face.GetBits(), 1, face.GetImageSize());
    QByteArray bmp;
    BITMAPFILEHEADER fh{DIB_FILE_TYPE, DWORD(face.GetBlockSize() + 14), 0, 0, DIB_FILE_BITS_OFFSET};
    bmp.append(reinterpret_cast<const char*>(&fh), 14);
    bmp.append(reinterpret_cast<const char*>(face.GetBlock()), qsizetype(face.GetBlockSize()));
    // Counts how often the face is fetched. Each redraw of the hands starts from a fresh face, so
    // the count shows whether a redraw took place.
    int loads = 0;
    CTestDibResources dibs;
    dibs.read = [&](UINT id) {
        if (id != IDB_CLOCK_FACE)
            return QByteArray();
        ++loads;
        return bmp;
    };
    CClockSprite clock;
    clock.m_nHours = 3;
    clock.m_nMinutes = 0;
    CDIB scene;
    scene.Create(41, 41);
    // Giving the scene the same 256 colours of 4 bytes keeps the clock and its target on one
    // colour table.
    std::memcpy(scene.GetColorTable(), face.GetColorTable(), 1024);
    clock.Render(&scene, nullptr);
    EXPECT_EQ(loads, 1);
    // Centre (20, 20), radius 15: hour hand to (27, 19) (cos 90 degrees is a
    // hair above 0 and truncates), minute hand to (20, 5).
    EXPECT_EQ(*clock.PixelAt(25, 19), 0);
    // This point and (20, 30) lie across the centre from the hands. They are still white, so each
    // hand starts at the centre and does not run through it.
    EXPECT_EQ(*clock.PixelAt(15, 19), 1);
    EXPECT_EQ(*clock.PixelAt(20, 8), 0);
    EXPECT_EQ(*clock.PixelAt(20, 30), 1);
    clock.Render(&scene, nullptr);
    EXPECT_EQ(loads, 1);
    clock.m_nMinutes = 1;
    clock.Render(&scene, nullptr);
    // One minute later the old hands have to go, so the face is read a second time.
    EXPECT_EQ(loads, 2);
}

// A sprite reports its cell as its size; pictures drawn into it and
// dithering still cover the whole image.
TEST(SpriteTest, DrawingAndDitheringCoverTheWholeImageNotTheCell)
{
    COrvixSprite panel;
    // The source pixels hold red in the high byte (0xRRGGBB), whereas RGB() puts red in the low
    // byte, so the check below goes through the colour table and does not compare raw values.
    const std::vector<DWORD> red(141 * 24, 0xFF0000);
    panel.SetImageFromRgb(red.data(), 141, 24, nullptr);
    // The qualified call gives the width of the whole image; the sprite's own GetWidth gives the
    // cell. A new sprite of this kind is 25 wide, so the points at x 130 and 140 would stay
    // undrawn if drawing were held to that size.
    ASSERT_EQ(panel.CDIB::GetWidth(), 141);
    for (const POINT& p : {POINT{0, 0}, POINT{130, 2}, POINT{140, 23}}) {
        const RGBQUAD& q = panel.GetColorTable()[*panel.PixelAt(p.x, p.y)];
        EXPECT_EQ(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue), RGB(255, 0, 0)) << p.x << "," << p.y;
    }

    // The display mode is global, so it is remembered here and restored at the end for the tests
    // that follow.
    const bool wasPalette = IsPaletteDisplay();
    SetPaletteDisplay(true);
    CreateApplicationPalette();
    // The lookup table is worked out from the palette, so the palette has to exist first.
    ComputeNearestColorTable(ApplicationPalette, NearestColorTable);
    const PALETTEENTRY& e = ApplicationPalette.Entry(100);
    {
        CPhasedSprite s;
        ASSERT_TRUE(s.Create(40, 20));
        ASSERT_TRUE(s.SetColumnCount(4));
        ASSERT_TRUE(s.SetRowCount(2));
        // Index 1 gets exactly the colour of palette entry 100. Dithering then has no error to
        // spread, and each pixel checked must become 100.
        s.GetColorTable()[1] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
        std::memset(s.GetBits(), 1, s.GetImageSize());
        s.PrepareDither(&ApplicationPalette);
        s.DitherRows(0, 20);
        s.FreeDither();
        // The cells are 10 x 10, so (39, 19) and (25, 15) both lie outside the first cell and show
        // that all of the image was converted.
        EXPECT_EQ(*s.PixelAt(39, 19), 100);
        EXPECT_EQ(*s.PixelAt(25, 15), 100);
    }
    SetPaletteDisplay(wasPalette);
}

TEST(SpriteTest, ListSpriteAndDefaults)
{
    CListSprite list;
    // The constructors already build an image, so these sizes hold without a call to Create.
    EXPECT_EQ(list.CDIB::GetWidth(), 1);
    EXPECT_EQ(list.GetWidth(), 1);
    COrvixSprite item;
    EXPECT_EQ(item.CDIB::GetWidth(), 25);
    EXPECT_EQ(item.CDIB::GetHeight(), 75);
    EXPECT_EQ(item.m_nFlags, 1);
    EXPECT_EQ(item.m_bEditMode, 1);
    EXPECT_EQ(item.GetZ(), 50);
}
