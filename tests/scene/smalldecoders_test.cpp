/*
 * Feeds small XBM, BMP and ART pictures to their decoders in blocks of various sizes and checks
 * the image, load state and repaints left on a test element and document. Reference pictures are
 * built in memory, read from fixtures or decoded a second way through CDIB. Decoders often live in
 * an inner scope, so that the checks see what remains after they are destroyed. The ART tests
 * depend on the current directory and on recorded message boxes, and the palette test on global
 * display switches that it sets back.
 */
#include "jpegtestutil.h"
#include "scene/apppalette.h"
#include "scene/artdecoder.h"
#include "scene/bmpbuilder.h"
#include "scene/bmpdecoder.h"
#include "scene/dibpalette.h"
#include "scene/gifbuilder.h"
#include "scene/imagedecoder.h"
#include "scene/xbmdecoder.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "platform/base/str.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using jpegtest::Feed;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; a file that does
// not open is reported and gives an empty vector.
std::vector<uint8_t> XbmFixture(const char* name)
{
    QFile f(QString::fromStdString(testpaths::SourceDir() + "/tests/scene/data/xbm/" + name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    QByteArray a = f.readAll();
    return std::vector<uint8_t>(a.begin(), a.end());
}

// The picture as text rows, '#' for black and '.' for transparent.
std::vector<std::string> XbmRows(const CDIB* dib)
{
    std::vector<std::string> rows;
    for (int y = 0; dib && y < dib->GetHeight(); ++y) {
        std::string r;
        for (int x = 0; x < dib->GetWidth(); ++x)
            r += *dib->PixelAt(x, y) ? '#' : '.';
        rows.push_back(r);
    }
    return rows;
}

}  // namespace

TEST(XbmDecoderTest, RowsBitsAndPadding)
{
    // Nine pixels need two bytes per row, and each row starts on a new byte. Row 0 is 0x01, 0xFF:
    // bit 0 sets the leftmost pixel and the second byte adds the ninth, giving "#.......#". Row 2
    // is 0x80, 0x00: bit 7 sets the eighth pixel.
    const std::string text = "#define t_width 9\n#define t_height 3\nstatic char t_bits[] = {\n"
                             " 0x01, 0xFF, 0xff, 0x01, 0x80, 0x00 };\n";
    // The result must not depend on how the data is cut up; blocks of one byte split every number
    // and keyword.
    for (auto next : {FixedBlocks(1 << 20), FixedBlocks(1), FixedBlocks(3), RandomBlocks(4)}) {
        CTestImageDocument doc;
        CTestImageElement element;
        {
            CXbmDecoder dec(&doc, &element, nullptr);
            Feed(dec, Bytes(text), next);
            EXPECT_FALSE(dec.HasFailed());
        }
        CDIB* dib = element.m_pImage;
        ASSERT_NE(dib, nullptr);
        // Leftmost pixel is bit 0; the second byte's upper 7 bits are dropped.
        EXPECT_EQ(XbmRows(dib), (std::vector<std::string>{"#.......#", "#########", ".......#."}));
        // One byte per pixel, with the 9 bytes of a row rounded up to a multiple of four. The
        // three bytes left over must be zero, not remains of the dropped bits.
        EXPECT_EQ(dib->GetStride(), 12);
        for (int y = 0; y < 3; ++y)
            for (int x = 9; x < 12; ++x)
                EXPECT_EQ(dib->PixelAt(0, y)[x], 0);
        const RGBQUAD* t = dib->GetColorTable();
        // Index 0 is pure green and marked transparent; index 1 is black.
        EXPECT_EQ(t[0].rgbGreen, 255);
        EXPECT_EQ(t[0].rgbRed | t[0].rgbBlue, 0);
        EXPECT_EQ(t[1].rgbRed | t[1].rgbGreen | t[1].rgbBlue, 0);
        EXPECT_EQ(dib->GetTransparentIndex(), 0);
        EXPECT_EQ(element.m_nLoadState, CImageElement::LoadComplete);
        // Per row; the last completes the image.
        ASSERT_FALSE(doc.repaints.empty());
        EXPECT_EQ(doc.repaints.back().first + doc.repaints.back().count, 3);
    }
}

TEST(XbmDecoderTest, HeadersWithCommentsAndOtherDefines)
{
    struct Case {
        std::string text;
        int width, height;  // 0: never shown
    };
    const std::vector<uint8_t> commented = XbmFixture("commented.xbm");
    // A bare "{" after the two sizes is enough to start the picture. A zero, negative or huge
    // size, or a missing define, means that no image is made.
    const std::vector<Case> cases = {
        {std::string(commented.begin(), commented.end()), 10, 4},
        {"#define a 3\n#define b 2\n{0x07,0x05}", 3, 2},
        {"#define w_width 0\n#define w_height 5\n{0x00,0x00}", 0, 0},
        {"#define w_width 5\n#define w_height -2\n{0x00,0x00}", 0, 0},
        {"#define w_width 100000\n#define w_height 1\n{0x00}", 0, 0},
        {"#define w_width 4\n{0x01}", 0, 0},
        {"static char x[] = {0x01};", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        CTestImageElement element;
        CXbmDecoder dec(nullptr, &element, nullptr);
        Feed(dec, Bytes(c.text), FixedBlocks(5));
        if (c.width) {
            ASSERT_NE(element.m_pImage, nullptr);
            EXPECT_EQ(element.m_pImage->GetWidth(), c.width);
            EXPECT_EQ(element.m_pImage->GetHeight(), c.height);
        } else {
            EXPECT_EQ(element.m_pImage, nullptr);
            // A refused size is not stored on the element either.
            EXPECT_EQ(element.m_nWidth, 0);
        }
    }
    CTestImageElement element;
    CXbmDecoder dec(nullptr, &element, nullptr);
    // The same fixture one byte at a time, this time comparing the pixels as well as the size.
    Feed(dec, XbmFixture("commented.xbm"), FixedBlocks(1));
    EXPECT_EQ(XbmRows(element.m_pImage),
              (std::vector<std::string>{"##########", "#........#", "#......#..", ".........."}));
}

TEST(XbmDecoderTest, CutShortOrDamagedKeepsFinishedRows)
{
    {
        CTestImageElement element;
        CXbmDecoder dec(nullptr, &element, nullptr);
        Feed(dec, XbmFixture("cut.xbm"), FixedBlocks(7));
        ASSERT_NE(element.m_pImage, nullptr);
        EXPECT_EQ(XbmRows(element.m_pImage)[0], "#.......");
        EXPECT_EQ(XbmRows(element.m_pImage)[1], ".#......");
        // LoadComplete says that loading has ended, not that the whole picture arrived.
        EXPECT_EQ(element.m_nLoadState, CImageElement::LoadComplete);
    }
    {
        // A bad token ends the picture; more data is swallowed.
        std::string text = "#define d_width 8\n#define d_height 3\n{0x01, 0xZZ, 0x02}" + std::string(100000, ' ');
        CTestImageElement element;
        CXbmDecoder dec(nullptr, &element, nullptr);
        Feed(dec, Bytes(text), FixedBlocks(1 << 20));
        EXPECT_TRUE(dec.HasFailed());
        // Row 0 was finished before the bad token and is kept. Row 1 stays transparent: had
        // decoding gone on with 0x02, it would read ".#......".
        EXPECT_EQ(XbmRows(element.m_pImage)[0], "#.......");
        EXPECT_EQ(XbmRows(element.m_pImage)[1], "........");
    }
    {
        // Text that never reaches "{" cannot fill the buffer for ever.
        CTestImageElement element;
        CXbmDecoder dec(nullptr, &element, nullptr);
        Feed(dec, Bytes(std::string(100000, 'a')), FixedBlocks(4096));
        EXPECT_TRUE(dec.HasFailed());
        EXPECT_EQ(element.m_pImage, nullptr);
    }
}

TEST(BmpDecoderTest, DecodedAtTheEndAsOneBand)
{
    const std::vector<uint8_t> bytes = BuildBmp({.width = 13, .height = 7, .bits = 8});
    // The reference is the same file read directly by CDIB, against which the decoder's picture is
    // compared.
    CDIB ref;
    CDibMemorySource src(bytes.data(), bytes.size());
    ASSERT_TRUE(ref.ReadFrom(src));
    for (auto next : {FixedBlocks(1 << 20), FixedBlocks(1), FixedBlocks(7)}) {
        CTestImageDocument doc;
        CTestImageElement element;
        {
            std::unique_ptr<CImageDecoder> dec(CreateImageDecoder(&element, &doc, IMAGE_TYPE_BMP));
            ASSERT_NE(dynamic_cast<CBmpDecoder*>(dec.get()), nullptr);
            dec->Begin();
            size_t pos = 0;
            while (pos < bytes.size()) {
                // A block is limited by the decoder's free buffer space and by the bytes left, so
                // the copy stays inside both.
                int n = std::min({next(), dec->GetBufferSpace(), int(bytes.size() - pos)});
                std::memcpy(dec->GetBuffer(), bytes.data() + pos, size_t(n));
                dec->Process(n);
                pos += size_t(n);
                EXPECT_EQ(element.m_pImage, nullptr);  // nothing before the end
            }
            // End is what turns the collected bytes into an image; until then the element has
            // none.
            dec->End();
        }
        ASSERT_NE(element.m_pImage, nullptr);
        // Colours are compared, not palette indices, so a different palette order would not
        // matter.
        EXPECT_EQ(jpegtest::ImageRgb(element.m_pImage).pixels, jpegtest::ImageRgb(&ref).pixels);
        ASSERT_EQ(doc.repaints.size(), 1u);
        EXPECT_EQ(doc.repaints[0].first, 0);
        EXPECT_EQ(doc.repaints[0].count, 7);
        EXPECT_EQ(element.m_nLoadState, CImageElement::LoadComplete);
    }
}

TEST(BmpDecoderTest, DamagedOrForeignDataIsAFailedImage)
{
    // Each entry breaks the file in one way, such as a wrong type, missing bytes or too great a
    // width, or is another format altogether.
    std::vector<std::vector<uint8_t>> bad = {
        Bytes("GIF89a this is not a bitmap"),
        BuildBmp({.badType = true}),
        BuildBmp({.truncate = 5}),
        BuildBmp({.compression = 1}),
        BuildBmp({.width = 20000, .height = 1}),
        BuildBmp({.sizeDelta = 1000}),
        jpegtest::Fixture("baseline.jpg"),
    };
    for (const auto& bytes : bad) {
        CTestImageDocument doc;
        CTestImageElement element;
        {
            CBmpDecoder dec(&doc, &element, nullptr);
            Feed(dec, bytes, FixedBlocks(100));
        }
        EXPECT_EQ(element.m_pImage, nullptr);
        EXPECT_EQ(element.m_nWidth, 0);
        EXPECT_TRUE(doc.repaints.empty());
        // A failed image also counts as loaded, so nothing goes on waiting for it; the missing
        // m_pImage is what shows the failure.
        EXPECT_EQ(element.m_nLoadState, CImageElement::LoadComplete);
    }
}

TEST(BmpDecoderTest, PaletteDisplayMapsToTheApplicationPalette)
{
    // The order matters: the nearest-colour table is computed from the application palette, so the
    // palette has to exist first, and both must be ready before palette display is turned on.
    CreateApplicationPalette();
    ComputeNearestColorTable(ApplicationPalette, NearestColorTable);
    SetPaletteDisplay(true);
    const std::vector<uint8_t> bytes = BuildBmp({.width = 9, .height = 4, .bits = 4});
    CDIB ref;
    CDibMemorySource src(bytes.data(), bytes.size());
    ASSERT_TRUE(ref.ReadFrom(src));
    for (int mode : {IMAGE_RENDER_SOLID, IMAGE_RENDER_DITHER}) {
        SetImageRenderMode(mode);
        CTestImageElement element;
        {
            CBmpDecoder dec(nullptr, &element, nullptr);
            Feed(dec, bytes, FixedBlocks(1 << 20));
        }
        ASSERT_NE(element.m_pImage, nullptr);
        ASSERT_NE(element.m_pPalette, nullptr);
        // The source has 4 bits per pixel, at most 16 colours, so 256 entries show that its own
        // colour table was not simply taken over.
        EXPECT_EQ(element.m_pPalette->GetEntryCount(), 256);
    }
    // These settings are global and would change the results of later tests.
    SetPaletteDisplay(false);
    SetImageRenderMode(IMAGE_RENDER_SOLID);
}

namespace {
// Runs in a fresh current directory, where "ART.JRC" may be put.
struct ArtDirectory {
    ArtDirectory() : old(QDir::currentPath()) { QDir::setCurrent(dir.path()); }
    // The old directory is restored before the member `dir` is destroyed, so the temporary
    // directory is no longer the current one when it is deleted.
    ~ArtDirectory() { QDir::setCurrent(old); }
    void PutResource(qint64 size)
    {
        QFile f(dir.filePath("ART.JRC"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(int(size), 'R'));
    }
    QTemporaryDir dir;
    QString old;
};
}  // namespace

TEST(ArtDecoderTest, MissingResourceDataAndTheAbsentDecompressor)
{
    // Must come before a decoder is created, since ART.JRC is looked for in the current directory.
    ArtDirectory cwd;
    // Answers the message boxes and records them in order, so the test does not stop at a modal
    // dialog.
    CModalResponder responder;
    CTestImageElement element;
    {
        std::unique_ptr<CImageDecoder> dec(CreateImageDecoder(&element, nullptr, IMAGE_TYPE_ART));
        ASSERT_NE(dynamic_cast<CArtDecoder*>(dec.get()), nullptr);
        // Nothing was loaded, so even a living decoder holds no reference.
        EXPECT_EQ(CArtDecoder::GetResourceReferences(), 0);
        Feed(*dec, std::vector<uint8_t>(5000, 0x42), FixedBlocks(1000));
    }
    ASSERT_EQ(responder.Asked().size(), 2u);
    EXPECT_EQ(responder.Asked()[0].text, "No External Resource Data Found.");
    EXPECT_EQ(responder.Asked()[0].type, UINT(MB_OK | MB_ICONWARNING));
    // 4097 is 0x1001, whose top hex digit 1 selects "General Exception".
    EXPECT_EQ(responder.Asked()[1].text,
              "ART Decompressor Error (4097).\nClass = General Exception.\nError occurred in JgInitDecompress().");
    EXPECT_EQ(element.m_pImage, nullptr);
    EXPECT_EQ(element.m_nLoadState, CImageElement::LoadComplete);

    // Larger than 65533 bytes counts as missing.
    cwd.PutResource(65534);
    {
        // Creating a decoder is enough to bring up the message; no data is fed, so the
        // decompressor error does not follow and the count goes from 2 to 3.
        CArtDecoder dec(nullptr, nullptr, nullptr);
    }
    EXPECT_EQ(responder.Asked().size(), 3u);
    EXPECT_EQ(responder.Asked()[2].text, "No External Resource Data Found.");
}

TEST(ArtDecoderTest, ResourceBufferSharedUntilTheLastDecoderGoes)
{
    ArtDirectory cwd;
    // The largest size that is still accepted; the empty list of messages at the end confirms it.
    cwd.PutResource(65533);
    CModalResponder responder;
    auto first = std::make_unique<CArtDecoder>(nullptr, nullptr, nullptr);
    auto second = std::make_unique<CArtDecoder>(nullptr, nullptr, nullptr);
    EXPECT_EQ(CArtDecoder::GetResourceReferences(), 2);
    // Dropping one decoder lowers the count but must leave the buffer to the other; at 0 no
    // decoder uses it any more.
    first.reset();
    EXPECT_EQ(CArtDecoder::GetResourceReferences(), 1);
    second.reset();
    EXPECT_EQ(CArtDecoder::GetResourceReferences(), 0);
    EXPECT_TRUE(responder.Asked().empty());
}

TEST(ArtDecoderTest, ErrorClasses)
{
    struct Case {
        LONG code;
        const char* kind;
    };
    // The class comes from the top hex digit and the low digits do not change it: 0x2003 gives 2,
    // "Memory Allocation", and is printed in decimal as 8195. Digit 0 has a name of its own, while
    // 8 lies past the known classes.
    for (const Case& c :
         {Case{0x0005, "Unknown Type"}, Case{0x1000, "General Exception"}, Case{0x2003, "Memory Allocation"},
          Case{0x3001, "File I/O Error"}, Case{0x4000, "Argument Error"}, Case{0x5002, "Version Error"},
          Case{0x6000, "Bad Data"}, Case{0x7001, "Internal Consistency"}, Case{0x8000, "[Unknown Class]"}}) {
        CString want;
        want.Format("ART Decompressor Error (%d).\nClass = %s.\nError while getting DIB.", int(c.code), c.kind);
        EXPECT_EQ(CArtDecoder::FormatError("Error while getting DIB.", c.code), want);
    }
}
