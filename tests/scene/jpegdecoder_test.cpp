/*
 * Checks CJpegDecoder by feeding it JPEG bytes in blocks of many sizes and comparing the picture
 * it leaves with one from djpeg or from libjpeg itself. Bytes come from fixtures, cjpeg or the
 * in-process encoder; a callback passed to Feed sets the size of each block, and the picture is
 * then read back from the element's m_pImage through ImageRgb. Documents derived from
 * CTestImageDocument watch the repaints, which is how the progressive passes are told apart. The
 * trace sink, palette display and render mode are shared state, so tests that set them put them
 * back.
 */
#include "jpegtestutil.h"
#include "support/jpegencode.h"
#include "scene/apppalette.h"
#include "scene/dibpalette.h"
#include "scene/gifbuilder.h"
#include "scene/imagedecoder.h"
#include "scene/scenetrace.h"
#include "platform/ui/responder.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <functional>
#include <jpeglib.h>

using namespace jpegtest;

namespace {

struct Decoded {
    Rgb rgb;
    int state = -1;
    int lines = 0;
};

// The state has to be read while the decoder lives, but the picture is taken after its
// destruction, so what callers compare is what stays on the element. The element is local too,
// which is why the result carries pixels instead of the image. With no image on the element,
// rgb.ok is false.
Decoded Decode(const std::vector<uint8_t>& bytes, const std::function<int()>& next, IImageDocument* document = nullptr)
{
    CTestImageElement element;
    Decoded out;
    {
        CJpegDecoder dec(document, &element, nullptr);
        Feed(dec, bytes, next);
        out.state = dec.GetState();
    }
    out.rgb = ImageRgb(element.m_pImage);
    return out;
}

// Records trace texts while alive.
struct TraceLog : ITraceSink {
    // The constructor registers this object and the destructor registers null, not an earlier
    // sink. Keep one log alive at a time, and create it before the decoding whose lines are to be
    // counted.
    TraceLog() { RegisterSceneTraceSink(this); }
    ~TraceLog() override { RegisterSceneTraceSink(nullptr); }
    void Trace(const char* t) override { lines.emplace_back(t); }
    std::vector<std::string> lines;
    int Count(const std::string& prefix) const
    {
        // rfind with position 0 can match only at the start of the text, so this is a starts-with
        // test. Counting "JPEG: " therefore leaves out "Progressive JPEG pass 1".
        return int(
            std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
};

}  // namespace

TEST(JpegDecoderTest, PixelsEqualDjpegInEveryBlockSize)
{
    struct Feeder {
        const char* name;
        std::function<int()> next;
    };
    for (const char* file : {"baseline.jpg", "progressive.jpg", "grey.jpg", "greyprogressive.jpg", "restart.jpg",
                             "arithmetic.jpg", "arithmeticprogressive.jpg"}) {
        std::vector<uint8_t> bytes = Fixture(file);
        ASSERT_FALSE(bytes.empty()) << file;
        Rgb ref = Djpeg(bytes);
        ASSERT_TRUE(ref.ok) << "djpeg " << file;
        // The feeders are built anew for each file, so no position in a block sequence carries
        // over. Blocks of 1 byte split every marker and every multi-byte field between two calls,
        // the hardest case for resuming.
        for (const Feeder& f : {Feeder{"whole", FixedBlocks(1 << 20)}, Feeder{"1", FixedBlocks(1)},
                                Feeder{"7", FixedBlocks(7)}, Feeder{"random", RandomBlocks(5)}}) {
            Decoded d = Decode(bytes, f.next);
            SCOPED_TRACE(std::string(file) + " in blocks " + f.name);
            EXPECT_EQ(d.state, CJpegDecoder::Finished);
            ASSERT_TRUE(d.rgb.ok);
            ASSERT_EQ(d.rgb.width, ref.width);
            ASSERT_EQ(d.rgb.height, ref.height);
            // Compared inside EXPECT_TRUE so that a mismatch does not print the pixel vectors.
            EXPECT_TRUE(d.rgb.pixels == ref.pixels);
        }
    }
}

// An arithmetic-coded file larger than the most the buffer grows to for a
// marker segment is held whole and then decoded right.
TEST(JpegDecoderTest, LargeArithmeticFileFedInBlocksEqualsDjpeg)
{
    const int w = 600, h = 400;
    QByteArray ppm = QByteArray("P6\n") + QByteArray::number(w) + " " + QByteArray::number(h) + "\n255\n";
    // Noise hardly compresses, so 600 x 400 x 3 = 720000 random bytes at quality 95 give a big
    // file. The fixed seed makes the input the same on every run.
    std::mt19937 rng(7);
    for (int i = 0; i < w * h * 3; ++i)
        ppm.append(char(rng() & 0xFF));
    QProcess cjpeg;
    cjpeg.start("cjpeg", {"-arithmetic", "-quality", "95"});
    ASSERT_TRUE(cjpeg.waitForStarted());
    cjpeg.write(ppm);
    // cjpeg reads its standard input to the end; with the channel left open it could wait for more
    // data until the timeout below.
    cjpeg.closeWriteChannel();
    ASSERT_TRUE(cjpeg.waitForFinished(60000));
    const QByteArray out = cjpeg.readAllStandardOutput();
    const std::vector<uint8_t> bytes(out.begin(), out.end());
    // Guards the premise of the test: a smaller file would decode without ever needing the larger
    // buffer, and the checks below would prove nothing about it.
    ASSERT_GT(bytes.size(), size_t(CJpegDecoder::MaxBufferSize));  // more than a marker segment may take
    Rgb ref = Djpeg(bytes);
    ASSERT_TRUE(ref.ok);
    Decoded d = Decode(bytes, FixedBlocks(1000));
    EXPECT_EQ(d.state, CJpegDecoder::Finished);
    ASSERT_TRUE(d.rgb.ok);
    EXPECT_TRUE(d.rgb.pixels == ref.pixels);
}

TEST(JpegDecoderTest, GreyImageHasGreyTable)
{
    CTestImageElement element;
    CJpegDecoder dec(nullptr, &element, nullptr);
    Feed(dec, Fixture("grey.jpg"), FixedBlocks(100));
    ASSERT_NE(element.m_pImage, nullptr);
    const RGBQUAD* t = element.m_pImage->GetColorTable();
    // A table that is black throughout would also pass the equality check in the loop, so the
    // entries that are not black are counted as well.
    int grey = 0;
    for (int i = 0; i < 256; ++i) {
        EXPECT_TRUE(t[i].rgbRed == t[i].rgbGreen && t[i].rgbGreen == t[i].rgbBlue) << i;
        grey += t[i].rgbRed != 0;
    }
    EXPECT_GT(grey, 100);
}

TEST(JpegDecoderTest, ProgressiveImageRepaintsPassByPass)
{
    std::vector<uint8_t> bytes = Fixture("progressive.jpg");
    Rgb ref = Djpeg(bytes);
    // Whole-picture snapshots whenever the last row is repainted.
    struct Doc : CTestImageDocument {
        void RepaintImageRows(CImageElement* e, int first, int count) override
        {
            // The base class keeps its own records, such as the loaded list checked below, so its
            // version has to run too.
            CTestImageDocument::RepaintImageRows(e, first, count);
            // Rows are reported in pieces; the piece that reaches the bottom row ends a pass. The
            // pixels are copied at that moment because the next pass paints over the same image.
            if (first + count == e->m_nHeight)
                passes.push_back(ImageRgb(e->m_pImage).pixels);
        }
        std::vector<std::vector<uint8_t>> passes;
    } doc;
    TraceLog trace;
    CTestImageElement element;
    {
        CJpegDecoder dec(&doc, &element, nullptr);
        Feed(dec, bytes, FixedBlocks(64));
        EXPECT_EQ(dec.GetState(), CJpegDecoder::Finished);
    }
    ASSERT_GE(doc.passes.size(), 3u);
    EXPECT_NE(doc.passes.front(), ref.pixels);  // coarse first
    EXPECT_TRUE(doc.passes.back() == ref.pixels);
    // Ties each snapshot to one trace line: a pass traced but not painted to the bottom, or
    // painted without a trace, makes the counts differ.
    EXPECT_EQ(trace.Count("Progressive JPEG pass "), int(doc.passes.size()));
    EXPECT_EQ(trace.lines.front(), "Progressive JPEG pass 1\n");
    // Only the size report lays the page out; the image was made once.
    EXPECT_EQ(doc.loaded.size(), 1u);
    EXPECT_EQ(element.m_nLoadState, CImageElement::LoadComplete);
}

namespace {
// A progressive photo several times the decoder's buffer: noise keeps it big.
std::vector<uint8_t> LargeProgressive()
{
    const int width = 640, height = 480;
    std::mt19937 rng(7);
    // The callback fills one row of 640 x 3 = 1920 bytes per call and draws from rng as it goes,
    // so the noise depends on the order in which rows are asked for.
    return EncodeRgbJpeg(width, height, 95, true, [&](int y, uint8_t* row) {
        for (int x = 0; x < width; ++x) {
            // The cast wraps modulo 256: x = 639 with noise 63 gives 702, stored as 190.
            row[size_t(x) * 3] = uint8_t(x + int(rng() % 64));
            row[size_t(x) * 3 + 1] = uint8_t(y + int(rng() % 64));
            row[size_t(x) * 3 + 2] = uint8_t(x + y + int(rng() % 64));
        }
    });
}

// Counts whole-picture repaints and which rows were ever repainted.
struct PassDoc : CTestImageDocument {
    void RepaintImageRows(CImageElement* e, int first, int count) override
    {
        CTestImageDocument::RepaintImageRows(e, first, count);
        // The height is known only from the element, so the flags are sized at the first repaint.
        // This must come before the fill, which would otherwise write past the end of an empty
        // vector.
        if (rows.size() < size_t(e->m_nHeight))
            rows.resize(size_t(e->m_nHeight));
        std::fill(rows.begin() + first, rows.begin() + first + count, true);
        if (first + count == e->m_nHeight)
            ++passes;
    }
    int passes = 0;
    std::vector<bool> rows;
};
}  // namespace

TEST(JpegDecoderTest, ProgressivePassesAreShownOnlyWhileDataIsStillArriving)
{
    std::vector<uint8_t> bytes = LargeProgressive();
    // Even the file held whole must need several refills of the buffer, or the single pass
    // expected for it would be no finding.
    ASSERT_GT(bytes.size(), size_t(4 * CJpegDecoder::BufferSize));
    Rgb ref = Djpeg(bytes);
    ASSERT_TRUE(ref.ok);
    struct Case {
        const char* name;
        std::function<int()> next;
        size_t cut;  // bytes fed; 0 for all
        bool manyPasses;
    };
    const Case cases[] = {
        // A file held whole fills every buffer offered: one pass, the last.
        {"whole", FixedBlocks(1 << 20), 0, false},
        // Short blocks: the feeder has no more at hand, the picture sharpens.
        {"short blocks", FixedBlocks(4000), 0, true},
        {"random", RandomUpTo(11, 40000), 0, true},
        // Held whole but cut short: the end shows every row received.
        {"whole, cut", FixedBlocks(1 << 20), bytes.size() * 2 / 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A cut of 0 stands for the full length. For a file of 300000 bytes the last case feeds
        // the first 200000.
        std::vector<uint8_t> fed(bytes.begin(), bytes.begin() + long(c.cut ? c.cut : bytes.size()));
        PassDoc doc;
        CTestImageElement element;
        {
            CJpegDecoder dec(&doc, &element, nullptr);
            Feed(dec, fed, c.next);
            // Compares two truth values: the decoder must be finished for a full file and must not
            // be for a cut one.
            EXPECT_EQ(dec.GetState() == CJpegDecoder::Finished, c.cut == 0);
        }
        // The cut file has no expected number of passes; it is held only to the row checks below.
        if (c.manyPasses) {
            EXPECT_GE(doc.passes, 3);
        } else if (!c.cut) {
            EXPECT_EQ(doc.passes, 1);
        }
        Rgb got = ImageRgb(element.m_pImage);
        ASSERT_TRUE(got.ok);
        ASSERT_EQ(doc.rows.size(), size_t(ref.height));
        // Every row must have been repainted at least once, also for the cut file, whose pixels
        // cannot be compared with the full picture.
        EXPECT_EQ(std::count(doc.rows.begin(), doc.rows.end(), true), ref.height);
        if (!c.cut) {
            EXPECT_TRUE(got.pixels == ref.pixels);
        }
    }
}

namespace {
// What the library's own one-pass quantizer makes of each scan of a file:
// the picture of every output pass, each taken as soon as its scan is read
// whole (before the next scan's header, which would change the smoothing).
std::vector<Rgb> LibraryQuantizedPasses(const std::vector<uint8_t>& bytes)
{
    std::vector<Rgb> passes;
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    // The standard handler ends the process on a fatal error, so this helper must be given only
    // files that decode.
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d, TRUE);
    // These fields go between reading the header, which sets the defaults, and starting
    // decompression, which acts on them.
    d.quantize_colors = TRUE;
    d.two_pass_quantize = FALSE;
    // A grey file keeps its single component and so gets a colormap with one row; others are
    // turned into RGB and get three.
    if (d.jpeg_color_space != JCS_GRAYSCALE)
        d.out_color_space = JCS_RGB;
    d.buffered_image = TRUE;
    jpeg_start_decompress(&d);
    // With quantizing on, each pixel is one colormap index, so a row takes output_width bytes, not
    // three times that.
    std::vector<uint8_t> row(d.output_width);
    for (int shown = 0;;) {
        int r;
        do
            r = jpeg_consume_input(&d);
        while (r != JPEG_SCAN_COMPLETED && r != JPEG_REACHED_EOI);
        const int scan = d.input_scan_number;
        // Scan numbers start at 1, so 0 means none shown yet. With three scans, the wait after the
        // third ends at the end of the image with the number still 3, and the loop stops.
        if (scan == shown)
            break;  // the end of the image after the last scan
        shown = scan;
        jpeg_start_output(&d, scan);
        Rgb pass;
        pass.ok = true;
        pass.width = int(d.output_width);
        pass.height = int(d.output_height);
        while (d.output_scanline < d.output_height) {
            JSAMPROW p = row.data();
            jpeg_read_scanlines(&d, &p, 1);
            // Indices are expanded to three bytes a pixel to match the layout of ImageRgb. For
            // grey, row 0 of the colormap is used for all three.
            for (uint8_t index : row)
                for (int c = 0; c < 3; ++c)
                    pass.pixels.push_back(d.colormap[d.out_color_components < 2 ? 0 : c][index]);
        }
        // This call reads on to the next scan's header or the end of the image, so the rows have
        // to be taken before it.
        jpeg_finish_output(&d);
        passes.push_back(std::move(pass));
    }
    jpeg_destroy_decompress(&d);
    return passes;
}
}  // namespace

// Every pass our decoder shows is the picture the library's own one-pass
// quantizer makes of the same scans, whatever the width (the error
// diffusion turns at each end of a row) and for grey pictures: the data
// comes scan by scan, each block ending where the next scan's header starts.
TEST(JpegDecoderTest, EveryPassEqualsTheLibrarysOwnQuantizer)
{
    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {{"progressive.jpg", Fixture("progressive.jpg")},
                               {"greyprogressive.jpg", Fixture("greyprogressive.jpg")}};
    // The widths cover rows of one pixel, odd and even lengths, and 17, one more than two blocks
    // of 8. The height of 23 leaves the last row of blocks partly filled.
    for (int width : {1, 2, 3, 17, 333}) {
        std::mt19937 rng(static_cast<unsigned>(width));
        const int height = 23;
        cases.push_back(
            {"width " + std::to_string(width), EncodeRgbJpeg(width, height, 90, true, [&](int y, uint8_t* row) {
                 for (int x = 0; x < width; ++x)
                     for (int c = 0; c < 3; ++c)
                         row[x * 3 + c] = uint8_t(x * 7 + y * 5 * c + int(rng() % 48));
             })});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        const std::vector<Rgb> ref = LibraryQuantizedPasses(c.bytes);
        ASSERT_GE(ref.size(), 3u);
        // Where each scan after the first starts, then the end.
        std::vector<size_t> ends;
        // FirstMarker gives the position just after the marker's two bytes, so the first scan's
        // own marker is not found again. Inside coded data a 0xFF byte is followed by a stuffed
        // zero, so the pair does not turn up there by chance.
        for (size_t i = FirstMarker(c.bytes, 0xDA); i + 1 < c.bytes.size(); ++i)
            if (c.bytes[i] == 0xFF && c.bytes[i + 1] == 0xDA)
                ends.push_back(i);
        ends.push_back(c.bytes.size());
        struct Doc : CTestImageDocument {
            void RepaintImageRows(CImageElement* e, int first, int count) override
            {
                CTestImageDocument::RepaintImageRows(e, first, count);
                if (first + count == e->m_nHeight)
                    passes.push_back(ImageRgb(e->m_pImage));
            }
            std::vector<Rgb> passes;
        } doc;
        CTestImageElement element;
        size_t fed = 0, end = 0;
        {
            CJpegDecoder dec(&doc, &element, nullptr);
            // Keeps its own count of bytes fed, so each value returned is capped by the buffer
            // space as well as by the next boundary. With boundaries 500 and 900 and 450 bytes
            // fed, it returns 50, then moves to the next boundary and returns 400 if there is
            // room.
            Feed(dec, c.bytes, [&] {
                while (ends[end] <= fed)
                    ++end;
                const int n = int(std::min<size_t>(ends[end] - fed, size_t(dec.GetBufferSpace())));
                fed += size_t(n);
                return n;
            });
            EXPECT_EQ(dec.GetState(), CJpegDecoder::Finished);
        }
        // Equal counts mean that no scan was skipped and none shown twice; only then does
        // comparing pass by pass make sense.
        ASSERT_EQ(doc.passes.size(), ref.size());
        for (size_t i = 0; i < ref.size(); ++i) {
            EXPECT_EQ(doc.passes[i].width, ref[i].width);
            EXPECT_TRUE(doc.passes[i].pixels == ref[i].pixels) << "pass " << i + 1;
        }
    }
}

TEST(JpegDecoderTest, BaselineRowsAreReportedInBatches)
{
    CTestImageDocument doc;
    CTestImageElement element;
    {
        CJpegDecoder dec(&doc, &element, nullptr);
        Feed(dec, Fixture("baseline.jpg"), FixedBlocks(1 << 20));
    }
    // 61 rows: seven batches of 8, then the last 5 at once.
    ASSERT_EQ(doc.repaints.size(), 8u);
    EXPECT_EQ(doc.repaints[0].first, 0);
    EXPECT_EQ(doc.repaints[0].count, 8);
    // 56 + 5 = 61, so the last batch ends exactly at the bottom row, the condition by which the
    // documents in the other tests recognise the end of a pass.
    EXPECT_EQ(doc.repaints.back().first, 56);
    EXPECT_EQ(doc.repaints.back().count, 5);
}

TEST(JpegDecoderTest, SkipLargerThanHeldDataAndMarkerLargerThanBuffer)
{
    std::vector<uint8_t> plain = Fixture("baseline.jpg");
    Rgb ref = Djpeg(plain);
    // An APP1 segment of 60000 bytes is skipped by the library, mostly
    // before its bytes have arrived.
    std::vector<uint8_t> app(60000, 0x5A);
    std::vector<uint8_t> withApp = WithSegment(plain, 0xE1, app);
    // One DHT segment of 40802 bytes (150 definitions of an unused table)
    // must be held whole: the buffer grows.
    std::vector<uint8_t> dht;
    // Each definition takes 1 + 16 + 255 = 272 bytes; 150 of them make 40800, and the segment's
    // length field adds 2.
    for (int i = 0; i < 150; ++i) {
        // The high half, 1, selects the AC tables and the low half, 3, the table slot.
        dht.push_back(0x13);
        // The sixteen counts give 255 codes of 8 bits and none of another length. The 256th code,
        // all ones, is not allowed in a JPEG table, so 255 is the most that fits.
        for (int len = 1; len <= 16; ++len)
            dht.push_back(len == 8 ? 255 : 0);
        for (int s = 0; s < 255; ++s)
            dht.push_back(uint8_t(s));
    }
    std::vector<uint8_t> withDht = WithSegment(plain, 0xC4, dht);
    for (const auto* bytes : {&withApp, &withDht}) {
        for (auto next : {FixedBlocks(1 << 20), FixedBlocks(7000), RandomUpTo(9, 2000)}) {
            Decoded d = Decode(*bytes, next);
            EXPECT_EQ(d.state, CJpegDecoder::Finished);
            EXPECT_TRUE(d.rgb.pixels == ref.pixels);
        }
    }
    // In single bytes, the skip has to be carried over tens of thousands of calls.
    Decoded d = Decode(withApp, FixedBlocks(1));
    EXPECT_TRUE(d.rgb.pixels == ref.pixels);
}

TEST(JpegDecoderTest, TooWideImageIsRefusedAtTheHeader)
{
    for (int width : {8193, 8192}) {
        std::vector<uint8_t> bytes = Fixture("baseline.jpg");
        const size_t sof = FirstMarker(bytes, 0xC0);
        ASSERT_NE(sof, 0u);
        // Counted from just after the marker, the frame header has the length (2 bytes), precision
        // (1) and height (2), so the width sits at 5 and 6, high byte first. 8193 is stored as 32
        // and 1, 8192 as 32 and 0.
        bytes[sof + 5] = uint8_t(width >> 8);
        bytes[sof + 6] = uint8_t(width);
        CTestImageDocument doc;
        CTestImageElement element;
        TraceLog trace;
        CJpegDecoder dec(&doc, &element, nullptr);
        Feed(dec, bytes, FixedBlocks(1 << 20));
        // A refused file also ends as Finished, so the state does not tell success from refusal;
        // the image, the loaded list and the trace do.
        EXPECT_EQ(dec.GetState(), CJpegDecoder::Finished);
        if (width > CJpegDecoder::RowBufferSize) {
            EXPECT_EQ(element.m_pImage, nullptr);
            EXPECT_TRUE(doc.loaded.empty());
            EXPECT_EQ(trace.Count("JPEG: "), 1);
        } else {
            // The data is short for that width; the library fills in.
            ASSERT_NE(element.m_pImage, nullptr);
            EXPECT_EQ(element.m_pImage->GetWidth(), 8192);
        }
    }
}

TEST(JpegDecoderTest, DamageStopsSilentlyAndKeepsTheRowsShown)
{
    // Created before any decoding so that it covers every block below; the last line of the test
    // checks that no question was ever put to the user.
    CModalResponder responder;
    std::vector<uint8_t> base = Fixture("baseline.jpg");
    Rgb ref = Djpeg(base);
    const size_t rowBytes = size_t(ref.width) * 3;
    {
        // Cut short: the rows read so far stay.
        std::vector<uint8_t> cut(base.begin(), base.begin() + long(base.size() / 2));
        CTestImageElement element;
        CJpegDecoder dec(nullptr, &element, nullptr);
        Feed(dec, cut, FixedBlocks(1));
        EXPECT_NE(dec.GetState(), CJpegDecoder::Finished);
        Rgb got = ImageRgb(element.m_pImage);
        ASSERT_TRUE(got.ok);
        // Only the first 8 rows are compared, since how much further half the file reaches is left
        // open.
        EXPECT_TRUE(std::equal(got.pixels.begin(), got.pixels.begin() + long(8 * rowBytes), ref.pixels.begin()));
        // The decoder is still alive here, so the load must be complete without waiting for its
        // destructor.
        EXPECT_EQ(element.m_nLoadState, CImageElement::LoadComplete);
    }
    {
        // A library error in a later scan: the first passes stay, decoding
        // ends with a trace line only.
        std::vector<uint8_t> prog = Fixture("progressive.jpg");
        const size_t sos = LastMarker(prog, 0xDA);
        const int comps = prog[sos + 2];
        // After the length (2 bytes) and the count come two bytes per component, then the start
        // and end of the band, then this byte: with one component it is at offset 7. 0xEE sets
        // both halves to 14, which the library rejects, since a refining scan must go down by
        // exactly one bit.
        prog[sos + 3 + 2 * size_t(comps) + 2] = 0xEE;  // Ah/Al
        TraceLog trace;
        CTestImageDocument doc;
        CTestImageElement element;
        CJpegDecoder dec(&doc, &element, nullptr);
        Feed(dec, prog, FixedBlocks(64));
        EXPECT_EQ(dec.GetState(), CJpegDecoder::Finished);
        ASSERT_NE(element.m_pImage, nullptr);
        EXPECT_FALSE(doc.repaints.empty());
        EXPECT_GE(trace.Count("JPEG: "), 1);
    }
    {
        // Not a JPEG at all.
        TraceLog trace;
        Decoded d = Decode(std::vector<uint8_t>(500, 'x'), FixedBlocks(33));
        EXPECT_EQ(d.state, CJpegDecoder::Finished);
        EXPECT_FALSE(d.rgb.ok);
        EXPECT_EQ(trace.Count("JPEG: "), 1);
    }
    {
        // Random damage anywhere, in random blocks: never more than a
        // partial picture.
        std::mt19937 rng(3);
        for (const char* file : {"baseline.jpg", "progressive.jpg", "restart.jpg"}) {
            std::vector<uint8_t> good = Fixture(file);
            for (int i = 0; i < 30; ++i) {
                std::vector<uint8_t> bad = good;
                // Changes 1 to 5 bytes. Every third round also cuts the file at a random length,
                // which may be 0. The result is not compared: decoding has to come back, and
                // without asking anything.
                for (int k = 0; k < 1 + i % 5; ++k)
                    bad[rng() % bad.size()] = uint8_t(rng());
                if (i % 3 == 0)
                    bad.resize(rng() % bad.size());
                Decode(bad, RandomBlocks(unsigned(i)));
            }
        }
    }
    EXPECT_TRUE(responder.Asked().empty());
}

TEST(JpegDecoderTest, QuantizedToTheApplicationPaletteOnAPaletteDisplay)
{
    std::vector<uint8_t> bytes = Fixture("baseline.jpg");
    Rgb ref = Djpeg(bytes);
    // The palette has to exist before the nearest-color table is computed from it, and both are in
    // place before a decoder is created.
    CreateApplicationPalette();
    ComputeNearestColorTable(ApplicationPalette, NearestColorTable);
    SetPaletteDisplay(true);
    for (int mode : {IMAGE_RENDER_SOLID, IMAGE_RENDER_DITHER}) {
        SetImageRenderMode(mode);
        CTestImageElement element;
        {
            std::unique_ptr<CImageDecoder> dec(CreateImageDecoder(&element, nullptr, IMAGE_TYPE_JPEG));
            // The decoder comes from the factory here, so the cast confirms that the JPEG type
            // yields this class.
            ASSERT_NE(dynamic_cast<CJpegDecoder*>(dec.get()), nullptr);
            Feed(*dec, bytes, FixedBlocks(500));
        }
        CDIB* dib = element.m_pImage;
        ASSERT_NE(dib, nullptr);
        EXPECT_EQ(dib->GetColorUsage(), DIB_PAL_COLORS);
        EXPECT_FALSE(dib->IsDithering());
        // Only the solid mode can be checked pixel by pixel: dithering spreads the error to
        // neighbours, so a pixel need not hold the entry nearest to its own color.
        if (mode == IMAGE_RENDER_SOLID) {
            for (int y = 0; y < ref.height; ++y)
                for (int x = 0; x < ref.width; ++x) {
                    const uint8_t* p = &ref.pixels[size_t(y * ref.width + x) * 3];
                    ASSERT_EQ(*dib->PixelAt(x, y), ApplicationPalette.GetNearestPaletteIndex(RGB(p[0], p[1], p[2])));
                }
        }
    }
    // Both settings outlast this test, so they are put back for the tests that run after it.
    SetPaletteDisplay(false);
    SetImageRenderMode(IMAGE_RENDER_SOLID);
}
