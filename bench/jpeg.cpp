// Decoding a 2000 x 1500 photo-like JPEG, two pairs of like jobs, each side
// writing a whole picture:
// - quantized to 256 colours in one pass: our incremental decoder (on a
//   palette display then mapped to the application palette) against the
//   library quantizing into a whole picture, and against djpeg;
// - what a true-colour display is given: our decoder (it quantizes, as the
//   picture it makes has a colour table) against the library decoding to
//   RGB into a whole picture, which quantizes nothing.
// Medians of CPU time in ms, three rounds of five interleaved repetitions
// on a shared 8-core machine (load 21-31), baseline / progressive, ours on a
// true-colour display:
//                       ours            library quantizing  library to RGB
//   library's quantizer 86-90 / 102-109  84-90 / 105-109    12.5-14.4 / 31-37
//   our quantizer       25-27 / 42-45    85-90 / 101-111    12.6-13.3 / 33-37
// Ours is 0.29-0.31 (progressive 0.40-0.45) times the library quantizing,
// and 2.0-2.1 (progressive 1.24-1.35) times the library decoding to RGB,
// where it was 6.3-6.9 (2.9-3.3). What is left is the error diffusion the
// picture's 256 colours need: a chain of one table step per pixel and
// component along each row, about as long as the decode itself.
#include "scene/apppalette.h"
#include "scene/dib.h"
#include "scene/imageelement.h"
#include "tests/support/feed.h"
#include "tests/support/jpegencode.h"
#include "scene/jpegdecoder.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <jpeglib.h>

namespace {

const int kWidth = 2000, kHeight = 1500;

// Smooth gradients, soft shapes and sensor-like noise, quality 85.
const std::vector<uint8_t>& TestJpeg(bool progressive)
{
    static std::vector<uint8_t> files[2];
    std::vector<uint8_t>& out = files[progressive];
    if (!out.empty())
        return out;
    uint32_t seed = 1;
    out = EncodeRgbJpeg(kWidth, kHeight, 85, progressive, [&](int y, uint8_t* row) {
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = int((seed >> 27) & 15) - 8;
            const double d = std::hypot(x - 1200.0, y - 600.0);
            int r = int(120 + 90 * std::sin(x / 170.0) + (d < 300 ? 60 : 0));
            int g = int(110 + 80 * std::cos(y / 130.0 + x / 400.0));
            int b = int(60 + 150.0 * y / kHeight + (d < 300 ? -40 : 0));
            row[size_t(x) * 3] = uint8_t(std::clamp(r + noise, 0, 255));
            row[size_t(x) * 3 + 1] = uint8_t(std::clamp(g + noise, 0, 255));
            row[size_t(x) * 3 + 2] = uint8_t(std::clamp(b + noise, 0, 255));
        }
    });
    return out;
}

// Arg 0: baseline or progressive; arg 1: true-colour or palette display.
void OursDecodeQuantize(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = TestJpeg(state.range(0));
    CreateApplicationPalette();
    SetPaletteDisplay(state.range(1));
    for (auto _ : state) {
        CImageElement element;
        CJpegDecoder dec(nullptr, &element, nullptr);
        testfeed::FeedInBlocks(dec, bytes.data(), bytes.size(), bytes.size());
        benchmark::DoNotOptimize(element.m_pImage->GetBits()[0]);
    }
    SetPaletteDisplay(false);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// The library called straight from memory into a new whole picture (zeroed
// memory, as ours is), its rows read in the batches it offers: quantized,
// what djpeg -colors 256 -onepass does, or to RGB.
void LibraryDecode(benchmark::State& state, bool quantize)
{
    const std::vector<uint8_t>& bytes = TestJpeg(state.range(0));
    const size_t stride = quantize ? kWidth : size_t(kWidth) * 3;
    for (auto _ : state) {
        std::unique_ptr<uint8_t, decltype(&std::free)> picture(static_cast<uint8_t*>(std::calloc(stride * kHeight, 1)),
                                                               &std::free);
        jpeg_decompress_struct d;
        jpeg_error_mgr err;
        d.err = jpeg_std_error(&err);
        jpeg_create_decompress(&d);
        jpeg_mem_src(&d, bytes.data(), bytes.size());
        jpeg_read_header(&d, TRUE);
        d.out_color_space = JCS_RGB;
        d.quantize_colors = quantize ? TRUE : FALSE;
        d.two_pass_quantize = FALSE;
        jpeg_start_decompress(&d);
        while (d.output_scanline < d.output_height) {
            JSAMPROW rows[16];
            const int n = std::min(int(d.rec_outbuf_height), 16);
            for (int i = 0; i < n; ++i)
                rows[i] = picture.get() + stride * std::min<size_t>(d.output_scanline + size_t(i), kHeight - 1);
            jpeg_read_scanlines(&d, rows, JDIMENSION(n));
        }
        jpeg_finish_decompress(&d);
        jpeg_destroy_decompress(&d);
        benchmark::DoNotOptimize(picture.get()[stride * kHeight - 1]);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void LibraryDecodeQuantize(benchmark::State& state) { LibraryDecode(state, true); }
void LibraryDecodeRgb(benchmark::State& state) { LibraryDecode(state, false); }

// The djpeg program itself, start to exit, writing to /dev/null.
void DjpegProgram(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = TestJpeg(state.range(0));
    const std::string path = std::string("/tmp/velnaro-bench-") + std::to_string(int(state.range(0))) + ".jpg";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    const std::string cmd = "djpeg -colors 256 -onepass -outfile /dev/null " + path;
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("djpeg failed");
            break;
        }
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

}  // namespace

BENCHMARK(OursDecodeQuantize)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"progressive", "palette"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LibraryDecodeQuantize)->Arg(0)->Arg(1)->ArgName("progressive")->Unit(benchmark::kMillisecond);
BENCHMARK(LibraryDecodeRgb)->Arg(0)->Arg(1)->ArgName("progressive")->Unit(benchmark::kMillisecond);
BENCHMARK(DjpegProgram)->Arg(0)->Arg(1)->ArgName("progressive")->Unit(benchmark::kMillisecond)->UseRealTime();
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
