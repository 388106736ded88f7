// What one newsgroup update holds, whatever the server's overview lines are
// like: the news window updates a group from a scripted server on loopback
// whose From and Subject fields have 3,000 characters each (8,000 and 32,000
// such articles, about 48 MB and 190 MB of overview), or whose lines are as
// short as they come (300,000 and 3,000,000 articles, about 12 MB and 130 MB).
// Counter "held_mb" is how much more memory the process holds after the
// update than before, and "articles" how many headers the window kept: past
// the bounds on one update (in bytes of lines and in headers) both stay
// where they were, whatever more the server sends.
#include <benchmark/benchmark.h>

#include "bench/leftovers.h"
#include "bench/runnewswindow.h"
#include "core/contentfilter.h"
#include "news/newsdoc.h"
#include "news/newsframe.h"
#include "news/newssource.h"
#include "news/newsview.h"
#include "platform/ui/responder.h"
#include "platform/ui/wnd_p.h"
#include "resources/resources.h"
#include "resources/templates.h"
#include "support/testports.h"
#include "tests/news/nntptest.h"
#include "tests/support/openfilteruser.h"
#include "tests/support/pump.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace {

// The process's resident memory in megabytes.
double ResidentMb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024;
    return 0;
}

// One update of "alt.bound" from a server whose overview has these lines.
void RunUpdate(benchmark::State& state, int nArticles, const std::function<std::string(int)>& line)
{
    std::string overview = "224 overview follows\r\n";
    for (int i = 1; i <= nArticles; ++i)
        overview += line(i) + "\r\n";
    overview += ".\r\n";
    CScriptedNntpServer server;
    server.Answer("GROUP", "211 " + std::to_string(nArticles) + " 1 " + std::to_string(nArticles) + " alt.bound\r\n");
    server.Answer("XOVER", overview);
    server.Answer("QUIT", "205 bye\r\n");
    overview = std::string();
    SetTestPortMap(119, server.Port());
    COpenFilterUser user(COpenFilterUser::Later);
    CModalResponder responder;
    for (auto _ : state) {
        auto* pDoc = new CNewsDoc;
        auto* pFrame = OpenNewsWindow(pDoc, user);
        auto* pSource = new CNNTPNewsSource;
        pSource->SetName("alt.bound");
        pSource->SetGroup("alt.bound");
        pSource->SetLocation("127.0.0.1");
        pDoc->AddSource(pSource);
        const double before = ResidentMb();
        const auto start = std::chrono::steady_clock::now();
        pDoc->Retrievals().UpdateSource(pSource);
        RunEventsUntil([&] { return pDoc->Retrievals().GetConnectionCount() == 0; }, 1200000);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.counters["held_mb"] = ResidentMb() - before;
        state.counters["articles"] = pSource->GetArticleCount();
        pDoc->SetModifiedFlag(FALSE);
        pFrame->DestroyWindow();
        delete pDoc;
    }
    user.Unregister();
    ClearTestPortMaps();
}

void BM_NewsUpdateOfLongFields(benchmark::State& state)
{
    const std::string strLong(3000, 'w');
    RunUpdate(state, int(state.range(0)), [&](int i) {
        return std::to_string(i) + "\tSubject " + strLong + "\tposter" + strLong +
               "@example.com\tTue, 15 Dec 2026 05:00:00 +0000\t<long" + std::to_string(i) + "@velnaro.test>\t\t10\t1";
    });
}

void BM_NewsUpdateOfShortLines(benchmark::State& state)
{
    RunUpdate(state, int(state.range(0)),
              [](int i) { return std::to_string(i) + "\ts\ta@b\td\t<" + std::to_string(i) + "@x>\t\t1\t1"; });
}

}  // namespace

BENCHMARK(BM_NewsUpdateOfLongFields)
    ->Arg(8000)
    ->Arg(32000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_NewsUpdateOfShortLines)
    ->Arg(300000)
    ->Arg(3000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char** argv)
{
    leftovers::Start();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QTemporaryDir home;
    ::setenv("VELNARO_HOME", home.path().toUtf8().constData(), 1);
    RegisterVelnaroResources();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
