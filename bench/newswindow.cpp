// Updating a newsgroup of 100,000 articles in the news window, end to end:
// a private INN server on loopback, the window made offscreen as the
// application makes it, one update (GROUP, XOVER of every article, the
// threading into the outline and the tree's rows), next to Python's nntplib
// fetching the same overview with over(). A group of 10,000 beside it gives
// the growth of each; the longest stall of the event loop during the update
// is a counter (ms).
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/leftovers.h"
#include "bench/runnewswindow.h"
#include "core/contentfilter.h"
#include "news/newsdoc.h"
#include "news/newsframe.h"
#include "news/newssource.h"
#include "news/newsview.h"
#include "support/testports.h"
#include "platform/ui/responder.h"
#include "platform/ui/wnd_p.h"
#include "resources/resources.h"
#include "resources/templates.h"
#include "tests/news/innserver.h"
#include "tests/support/openfilteruser.h"
#include "tests/support/pump.h"
#include "tests/support/stallmeter.h"

namespace {

constexpr int kArticles = 100000;
const char kGroup[] = "alt.velnaro.bench";
// The growth pair's small group: a tenth of the articles.
constexpr int kSmallArticles = kArticles / 10;
const char kSmallGroup[] = "alt.velnaro.bench.small";

// Any count other than kArticles falls to the small group, so the benchmarks may only be
// registered with kArticles or kSmallArticles; another count would be compared with a group that
// doesn't hold that many articles.
const char* GroupOf(int nArticles) { return nArticles == kArticles ? kGroup : kSmallGroup; }

// The constructor doesn't throw: a failure leaves its text in error, and whoever takes the server
// must look there before using inn.
struct CBenchServer {
    inntest::InnServer inn;
    std::string error;
    CBenchServer()
    {
        const bool bStarted = inn.Start(error);
        // Registered before the result of Start is looked at, so a start that failed halfway is
        // covered too.
        leftovers::EndServerAtEnd(inn.Pid());
        if (!bStarted || !inn.NewGroup(kGroup) || !inn.NewGroup(kSmallGroup)) {
            // Start may have put its own reason here, which is kept; only a refused group needs
            // this text.
            if (error.empty())
                error = "INN did not take the groups";
            return;
        }
        // Both groups number their articles from 1, and a news server takes each Message-ID only
        // once, so the prefixes "b" and "s" keep the small group's articles from being refused as
        // duplicates.
        if (!Fill(kGroup, kArticles, "b") || !Fill(kSmallGroup, kSmallArticles, "s"))
            error = "rnews failed";
    }
    // Threads of five: an article and four answers, each subject its own.
    bool Fill(const char* pszGroup, int nArticles, const std::string& id)
    {
        std::string batch;
        for (int i = 1; i <= nArticles; ++i) {
            // The first number of the article's block of five: 6 gives 6 - 0 = 6 and is a root,
            // while 7 gives 7 - 1 = 6 and 10 gives 10 - 4 = 6, both answers to 6.
            const int nRoot = i - (i - 1) % 5;
            std::string a =
                "Path: feeder\nFrom: Poster " + std::to_string(i % 97) + " <p" + std::to_string(i % 97) +
                "@example.com>\nNewsgroups: " + pszGroup + "\nSubject: " + (i == nRoot ? "" : "Re: ") + "Topic " +
                std::to_string(nRoot) + "\nMessage-ID: <" + id + std::to_string(i) + "@velnaro.test>\n" +
                (i == nRoot ? std::string() : "References: <" + id + std::to_string(nRoot) + "@velnaro.test>\n") +
                "Date: Tue, 15 Dec 2026 05:00:00 +0000\n\nBody of article " + std::to_string(i) + "\n";
            // The batch header announces the article's length in bytes, so it can only be written
            // once the article's text is complete.
            batch += "#! rnews " + std::to_string(a.size()) + "\n" + a;
            // Feeding every 10,000 articles bounds the batch string: ten feeds for the large
            // group. In the small one both conditions meet at the last article, which makes one
            // feed.
            if (i % 10000 == 0 || i == nArticles) {
                if (!inn.Feed(batch))
                    return false;
                batch.clear();
            }
        }
        return true;
    }
    ~CBenchServer() { inn.Stop(); }
};

CBenchServer& Server()
{
    // Built at the first call, which each benchmark makes before its timed loop, so the feeding is
    // never measured. A failed start isn't tried again: later callers find the same error. The
    // destructor stops INN after main has returned.
    static std::unique_ptr<CBenchServer> server = std::make_unique<CBenchServer>();
    return *server;
}

void BM_NewsWindowUpdate(benchmark::State& state)
{
    const int nArticles = int(state.range(0));
    const char* pszGroup = GroupOf(nArticles);
    CBenchServer& server = Server();
    if (!server.error.empty()) {
        state.SkipWithError(server.error.c_str());
        return;
    }
    // The source below names a host but no port, so the standard NNTP port is mapped to the one
    // the private server listens on.
    SetTestPortMap(119, server.inn.Port());
    QTemporaryDir home;
    ::setenv("VELNARO_HOME", home.path().toUtf8().constData(), 1);
    COpenFilterUser user(COpenFilterUser::Later);
    // A question the run did not expect is answered and ends the run with its
    // text, instead of waiting for a person.
    CModalResponder responder;
    for (auto _ : state) {
        auto* pDoc = new CNewsDoc;
        auto* pFrame = OpenNewsWindow(pDoc, user);
        GetWidget(pFrame)->resize(900, 700);
        auto* pSource = new CNNTPNewsSource;
        pSource->SetName(pszGroup);
        pSource->SetGroup(pszGroup);
        pSource->SetLocation("127.0.0.1");
        // A refused source is still owned here and deleted here; an accepted one is left to the
        // document. The loop is left with break, not return, so that the cleanup after it still
        // runs.
        if (pDoc->AddSource(pSource) < 0) {
            delete pSource;
            state.SkipWithError("the group was refused");
            pFrame->DestroyWindow();
            delete pDoc;
            break;
        }
        // Opening the window and adding the source stay outside the measured time.
        const auto start = std::chrono::steady_clock::now();
        CStallMeter stalls;
        pDoc->Retrievals().UpdateSource(pSource);
        // The update goes on in the event loop after UpdateSource returns and counts as done when
        // no connection is left. One that ended early shows up in the article count below.
        RunEventsUntil([&] { return pDoc->Retrievals().GetConnectionCount() == 0; }, 1200000);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        state.counters["stall_ms"] = double(stalls.LongestMs());
        state.counters["articles"] = pSource->GetArticleCount();
        state.counters["rows"] = pDoc->GetOutline().Rows().GetCount();
        // An unexpected question is reported ahead of a wrong count, since it may be the cause of
        // it.
        if (!responder.Asked().empty())
            state.SkipWithError(("asked: " + responder.Asked().front().text).c_str());
        else if (pSource->GetArticleCount() != nArticles)
            state.SkipWithError(("articles: " + std::to_string(pSource->GetArticleCount())).c_str());
        // Torn down only now, because the counters and checks above read the source and the
        // outline.
        pDoc->SetModifiedFlag(FALSE);
        pFrame->DestroyWindow();
        delete pDoc;
    }
    user.Unregister();
    ClearTestPortMaps();
}

void BM_PythonNntplibOver(benchmark::State& state)
{
    const int nArticles = int(state.range(0));
    CBenchServer& server = Server();
    if (!server.error.empty()) {
        state.SkipWithError(server.error.c_str());
        return;
    }
    // The range passed to over() is the first and last number from the group reply. A wrong count
    // fails the assert, and like any other Python error that gives the nonzero exit status checked
    // below.
    const std::string script = "import nntplib,warnings\nwarnings.simplefilter('ignore')\n"
                               "s=nntplib.NNTP('127.0.0.1'," +
                               std::to_string(server.inn.Port()) + ",readermode=True)\n_,c,f,l,_=s.group('" +
                               GroupOf(nArticles) +
                               "')\n"
                               "_,o=s.over((f,l))\nassert len(o)==" +
                               std::to_string(nArticles) + ",len(o)\ns.quit()\n";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The quoted EOF keeps the shell from expanding anything in the script. The interpreter's
        // start, the connection and the parsing all count in this time.
        const int status = std::system(("python3 -W ignore - <<'EOF'\n" + script + "EOF\n").c_str());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        if (status != 0)
            state.SkipWithError("nntplib failed");
    }
}

}  // namespace

// Manual time makes the reported figure the one given to SetIterationTime, without the window's
// setup and teardown.
BENCHMARK(BM_NewsWindowUpdate)
    ->Arg(kSmallArticles)
    ->Arg(kArticles)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_PythonNntplibOver)
    ->Arg(kSmallArticles)
    ->Arg(kArticles)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char** argv)
{
    leftovers::Start();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // QApplication picks its platform as it is constructed, so the variable has to be set before.
    // The 0 passed to setenv lets a platform already chosen in the environment win.
    QApplication app(argc, argv);
    RegisterVelnaroResources();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
