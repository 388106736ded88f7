// A header field decoded whole, as Reply, Reply to All, Forward, Save As
// and the news window's search read it: 1 MB and 10 MB of encoded words that
// never close ("=?a" over and over, and "=?x?q?a " over and over), and of
// words that do ("=?utf-8?q?caf=C3=A9?= "), next to a plain copy of the same
// bytes, the least any decode does. The tenfold field takes ten times as
// long: the decode is linear in the field's length.
//
// Target: one decode of 10 MB of broken words well under a second.
// Figures (release build, shared 8-core machine): before, each "=?" looked
// for its close to the field's end: "=?a" over 100 KB took 3.7 s, 300 KB
// 33 s, 1 MB 357 s ("=?x?q?a " 1.6 s, 14 s); after, the look stops at the
// next "?" or blank: "=?a" 3.4 ms at 1 MB and 38 ms at 10 MB, "=?x?q?a "
// 27 ms, the closed words 80 ms, a copy of 10 MB 1.8 ms.
//   bench_headerwords [benchmark options]
#include "common/headerwords.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const char* const kPieces[] = {"=?a", "=?x?q?a ", "=?utf-8?q?caf=C3=A9?= "};

std::string Field(int nPiece, size_t nBytes)
{
    std::string field;
    field.reserve(nBytes + 32);
    while (field.size() < nBytes)
        field += kPieces[nPiece];
    return field;
}

// range(0): the piece repeated; range(1): the field's length in MB.
void BM_DecodeHeaderField(benchmark::State& state)
{
    const std::string field = Field(int(state.range(0)), size_t(state.range(1)) << 20);
    size_t nOut = 0;
    for (auto _ : state) {
        const std::string decoded = DecodeHeaderWords(field);
        nOut = decoded.size();
        benchmark::DoNotOptimize(decoded.data());
    }
    state.SetLabel(kPieces[state.range(0)]);
    state.counters["out_MB"] = double(nOut) / (1 << 20);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(field.size()));
}
BENCHMARK(BM_DecodeHeaderField)->ArgsProduct({{0, 1, 2}, {1, 10}})->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same bytes copied into a string of their own.
void BM_CopyField(benchmark::State& state)
{
    const std::string field = Field(0, size_t(state.range(0)) << 20);
    for (auto _ : state) {
        std::string copy(field);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(field.size()));
}
BENCHMARK(BM_CopyField)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
