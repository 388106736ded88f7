#include "flcbuilder.h"
#include "scene/flicplayer.h"
#include "platform/draw/dc_p.h"
#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

using namespace flc;

namespace {

struct FlcFile {
    explicit FlcFile(const std::vector<uint8_t>& bytes)
    {
        path = dir.filePath("anim.flc").toStdString();
        QFile f(QString::fromStdString(path));
        f.open(QIODevice::WriteOnly);
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    }
    QTemporaryDir dir;
    std::string path;
};

std::vector<uint8_t> Pixels(const CFlicPlayer& p)
{
    return std::vector<uint8_t>(p.GetPixels(), p.GetPixels() + size_t(p.m_nWidth) * p.m_nHeight);
}

// A byte-run chunk filling every line of a w-wide frame with `value`.
std::vector<uint8_t> FillRun(int w, int h, uint8_t value)
{
    std::vector<uint8_t> b;
    for (int y = 0; y < h; ++y)
        b.insert(b.end(), {1, uint8_t(w), value});
    return Chunk(15, b);
}

}  // namespace

TEST(FlicPlayerTest, PlaysFramesInOrderAndRestarts)
{
    const int w = 5, h = 3;  // odd width
    std::vector<uint8_t> copy(w * h);
    for (int i = 0; i < w * h; ++i)
        copy[size_t(i)] = uint8_t(i);
    const std::vector<std::vector<uint8_t>> frames = {
        Frame({Colors(0, 16), FillRun(w, h, 1)}), Frame({FillRun(w, h, 2)}), Frame({Chunk(16, copy)}),
        Frame({Chunk(13, {})}),  // ring frame: back to black
    };
    FlcFile file(File(w, h, 3, frames));
    CFlicPlayer player;
    ASSERT_TRUE(player.Open(file.path.c_str()));
    EXPECT_EQ(player.m_nFrames, 3);
    QImage canvas(20, 10, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    CDC dc;
    ASSERT_TRUE(AttachDevice(dc, &canvas));
    player.m_x = 2;
    player.m_y = 1;

    ASSERT_TRUE(player.Restart(&dc));  // rewinds: frame 1 at once
    EXPECT_EQ(Pixels(player), std::vector<uint8_t>(w * h, 1));
    std::vector<std::vector<uint8_t>> seen;
    while (player.m_bPlaying) {
        ASSERT_TRUE(player.DrawNextFrame(&dc));
        seen.push_back(Pixels(player));
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::vector<uint8_t>(w * h, 2));
    EXPECT_EQ(seen[1], copy);
    EXPECT_EQ(seen[2], std::vector<uint8_t>(w * h, 0));  // the black chunk reaches the last column
    EXPECT_TRUE(player.DrawNextFrame(&dc));              // not playing: nothing read
    EXPECT_EQ(Pixels(player), seen[2]);

    // Frame 1 again, then frame 2.
    ASSERT_TRUE(player.Restart(&dc));
    EXPECT_EQ(Pixels(player), std::vector<uint8_t>(w * h, 1));
    ASSERT_TRUE(player.DrawNextFrame(&dc));
    EXPECT_EQ(Pixels(player), std::vector<uint8_t>(w * h, 2));
    dc.Detach();
    // Drawn at (x, y) in the animation's own colours.
    EXPECT_EQ(canvas.pixel(2, 1), qRgb(20, 253, 2));
    EXPECT_EQ(canvas.pixel(6, 3), qRgb(20, 253, 2));
    EXPECT_EQ(canvas.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(7, 1), qRgb(255, 255, 255));
}

TEST(FlicPlayerTest, LineDeltaAndByteRunDetails)
{
    const int w = 8, h = 6;
    // Line delta: line 0 gets a literal pair at column 1; a skip word of -2
    // lines (not counted); line 3 gets last pixel 5 and a repeated pair;
    // the line count of 2 ends the chunk there.
    std::vector<uint8_t> delta;
    Put(delta, 2, 2);
    Put(delta, 1, 2);                                           // line 0: one packet
    delta.insert(delta.end(), {1, 1, 9, 8});                    // skip 1, one word literal
    Put(delta, 0xFFFE, 2);                                      // skip 2 lines
    Put(delta, 0x8005, 2);                                      // last pixel of line 3 = 5
    Put(delta, 1, 2);                                           // one packet
    delta.insert(delta.end(), {2, uint8_t(int8_t(-2)), 4, 6});  // skip 2, pair (4,6) twice
    Put(delta, 1, 2);                                           // never reached: count used up
    delta.insert(delta.end(), {0, 1, 7, 7});
    // Byte run line: count 3 of value 7, then 5 literal bytes.
    std::vector<uint8_t> run;
    for (int y = 0; y < h; ++y)
        run.insert(run.end(), {2, 3, 7, uint8_t(int8_t(-5)), 1, 2, 3, 4, 5});
    FlcFile file(File(w, h, 2, {Frame({Chunk(15, run)}), Frame({Chunk(7, delta)})}));
    CFlicPlayer player;
    ASSERT_TRUE(player.Open(file.path.c_str()));
    ASSERT_TRUE(player.Restart(nullptr));
    const std::vector<uint8_t> line = {7, 7, 7, 1, 2, 3, 4, 5};
    for (int y = 0; y < h; ++y)
        EXPECT_EQ(std::vector<uint8_t>(player.GetPixels() + y * w, player.GetPixels() + (y + 1) * w), line) << y;
    ASSERT_TRUE(player.DrawNextFrame(nullptr));
    auto row = [&](int y) {
        return std::vector<uint8_t>(player.GetPixels() + y * w, player.GetPixels() + (y + 1) * w);
    };
    EXPECT_EQ(row(0), (std::vector<uint8_t>{7, 9, 8, 1, 2, 3, 4, 5}));
    EXPECT_EQ(row(1), line);
    EXPECT_EQ(row(2), line);
    EXPECT_EQ(row(3), (std::vector<uint8_t>{7, 7, 4, 6, 4, 6, 4, 5}));
    EXPECT_EQ(row(4), line);
}

TEST(FlicPlayerTest, DamagedFilesStopCleanly)
{
    {
        CFlicPlayer p;
        EXPECT_FALSE(p.Open("/nonexistent/anim.flc"));
        EXPECT_EQ(p.GetErrorCode(), 3);
        EXPECT_STREQ(CFlicPlayer::GetErrorText(3), "Could not open the flic file or the file does not exist.");
    }
    {
        std::vector<uint8_t> f = File(4, 4, 1, {Frame({Chunk(13, {})})});
        FlcFile shortHeader(std::vector<uint8_t>(f.begin(), f.begin() + 60));
        CFlicPlayer p;
        EXPECT_FALSE(p.Open(shortHeader.path.c_str()));
        EXPECT_EQ(p.GetErrorCode(), 2);
        f[4] = 0x11;
        FlcFile badMagic(f);
        EXPECT_FALSE(p.Open(badMagic.path.c_str()));
        EXPECT_EQ(p.GetErrorCode(), 4);
    }
    const int w = 6, h = 4;
    // Chunk sizes past the frame, colour packets past entry 255, runs and
    // skips past the buffer, a frame larger than the file, a cut frame header.
    std::vector<uint8_t> bigChunk = Chunk(16, std::vector<uint8_t>(w * h, 3));
    bigChunk[0] = 0xFF;
    bigChunk[1] = 0xFF;
    std::vector<uint8_t> colors;
    Put(colors, 3, 2);
    colors.insert(colors.end(), {250, 10});
    for (int i = 0; i < 30; ++i)
        colors.push_back(uint8_t(i));
    colors.insert(colors.end(), {0, 0, 1, 2});
    std::vector<uint8_t> wild;
    Put(wild, 50, 2);
    Put(wild, 3, 2);
    wild.insert(wild.end(), {200, 100, 1, 1, 250, uint8_t(int8_t(-120)), 3, 3, 0, 127});
    Put(wild, 0xC000, 2);
    std::vector<uint8_t> run = {1, 127, 9, uint8_t(int8_t(-100)), 1, 2};
    std::vector<uint8_t> hugeFrame = Frame({Chunk(13, {})});
    hugeFrame[3] = 0x7F;
    const std::vector<std::vector<uint8_t>> frames = {Frame({Chunk(15, run)}), Frame({bigChunk, Chunk(13, {})}),
                                                      Frame({Chunk(4, colors)}), Frame({Chunk(7, wild)}), hugeFrame};
    FlcFile file(File(w, h, 6, frames));
    CFlicPlayer p;
    ASSERT_TRUE(p.Open(file.path.c_str()));
    ASSERT_TRUE(p.Restart(nullptr));
    EXPECT_EQ(p.GetPixels()[0], 9);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(p.DrawNextFrame(nullptr)) << i;
    EXPECT_EQ(p.GetColor(255), RGB(15, 16, 17));
    EXPECT_FALSE(p.DrawNextFrame(nullptr));  // larger than the file
    EXPECT_EQ(p.GetErrorCode(), 6);
    EXPECT_FALSE(p.m_bPlaying);
    // Restart after a failure begins again at frame 1.
    ASSERT_TRUE(p.Restart(nullptr));
    EXPECT_EQ(p.m_nFramesShown, 0);
    EXPECT_TRUE(p.DrawNextFrame(nullptr));  // frame 2, read from its start
}
