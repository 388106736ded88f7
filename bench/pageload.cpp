// How long the user waits for an answer while the browser window loads a
// large page at full speed: a 5 MB page from an nginx on loopback shown in
// the browser window of the started program, with the longest time the event
// loop went without turning (stall_ms) and the longest wait of an event posted
// to the window's view, as a key press is (input_ms). The same window idle,
// for as long, is the yardstick: the ratio of the two stalls is the figure.
// Then the window's width changes with the page shown, and the same is
// measured until the page is laid out again for it.
// The window's work on the page is cpu_ms: the process's CPU time from the
// address opened until the page is loaded and wholly laid out. Beside it, the
// same page in one go (tokenized from memory, laid out and ten screens
// painted, as bench/html.cpp does; target: the window within 1.3 times) and
// `w3m -dump` of the page's file (target: the window within 2 times);
// first_screen_ms is when the page's first screen was laid out.
// Measured in pairs with the program before its view's scroll bar and its
// status bar's progress pane stopped repainting at every layout turn and
// every block received (release build, offscreen, a shared 8-core machine;
// medians of 7 runs, each the last of its three repetitions):
//                     window cpu  one go   w3m    window/one go  window/w3m
//   before             236 ms     218 ms  1087 ms  1.07 (0.67-1.55)  0.21
//   after              181 ms     204 ms  1184 ms  0.95 (0.88-1.91)  0.20
// (before, the one-go figure also counted folding the positions, about 5%);
// first screen 8 ms and longest stall 21 ms before, 8 and 17 ms after. The
// machine's load moves single figures up to threefold, mostly the system's
// clearing of the fresh memory each load of the page takes (the window keeps
// its pages for going back): compare pairs, not single runs.
// VELNARO_BENCH_PAGE=<file.html> loads that file instead of the made-up page.
//   bench_pageload [benchmark options]
#include "app/layers.h"
#include "bench/onego.h"
#include "browser/catch.h"
#include "browser/htmldocument.h"
#include "browser/htmlview.h"
#include "browser/navigate.h"
#include "core/velnaroapp.h"
#include "net/asynctask.h"
#include "net/netwiring.h"
#include "platform/ui/frame.h"
#include "platform/ui/responder.h"
#include "platform/ui/wnd_p.h"
#include "support/nginx.h"
#include "support/pump.h"
#include "support/stallmeter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr qint64 kPageSize = 5 * 1000 * 1000;

CNginxServer* g_nginx = nullptr;
// The page's file, as the server serves it.
QString g_pagePath;

// CPU milliseconds of this process (every thread) or of its waited-for
// children.
double CpuMs(int who = RUSAGE_SELF)
{
    rusage ru{};
    ::getrusage(who, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
           double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
}

// Posts itself to a widget again and again and keeps the longest time an
// event waited between its post and its delivery.
class CPostedWait : public QObject {
public:
    explicit CPostedWait(QObject* pTarget) : m_pTarget(pTarget)
    {
        m_clock.start();
        m_pTarget->installEventFilter(this);
        Post();
    }
    ~CPostedWait() override { m_pTarget->removeEventFilter(this); }
    qint64 LongestMs() const { return m_nLongest; }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != kProbe)
            return false;
        m_nLongest = std::max(m_nLongest, m_clock.elapsed() - m_nPosted);
        Post();
        return true;
    }

private:
    static constexpr QEvent::Type kProbe = QEvent::Type(QEvent::User + 0x3B1);
    void Post()
    {
        m_nPosted = m_clock.elapsed();
        // Below normal, as the window system's input waits behind what is
        // already posted.
        QCoreApplication::postEvent(m_pTarget, new QEvent(kProbe), Qt::LowEventPriority);
    }
    QObject* m_pTarget;
    QElapsedTimer m_clock;
    qint64 m_nPosted = 0;
    qint64 m_nLongest = 0;
};

CHtmlView* BrowserView()
{
    CFrameWnd* pFrame = theApp.GetToolFrame(CVelnaroApp::toolBrowser);
    return pFrame ? dynamic_cast<CHtmlView*>(pFrame->GetActiveView()) : nullptr;
}

// The program steps its own task queue in its idle time and timers.
bool PageDone()
{
    CHtmlDocument* pDoc = GetCurrentBrowserDocument();
    return TBrowserCatch::GetLiveCount() == 0 && pDoc && CountDocumentSinks(pDoc) == 0 && pDoc->GetReceivedBytes() > 0;
}

// Loaded and every element laid out: nothing left for the window to do.
bool PageIdle()
{
    CHtmlDocument* pDoc = GetCurrentBrowserDocument();
    return PageDone() && pDoc->GetLaidOutCount() == pDoc->GetElementList().GetCount();
}

void BM_LoadPage(benchmark::State& state)
{
    CHtmlView* pView = nullptr;
    // Counted over the whole program, repetitions included.
    static int s_nRun = 0;
    for (auto _ : state) {
        // Each run loads the page afresh from the server: an address of its
        // own is in neither cache.
        const double dCpuStart = CpuMs();
        theApp.OpenURL(g_nginx->Url("/page.html?run=" + std::to_string(++s_nRun)).c_str());
        pView = BrowserView();
        if (!pView) {
            state.SkipWithError("no browser window");
            return;
        }
        GetWidget(pView->GetParentFrame())->resize(800, 600);
        QElapsedTimer clock;
        clock.start();
        CStallMeter stalls;
        CPostedWait input(GetWidget(pView));
        // VELNARO_BENCH_TRACE=1 prints every stall over 40 ms with how far the page had come.
        QTimer trace;
        qint64 nLast = 0;
        if (std::getenv("VELNARO_BENCH_TRACE")) {
            QObject::connect(&trace, &QTimer::timeout, [&] {
                const qint64 nNow = clock.elapsed();
                CHtmlDocument* pDoc = GetCurrentBrowserDocument();
                if (nNow - nLast > 40 && pDoc)
                    std::fprintf(stderr, "stall %lld ms at %lld ms: %lld bytes, %d elements\n", nNow - nLast, nNow,
                                 static_cast<long long>(pDoc->GetReceivedBytes()), pDoc->GetElementList().GetCount());
                nLast = nNow;
            });
            trace.start(2);
        }
        // The first screen: the page's own lines laid out over the window.
        const std::string strRun = "run=" + std::to_string(s_nRun);
        qint64 nFirstScreen = -1;
        const auto idle = [&] {
            CHtmlDocument* pDoc = GetCurrentBrowserDocument();
            if (nFirstScreen < 0 && pDoc && std::string(pDoc->GetURLText()).find(strRun) != std::string::npos &&
                pDoc->GetLaidOutCount() > 0 && pView->IsViewLaidOut())
                nFirstScreen = clock.elapsed();
            return PageIdle();
        };
        if (!RunEventsUntil(idle, 600000)) {
            state.SkipWithError("the page did not load");
            return;
        }
        QCoreApplication::processEvents();
        state.SetIterationTime(double(clock.elapsed()) / 1000.0);
        state.counters["cpu_ms"] = CpuMs() - dCpuStart;
        state.counters["first_screen_ms"] = double(nFirstScreen);
        state.counters["stall_ms"] = double(stalls.LongestMs());
        state.counters["input_ms"] = double(input.LongestMs());
        state.counters["elements"] = GetCurrentBrowserDocument()->GetElementList().GetCount();
        state.SetLabel(PlacementHash(GetCurrentBrowserDocument()->GetElementList()));
    }
}

// The yardstick: the same window with the page shown, left alone.
void BM_IdleWindow(benchmark::State& state)
{
    CHtmlView* pView = BrowserView();
    if (!pView) {
        state.SkipWithError("no browser window");
        return;
    }
    for (auto _ : state) {
        CStallMeter stalls;
        CPostedWait input(GetWidget(pView));
        RunEventsFor(2000);
        state.SetIterationTime(2.0);
        state.counters["stall_ms"] = double(stalls.LongestMs());
        state.counters["input_ms"] = double(input.LongestMs());
    }
}

// A width change of the window with the loaded page in it: the whole page
// is laid out again for the new width. The time until all of it is laid out,
// and the same two waits as while loading.
void BM_ResizePage(benchmark::State& state)
{
    CHtmlView* pView = BrowserView();
    CHtmlDocument* pDoc = GetCurrentBrowserDocument();
    if (!pView || !pDoc || pDoc->GetElementList().GetCount() == 0) {
        state.SkipWithError("no page shown");
        return;
    }
    QWidget* pFrame = GetWidget(pView->GetParentFrame());
    int nRun = 0;
    qint64 nStall = 0, nInput = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        CStallMeter stalls;
        CPostedWait input(GetWidget(pView));
        const int nWidth = ++nRun % 2 ? 700 : 800;
        // Resized from within the event loop, as the window system does.
        bool bResized = false;
        QTimer::singleShot(20, [&] {
            pFrame->resize(nWidth, 600);
            bResized = true;
        });
        const auto laidOut = [&] { return bResized && pDoc->GetLaidOutCount() == pDoc->GetElementList().GetCount(); };
        if (!RunEventsUntil(laidOut, 600000)) {
            state.SkipWithError("the page was not laid out again");
            return;
        }
        state.SetIterationTime(double(clock.elapsed() - 20) / 1000.0);
        RunEventsFor(50);
        nStall = std::max(nStall, stalls.LongestMs());
        nInput = std::max(nInput, input.LongestMs());
        if (std::getenv("VELNARO_BENCH_TRACE"))
            std::fprintf(stderr, "resize to %d: %lld ms, stall %lld ms, input %lld ms\n", nWidth, clock.elapsed() - 70,
                         stalls.LongestMs(), input.LongestMs());
    }
    // The longest of all the runs.
    state.counters["stall_ms"] = double(nStall);
    state.counters["input_ms"] = double(nInput);
}

// The yardsticks of the window's work on the page: the page in one go, with
// the fonts the window uses (so after BM_LoadPage, which shows the page), and
// w3m's dump of the same file.
void BM_OneGo(benchmark::State& state)
{
    QFile file(g_pagePath);
    CHtmlDocument* pShown = GetCurrentBrowserDocument();
    if (!file.open(QIODevice::ReadOnly) || !pShown) {
        state.SkipWithError("no page");
        return;
    }
    const QByteArray bytes = file.readAll();
    const std::string page(bytes.constData(), size_t(bytes.size()));
    for (auto _ : state) {
        const double dCpuStart = CpuMs();
        COneGoDocument doc;
        doc.m_fonts = pShown->GetFontTable();
        ParseOneGo(doc, page);
        state.counters["height"] = double(LayOutAndPaintOneGo(doc));
        state.counters["cpu_ms"] = CpuMs() - dCpuStart;
        state.counters["elements"] = doc.m_elements.GetCount();
        state.SetLabel(PlacementHash(doc.m_elements));
    }
}

void BM_W3mDump(benchmark::State& state)
{
    const std::string path = g_pagePath.toStdString();
    for (auto _ : state) {
        const double dCpuStart = CpuMs(RUSAGE_CHILDREN);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::freopen("/dev/null", "w", stdout);
            ::execlp("w3m", "w3m", "-dump", "-T", "text/html", path.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("w3m not installed");
            return;
        }
        state.counters["cpu_ms"] = CpuMs(RUSAGE_CHILDREN) - dCpuStart;
    }
}

BENCHMARK(BM_LoadPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_OneGo)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(3);
BENCHMARK(BM_W3mDump)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_IdleWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_ResizePage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);

// Paragraphs with a link, a bold and an italic word, and now and then a small
// table, as long documentation pages have them.
std::string MadePage()
{
    std::string page = "<HTML><HEAD><TITLE>Large page</TITLE></HEAD><BODY>\n";
    for (int i = 0; qint64(page.size()) < kPageSize - 200; ++i) {
        page += "<P>Paragraph " + std::to_string(i) + " with <B>bold</B>, <I>italic</I> and <A HREF=\"l" +
                std::to_string(i) + ".html\">a link</A>, and some more words to fill a line of the window.\n";
        if (i % 50 == 49)
            page += "<TABLE BORDER=1><TR><TD>Cell one</TD><TD>Cell two</TD></TR><TR><TD>Three</TD><TD>Four</TD>"
                    "</TR></TABLE>\n";
    }
    page += "</BODY></HTML>\n";
    return page;
}

bool WritePage(const QString& dir)
{
    g_pagePath = dir + "/www/page.html";
    QFile f(g_pagePath);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (const char* pszPage = std::getenv("VELNARO_BENCH_PAGE")) {
        QFile from(pszPage);
        return from.open(QIODevice::ReadOnly) && f.write(from.readAll()) > 0;
    }
    const std::string page = MadePage();
    return f.write(page.data(), qint64(page.size())) == qint64(page.size());
}

}  // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("VELNARO_HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    QTemporaryDir dir;
    CNginxServer nginx;
    g_nginx = &nginx;
    const std::string error = nginx.Start(dir.path(), "");
    if (!error.empty() || !WritePage(dir.path())) {
        std::fprintf(stderr, "bench_pageload: %s\n", error.empty() ? "cannot write the page" : error.c_str());
        return 1;
    }
    // The program as it starts, without its set-up wizard; a question it
    // asks is answered.
    CModalResponder responder;
    for (const LayerRegistration& layer : VelnaroLayers())
        if (std::string(layer.pszName) != "network")
            layer.pfnRegister();
    std::vector<char*> args{const_cast<char*>("velnaro")};
    theApp.SetCommandLine(int(args.size()), args.data());
    if (!theApp.InitInstance()) {
        std::fprintf(stderr, "bench_pageload: the program did not start\n");
        for (const ModalQuestion& q : responder.Asked())
            std::fprintf(stderr, "  asked: %s\n", q.text.c_str());
        return 1;
    }
    RegisterNetLayer();
    RunEventsFor(50);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theApp.CloseToolWindows();
    if (CWnd* pMain = AfxGetMainWnd())
        pMain->DestroyWindow();
    theApp.ExitInstance();
    nginx.Stop();
    return 0;
}
