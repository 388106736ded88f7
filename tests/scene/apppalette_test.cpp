/*
 * Checks how the application palette is made, and how the 32768-byte nearest-colour table that
 * belongs to it is computed, stored in a file and reused. CreateApplicationPalette fills the
 * global ApplicationPalette through whatever reader a test puts into CTestDibResources, and
 * BuildNearestColorTable then fills the global NearestColorTable for that palette. Both globals
 * outlive a test, so a test creates the palette it needs before it asks for a table.
 * ComputeNearestColorTable, which touches no file, supplies the expected bytes, and the last test
 * checks it in turn against the palette's own search.
 */
#include "scene/apppalette.h"
#include "scene/dib.h"
#include "scene/dibpalette.h"
#include "scene/bmpbuilder.h"
#include "platform/base/damagedfile.h"
#include "support/dibresources.h"
#include "resources/bitmaps.h"
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Builds a complete BMP file in memory around a 1x1 image. RGBQUAD lists blue first, so entry i
// has red i, green 255 - i and blue i * salt, cut to a byte. With salt 3, entry 10 is red 10,
// green 245, blue 30. Another salt changes only the blues, which is enough to make a different
// palette.
QByteArray PaletteResource(int salt)
{
    CDIB dib;
    dib.Create(1, 1);
    for (int i = 0; i < 256; ++i)
        dib.GetColorTable()[i] = RGBQUAD{BYTE(i * salt), BYTE(255 - i), BYTE(i), 0};
    QByteArray bmp;
    // The block of a 1x1 image is 1064 bytes of header and colours plus one 4-byte row, so the
    // size field holds 1068 + 14 = 1082.
    BITMAPFILEHEADER fh{DIB_FILE_TYPE, DWORD(dib.GetBlockSize() + 14), 0, 0, DIB_FILE_BITS_OFFSET};
    bmp.append(reinterpret_cast<const char*>(&fh), 14);
    bmp.append(reinterpret_cast<const char*>(dib.GetBlock()), qsizetype(dib.GetBlockSize()));
    return bmp;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

}  // namespace

TEST(AppPaletteTest, PaletteComesFromResource386OrTheStandardColours)
{
    CTestDibResources dibs;
    std::vector<UINT> asked;
    dibs.read = [&](UINT id) {
        asked.push_back(id);
        return id == IDB_APPLICATION_PALETTE ? PaletteResource(3) : QByteArray();
    };
    CreateApplicationPalette();
    // One call may ask for one resource only, and by this number; a second read or a fallback id
    // would make the list longer.
    ASSERT_EQ(asked, std::vector<UINT>{386});
    ASSERT_EQ(ApplicationPalette.GetEntryCount(), 256);
    EXPECT_EQ(ApplicationPalette.Entry(10).peRed, 10);
    EXPECT_EQ(ApplicationPalette.Entry(10).peBlue, 30);

    // An empty array stands for a resource that cannot be read, which must lead to the standard
    // colours and not to an empty palette.
    dibs.read = [](UINT) { return QByteArray(); };
    CreateApplicationPalette();
    ASSERT_EQ(ApplicationPalette.GetEntryCount(), 256);
    // The static system colours at both ends.
    const PALETTEENTRY& black = ApplicationPalette.Entry(0);
    const PALETTEENTRY& white = ApplicationPalette.Entry(255);
    const PALETTEENTRY& silver = ApplicationPalette.Entry(7);
    EXPECT_TRUE(black.peRed == 0 && black.peGreen == 0 && black.peBlue == 0);
    EXPECT_TRUE(white.peRed == 255 && white.peGreen == 255 && white.peBlue == 255);
    EXPECT_TRUE(silver.peRed == 192 && silver.peGreen == 192 && silver.peBlue == 192);
    EXPECT_EQ(ApplicationPalette.Entry(249).peRed, 255);
}

// The steps share one file and build on each other: each starts from the file and palette that the
// step before left behind.
TEST(AppPaletteTest, NearestColourTableFileIsACheckedCache)
{
    CTestDibResources dibs;
    dibs.read = [](UINT) { return QByteArray(); };
    CreateApplicationPalette();
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString() + "/";
    const QString path = dir.filePath("colordat.tbl");

    // Missing: computed and written.
    BuildNearestColorTable(d);
    QByteArray file = ReadAll(path);
    ASSERT_EQ(file.size(), 32768);
    BYTE expected[32768];
    ComputeNearestColorTable(ApplicationPalette, expected);
    EXPECT_EQ(std::memcmp(file.constData(), expected, 32768), 0);
    EXPECT_EQ(std::memcmp(NearestColorTable, expected, 32768), 0);
    EXPECT_EQ(NearestColorTable[ColorTableIndex(0, 0, 0)], 0);

    // Short: replaced by a fresh 32768-byte one.
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // One byte short of a full table. The filler value 5 would show up in the comparison if
        // any of it were kept.
        f.write(QByteArray(32767, '\x05'));
    }
    BuildNearestColorTable(d);
    EXPECT_EQ(ReadAll(path), QByteArray(reinterpret_cast<const char*>(expected), 32768));

    // A matching file is used as it is: a cell outside the checked sample
    // keeps the file's value.
    int cell = 1;
    // Cells whose number divides by 61 are passed over, as the checked sample would notice a
    // change there. Cell 1 already qualifies (1 % 61 is 1), so the loop stops at once.
    while (cell % 61 == 0)
        ++cell;
    QByteArray marked(reinterpret_cast<const char*>(expected), 32768);
    // Flipping the lowest bit guarantees a value that differs from the computed one, so the later
    // comparison can tell a loaded table from a recomputed one.
    marked[cell] = char(expected[cell] ^ 1);
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(marked);
    }
    BuildNearestColorTable(d);
    EXPECT_EQ(NearestColorTable[cell], BYTE(marked[cell]));

    // Made for another palette: rebuilt.
    dibs.read = [](UINT) { return PaletteResource(5); };
    CreateApplicationPalette();
    BuildNearestColorTable(d);
    BYTE now[32768];
    ComputeNearestColorTable(ApplicationPalette, now);
    EXPECT_EQ(std::memcmp(NearestColorTable, now, 32768), 0);
    EXPECT_EQ(ReadAll(path), QByteArray(reinterpret_cast<const char*>(now), 32768));
}

// The installation carries the table of its own palette, so a first start
// copies it and only checks it: a stale one would be worked out again at
// every first start.
TEST(AppPaletteTest, TheInstallationCarriesTheTableOfItsPalette)
{
    const CString share = GetInstalledDataDirectory();
    ASSERT_FALSE(share.IsEmpty());
    CDIB picture;
    ASSERT_TRUE(picture.Load(share + "/dib/386.bmp"));
    CDIBPalette palette;
    ASSERT_TRUE(palette.CreateFromDIB(&picture));
    std::vector<BYTE> expected(32768);
    ComputeNearestColorTable(palette, expected.data());
    EXPECT_EQ(ReadAll(QString::fromUtf8((share + "/rtres/colordat.tbl").c_str())),
              QByteArray(reinterpret_cast<const char*>(expected.data()), 32768));
}

TEST(AppPaletteTest, PaletteFromImageAndNearestIndex)
{
    CDIB dib;
    std::vector<uint8_t> bytes = BuildBmp({.width = 2, .height = 2, .bits = 4});
    CDibMemorySource src(bytes.data(), bytes.size());
    ASSERT_TRUE(dib.ReadFrom(src));
    CDIBPalette pal;
    ASSERT_TRUE(pal.CreateFromDIB(&dib));
    EXPECT_EQ(pal.GetEntryCount(), 16);
    EXPECT_EQ(pal.GetVersion(), 0x300);
    const PALETTEENTRY& e = pal.Entry(3);
    // The exact colour of an entry has to find that entry. Entry 3 of the built file is red 16,
    // green 222, blue 111, which no other of the 16 entries repeats.
    EXPECT_EQ(pal.GetNearestPaletteIndex(RGB(e.peRed, e.peGreen, e.peBlue)), 3u);
    PALETTEENTRY twins[3] = {{9, 9, 9, 0}, {50, 50, 50, 0}, {50, 50, 50, 0}};
    pal.CreatePalette(twins, 3);
    // Entries 1 and 2 are equally near, each channel being off by one at most, so the lower index
    // must win.
    EXPECT_EQ(pal.GetNearestPaletteIndex(RGB(49, 50, 51)), 1u);
}

// The table holds, cell by cell, what the palette's own search answers: for
// the standard colours, for colours that tie at cell centres (the first of
// equals wins), for twins, a single colour, none, and random colours.
TEST(AppPaletteTest, NearestColourTableAgreesWithThePalettesSearchInEveryCell)
{
    std::vector<std::vector<PALETTEENTRY>> palettes;
    palettes.emplace_back(256);
    GetStandardPaletteEntries(palettes.back().data());
    palettes.push_back(
        {{16, 0, 0, 0}, {0, 0, 0, 0}, {8, 8, 8, 0}, {8, 8, 0, 0}, {0, 8, 8, 0}, {16, 0, 0, 0}, {255, 255, 255, 0}});
    palettes.push_back({{200, 100, 50, 0}});
    // This one is never passed to CreatePalette below, so the table and the search are both tried
    // on a palette that was just constructed.
    palettes.push_back({});
    uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed: every run tests the same colours, and a
    // failure can be repeated. The shift drops the low 16 bits, which vary least in such a
    // generator.
    auto next = [&] { return BYTE((seed = seed * 1103515245u + 12345u) >> 16); };
    for (int count : {3, 40, 256}) {
        palettes.emplace_back();
        for (int i = 0; i < count; ++i)
            palettes.back().push_back({next(), next(), next(), 0});
        // With count 256 this makes 257 entries. The twin at index 256 would not fit a byte, but
        // it equals entry 128, which comes first and wins.
        palettes.back().push_back(palettes.back()[size_t(count / 2)]);  // a twin late in the list
    }
    for (size_t p = 0; p < palettes.size(); ++p) {
        CDIBPalette pal;
        if (!palettes[p].empty())
            pal.CreatePalette(palettes[p].data(), int(palettes[p].size()));
        // The filler makes a cell that was never written stand out, unless the right answer
        // happens to be 0xEE.
        std::vector<BYTE> table(32768, 0xEE);
        ComputeNearestColorTable(pal, table.data());
        int wrong = 0;
        // Steps of 8 give 32 values per channel, and 32 * 32 * 32 = 32768 visits each cell once.
        // Mismatches are counted so that a broken palette gives one message, not thousands.
        for (int r = 0; r <= 248; r += 8)
            for (int g = 0; g <= 248; g += 8)
                for (int b = 0; b <= 248; b += 8)
                    wrong += table[size_t(ColorTableIndex(r, g, b))] != BYTE(pal.GetNearestPaletteIndex(RGB(r, g, b)));
        EXPECT_EQ(wrong, 0) << "palette " << p;
    }
}
