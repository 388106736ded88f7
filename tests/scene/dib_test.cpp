/*
 * Exercises the CDIB image through its whole life: creation, reading and writing as BMP, copying,
 * colour mapping, dithering and drawing. BuildBmp makes the input files, memory sources and sinks
 * carry them in and out, and Qt's own BMP reader serves as an independent judge of the pixels.
 * Many expected values rest on two facts: rows lie bottom-up in memory, padded to four bytes, and
 * the block holds 1064 bytes of header and colours before the pixels. Mapping and dithering depend
 * on a global display setting, which PaletteDisplay switches and puts back.
 */
#include "scene/apppalette.h"
#include "scene/dib.h"
#include "platform/draw/dc_p.h"
#include "scene/dibpalette.h"
#include "scene/bmpbuilder.h"
#include "support/dibimage.h"
#include "platform/base/archive.h"
#include "platform/ui/commdlg.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "platform/base/str.h"
#include <gtest/gtest.h>
#include <functional>
#include <QImage>
#include <QPainter>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Collects everything written and never reports a failure, so a WriteTo that returns false could
// not blame its sink.
class CVectorSink : public IDibSink {
public:
    bool Write(const void* buf, UINT n) override
    {
        auto* p = static_cast<const uint8_t*>(buf);
        data.insert(data.end(), p, p + n);
        return true;
    }
    std::vector<uint8_t> data;
};

bool ReadBytes(CDIB& dib, const std::vector<uint8_t>& bytes)
{
    CDibMemorySource src(bytes.data(), bytes.size());
    return dib.ReadFrom(src);
}

// A palette display for the length of a test; images made inside see it.
struct PaletteDisplay {
    // The old setting is read in the initializer, which runs before the body changes it. The
    // destructor puts it back even when an assertion leaves the test early.
    explicit PaletteDisplay(bool on) : old(IsPaletteDisplay()) { SetPaletteDisplay(on); }
    ~PaletteDisplay() { SetPaletteDisplay(old); }
    bool old;
};

// Stores the image between two archive fields and loads it back: the BMP
// bytes sit raw between them and the field after reads correctly.
void ExpectArchiveRoundTrip(CDIB& dib, const std::vector<uint8_t>& bmp)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("a.dat").toStdString();
    {
        CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store);
        ar << LONG(7);
        dib.Serialize(ar);
        ar << LONG(-9);
        // Closing writes out what the archive still buffers; the end of the block then closes the
        // file, so the raw read below sees every byte.
        ar.Close();
    }
    QFile raw(QString::fromStdString(path));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    QByteArray bytes = raw.readAll();
    // The sum leaves no room for a length or tag around the image: just the two four-byte fields
    // and the BMP itself.
    ASSERT_EQ(size_t(bytes.size()), 4 + bmp.size() + 4);
    EXPECT_EQ(std::memcmp(bytes.constData() + 4, bmp.data(), bmp.size()), 0);

    CFile f(path.c_str(), CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    LONG before = 0, after = 0;
    ar >> before;
    CDIB back;
    back.Serialize(ar);
    ar >> after;
    EXPECT_EQ(before, 7);
    // A load that read too much or too little of the image would give a wrong number here.
    EXPECT_EQ(after, -9);
    ASSERT_EQ(back.GetBlockSize(), dib.GetBlockSize());
    EXPECT_EQ(std::memcmp(back.GetBlock(), dib.GetBlock(), dib.GetBlockSize()), 0);
}

}  // namespace

TEST(DibTest, DamagedImageInAnArchiveFailsTheLoad)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("bad.dat").toStdString();
    {
        // The size fields still describe the full image; only the last three bytes of the pixels
        // are missing.
        std::vector<uint8_t> bmp = BuildBmp({.width = 4, .height = 4, .truncate = 3});
        CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        f.Write(bmp.data(), UINT(bmp.size()));
    }
    CFile f(path.c_str(), CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    CDIB dib;
    EXPECT_THROW(dib.Serialize(ar), CArchiveException);
    // The image keeps the 16x16 state it was constructed with, so a failed load does not leave
    // half a picture behind.
    EXPECT_EQ(dib.GetWidth(), 16);
}

TEST(DibTest, NewImageIsBlack16x16WithGreyRamp)
{
    CDIB dib;
    ASSERT_EQ(dib.GetWidth(), 16);
    ASSERT_EQ(dib.GetHeight(), 16);
    // 1064 is the 40-byte header plus 256 colours of four bytes each; 16 rows of 16 bytes follow.
    EXPECT_EQ(dib.GetBlockSize(), 16u * 16 + 1064);
    EXPECT_EQ(dib.GetHeader()->biClrUsed, 256u);
    for (int i = 0; i < 256; ++i) {
        const RGBQUAD& q = dib.GetColorTable()[i];
        EXPECT_TRUE(q.rgbRed == i && q.rgbGreen == i && q.rgbBlue == i && q.rgbReserved == 0) << i;
    }
    for (size_t i = 0; i < dib.GetImageSize(); ++i)
        ASSERT_EQ(dib.GetBits()[i], 0);
    EXPECT_EQ(dib.GetTransparentIndex(), -1);
}

// A row is rounded up to a multiple of four bytes. Width 5 takes 8 bytes, so three rows make 24
// and the block 1088.
TEST(DibTest, StrideAndBlockSize)
{
    struct {
        int w, stride;
    } cases[] = {{1, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 12}};
    for (auto c : cases) {
        CDIB dib;
        ASSERT_TRUE(dib.Create(c.w, 3));
        EXPECT_EQ(dib.GetStride(), c.stride) << c.w;
        EXPECT_EQ(dib.GetBlockSize(), size_t(c.stride * 3 + 1064)) << c.w;
    }
    CDIB dib;
    EXPECT_FALSE(dib.Create(0, 5));
    EXPECT_FALSE(dib.Create(5, -1));
    // One past the largest width of 16384. A refused size leaves the existing image as it was,
    // which the next check confirms.
    EXPECT_FALSE(dib.Create(16385, 1));
    EXPECT_EQ(dib.GetWidth(), 16);
}

TEST(DibTest, PixelAtCountsRowsFromTheTop)
{
    CDIB dib;
    ASSERT_TRUE(dib.Create(5, 3));
    *dib.PixelAt(2, 0) = 9;
    // Top row is the last one in memory.
    EXPECT_EQ(dib.GetBits()[2 * 8 + 2], 9);
    // The first column and row past the image and a negative column give null, so a caller has to
    // test the pointer before writing near an edge.
    EXPECT_EQ(dib.PixelAt(5, 0), nullptr);
    EXPECT_EQ(dib.PixelAt(0, 3), nullptr);
    EXPECT_EQ(dib.PixelAt(-1, 0), nullptr);
    EXPECT_NE(dib.PixelAt(4, 2), nullptr);
}

// Good files read, agree with Qt's own BMP reader, and write back as the
// fixed form that reads again to the same block.
TEST(DibTest, ReadsGoodBmpFiles)
{
    // The sizes are chosen for their padding and packing. At 1 bit, width 33 needs a second group
    // of four bytes for a single pixel; at 4 bits, an odd width leaves half a byte unused.
    struct Case {
        const char* name;
        BmpSpec spec;
        int colorCount;
    } cases[] = {
        {"8-bit info", {.width = 5, .height = 3, .bits = 8}, 256},
        {"8-bit used 20", {.width = 7, .height = 4, .bits = 8, .colors = 20, .clrUsed = 20}, 20},
        {"4-bit info", {.width = 9, .height = 5, .bits = 4}, 16},
        {"1-bit info", {.width = 33, .height = 2, .bits = 1}, 2},
        {"8-bit core", {.width = 6, .height = 3, .bits = 8, .core = true}, 256},
        {"4-bit core", {.width = 3, .height = 7, .bits = 4, .core = true}, 16},
        // 14 + 12 + 6 + 4 bytes: shorter than the long header alone.
        {"1-bit core of 36 bytes", {.width = 2, .height = 1, .bits = 1, .core = true}, 2},
        {"bits offset past table", {.width = 4, .height = 4, .bits = 8, .gap = 40}, 256},
        {"trailing bytes after pixels", {.width = 4, .height = 2, .bits = 8, .sizeDelta = 0}, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = BuildBmp(c.spec);
        CDIB dib;
        ASSERT_TRUE(ReadBytes(dib, bytes));
        EXPECT_EQ(dib.GetWidth(), c.spec.width);
        EXPECT_EQ(dib.GetHeight(), c.spec.height);
        EXPECT_EQ(dib.GetBitCount(), c.spec.bits);
        // A file with the short 12-byte header is converted while reading, so the rest of the
        // program meets one header form only.
        EXPECT_EQ(dib.GetHeader()->biSize, 40u);
        EXPECT_EQ(dib.GetColorCount(), c.colorCount);
        // The header names the real number of colours even where the file said 0, which stands for
        // the maximum of its bit count.
        EXPECT_EQ(int(dib.GetHeader()->biClrUsed), c.colorCount);
        // Room for 256 colours is kept at any bit count, so the pixels start at the same place. A
        // 4-bit image of 9x5 has a stride of 8 and a block of 40 + 1064 = 1104 bytes.
        EXPECT_EQ(dib.GetBlockSize(), size_t(dib.GetStride() * c.spec.height + 1064));

        QImage ref = QImage::fromData(bytes.data(), int(bytes.size()), "BMP");
        ASSERT_FALSE(ref.isNull());
        QImage ours = DibToQImage(dib);
        for (int y = 0; y < c.spec.height; ++y)
            for (int x = 0; x < c.spec.width; ++x)
                ASSERT_EQ(ours.pixel(x, y), ref.pixel(x, y)) << x << "," << y;

        CVectorSink out;
        ASSERT_TRUE(dib.WriteTo(out));
        // 1078 is the 14-byte file header plus the 1064 bytes before the pixels. Short headers,
        // short colour tables and gaps in the source are all gone from the output.
        ASSERT_EQ(out.data.size(), 1078 + dib.GetImageSize());
        EXPECT_EQ(out.data[0], 'B');
        EXPECT_EQ(out.data[10], 0x36);  // bits offset 1078
        EXPECT_EQ(out.data[11], 0x04);
        CDIB again;
        ASSERT_TRUE(ReadBytes(again, out.data));
        ASSERT_EQ(again.GetBlockSize(), dib.GetBlockSize());
        EXPECT_EQ(std::memcmp(again.GetBlock(), dib.GetBlock(), dib.GetBlockSize()), 0);
        CVectorSink out2;
        ASSERT_TRUE(again.WriteTo(out2));
        // Writing is stable: what was written once, read and written again gives the same bytes,
        // so repeated saves do not alter a file.
        EXPECT_EQ(out2.data, out.data);
        ExpectArchiveRoundTrip(dib, out.data);
    }
}

// Damaged files fail cleanly and leave the old image.
TEST(DibTest, RejectsDamagedBmpFiles)
{
    // Each case spoils one thing in a file that is 1102 bytes long by default: 54 of headers, 1024
    // of colours, 24 of pixels. The size field is tested one byte to either side of the truth,
    // 1101 and 1103, and cutting 700 bytes ends the file inside the colour table.
    struct Case {
        const char* name;
        BmpSpec spec;
    } cases[] = {
        {"not BM", {.badType = true}},
        {"header size 108", {.headerSize = 108}},
        {"header size 20", {.headerSize = 20}},
        {"width 0", {.width = 0}},
        {"negative width", {.width = -4}},
        {"top-down height", {.height = -3}},
        {"height over the cap", {.width = 1, .height = 16385, .truncate = 16385 * 4}},
        {"24 bits", {.bits = 24}},
        {"2 bits", {.bits = 2}},
        {"run-length compressed", {.compression = 1}},
        {"size field below bits offset", {.sizeDelta = -2000}},
        {"size field short of the pixels", {.sizeDelta = -1}},
        {"size field past the file", {.sizeDelta = 1}},
        {"bits offset past the file", {.offsetDelta = 100000}},
        {"truncated pixels", {.truncate = 1}},
        {"truncated colour table", {.truncate = 700}},
        {"truncated header", {.truncate = 1040}},
        {"only the file header", {.truncate = 1050}},
        {"huge size in a small file", {.width = 16384, .height = 16384, .truncate = size_t(16384) * 16384 - 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes;
        if (std::string(c.name) == "huge size in a small file") {
            BmpSpec s = c.spec;
            s.height = 1;
            bytes = BuildBmp(s);
            bytes[22] = 0x00, bytes[23] = 0x40;  // height 16384 in the header only
        } else {
            bytes = BuildBmp(c.spec);
        }
        CDIB dib;
        // A small marked picture, unlike the default one, shows whether a failed read touched the
        // size or the pixels.
        ASSERT_TRUE(dib.Create(2, 2));
        *dib.PixelAt(1, 1) = 77;
        EXPECT_FALSE(ReadBytes(dib, bytes));
        EXPECT_EQ(dib.GetWidth(), 2);
        EXPECT_EQ(*dib.PixelAt(1, 1), 77);
        CDIB whole;
        CDibMemorySource src(bytes.data(), bytes.size());
        whole.ReadWholeFile(src);  // must not crash whatever it decides
    }
}

// Inside an archive the image is read from the current position and the
// position is left after its pixels.
TEST(DibTest, ReadsFromTheMiddleOfAFile)
{
    std::vector<uint8_t> bmp = BuildBmp({.width = 3, .height = 2, .bits = 8});
    std::vector<uint8_t> file = {1, 2, 3};
    file.insert(file.end(), bmp.begin(), bmp.end());
    file.insert(file.end(), {0xAB, 0xCD});
    CDibMemorySource src(file.data(), file.size());
    // The offsets inside a BMP count from its own first byte, not from the start of the source.
    // Here the pixels lie at 3 + 1078 = 1081, so a reader that took the offset as absolute would
    // be three bytes out.
    ASSERT_TRUE(src.Seek(3));
    CDIB dib;
    ASSERT_TRUE(dib.ReadFrom(src));
    uint8_t next[2];
    // Two rows of four bytes end at 1089, and the next read must start right there.
    ASSERT_EQ(src.Read(next, 2), 2u);
    EXPECT_EQ(next[0], 0xAB);
    EXPECT_EQ(next[1], 0xCD);
}

TEST(DibTest, ReadWholeFileTakesPixelsRightAfterTheTable)
{
    // With a gap before the pixels: Read honours the bits offset,
    // ReadWholeFile takes the gap's bytes as the first pixels.
    std::vector<uint8_t> bytes = BuildBmp({.width = 4, .height = 1, .bits = 8, .gap = 4});
    CDIB a, b;
    ASSERT_TRUE(ReadBytes(a, bytes));
    CDibMemorySource src(bytes.data(), bytes.size());
    ASSERT_TRUE(b.ReadWholeFile(src));
    // The gap moves the pixels from 1078 to 1082. The first pixel by formula is 3, while the
    // filler of the gap is 0xEE, so the two ways of reading cannot be confused.
    EXPECT_EQ(*a.PixelAt(0, 0), BmpPixel(0, 0, 8));
    EXPECT_EQ(*b.PixelAt(0, 0), 0xEE);
}

TEST(DibTest, CopyRectToSkipsTheTransparentIndex)
{
    CDIB src, dst;
    ASSERT_TRUE(src.Create(4, 4));
    ASSERT_TRUE(dst.Create(6, 6));
    // A chequered pattern: 3 where x + y is even, 7 where it is odd. Every second pixel is then
    // transparent in the first copy.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            *src.PixelAt(x, y) = BYTE((x + y) % 2 ? 7 : 3);
    std::memset(dst.GetBits(), 1, dst.GetImageSize());
    src.CopyRectTo(&dst, 1, 2, 4, 4, 0, 0, 7);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(*dst.PixelAt(1 + x, 2 + y), (x + y) % 2 ? 1 : 3);
    // With -1 no index is transparent, so the sevens that were skipped before are written now.
    src.CopyRectTo(&dst, 1, 2, 4, 4, 0, 0, -1);
    // Target (2, 2) is source (1, 0), an odd place. Target (0, 0) lies outside the copied
    // rectangle and keeps its filler.
    EXPECT_EQ(*dst.PixelAt(2, 2), 7);
    EXPECT_EQ(*dst.PixelAt(0, 0), 1);
    // A rectangle reaching outside either image is cut, not written past.
    src.CopyRectTo(&dst, 4, 4, 10, 10, 0, 0, -1);
    src.CopyRectTo(&dst, -3, -3, 4, 4, 0, 0, -1);
    src.CopyRectTo(&dst, 0, 0, 4, 4, 2, 2, -1);
    // The first of the three copies is cut to the 2x2 corner of the target, where (5, 4) takes
    // source (1, 0), a 7. The last is cut by the source instead: from (2, 2) only 2x2 pixels are
    // left, and (0, 0) takes the 3 found there.
    EXPECT_EQ(*dst.PixelAt(5, 4), 7);
    EXPECT_EQ(*dst.PixelAt(0, 0), 3);
}

TEST(DibTest, NearestColorIndexPrefersTheLowerOfEquals)
{
    CDIB dib;
    RGBQUAD* t = dib.GetColorTable();
    t[10] = RGBQUAD{0, 0, 100, 0};
    t[200] = RGBQUAD{0, 0, 100, 0};
    // Both entries match exactly, and the search must stay with the first one it met.
    EXPECT_EQ(dib.NearestColorIndex(RGB(100, 0, 0)), 10);
    EXPECT_EQ(dib.NearestColorIndex(RGB(12, 12, 12)), 12);
    // Equal distance to grey 4 and grey 6 from 5: the lower wins.
    EXPECT_EQ(dib.NearestColorIndex(RGB(5, 5, 5)), 5);
    // Takes the exact grey 5 away. Greys 4 and 6 are now equally far, one step in each channel,
    // and the lower index is expected.
    t[5] = RGBQUAD{200, 200, 200, 0};
    EXPECT_EQ(dib.NearestColorIndex(RGB(5, 5, 5)), 4);
}

TEST(DibTest, MapToPaletteOnBothDisplays)
{
    // PALETTEENTRY lists red first and RGBQUAD blue first, so the same colour is written in
    // opposite orders in this test.
    PALETTEENTRY pe[4] = {{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}, {255, 255, 255, 0}};
    CDIBPalette pal;
    ASSERT_TRUE(pal.CreatePalette(pe, 4));
    auto make = [](CDIB& dib) {
        ASSERT_TRUE(dib.Create(2, 1));
        dib.GetColorTable()[5] = RGBQUAD{10, 250, 20, 0};  // greenish
        dib.GetColorTable()[6] = RGBQUAD{0, 0, 240, 0};    // reddish
        *dib.PixelAt(0, 0) = 5;
        *dib.PixelAt(1, 0) = 6;
    };
    {
        PaletteDisplay on(true);
        CDIB dib;
        make(dib);
        // Without a palette there is nothing to map to, and the call fails before the image is
        // changed; the mapping after it still starts from indexes 5 and 6.
        EXPECT_FALSE(dib.MapToPalette(nullptr, nullptr));
        ASSERT_TRUE(dib.MapToPalette(&pal, nullptr));
        // On a palette display the pixels themselves are rewritten to palette indexes: greenish 5
        // becomes 2 and reddish 6 becomes 1. The image's colour table takes the palette's colours
        // to match.
        EXPECT_EQ(*dib.PixelAt(0, 0), 2);
        EXPECT_EQ(*dib.PixelAt(1, 0), 1);
        EXPECT_EQ(dib.GetColorTable()[1].rgbRed, 255);
        // The palette has four entries, so entry 4 is past its end. It is cleared, where the grey
        // ramp had a 4.
        EXPECT_EQ(dib.GetColorTable()[4].rgbRed, 0);
    }
    {
        PaletteDisplay off(false);
        CDIB dib, ref;
        make(dib);
        // No reference: nothing changes.
        ASSERT_TRUE(dib.MapToPalette(&pal, nullptr));
        EXPECT_EQ(*dib.PixelAt(0, 0), 5);
        // In true colour the reference image takes the palette's role. Its table is a grey ramp
        // apart from this green, so the greenish pixel has one clear nearest entry.
        ref.GetColorTable()[77] = RGBQUAD{0, 255, 0, 0};
        ASSERT_TRUE(dib.MapToPalette(&pal, &ref));
        EXPECT_EQ(*dib.PixelAt(0, 0), 77);
        EXPECT_EQ(dib.GetColorTable()[77].rgbGreen, 255);
        // The call that maps only the table needs the reference too and refuses without one.
        EXPECT_FALSE(dib.MapColorTableToPalette(&pal, nullptr));
    }
    {
        CDIB one;
        std::vector<uint8_t> bytes = BuildBmp({.width = 8, .height = 1, .bits = 1});
        ASSERT_TRUE(ReadBytes(one, bytes));
        // Mapping works on one byte per pixel. A 1-bit image is refused, and PixelAt gives null
        // for it even inside the picture.
        EXPECT_FALSE(one.MapToPalette(&pal, nullptr));
        EXPECT_EQ(one.PixelAt(0, 0), nullptr);
    }
}

TEST(DibTest, MapColorTableToPaletteMovesTheTransparentIndex)
{
    PaletteDisplay on(true);
    PALETTEENTRY pe[3] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}};
    CDIBPalette pal;
    pal.CreatePalette(pe, 3);
    CDIB dib;
    dib.GetColorTable()[9] = RGBQUAD{250, 0, 0, 0};  // blue
    dib.SetTransparentIndex(9);
    *dib.PixelAt(0, 0) = 9;
    BYTE map[256];
    // Only the colour table and the index map change here. The caller gets the map, old index to
    // new, and the pixels keep their old indexes until something applies it.
    ASSERT_TRUE(dib.MapColorTableToPalette(&pal, map));
    EXPECT_EQ(map[9], 2);
    EXPECT_EQ(map[255], 1);
    // The transparent index follows its colour from 9 to 2. The old number stays available because
    // the pixels, not yet converted, still use it.
    EXPECT_EQ(dib.GetTransparentIndex(), 2);
    EXPECT_EQ(dib.GetUnmappedTransparentIndex(), 9);
    EXPECT_EQ(*dib.PixelAt(0, 0), 9);  // pixels untouched
    EXPECT_EQ(dib.GetColorTable()[2].rgbBlue, 255);
}

TEST(DibTest, DitherExactColoursAddNoErrorAndTransparentDropsIt)
{
    PaletteDisplay on(true);
    CreateApplicationPalette();
    // Dithering looks colours up in the global table, so it has to be filled for the same palette
    // first; a table of another palette would give wrong indexes.
    ComputeNearestColorTable(ApplicationPalette, NearestColorTable);
    const PALETTEENTRY& e = ApplicationPalette.Entry(100);
    CDIB dib;
    ASSERT_TRUE(dib.Create(6, 3));
    // Takes over palette entry 100 exactly, in blue-first order, so there is no difference to pass
    // on to the neighbours.
    dib.GetColorTable()[1] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
    dib.GetColorTable()[2] = RGBQUAD{0, 0, 0, 0};
    std::memset(dib.GetBits(), 1, dib.GetImageSize());
    // Preparation, rows and release belong together in this order; DitherRows replaces the pixels
    // with palette indexes in place.
    dib.PrepareDither(&ApplicationPalette);
    dib.DitherRows(0, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(*dib.PixelAt(x, y), 100);
    dib.FreeDither();

    // A colour between palette entries spreads error; a transparent pixel
    // takes the mapped transparent index and passes none of it on.
    CDIB t;
    ASSERT_TRUE(t.Create(4, 1));
    t.GetColorTable()[1] = RGBQUAD{20, 140, 130, 0};
    t.GetColorTable()[3] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
    t.SetTransparentIndex(3);
    BYTE* p = t.PixelAt(0, 0);
    p[0] = 1, p[1] = 3, p[2] = 3, p[3] = 3;
    t.PrepareDither(&ApplicationPalette);
    // The mapping replaces the image's colour table with the palette's, so the dither is prepared
    // before it, while the original colours are still there.
    ASSERT_TRUE(t.MapColorTableToPalette(&ApplicationPalette, nullptr));
    const int mapped = t.GetTransparentIndex();
    t.DitherRows(0, 1);
    // The first pixel leaves an error to its right. If the transparent pixels took it in, one of
    // these three could land on another index and would be drawn.
    EXPECT_EQ(p[1], mapped);
    EXPECT_EQ(p[2], mapped);
    EXPECT_EQ(p[3], mapped);
    t.DitherRows(5, 1);  // beyond the image: nothing
    t.FreeDither();
    EXPECT_FALSE(t.IsDithering());
}

TEST(DibTest, DitherDoesNothingOnTrueColour)
{
    PaletteDisplay off(false);
    CDIB dib;
    *dib.PixelAt(0, 0) = 200;
    dib.PrepareDither(&ApplicationPalette);
    EXPECT_FALSE(dib.IsDithering());
    // Nothing was prepared, so a call for all 16 rows has to return without touching the pixels.
    // Callers can use the same sequence on either display.
    dib.DitherRows(0, 16);
    EXPECT_EQ(*dib.PixelAt(0, 0), 200);
}

TEST(DibTest, AppendHexGivesTheWholeBlock)
{
    CDIB dib;
    ASSERT_TRUE(dib.Create(1, 1));
    *dib.PixelAt(0, 0) = 0xAB;
    CString text = "x";
    dib.AppendHex(text);
    // Two digits for each byte, added after the text already there: 1 + 2 * 1068 = 2137
    // characters.
    ASSERT_EQ(text.GetLength(), 1 + 2 * (1064 + 4));
    // The block begins with the header's size, 40, stored lowest byte first as 28 00 00 00.
    EXPECT_EQ(std::string(text.Left(9)), "x28000000");
    // The pixels start at byte 1064, which is digit 2128 after the prefix. The one pixel is
    // followed by three bytes of row padding.
    EXPECT_EQ(std::string(text.Mid(1 + 2 * 1064, 8)), "ab000000");
}

TEST(DibTest, DrawsOpaqueAndTransparentOntoADeviceContext)
{
    CDIB dib;
    ASSERT_TRUE(dib.Create(4, 2));
    dib.GetColorTable()[1] = RGBQUAD{0, 0, 255, 0};  // red
    dib.GetColorTable()[2] = RGBQUAD{255, 0, 0, 0};  // blue
    // Top-left pixel is NOT the transparent index: transparency comes from
    // the index, not from pixel (0, 0).
    for (int x = 0; x < 4; ++x) {
        *dib.PixelAt(x, 0) = 1;
        *dib.PixelAt(x, 1) = 2;
    }
    *dib.PixelAt(3, 1) = 5;
    dib.SetTransparentIndex(2);

    QImage canvas(10, 10, QImage::Format_RGB32);
    canvas.fill(Qt::green);
    {
        // The inner block ends the device context before the canvas is read or filled again.
        CDC dc;
        ASSERT_TRUE(AttachDevice(dc, &canvas));
        dib.DrawTransparent(&dc, 1, 1, 4, 2, nullptr);
    }
    EXPECT_EQ(canvas.pixel(1, 1), qRgb(255, 0, 0));
    // The image is drawn at (1, 1), so this is its pixel (0, 1), which has the transparent index 2
    // and lets the green canvas through. Its neighbour in column 3 has index 5 and is drawn in the
    // ramp's grey.
    EXPECT_EQ(canvas.pixel(1, 2), qRgb(0, 255, 0));  // transparent
    EXPECT_EQ(canvas.pixel(4, 2), qRgb(5, 5, 5));
    EXPECT_EQ(dib.GetDeviceBitmap(), nullptr);  // made for the call only
    EXPECT_EQ(*dib.PixelAt(0, 0), 1);           // pixels untouched

    canvas.fill(Qt::green);
    {
        CDC dc;
        ASSERT_TRUE(AttachDevice(dc, &canvas));
        // Plain drawing ignores the transparent index, which is still set to 2: the second row now
        // appears in blue.
        dib.Draw(&dc, 0, 0);
        // Bottom row in DIB coordinates (source y 0) drawn at (6, 6).
        dib.DrawPart(&dc, 6, 6, 4, 1, 0, 0, 4, 1);
    }
    EXPECT_EQ(canvas.pixel(0, 1), qRgb(0, 0, 255));
    EXPECT_EQ(canvas.pixel(6, 6), qRgb(0, 0, 255));
    // One row was asked for, so the line under it keeps the canvas colour.
    EXPECT_EQ(canvas.pixel(6, 7), qRgb(0, 255, 0));
}

// The screen's copy kept by StretchDraw follows the pixels written through
// CopyRectTo or named by PixelsChanged, and the colours: each paint shows the
// image as it is.
TEST(DibTest, StretchDrawShowsThePixelsAndColoursOfTheMoment)
{
    CDIB dib, patch;
    ASSERT_TRUE(dib.Create(8, 6));
    ASSERT_TRUE(patch.Create(3, 2));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            *dib.PixelAt(x, y) = BYTE(10 + x + y);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            *patch.PixelAt(x, y) = BYTE(200 + x);
    const RECT all{0, 0, 8, 6};
    // A screen painted with the image as it is now, over the screen before.
    QImage screen(8, 6, QImage::Format_RGB32);
    screen.fill(Qt::green);
    // Paints one rectangle at its own place and size, so nothing is scaled. What lies outside it
    // stays from earlier paints, and the comparison of the whole screen then also shows a change
    // that spilled over.
    auto paint = [&](CDIB& image, const RECT& part) {
        CDC dc;
        ASSERT_TRUE(AttachDevice(dc, &screen));
        image.StretchDraw(&dc, part, part);
    };
    // Built from the pixels anew each time, past any copy StretchDraw keeps, and converted so that
    // both images have the same format when compared.
    auto fresh = [&] { return DibToQImage(dib).convertToFormat(QImage::Format_RGB32); };
    paint(dib, all);
    EXPECT_EQ(screen, fresh());

    struct Change {
        const char* what;
        std::function<void()> make;
        RECT painted;
    };
    // The order matters: the last change alters colour 77, which is on the screen only because the
    // second one wrote it at (1, 1). The copied patch covers columns 4 to 6 and rows 3 to 4, clear
    // of that pixel.
    const Change changes[] = {
        {"copied in", [&] { patch.CopyRectTo(&dib, 4, 3, 3, 2, 0, 0, -1); }, RECT{4, 3, 7, 5}},
        {"written and named",
         [&] {
             *dib.PixelAt(1, 1) = 77;
             const RECT r{1, 1, 2, 2};
             dib.PixelsChanged(&r);
         },
         RECT{1, 1, 2, 2}},
        {"written, all named",
         [&] {
             *dib.PixelAt(7, 5) = 78;
             dib.PixelsChanged(nullptr);
         },
         RECT{6, 4, 8, 6}},
        {"a colour changed",
         [&] {
             // Unlike a pixel written directly, a changed colour needs no call to announce it; the
             // next paint has to notice by itself.
             dib.GetColorTable()[77] = RGBQUAD{1, 2, 3, 0};
         },
         all},
    };
    for (const Change& c : changes) {
        c.make();
        paint(dib, c.painted);
        EXPECT_EQ(screen, fresh()) << c.what;
    }
    // Pixels written without a word stay as they were painted until named.
    *dib.PixelAt(0, 0) = 90;
    // A copy to compare with: a paint of the whole image must not bring in the pixel that was not
    // named.
    const QImage before = screen;
    paint(dib, all);
    EXPECT_EQ(screen, before);
    // Right and bottom edges are exclusive, so this names the single pixel (0, 0), and that is
    // enough for the next full paint to show it.
    const RECT first{0, 0, 1, 1};
    dib.PixelsChanged(&first);
    paint(dib, all);
    EXPECT_EQ(screen, fresh());
}

TEST(DibTest, SaveAndLoadThroughFiles)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("pic.bmp").toStdString();
    CDIB dib;
    ASSERT_TRUE(dib.Create(3, 3));
    *dib.PixelAt(2, 1) = 42;
    ASSERT_TRUE(dib.Save(path.c_str()));
    CDIB back;
    ASSERT_TRUE(back.Load(path.c_str()));
    EXPECT_EQ(*back.PixelAt(2, 1), 42);
    CDIB whole;
    ASSERT_TRUE(whole.LoadWholeFile(path.c_str()));
    EXPECT_EQ(*whole.PixelAt(2, 1), 42);
    EXPECT_FALSE(back.Load(dir.filePath("missing.bmp").toStdString().c_str()));

    // Must exist before the failing save, which shows a message box; the responder answers it and
    // keeps its text.
    CModalResponder responder;
    EXPECT_FALSE(dib.Save(dir.filePath("no/such/dir/x.bmp").toStdString().c_str()));
    ASSERT_EQ(responder.Asked().size(), 1u);
    EXPECT_EQ(responder.Asked()[0].text, "Failed to open file");
    EXPECT_EQ(responder.Asked()[0].caption, "Velnaro");
}

TEST(DibTest, WithoutANameTheFileDialogChooses)
{
    QTemporaryDir dir;
    const CString path = dir.filePath("chosen.bmp").toLocal8Bit().constData();
    CDIB dib;
    ASSERT_TRUE(dib.Create(2, 2));
    *dib.PixelAt(1, 1) = 7;
    CModalResponder r;
    // Plays the user for both the save and the open dialog, picking the same file each time, so
    // the later loads read what the save wrote.
    auto choose = [&](CWnd* w) {
        static_cast<CFileDialog*>(w)->Choose(path);
        return IDOK;
    };
    // Answers are used up in order, one for each dialog, so they have to match the calls below:
    // one save, two loads and a cancelled one.
    r.AnswerDialog(choose);  // save as
    r.AnswerDialog(choose);  // open
    r.AnswerDialog(choose);  // open whole file
    r.Answer(IDCANCEL);
    ASSERT_TRUE(dib.Save(nullptr));
    CDIB back, whole, none;
    ASSERT_TRUE(back.Load(nullptr));
    EXPECT_EQ(*back.PixelAt(1, 1), 7);
    // An empty name asks the user just as a null one does.
    ASSERT_TRUE(whole.LoadWholeFile(""));
    EXPECT_EQ(*whole.PixelAt(1, 1), 7);
    EXPECT_FALSE(none.Load(nullptr));  // cancelled
    // Four calls, four dialogs: none is asked twice, and the cancelled load does not try again.
    ASSERT_EQ(r.Asked().size(), 4u);
    for (const ModalQuestion& q : r.Asked())
        EXPECT_EQ(q.id, FILEOPENORD);
}
