// 100 MB of base64 and of uuencoded text decoded line by line as the article
// converter feeds the decoders, next to coreutils' base64 -d and sharutils'
// uudecode decoding the same files (their process start included).
//   bench_newsdecode [benchmark options]
#include "bench/leftovers.h"
#include "news/decoders.h"

#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Measures four decoders on one shared input, each rated by the kDataSize bytes that come out, not
// by the longer encoded text. TheFiles makes the input at its first call: random bytes, encoded by
// outside tools, kept both as files for the command-line decoders and as lines in memory for the
// classes. The class benchmarks go through DecodeAll, the tool benchmarks through RunTool. If the
// input could not be made, ok stays false and they report an error instead of a time.
constexpr size_t kDataSize = 100u * 1000 * 1000;

// The encoded files live in dir and go with it when the object is destroyed, so the tool
// benchmarks need this object alive. ok turns true only when both encoders have ended with exit
// code 0.
struct Files {
    QTemporaryDir dir;
    std::vector<std::string> base64Lines;
    std::vector<std::string> uuLines;
    bool ok = false;

    std::string Path(const char* pszName) const { return (dir.path() + "/" + pszName).toStdString(); }

    static std::vector<std::string> ReadLines(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::vector<std::string> lines;
        // getline drops the newline and erases its string before filling it, so line can be moved
        // from in each round and used again.
        for (std::string line; std::getline(in, line);)
            lines.push_back(std::move(line));
        return lines;
    }

    Files()
    {
        {
            // The fixed seed gives the same bytes in every run.
            std::mt19937_64 gen(1);
            // The enclosing block closes this stream, so the data file is complete before the
            // encoders open it.
            std::ofstream out(Path("data"), std::ios::binary);
            std::string block(1 << 20, '\0');
            for (size_t done = 0; done < kDataSize; done += block.size()) {
                for (size_t i = 0; i < block.size(); i += 8) {
                    const uint64_t v = gen();
                    // The block size is a multiple of 8, so the last copy ends exactly at its end.
                    std::memcpy(&block[i], &v, 8);
                }
                // 100,000,000 bytes are 95 full blocks of 1,048,576 and a rest, so the 96th write
                // is cut to 385,280 bytes.
                out.write(block.data(), std::streamsize(std::min(block.size(), kDataSize - done)));
            }
        }
        QProcess b64;
        b64.setStandardOutputFile(QString::fromStdString(Path("data.b64")));
        b64.start("base64", {QString::fromStdString(Path("data"))});
        QProcess uu;
        uu.setStandardOutputFile(QString::fromStdString(Path("data.uu")));
        uu.start("uuencode", {QString::fromStdString(Path("data")), "data.out"});
        // Both encoders are already running side by side here; -1 waits without a time limit.
        ok = b64.waitForFinished(-1) && b64.exitCode() == 0 && uu.waitForFinished(-1) && uu.exitCode() == 0;
        if (!ok) {
            std::fprintf(stderr, "base64 (coreutils) and uuencode (sharutils) are needed\n");
            return;
        }
        base64Lines = ReadLines(Path("data.b64"));
        uuLines = ReadLines(Path("data.uu"));
        // Between "begin" and "end".
        if (uuLines.size() >= 2)
            uuLines = std::vector<std::string>(uuLines.begin() + 1, uuLines.end() - 1);
    }
};

Files& TheFiles()
{
    // Made once, at the first call. The benchmarks call this before their loops, so the encoding
    // is not in the measured time.
    static Files files;
    return files;
}

void DecodeAll(benchmark::State& state, CStreamDecoder& decoder, const std::vector<std::string>& lines)
{
    size_t nOut = 0;
    for (const std::string& line : lines) {
        benchmark::DoNotOptimize(decoder.DecodeLine(line.data(), int(line.size())));
        nOut += size_t(decoder.GetDecodedLength());
    }
    // The lengths of the single lines must add up to the original size. With base64's usual 76
    // characters a line that is 1,754,385 lines of 57 bytes and a last one of 55.
    if (nOut != kDataSize)
        state.SkipWithError("decoded the wrong number of bytes");
}

void BM_Base64Decoder(benchmark::State& state)
{
    Files& files = TheFiles();
    if (!files.ok)
        return state.SkipWithError("no input");
    for (auto _ : state) {
        // A new decoder for each pass, so nothing is carried over from the end of the previous
        // one.
        CBase64Decoder decoder;
        DecodeAll(state, decoder, files.base64Lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDataSize));
}

void BM_Uudecoder(benchmark::State& state)
{
    Files& files = TheFiles();
    if (!files.ok)
        return state.SkipWithError("no input");
    for (auto _ : state) {
        CUudecoder decoder;
        DecodeAll(state, decoder, files.uuLines);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDataSize));
}

void RunTool(benchmark::State& state, const QString& program, const QStringList& args)
{
    Files& files = TheFiles();
    if (!files.ok)
        return state.SkipWithError("no input");
    for (auto _ : state) {
        QProcess p;
        // The decoded bytes are thrown away, so no disk writes are timed. The working directory is
        // the temporary one, for relative names a tool might use.
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setWorkingDirectory(files.dir.path());
        p.start(program, args);
        if (!p.waitForFinished(-1) || p.exitCode() != 0)
            state.SkipWithError("the tool failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDataSize));
}

void BM_Base64Coreutils(benchmark::State& state)
{
    RunTool(state, "base64", {"-d", QString::fromStdString(TheFiles().Path("data.b64"))});
}

void BM_Uudecode(benchmark::State& state)
{
    // uudecode writes the file the "begin" line names; -o sends it away.
    RunTool(state, "uudecode", {"-o", "/dev/null", QString::fromStdString(TheFiles().Path("data.uu"))});
}

}  // namespace

// Real time is needed for the comparison: the tools work in child processes, whose CPU time would
// not show in this process's own. Each class is registered next to the tool it is compared with.
BENCHMARK(BM_Base64Decoder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Base64Coreutils)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Uudecoder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Uudecode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// What the benchmarks leave goes however they end (started before main,
// while nothing else runs yet).
[[maybe_unused]] const bool g_bLeftoversGo = (leftovers::Start(), true);

BENCHMARK_MAIN();
