// CSharedString::Find (rolling hash, every hash match confirmed) on a large
// page-like text, next to std::string_view::find on the same bytes.
#include "common/sharedstring.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <string_view>

namespace {

constexpr size_t kHaystackSize = 1 << 20;

// Lower-case words and tags, so short patterns have many partial matches;
// the pattern itself sits at the very end.
const std::string& Haystack(const std::string& pattern)
{
    static std::string text;
    static std::string last;
    if (last != pattern) {
        std::mt19937 rng(1234);
        const char* pieces[] = {"<a href=", "</p>", " the ", "<td>", "script", "\xE9t\xE9 ", "e", "  "};
        text.clear();
        while (text.size() < kHaystackSize)
            text += pieces[rng() % std::size(pieces)];
        text.resize(kHaystackSize - pattern.size());
        text += pattern;
        last = pattern;
    }
    return text;
}

std::string Pattern(int64_t length)
{
    std::string p = "</scrip";
    while (p.size() < size_t(length))
        p += "t</scrip";
    p.resize(size_t(length) - 1);
    return p + "X";
}

void BM_SharedStringFind(benchmark::State& state)
{
    SetStringFindVerify(1);
    std::string pattern = Pattern(state.range(0));
    CSharedString haystack(Haystack(pattern).c_str());
    CSharedString needle(pattern.c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(haystack.Find(needle, 0));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kHaystackSize));
}

void BM_StringViewFind(benchmark::State& state)
{
    std::string pattern = Pattern(state.range(0));
    const std::string& text = Haystack(pattern);
    std::string_view haystack(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(haystack.find(pattern, 0));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kHaystackSize));
}

BENCHMARK(BM_SharedStringFind)->Arg(4)->Arg(16)->Arg(64);
BENCHMARK(BM_StringViewFind)->Arg(4)->Arg(16)->Arg(64);

}  // namespace

BENCHMARK_MAIN();
