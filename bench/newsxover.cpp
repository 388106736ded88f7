// The overview of a group of 100,000 articles fetched from INN over loopback:
// the news client's GROUP and XOVER, each line handed to its sink, next to
// Python's nntplib (Debian's python3) asking the same server the same with
// group() and over(). Each side connects afresh every time.
//   bench_newsxover [benchmark options]
// INN is started from a configuration in a temporary directory, as the news
// tests start it; the articles are fed once, before the runs (a few minutes).
#include "bench/leftovers.h"
#include "news/newssource.h"
#include "news/nntpsink.h"
#include "news/nntpsock.h"
#include "support/testports.h"
#include "tests/news/innserver.h"
#include "tests/support/pump.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kArticles = 100000;
constexpr char kGroup[] = "alt.velnaro.bench";

inntest::InnServer* g_pServer = nullptr;

class CCountingSink : public TNntpSink {
public:
    int m_nLines = 0;
    BOOL m_bEnded = FALSE;
    BOOL m_bClosed = FALSE;
    BOOL Execute() override { return FALSE; }
    int OnOverviewLine(const char* pszLine) override
    {
        m_nLines += pszLine && *pszLine;
        return 0;
    }
    void StateEnd(int nOperation, int nError) override
    {
        if (nOperation == 20 || nError)
            m_bEnded = TRUE;
    }
    void OnServerReply(int, const char*) override { m_bEnded = TRUE; }
    void OnSocketClosed(TAsyncNntpSocket*) override { m_bClosed = TRUE; }
};

// The group's articles, in batches rnews takes in one go.
bool FeedArticles()
{
    constexpr int kBatch = 5000;
    for (int nFirst = 1; nFirst <= kArticles; nFirst += kBatch) {
        std::string batch;
        for (int i = nFirst; i < nFirst + kBatch && i <= kArticles; ++i) {
            const std::string subject =
                i % 3 ? "Weather report " + std::to_string(i / 3) : "Re: Weather report " + std::to_string(i / 3 - 1);
            const std::string article = inntest::Article("b" + std::to_string(i) + "@velnaro.bench", kGroup, subject,
                                                         "Line " + std::to_string(i) + " of the bench.\n");
            batch += "#! rnews " + std::to_string(article.size()) + "\n" + article;
        }
        if (!g_pServer->Feed(batch))
            return false;
    }
    return true;
}

int VelnaroOverview()
{
    CNNTPNewsSource group;
    group.SetGroup(kGroup);
    CCountingSink sink;
    auto* pSocket = new TAsyncNntpSocket(nullptr, &sink, 1);
    if (pSocket->RetrieveOverview("127.0.0.1", 0, 0, &group) != 0)
        return -1;
    RunEventsUntil([&] { return sink.m_bClosed || sink.m_bEnded; }, 600000);
    // The self-deleting socket is gone once the operation ended.
    RunEventsUntil([&] { return sink.m_bClosed; }, 10000);
    return sink.m_nLines;
}

// Python times its own connection, group() and over(); the interpreter's
// start is not counted. Prints the seconds and the count.
const char kPeer[] = R"(
import sys, time, warnings
warnings.simplefilter("ignore")
import nntplib
start = time.perf_counter()
with nntplib.NNTP("127.0.0.1", int(sys.argv[1])) as s:
    resp, count, first, last, name = s.group(sys.argv[2])
    resp, overviews = s.over((first, last))
print(time.perf_counter() - start, len(overviews))
)";

bool PeerOverview(double& seconds, int& lines)
{
    QProcess p;
    p.start("/usr/bin/python3", {"-c", kPeer, QString::number(g_pServer->Port()), kGroup});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return false;
    return std::sscanf(p.readAllStandardOutput().constData(), "%lf %d", &seconds, &lines) == 2;
}

void BM_VelnaroXover(benchmark::State& state)
{
    int nLines = 0;
    for (auto _ : state)
        nLines = VelnaroOverview();
    if (nLines != kArticles)
        state.SkipWithError(("overview lines: " + std::to_string(nLines)).c_str());
    state.SetItemsProcessed(int64_t(state.iterations()) * kArticles);
}

void BM_NntplibOver(benchmark::State& state)
{
    int nLines = 0;
    for (auto _ : state) {
        double seconds = 0;
        if (!PeerOverview(seconds, nLines)) {
            state.SkipWithError("python3's nntplib failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
    if (nLines != kArticles)
        state.SkipWithError(("overview lines: " + std::to_string(nLines)).c_str());
    state.SetItemsProcessed(int64_t(state.iterations()) * kArticles);
}

BENCHMARK(BM_VelnaroXover)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_NntplibOver)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    // A listing of the benchmarks needs no server.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--benchmark_list_tests" || std::string(argv[i]) == "--benchmark_list_tests=true") {
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            return 0;
        }
    leftovers::Start();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QTemporaryDir home;
    ::setenv("VELNARO_HOME", home.path().toUtf8().constData(), 1);
    inntest::InnServer server;
    g_pServer = &server;
    std::string why;
    const auto start = std::chrono::steady_clock::now();
    const bool bStarted = server.Start(why);
    leftovers::EndServerAtEnd(server.Pid());
    if (!bStarted || !server.NewGroup(kGroup) || !FeedArticles()) {
        std::fprintf(stderr, "bench_newsxover: INN: %s\n", why.empty() ? "the articles were not taken" : why.c_str());
        server.Stop();
        return 1;
    }
    std::fprintf(stderr, "bench_newsxover: %d articles fed in %.1f s\n", kArticles,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    SetTestPortMap(119, server.Port());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server.Stop();
    return 0;
}
