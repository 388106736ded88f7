// What one newsgroup update holds when the server's overview lines are long:
// the news window updates a group from a scripted server on loopback whose
// From and Subject fields have 3,000 characters each, with 8,000 and 32,000
// such articles (about 48 MB and 190 MB of overview). Counter "held_mb" is
// how much more memory the process holds after the update than before, and
// "articles" how many headers the window kept: past the bound on one update
// both stay where they were, whatever more the server sends.
#include <benchmark/benchmark.h>

#include "bench/leftovers.h"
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

void BM_NewsUpdateOfLongFields(benchmark::State& state)
{
    const int nArticles = int(state.range(0));
    const std::string strLong(3000, 'w');
    std::string overview = "224 overview follows\r\n";
    for (int i = 1; i <= nArticles; ++i)
        overview += std::to_string(i) + "\tSubject " + strLong + "\tposter" + strLong + "@example.com\tTue, 15 Dec " +
                    "2026 05:00:00 +0000\t<long" + std::to_string(i) + "@velnaro.test>\t\t10\t1\r\n";
    overview += ".\r\n";
    CScriptedNntpServer server;
    server.Answer("GROUP", "211 " + std::to_string(nArticles) + " 1 " + std::to_string(nArticles) + " alt.long\r\n");
    server.Answer("XOVER", overview);
    server.Answer("QUIT", "205 bye\r\n");
    overview = std::string();
    SetTestPortMap(119, server.Port());
    COpenFilterUser user(COpenFilterUser::Later);
    CModalResponder responder;
    for (auto _ : state) {
        auto* pDoc = new CNewsDoc;
        pDoc->m_bAutoDelete = FALSE;
        CCreateContext ctx;
        ctx.m_pNewViewClass = RUNTIME_CLASS(CNewsView);
        ctx.m_pCurrentDoc = pDoc;
        auto* pFrame = new CNewsFrame;
        pFrame->LoadFrame(IDR_NEWS, WS_OVERLAPPEDWINDOW, nullptr, &ctx);
        pFrame->InitialUpdateFrame(pDoc, TRUE);
        ContentFilter().DeleteLists();
        user.Register();
        auto* pSource = new CNNTPNewsSource;
        pSource->SetName("alt.long");
        pSource->SetGroup("alt.long");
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

}  // namespace

BENCHMARK(BM_NewsUpdateOfLongFields)
    ->Arg(8000)
    ->Arg(32000)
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
