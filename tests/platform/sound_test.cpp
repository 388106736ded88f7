#include "platform/system/sound.h"
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Whether a shared object whose path holds name is mapped into this process.
bool IsLoaded(const std::string& name)
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(name) != std::string::npos)
            return true;
    return false;
}

void Put(std::vector<uint8_t>& v, uint32_t x, int n)
{
    for (int i = 0; i < n; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}

void Tag(std::vector<uint8_t>& v, const char* t) { v.insert(v.end(), t, t + 4); }

struct WaveSpec {
    int channels = 1;
    int bits = 8;
    int rate = 11025;
    int format = 1;
    uint32_t samples = 100;     // bytes of sample data
    bool extraChunk = false;    // an odd-sized chunk before "data"
    int64_t dataSizeDelta = 0;  // added to the data chunk's size field
    bool dataFirst = false;
};

std::vector<uint8_t> Wave(const WaveSpec& s)
{
    std::vector<uint8_t> fmt, data, v;
    Tag(fmt, "fmt ");
    Put(fmt, 16, 4);
    Put(fmt, uint32_t(s.format), 2);
    Put(fmt, uint32_t(s.channels), 2);
    Put(fmt, uint32_t(s.rate), 4);
    Put(fmt, uint32_t(s.rate * s.channels * s.bits / 8), 4);
    Put(fmt, uint32_t(s.channels * s.bits / 8), 2);
    Put(fmt, uint32_t(s.bits), 2);
    Tag(data, "data");
    Put(data, uint32_t(int64_t(s.samples) + s.dataSizeDelta), 4);
    for (uint32_t i = 0; i < s.samples; ++i)
        data.push_back(uint8_t(128 + (i % 16) * 4));
    Tag(v, "RIFF");
    Put(v, 0, 4);
    Tag(v, "WAVE");
    if (s.dataFirst)
        v.insert(v.end(), data.begin(), data.end());
    v.insert(v.end(), fmt.begin(), fmt.end());
    if (s.extraChunk) {
        Tag(v, "LIST");
        Put(v, 3, 4);
        v.insert(v.end(), {'a', 'b', 'c', 0});  // padded to even
    }
    if (!s.dataFirst)
        v.insert(v.end(), data.begin(), data.end());
    const uint32_t riff = uint32_t(v.size() - 8);
    std::memcpy(v.data() + 4, &riff, 4);
    return v;
}

}  // namespace

TEST(SoundTest, ParsesPcmWaves)
{
    struct Case {
        WaveSpec spec;
        bool ok;
        size_t samples;
    };
    const std::vector<Case> cases = {
        {{}, true, 100},
        {{.channels = 2, .bits = 16, .rate = 44100, .samples = 402}, true, 400},  // whole blocks only
        {{.extraChunk = true}, true, 100},
        {{.dataSizeDelta = 50}, true, 100},  // cut short: what arrived plays
        {{.format = 2}, false, 0},
        {{.bits = 12}, false, 0},
        {{.channels = 3}, false, 0},
        {{.rate = 0}, false, 0},
        {{.dataFirst = true}, false, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> w = Wave(c.spec);
        CWaveData wave;
        EXPECT_EQ(bool(ParseWave(w.data(), w.size(), wave)), c.ok) << c.spec.format << " " << c.spec.bits;
        EXPECT_EQ(wave.samples.size(), c.samples);
    }
    std::vector<uint8_t> w = Wave({});
    CWaveData wave;
    for (size_t cut : {size_t(0), size_t(4), size_t(11), size_t(30)})
        EXPECT_FALSE(ParseWave(w.data(), cut, wave)) << cut;
    w[0] = 'X';
    EXPECT_FALSE(ParseWave(w.data(), w.size(), wave));
    // A format chunk claiming more than the file holds.
    w = Wave({});
    w[16] = 0xFF;
    w[17] = 0xFF;
    EXPECT_FALSE(ParseWave(w.data(), w.size(), wave));
}

TEST(SoundTest, PlaysAsynchronouslyAndFailsQuietly)
{
    QTemporaryDir dir;
    const std::string good = dir.filePath("ding.wav").toStdString();
    const std::string bad = dir.filePath("bad.wav").toStdString();
    {
        // Three seconds of sound.
        std::vector<uint8_t> w = Wave({.rate = 8000, .samples = 24000});
        QFile f(QString::fromStdString(good));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(w.data()), qint64(w.size()));
        QFile b(QString::fromStdString(bad));
        ASSERT_TRUE(b.open(QIODevice::WriteOnly));
        b.write("not a wave file");
    }
    EXPECT_FALSE(PlaySound(bad.c_str(), nullptr, SND_FILENAME | SND_NODEFAULT));
    EXPECT_FALSE(PlaySound((good + ".missing").c_str(), nullptr, SND_FILENAME | SND_NODEFAULT | SND_ASYNC));
    EXPECT_TRUE(PlaySound(nullptr, nullptr, SND_PURGE));
    EXPECT_FALSE(IsSoundPlaying());
    // Nothing played yet: the sound output and Qt Multimedia are not loaded.
    EXPECT_FALSE(IsLoaded("velnaro-soundout.so"));
    EXPECT_FALSE(IsLoaded("libQt6Multimedia"));
    // Played (or silent without a device); the file may go at once. The
    // first sound loads the output module, found beside the program.
    EXPECT_TRUE(PlaySound(good.c_str(), nullptr, SND_FILENAME | SND_NODEFAULT | SND_ASYNC));
    EXPECT_TRUE(IsLoaded("velnaro-soundout.so"));
    EXPECT_TRUE(IsLoaded("libQt6Multimedia"));
    QFile::remove(QString::fromStdString(good));
    EXPECT_TRUE(PlaySound(nullptr, nullptr, 0));
    EXPECT_FALSE(IsSoundPlaying());
    EXPECT_FALSE(sndPlaySound(bad.c_str(), SND_ASYNC | SND_NODEFAULT));
}
