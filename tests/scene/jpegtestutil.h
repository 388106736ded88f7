// Helpers of the JPEG decoder tests: fixtures, djpeg as the reference, and
// feeding a decoder in blocks.
#pragma once
#include "support/feed.h"
#include "scene/dib.h"
#include "scene/imageelement.h"
#include "scene/jpegdecoder.h"
#include "support/paths.h"
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace jpegtest {

inline std::vector<uint8_t> Fixture(const char* name)
{
    QFile f(QString::fromStdString(testpaths::SourceDir() + "/tests/scene/data/jpeg/" + name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray a = f.readAll();
    return std::vector<uint8_t>(a.begin(), a.end());
}

// A decoded picture as RGB triples, rows from the top.
struct Rgb {
    bool ok = false;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

// djpeg with the decoder's own quantization: 256 colours in one pass.
inline Rgb Djpeg(const std::vector<uint8_t>& jpeg)
{
    Rgb out;
    QProcess p;
    p.start("djpeg", {"-colors", "256", "-onepass", "-pnm"});
    if (!p.waitForStarted())
        return out;
    p.write(reinterpret_cast<const char*>(jpeg.data()), qint64(jpeg.size()));
    p.closeWriteChannel();
    p.waitForFinished(60000);
    QByteArray a = p.readAllStandardOutput();
    // "P5"/"P6", width, height, maxval, one white-space byte, then samples.
    int fields[3] = {};
    int pos = 2, field = 0;
    const bool grey = a.startsWith("P5");
    if (!grey && !a.startsWith("P6"))
        return out;
    while (field < 3 && pos < a.size()) {
        while (pos < a.size() && std::isspace(static_cast<unsigned char>(a[pos])))
            ++pos;
        int v = 0;
        while (pos < a.size() && std::isdigit(static_cast<unsigned char>(a[pos])))
            v = v * 10 + (a[pos++] - '0');
        fields[field++] = v;
    }
    ++pos;
    out.width = fields[0];
    out.height = fields[1];
    const size_t n = size_t(out.width) * size_t(out.height);
    if (size_t(a.size() - pos) < n * (grey ? 1 : 3))
        return out;
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            out.pixels.push_back(uint8_t(a[pos + int(grey ? i : i * 3 + size_t(c))]));
    out.ok = true;
    return out;
}

inline Rgb ImageRgb(const CDIB* dib)
{
    Rgb out;
    if (!dib)
        return out;
    out.ok = true;
    out.width = dib->GetWidth();
    out.height = dib->GetHeight();
    const RGBQUAD* table = dib->GetColorTable();
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const RGBQUAD& q = table[*dib->PixelAt(x, y)];
            out.pixels.insert(out.pixels.end(), {q.rgbRed, q.rgbGreen, q.rgbBlue});
        }
    return out;
}

inline std::function<int()> RandomUpTo(unsigned seed, int most)
{
    auto rng = std::make_shared<std::mt19937>(seed);
    return [rng, most] { return int((*rng)() % unsigned(most)) + 1; };
}

// Feeds the whole file in blocks whose sizes `next` chooses, then ends.
inline void Feed(CParser& dec, const std::vector<uint8_t>& bytes, const std::function<int()>& next)
{
    testfeed::FeedInBlocks(dec, bytes.data(), bytes.size(), next);
}

// A marker segment put right after the SOI marker.
inline std::vector<uint8_t> WithSegment(std::vector<uint8_t> jpeg, uint8_t marker, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> seg = {0xFF, marker, uint8_t((body.size() + 2) >> 8), uint8_t(body.size() + 2)};
    seg.insert(seg.end(), body.begin(), body.end());
    jpeg.insert(jpeg.begin() + 2, seg.begin(), seg.end());
    return jpeg;
}

// Offset of the first byte after the last marker `code` (its length field).
inline size_t LastMarker(const std::vector<uint8_t>& jpeg, uint8_t code)
{
    size_t at = 0;
    for (size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == code)
            at = i + 2;
    return at;
}

inline size_t FirstMarker(const std::vector<uint8_t>& jpeg, uint8_t code)
{
    for (size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == code)
            return i + 2;
    return 0;
}

}  // namespace jpegtest
