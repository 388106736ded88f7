/*
 * Checks CGifDecoder against giflib: both decode the same in-memory file, and size, pixels,
 * colours and transparent index must agree. MakeGif writes most files, and GifWithoutClears writes
 * a code stream that keeps using a full table. FeedGif pushes the bytes through the decoder in
 * chosen block sizes, while some tests call Begin, GetBuffer, Process and End themselves to look
 * at a half-decoded image or at ownership. Other tests cut or damage files, or follow the calls to
 * the document and the chain of elements sharing an image. The colour test changes global display
 * settings, which it sets again at its end.
 */
#include "scene/apppalette.h"
#include "scene/dib.h"
#include "scene/dibpalette.h"
#include "scene/bmpbuilder.h"
#include "scene/gifbuilder.h"
#include "scene/gifdecoder.h"
#include "scene/imagedecoder.h"
#include "scene/imageelement.h"
#include <gtest/gtest.h>
#include <map>

namespace {

struct GifCase {
    const char* name;
    GifSpec spec;
};

// Only the first image of each file is compared. Fields left out keep the defaults of GifImageSpec
// and GifSpec.
std::vector<GifCase> RealGifs()
{
    std::vector<GifCase> c;
    c.push_back({"plain 16x16", {}});
    c.push_back({"one pixel", {.images = {{.width = 1, .height = 1}}}});
    c.push_back({"four colours", {.globalColors = 4, .images = {{.width = 37, .height = 23}}}});
    c.push_back({"two colours", {.globalColors = 2, .images = {{.width = 19, .height = 9}}}});
    c.push_back({"GIF87a", {.images = {{.width = 20, .height = 5}}, .gif89 = false}});
    // 62307 pixels with noise fill the 4096-code table many times over, so the encoder has to send
    // clear codes in mid-image.
    c.push_back({"noise with clears", {.images = {{.width = 301, .height = 207}}}});
    c.push_back({"one colour", {.images = {{.width = 200, .height = 100, .pattern = 2}}}});
    // Small heights leave interlace passes empty: one row uses only the first pass, and the second
    // pass has no row until the height reaches 5.
    for (int h : {1, 2, 3, 4, 5, 8, 9, 16, 33})
        c.push_back({"interlaced", {.images = {{.width = 23, .height = h, .interlace = true}}}});
    c.push_back({"transparent", {.images = {{.width = 12, .height = 10, .transparent = 5}}}});
    c.push_back({"local table", {.globalColors = 16, .images = {{.width = 30, .height = 12, .localColors = 64}}}});
    c.push_back({"local table only", {.globalColors = 0, .images = {{.width = 30, .height = 12, .localColors = 8}}}});
    c.push_back({"local interlaced transparent",
                 {.images = {{.width = 40, .height = 21, .interlace = true, .localColors = 32, .transparent = 3}}}});
    // The later images bring a local table and a transparent index, neither of which may show up
    // in the result for the first.
    c.push_back({"multi-image",
                 {.images = {{.width = 24, .height = 18, .pattern = 1},
                             {.left = 3, .top = 2, .width = 10, .height = 7, .localColors = 4},
                             {.width = 24, .height = 18, .interlace = true, .transparent = 1}}}});
    // The result has the image's size, 11x13, not the screen's 16x20.
    c.push_back({"offset first image", {.images = {{.left = 5, .top = 7, .width = 11, .height = 13}}}});
    return c;
}

// The ASSERTs leave only this helper, so the calling test goes on after a mismatch.
void ExpectMatchesReference(const std::vector<uint8_t>& bytes, const OurDecode& ours)
{
    GifReference ref = ReferenceDecode(bytes);
    ASSERT_TRUE(ref.ok);
    ASSERT_TRUE(ours.hasImage);
    ASSERT_EQ(ours.width, ref.width);
    ASSERT_EQ(ours.height, ref.height);
    ASSERT_EQ(ours.pixels, ref.pixels);
    // Runs over the reference's entries because our table has 256: for a four-colour file only the
    // first four are compared.
    for (size_t i = 0; i < ref.colors.size(); ++i)
        ASSERT_EQ(ours.colors[i], ref.colors[i]) << i;
    EXPECT_EQ(ours.transparent, ref.transparent);
}

// A GIF writer that never sends a clear code after the first: once the table
// is full the codes go on at 12 bits with no new entries.
std::vector<uint8_t> GifWithoutClears(int w, int h, const std::vector<uint8_t>& pixels)
{
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    PutLE(out, uint16_t(w), 2);
    PutLE(out, uint16_t(h), 2);
    // The flags announce the global table of 256 entries written below.
    out.insert(out.end(), {0xF7, 0, 0});
    for (int i = 0; i < 256; ++i)
        out.insert(out.end(), {uint8_t(i), uint8_t(i ^ 0x55), uint8_t(255 - i)});
    out.push_back(',');
    PutLE(out, 0, 4);
    PutLE(out, uint16_t(w), 2);
    PutLE(out, uint16_t(h), 2);
    out.push_back(0);
    // Code size 8 makes 256 the clear code, 257 the end code and 258 the first free one, with
    // codes starting at 9 bits.
    out.push_back(8);
    std::vector<uint8_t> data;
    uint32_t acc = 0;
    int nacc = 0, nbits = 9, maxcode = 511, freeEnt = 258;
    // Packs codes from the lowest bit up. Clear code 256 in 9 bits gives byte 0 and leaves one set
    // bit; a following code 5 joins it as 1 + (5 << 1) = 11, the next byte.
    auto putCode = [&](int code) {
        acc |= uint32_t(code) << nacc;
        nacc += nbits;
        while (nacc >= 8) {
            data.push_back(uint8_t(acc));
            acc >>= 8;
            nacc -= 8;
        }
        // Tested before the caller adds the entry for this code, as the reader's table is one
        // entry behind. Once entry 511 exists, one more code goes out in 9 bits, and only then
        // does the width become 10. It stops at 12.
        if (freeEnt > maxcode && nbits < 12) {
            ++nbits;
            maxcode = nbits == 12 ? 4096 : (1 << nbits) - 1;
        }
    };
    // Maps a string's code and the next pixel to the code of the longer string.
    std::map<std::pair<int, int>, int> dict;
    putCode(256);
    int ent = pixels[0];
    // Extends the current string while the table knows it. Pixels 5 5 5 5 give the codes 5, 258,
    // 5, and 258 arrives before the reader has finished that entry: the repeated-string case a
    // decoder must handle.
    for (size_t i = 1; i < pixels.size(); ++i) {
        int c = pixels[i];
        auto it = dict.find({ent, c});
        if (it != dict.end()) {
            ent = it->second;
            continue;
        }
        putCode(ent);
        // When the table is full, strings are still written but no longer added, so codes stay
        // below 4096 and fit 12 bits.
        if (freeEnt < 4096)
            dict[{ent, c}] = freeEnt++;
        ent = c;
    }
    putCode(ent);
    putCode(257);
    // The last code seldom ends on a byte boundary; the remaining bits go out padded with zeros.
    if (nacc > 0)
        data.push_back(uint8_t(acc));
    // Data goes out in sub-blocks of at most 255 bytes, each after its length: 600 bytes become
    // 255, 255 and 90. The zero byte after the loop ends the data.
    for (size_t i = 0; i < data.size(); i += 255) {
        size_t n = std::min<size_t>(255, data.size() - i);
        out.push_back(uint8_t(n));
        out.insert(out.end(), data.begin() + long(i), data.begin() + long(i + n));
    }
    out.push_back(0);
    out.push_back(';');
    return out;
}

}  // namespace

// Our pixels equal giflib's, whatever the block sizes the data comes in.
TEST(GifDecoderTest, MatchesGiflibInEveryBlockSize)
{
    for (const GifCase& c : RealGifs()) {
        std::vector<uint8_t> bytes = MakeGif(c.spec);
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.spec.images[0].height));
        OurDecode whole = FeedGif(bytes, FixedBlocks(32767));
        ExpectMatchesReference(bytes, whole);
        EXPECT_EQ(whole.state, CGifDecoder::Done);
        // One-byte blocks put a break between any two bytes, so header fields, colour entries and
        // codes all get split. `whole` has already been held against giflib, so comparing with it
        // is enough.
        for (auto feed : {FixedBlocks(1), FixedBlocks(7), RandomBlocks(5), RandomBlocks(77)}) {
            OurDecode part = FeedGif(bytes, feed);
            ASSERT_EQ(part.pixels, whole.pixels);
            ASSERT_EQ(part.colors, whole.colors);
            ASSERT_EQ(part.transparent, whole.transparent);
        }
    }
}

TEST(GifDecoderTest, CodesAfterAFullTableAndRepeatedStrings)
{
    // 33127 pixels against 3838 free table entries, so much of the image is coded with a full
    // table.
    const int w = 211, h = 157;
    std::vector<uint8_t> pixels(size_t(w * h));
    uint32_t seed = 7;
    for (size_t i = 0; i < pixels.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        // Long single-colour runs make codes equal to the next free code.
        pixels[i] = (seed >> 28) < 3 ? uint8_t(seed >> 8) : uint8_t(i / 50);
    }
    std::vector<uint8_t> bytes = GifWithoutClears(w, h, pixels);
    GifReference ref = ReferenceDecode(bytes);
    ASSERT_TRUE(ref.ok);
    // Without this check a fault in GifWithoutClears would look like one in the decoder.
    ASSERT_EQ(ref.pixels, pixels);  // the writer is sound
    for (auto feed : {FixedBlocks(32767), FixedBlocks(1), RandomBlocks(3)}) {
        OurDecode ours = FeedGif(bytes, feed);
        ASSERT_EQ(ours.pixels, pixels);
    }
}

TEST(GifDecoderTest, Signatures)
{
    std::vector<uint8_t> good = MakeGif({});
    struct {
        const char* head;
        bool ok;
    } cases[] = {{"GIF89a", true}, {"GIF87a", true}, {"GIF8za", false}, {"GIX89a", false}, {"GIF89!", false}};
    for (auto c : cases) {
        std::vector<uint8_t> bytes = good;
        // Copies six bytes and not the string's terminator, which would overwrite the first byte
        // of the screen width.
        std::memcpy(bytes.data(), c.head, 6);
        OurDecode ours = FeedGif(bytes, FixedBlocks(100));
        EXPECT_EQ(ours.hasImage, c.ok) << c.head;
        EXPECT_EQ(ours.state, c.ok ? CGifDecoder::Done : CGifDecoder::Failed) << c.head;
    }
}

TEST(GifDecoderTest, NoColourTableShowsNothing)
{
    std::vector<uint8_t> bytes = MakeGif({.images = {{.width = 4, .height = 4}}});
    // Clear the global table flag: the table's bytes are then read as blocks
    // to skip, and the image has no colours.
    std::vector<uint8_t> stripped(bytes.begin(), bytes.begin() + 13);
    stripped[10] &= 0x7F;
    // Leaves out the 256 * 3 = 768 bytes of the table too, so the image descriptor follows the
    // 13-byte header directly.
    stripped.insert(stripped.end(), bytes.begin() + 13 + 768, bytes.end());
    OurDecode ours = FeedGif(stripped, FixedBlocks(9));
    EXPECT_FALSE(ours.hasImage);
    EXPECT_EQ(ours.state, CGifDecoder::Failed);
}

TEST(GifDecoderTest, BadCodeSizeStops)
{
    std::vector<uint8_t> bytes = MakeGif({.images = {{.width = 4, .height = 4}}});
    // 13 bytes of signature and screen descriptor, 768 of colour table and 10 of image descriptor
    // come before the code size. The check below confirms that the descriptor starts where this
    // assumes.
    const size_t codeSizeAt = 13 + 768 + 10;
    ASSERT_EQ(bytes[codeSizeAt - 10], ',');
    // MakeGif's own files use 2 to 8, so 1 lies just below the sizes in use.
    for (uint8_t bad : {0, 1, 10, 12, 255}) {
        bytes[codeSizeAt] = bad;
        OurDecode ours = FeedGif(bytes, FixedBlocks(3));
        EXPECT_EQ(ours.state, CGifDecoder::Failed) << int(bad);
        ASSERT_TRUE(ours.hasImage);  // made before the data; rows stay zero
        EXPECT_TRUE(std::all_of(ours.pixels.begin(), ours.pixels.end(), [](uint8_t p) { return p == 0; }));
    }
}

TEST(GifDecoderTest, InterlacedRowsShowCoarseFirst)
{
    // Pattern 1 gives x + y, so rows 0 and 8 differ and a copied row can be told from its
    // neighbours.
    std::vector<uint8_t> bytes = MakeGif({.images = {{.width = 6, .height = 16, .interlace = true, .pattern = 1}}});
    GifReference ref = ReferenceDecode(bytes);
    CTestImageElement element;
    CTestImageDocument doc;
    CGifDecoder dec(&doc, &element, nullptr);
    dec.Begin();
    // Feed byte by byte until the first two rows have been reported.
    size_t pos = 0;
    // The position is tested too, so a decoder that reports too little fails the next check
    // instead of reading past the end.
    while (pos < bytes.size() && doc.repaints.size() < 2) {
        *dec.GetBuffer() = bytes[pos++];
        dec.Process(1);
    }
    ASSERT_EQ(doc.repaints.size(), 2u);
    // Each first-pass row is repeated down to the next one: row 0 stands in for rows 0 to 7 and
    // row 8 for rows 8 to 15.
    EXPECT_EQ(doc.repaints[0].first, 0);
    EXPECT_EQ(doc.repaints[0].count, 8);
    EXPECT_EQ(doc.repaints[1].first, 8);
    EXPECT_EQ(doc.repaints[1].count, 8);
    CDIB* dib = element.m_pImage;
    ASSERT_NE(dib, nullptr);
    for (int y = 0; y < 16; ++y) {
        const int source = y < 8 ? 0 : 8;
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(*dib->PixelAt(x, y), ref.pixels[size_t(source * 6 + x)]) << x << "," << y;
    }
    while (pos < bytes.size()) {
        *dec.GetBuffer() = bytes[pos++];
        dec.Process(1);
    }
    dec.End();
    // The later passes have replaced the copies, so each row now holds its own pixels.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(*dib->PixelAt(x, y), ref.pixels[size_t(y * 6 + x)]);
}

TEST(GifDecoderTest, TransparencyComesFromTheControlBlockNotFromPixels)
{
    // The pattern reaches only 7 + 3 = 10 here, so no pixel has the value 200 and the index can
    // come only from the control block.
    std::vector<uint8_t> bytes = MakeGif({.images = {{.width = 8, .height = 4, .transparent = 200, .pattern = 1}}});
    OurDecode ours = FeedGif(bytes, FixedBlocks(5));
    EXPECT_EQ(ours.transparent, 200);
    // Pixel (0, 0) keeps its own value.
    EXPECT_EQ(ours.pixels[0], 0);
    // A second decode with an element that outlives FeedGif, to show that the index reached the
    // DIB as well.
    CTestImageElement element;
    FeedGif(bytes, FixedBlocks(5), &element);
    EXPECT_EQ(element.m_pImage->GetTransparentIndex(), 200);
}

TEST(GifDecoderTest, DataAfterTheFirstImageIsIgnored)
{
    std::vector<uint8_t> bytes = MakeGif({.images = {{.width = 9, .height = 9}}});
    OurDecode plain = FeedGif(bytes, FixedBlocks(64));
    bytes.pop_back();  // trailer
    // 31 is odd, so 500 steps pass through every byte value, including the ones that start an
    // image, an extension or the trailer.
    for (int i = 0; i < 500; ++i)
        bytes.push_back(uint8_t(i * 31));
    OurDecode more = FeedGif(bytes, FixedBlocks(64));
    EXPECT_EQ(more.pixels, plain.pixels);
    EXPECT_EQ(more.state, CGifDecoder::Done);
}

// Truncated and random files end without a crash (the sanitizers watch);
// rows already done stay, the rest stays zero.
TEST(GifDecoderTest, TruncatedAndRandomFilesEndCleanly)
{
    for (const GifCase& c : RealGifs()) {
        std::vector<uint8_t> bytes = MakeGif(c.spec);
        GifReference ref = ReferenceDecode(bytes);
        // The steps grow with the length: 0, 1, 2, 3, 4, 6, 8, 11. Cuts are dense in the headers
        // and sparse in the pixel data.
        for (size_t len = 0; len < bytes.size(); len += 1 + len / 4) {
            std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(len));
            OurDecode ours = FeedGif(cut, FixedBlocks(13));
            // Interlaced images are left out because a cut one still shows rows copied from an
            // earlier pass, which differ from the reference.
            if (ours.hasImage && !c.spec.images[0].interlace) {
                ASSERT_EQ(ours.pixels.size(), ref.pixels.size());
                // Whole rows decoded so far agree with the reference.
                const int w = ours.width;
                for (int y = 0; y < ours.height; ++y) {
                    // A row of zeros may be undecoded or really zero, so it proves nothing and is
                    // skipped. Any other row must match in full, so a half-decoded row fails.
                    bool zero = std::all_of(ours.pixels.begin() + y * w, ours.pixels.begin() + (y + 1) * w,
                                            [](uint8_t p) { return p == 0; });
                    if (!zero) {
                        ASSERT_TRUE(std::equal(ours.pixels.begin() + y * w, ours.pixels.begin() + (y + 1) * w,
                                               ref.pixels.begin() + y * w));
                    }
                }
            }
        }
    }
    std::mt19937 rng(1234);
    for (int i = 0; i < 300; ++i) {
        // Braced initialisers are evaluated left to right, so the fixed seed gives the same sizes
        // on each run.
        std::vector<uint8_t> bytes = MakeGif(
            {.images = {{.width = 1 + int(rng() % 40), .height = 1 + int(rng() % 40), .interlace = bool(rng() % 2)}}});
        // Damage a few bytes anywhere, or replace the tail with noise.
        const int hits = 1 + int(rng() % 8);
        // Damage starts at byte 13, which keeps the signature and screen descriptor intact and
        // lets the decoder get to the parts behind them.
        for (int k = 0; k < hits; ++k)
            bytes[13 + rng() % (bytes.size() - 13)] = uint8_t(rng());
        if (rng() % 3 == 0)
            for (size_t k = 13 + rng() % (bytes.size() - 13); k < bytes.size(); ++k)
                bytes[k] = uint8_t(rng());
        // The result isn't compared with anything: the decoder only has to come to an end.
        FeedGif(bytes, RandomBlocks(unsigned(i)));
    }
}

TEST(GifDecoderTest, HugeScreenAndImageSizesStopCleanly)
{
    std::vector<uint8_t> bytes = MakeGif({.images = {{.width = 4, .height = 4}}});
    const size_t desc = 13 + 768;
    // Width 65535 and 0.
    for (uint16_t w : {uint16_t(65535), uint16_t(16385), uint16_t(0)}) {
        // The width is the low byte first at offsets 5 and 6 of the descriptor: 16385 becomes
        // 0x01, 0x40. The screen size stays at 4x4.
        std::vector<uint8_t> b = bytes;
        b[desc + 5] = uint8_t(w);
        b[desc + 6] = uint8_t(w >> 8);
        OurDecode ours = FeedGif(b, FixedBlocks(50));
        EXPECT_FALSE(ours.hasImage) << w;
        EXPECT_EQ(ours.state, CGifDecoder::Failed) << w;
    }
}

// Rows are reported through the element chain: opaque images repaint every
// 8 rows, transparent ones every 50, and the last rows always.
TEST(GifDecoderTest, ProgressiveRepaintThresholdsAndChains)
{
    // Each pair is a first row and a row count. An image of 20 rows gives 8, 8 and the remaining
    // 4; one of 3 rows never reaches the threshold and is reported once at its end.
    struct {
        int transparent, height;
        std::vector<std::pair<int, int>> expected;
    } cases[] = {
        {-1, 20, {{0, 8}, {8, 8}, {16, 4}}},
        {4, 120, {{0, 50}, {50, 50}, {100, 20}}},
        {-1, 3, {{0, 3}}},
    };
    for (auto& c : cases) {
        std::vector<uint8_t> bytes =
            MakeGif({.images = {{.width = 5, .height = c.height, .transparent = c.transparent}}});
        CTestImageElement first, second;
        // Only `first` is given to the decoder; `second` gets its image, size and load state
        // through this link.
        first.m_pNextSameImage = &second;
        CTestImageDocument doc;
        OurDecode ours = FeedGif(bytes, FixedBlocks(4000), &first, &doc);
        std::vector<std::pair<int, int>> seen[2];
        for (auto& r : doc.repaints)
            seen[r.element == &first ? 0 : 1].push_back({r.first, r.count});
        EXPECT_EQ(seen[0], c.expected) << c.height;
        EXPECT_EQ(seen[1], c.expected) << c.height;
        // The same pointers, so the chain shares one image and one palette.
        EXPECT_EQ(second.m_pImage, first.m_pImage);
        EXPECT_EQ(second.m_pPalette, first.m_pPalette);
        EXPECT_EQ(second.m_nWidth, 5);
        EXPECT_EQ(second.m_nHeight, c.height);
        EXPECT_EQ(first.m_nLoadState, CImageElement::LoadComplete);
        EXPECT_EQ(second.m_nLoadState, CImageElement::LoadComplete);
        // Size reported once, at the image descriptor.
        EXPECT_EQ(doc.loaded.size(), 1u);
        // `second` is destroyed before `first`, so the link is cut while both still exist.
        first.m_pNextSameImage = nullptr;
    }
}

TEST(ImageDecoderTest, DestructorTellsOnlyTheSameLoad)
{
    for (bool moved : {false, true}) {
        CTestImageElement element;
        element.m_nWidth = 10, element.m_nHeight = 10;
        CTestImageDocument doc;
        {
            std::unique_ptr<CImageDecoder> dec(CreateImageDecoder(&element, &doc, IMAGE_TYPE_GIF));
            ASSERT_NE(dec, nullptr);
            // The load number changes after the decoder was made, so its destructor belongs to an
            // older load and must not report to the document.
            if (moved)
                doc.loadNumber = 2;
        }
        EXPECT_EQ(doc.loaded.size(), moved ? 0u : 1u);
    }
    // An unknown type gives null, not a default decoder.
    EXPECT_EQ(CreateImageDecoder(nullptr, nullptr, 99), nullptr);
}

TEST(ImageDecoderTest, LateBackgroundImageIsDropped)
{
    std::vector<uint8_t> bytes = MakeGif({.images = {{.width = 3, .height = 3}}});
    for (bool finished : {false, true}) {
        // On the heap because the decoder deletes it when the document has finished loading;
        // otherwise it stays with the test.
        auto* element = new CTestImageElement;
        element->m_dwFlags |= CImageElement::PageBackground;
        CTestImageDocument doc;
        doc.finished = finished;
        element->m_pDocument = &doc;
        {
            CGifDecoder dec(&doc, element, nullptr);
            dec.Begin();
            // The whole file goes in as one block, which works because a 3x3 image is little more
            // than its colour table.
            std::memcpy(dec.GetBuffer(), bytes.data(), bytes.size());
            dec.Process(int(bytes.size()));
            dec.End();
        }
        // The decoder's block has ended, so calls from its destructor would be counted too.
        EXPECT_EQ(doc.backgrounds.size(), finished ? 0u : 1u);
        if (!finished)
            delete element;  // when finished the decoder deleted it
    }
}

TEST(ImageDecoderTest, ColourHandlingOnBothDisplays)
{
    std::vector<uint8_t> bytes = MakeGif({.globalColors = 16, .images = {{.width = 30, .height = 10}}});
    GifReference ref = ReferenceDecode(bytes);
    // The palette and the nearest-colour table derived from it are global and must be ready before
    // anything is decoded for a palette display.
    CreateApplicationPalette();
    ComputeNearestColorTable(ApplicationPalette, NearestColorTable);
    const bool old = IsPaletteDisplay();
    for (int mode : {IMAGE_RENDER_SOLID, IMAGE_RENDER_DITHER}) {
        SetImageRenderMode(mode);
        // True colour: own indices and colours in both modes.
        SetPaletteDisplay(false);
        OurDecode tc = FeedGif(bytes, FixedBlocks(9));
        EXPECT_EQ(tc.pixels, ref.pixels);
        // Palette display: every pixel becomes an application palette index.
        SetPaletteDisplay(true);
        CTestImageElement element;
        FeedGif(bytes, FixedBlocks(9), &element);
        CDIB* dib = element.m_pImage;
        ASSERT_NE(dib, nullptr);
        // The DIB's colour table now holds palette indices, not RGB values.
        EXPECT_EQ(dib->GetColorUsage(), DIB_PAL_COLORS);
        EXPECT_FALSE(dib->IsDithering());
        // Only solid mode has one predictable index per pixel: the palette entry nearest to the
        // file's colour.
        if (mode == IMAGE_RENDER_SOLID) {
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 30; ++x) {
                    // The reference has red in the high byte while RGB() puts it in the low one,
                    // so the parts are taken out singly: 0x123456 becomes RGB(0x12, 0x34, 0x56).
                    uint32_t c = ref.colors[ref.pixels[size_t(y * 30 + x)]];
                    UINT want = ApplicationPalette.GetNearestPaletteIndex(RGB(BYTE(c >> 16), BYTE(c >> 8), BYTE(c)));
                    ASSERT_EQ(*dib->PixelAt(x, y), want);
                }
        }
        ASSERT_NE(element.m_pPalette, nullptr);
        EXPECT_EQ(element.m_pPalette->GetEntryCount(), 256);
    }
    // Display kind and render mode are global and would carry over into later tests.
    SetPaletteDisplay(old);
    SetImageRenderMode(IMAGE_RENDER_SOLID);
}
