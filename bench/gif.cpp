// Decoding a 2000 x 2000 GIF: our incremental decoder against giflib on the
// same bytes.
#include "scene/dib.h"
#include "scene/gifdecoder.h"
#include "scene/imageelement.h"
#include "tests/support/feed.h"
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <cstring>
#include <vector>

namespace {

// A photo-like picture: smooth areas with noise, so the codes come in all
// lengths and the table is cleared many times.
const std::vector<uint8_t>& TestGif(bool interlace)
{
    static std::vector<uint8_t> files[2];
    // One slot for each layout, indexed by the flag. A filled slot is returned as it is, so each
    // picture is encoded once and both decoders read the same bytes.
    std::vector<uint8_t>& out = files[interlace];
    if (!out.empty())
        return out;
    const int w = 2000, h = 2000;
    int err = 0;
    // giflib keeps the vector's address as UserData and hands it back to the callback, which
    // appends each chunk. Returning n reports the whole chunk as written.
    GifFileType* gif = EGifOpen(
        &out,
        [](GifFileType* g, const GifByteType* data, int n) {
            auto* v = static_cast<std::vector<uint8_t>*>(g->UserData);
            v->insert(v->end(), data, data + n);
            return n;
        },
        &err);
    GifColorType colors[256];
    for (int i = 0; i < 256; ++i)
        colors[i] = GifColorType{GifByteType(i), GifByteType(255 - i), GifByteType(i * 7)};
    ColorMapObject* map = GifMakeMapObject(256, colors);
    EGifPutScreenDesc(gif, w, h, 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, w, h, interlace, nullptr);
    std::vector<GifPixelType> row(w);
    uint32_t seed = 1;
    // All rows are made before any is written, since the interlaced file needs them out of order.
    std::vector<std::vector<GifPixelType>> rows(h, std::vector<GifPixelType>(w));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            // Blocks of 16 x 16 share a base value, and two high bits of the generator disturb it:
            // at x = 100, y = 50 the base is 6 + 3 = 9, and the noise of 0 to 3 makes it 8 to 11.
            rows[y][x] = GifPixelType(((x / 16 + y / 16) & 0xFF) ^ ((seed >> 29) & 3));
        }
    if (interlace) {
        // EGifPutLine takes rows in file order, so the four passes are walked here: 0, 8, 16...,
        // then 4, 12..., then 2, 6..., then 1, 3..., which is 250 + 250 + 500 + 1000 = 2000 rows.
        const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int p = 0; p < 4; ++p)
            for (int y = start[p]; y < h; y += step[p])
                EGifPutLine(gif, rows[y].data(), w);
    } else {
        for (int y = 0; y < h; ++y)
            EGifPutLine(gif, rows[y].data(), w);
    }
    EGifCloseFile(gif, &err);
    GifFreeMapObject(map);
    return out;
}

void OursDecode(benchmark::State& state)
{
    // Fetched before the timed loop, so the encoding is not measured.
    const std::vector<uint8_t>& bytes = TestGif(state.range(0));
    for (auto _ : state) {
        CImageElement element;
        CGifDecoder dec(nullptr, &element, nullptr);
        testfeed::FeedInBlocks(dec, bytes.data(), bytes.size(), bytes.size());
        benchmark::DoNotOptimize(element.m_pImage->GetBits()[0]);
    }
    // The rate counts compressed bytes, not pixels.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void GiflibDecode(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = TestGif(state.range(0));
    struct Reader {
        const std::vector<uint8_t>* v;
        size_t pos;
    };
    for (auto _ : state) {
        // A new reader each time starts again at the first byte.
        Reader r{&bytes, 0};
        int err = 0;
        GifFileType* gif = DGifOpen(
            &r,
            [](GifFileType* g, GifByteType* buf, int n) {
                auto* rd = static_cast<Reader*>(g->UserData);
                // Clamped to what is left, so the copy never runs past the vector; at the end it
                // returns 0.
                int take = int(std::min<size_t>(size_t(n), rd->v->size() - rd->pos));
                std::memcpy(buf, rd->v->data() + rd->pos, size_t(take));
                rd->pos += size_t(take);
                return take;
            },
            &err);
        DGifSlurp(gif);
        benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits[0]);
        DGifCloseFile(gif, &err);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

}  // namespace

BENCHMARK(OursDecode)->Arg(0)->Arg(1)->ArgName("interlaced")->Unit(benchmark::kMillisecond);
BENCHMARK(GiflibDecode)->Arg(0)->Arg(1)->ArgName("interlaced")->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
