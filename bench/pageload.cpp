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
// The row is the first load of a process, what a user meets (BM_FirstLoad,
// the program started afresh for each run, its word widths and fonts not yet
// known), against the one go also first in a program just started
// (BM_FirstOneGo); the warm row beside it is the last of three loads in one
// process (BM_LoadPage) against the one go after them (BM_OneGo). The page
// is made of a dictionary's words, most of the dictionary in it, as varied as
// a real document's text (a page that repeats one sentence finds nearly every
// word's width kept after its first screen).
// Measured with the program and this benchmark before and after the page
// and the first-load row came (release build, offscreen, a shared 8-core
// machine; medians of 7 repetitions run interleaved, before and after one
// after the other):
//                               window cpu  one go  w3m    window/one go  window/w3m
//   before, one sentence, warm   527 ms     343 ms   984 ms    1.54        0.54
//   one sentence, first          759 ms     606 ms             1.25
//   after, varied text, first   1055 ms     848 ms   964 ms    1.24        1.09
//   after, varied text, warm     982 ms     751 ms             1.31        1.02
// (the one-sentence first row is this benchmark on that page, 5
// repetitions); first screen 40 ms and longest stall 26 ms on the first load
// of the varied page, 12 and 26 ms warm. The machine's load moves single
// figures up to threefold, mostly the system's clearing of the fresh memory
// each load of the page takes (the window keeps its pages for going back):
// compare pairs, not single runs.
// Whatever order the repetitions run in, each benchmark that needs the page
// shown loads it first; the server and the folders go however the benchmark
// ends (the server with this process, the folders by bench/leftovers.h).
// VELNARO_BENCH_PAGE=<file.html> loads that file instead of the made-up page.
//   bench_pageload [benchmark options]
//   bench_pageload --first load|onego ADDRESS|FILE: one first run, its
//   figures on a line (how BM_FirstLoad and BM_FirstOneGo run it)
#include "app/layers.h"
#include "bench/leftovers.h"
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
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>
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

// What one load of the page in the window cost.
struct LoadFigures {
    double dWallMs = 0;
    double dCpuMs = 0;
    double dFirstScreenMs = -1;
    double dStallMs = 0;
    double dInputMs = 0;
    int nElements = 0;
    std::string strPlacement;
};

// Opens the address (one of the page's, "?run=" and a tag of its own: in
// neither cache) in the browser window and waits until the page is loaded and
// wholly laid out. Empty, or why it failed.
std::string LoadPage(const std::string& url, LoadFigures& figures)
{
    const double dCpuStart = CpuMs();
    theApp.OpenURL(url.c_str());
    CHtmlView* pView = BrowserView();
    if (!pView)
        return "no browser window";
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
    const std::string strRun = url.substr(url.find('?'));
    qint64 nFirstScreen = -1;
    const auto idle = [&] {
        CHtmlDocument* pDoc = GetCurrentBrowserDocument();
        if (nFirstScreen < 0 && pDoc && std::string(pDoc->GetURLText()).find(strRun) != std::string::npos &&
            pDoc->GetLaidOutCount() > 0 && pView->IsViewLaidOut())
            nFirstScreen = clock.elapsed();
        return PageIdle() && std::string(GetCurrentBrowserDocument()->GetURLText()).find(strRun) != std::string::npos;
    };
    if (!RunEventsUntil(idle, 600000))
        return "the page did not load";
    QCoreApplication::processEvents();
    figures.dWallMs = double(clock.elapsed());
    figures.dCpuMs = CpuMs() - dCpuStart;
    figures.dFirstScreenMs = double(nFirstScreen);
    figures.dStallMs = double(stalls.LongestMs());
    figures.dInputMs = double(input.LongestMs());
    figures.nElements = GetCurrentBrowserDocument()->GetElementList().GetCount();
    figures.strPlacement = PlacementHash(GetCurrentBrowserDocument()->GetElementList());
    return {};
}

// Loads counted over the whole program, repetitions included.
int g_nRun = 0;

std::string PageUrl() { return g_nginx->Url("/page.html?run=" + std::to_string(++g_nRun)); }

void SetLoadCounters(benchmark::State& state, const LoadFigures& figures)
{
    state.SetIterationTime(figures.dWallMs / 1000.0);
    state.counters["cpu_ms"] = figures.dCpuMs;
    state.counters["first_screen_ms"] = figures.dFirstScreenMs;
    state.counters["stall_ms"] = figures.dStallMs;
    state.counters["input_ms"] = figures.dInputMs;
    state.counters["elements"] = figures.nElements;
    state.SetLabel(figures.strPlacement);
}

// The warm row: three loads one after another, the counters the last one's,
// its word widths and fonts found by the loads before.
void BM_LoadPage(benchmark::State& state)
{
    for (auto _ : state) {
        LoadFigures figures;
        const std::string error = LoadPage(PageUrl(), figures);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        SetLoadCounters(state, figures);
    }
}

// The benchmarks that work on the page shown load it first when none is
// (the repetitions may run in any order), so each of their runs does the
// same.
bool ShowPage()
{
    CHtmlDocument* pDoc = GetCurrentBrowserDocument();
    if (BrowserView() && pDoc && pDoc->GetElementList().GetCount() > 0 && PageIdle())
        return true;
    LoadFigures figures;
    return LoadPage(PageUrl(), figures).empty();
}

// The yardstick: the same window with the page shown, left alone.
void BM_IdleWindow(benchmark::State& state)
{
    CHtmlView* pView = ShowPage() ? BrowserView() : nullptr;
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
    CHtmlView* pView = ShowPage() ? BrowserView() : nullptr;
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
struct OneGoFigures {
    double dCpuMs = 0;
    LONG nHeight = 0;
    int nElements = 0;
    std::string strPlacement;
};

OneGoFigures OneGo(const std::string& page, const CHtmlFontTable& fonts)
{
    OneGoFigures figures;
    const double dCpuStart = CpuMs();
    COneGoDocument doc;
    doc.m_fonts = fonts;
    ParseOneGo(doc, page);
    figures.nHeight = LayOutAndPaintOneGo(doc);
    figures.dCpuMs = CpuMs() - dCpuStart;
    figures.nElements = doc.m_elements.GetCount();
    figures.strPlacement = PlacementHash(doc.m_elements);
    return figures;
}

std::string ReadPage()
{
    QFile file(g_pagePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

void SetOneGoCounters(benchmark::State& state, const OneGoFigures& figures)
{
    state.counters["height"] = double(figures.nHeight);
    state.counters["cpu_ms"] = figures.dCpuMs;
    state.counters["elements"] = figures.nElements;
    state.SetLabel(figures.strPlacement);
}

void BM_OneGo(benchmark::State& state)
{
    CHtmlDocument* pShown = ShowPage() ? GetCurrentBrowserDocument() : nullptr;
    const std::string page = ReadPage();
    if (page.empty() || !pShown) {
        state.SkipWithError("no page");
        return;
    }
    for (auto _ : state)
        SetOneGoCounters(state, OneGo(page, pShown->GetFontTable()));
}

// The first load of a process, what a user meets: each run starts this
// program afresh ("--first load"), which starts the program and loads the
// page once, its word widths and fonts not yet known; beside it the one go,
// also the first in a program just started ("--first onego"). The program's
// start is in neither.
std::string g_self;

// The figures line a first run prints, or empty.
std::string RunFirst(const char* pszJob, const std::string& arg)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromStdString(g_self), {"--first", pszJob, QString::fromStdString(arg)});
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        child.kill();
        child.waitForFinished(5000);
        return {};
    }
    const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    for (const QByteArray& line : lines)
        if (line.startsWith("figures "))
            return line.toStdString();
    return {};
}

void BM_FirstLoad(benchmark::State& state)
{
    for (auto _ : state) {
        const std::string line = RunFirst("load", PageUrl());
        LoadFigures figures;
        char placement[64] = {};
        if (std::sscanf(line.c_str(), "figures %lf %lf %lf %lf %lf %d %63s", &figures.dWallMs, &figures.dCpuMs,
                        &figures.dFirstScreenMs, &figures.dStallMs, &figures.dInputMs, &figures.nElements,
                        placement) != 7) {
            state.SkipWithError("the first load failed");
            return;
        }
        figures.strPlacement = std::string("placement ") + placement;
        SetLoadCounters(state, figures);
    }
}

void BM_FirstOneGo(benchmark::State& state)
{
    for (auto _ : state) {
        const std::string line = RunFirst("onego", g_pagePath.toStdString());
        OneGoFigures figures;
        char placement[64] = {};
        int nHeight = 0;
        if (std::sscanf(line.c_str(), "figures %lf %d %d %63s", &figures.dCpuMs, &nHeight, &figures.nElements,
                        placement) != 4) {
            state.SkipWithError("the first one go failed");
            return;
        }
        figures.nHeight = nHeight;
        figures.strPlacement = std::string("placement ") + placement;
        state.SetIterationTime(figures.dCpuMs / 1000.0);
        SetOneGoCounters(state, figures);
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

// Tables nested 800 deep (far deeper than the window has room for their
// insets, so every one of their columns widens) and a row of 1800 cells, each
// in the window beside a page of plain paragraphs of the same size: ratio is
// the table page's CPU time over the plain page's, the figure (target: within
// 4; the nested page has ten times the plain page's elements). The cost of a
// table's layout grows as its page does.
//   measured (release build, offscreen, a shared 8-core machine; medians of 3
//   loads), pages of 40 and 30 KB:
//                         table cpu   plain cpu   ratio
//     before, nested       20317 ms      29 ms    693
//     before, wide          1124 ms      46 ms     24.5
//     after,  nested         161 ms      47 ms      3.4
//     after,  wide            52 ms      51 ms      1.0
enum TablePage { tablesNested, tablesWide };

std::string TablePageText(TablePage kind)
{
    std::string page = "<HTML><HEAD><TITLE>Tables</TITLE></HEAD><BODY>\n";
    if (kind == tablesNested) {
        for (int i = 0; i < 800; ++i)
            page += "<TABLE BORDER=1><TR><TD>cell " + std::to_string(i % 10) + "<TD>";
        page += "the innermost cell";
        for (int i = 0; i < 800; ++i)
            page += "</TD></TR></TABLE>";
    } else {
        page += "<TABLE BORDER=1><TR>";
        for (int i = 0; i < 1800; ++i)
            page += "<TD>cell " + std::to_string(i) + "</TD>";
        page += "</TR></TABLE>";
    }
    return page + "\n</BODY></HTML>\n";
}

// Paragraphs of words as long as the table page.
std::string PlainPageText(size_t nBytes)
{
    const char* words[] = {"the", "table", "page", "beside", "it", "holds", "as", "many", "bytes", "of", "words"};
    std::string page = "<HTML><HEAD><TITLE>Plain</TITLE></HEAD><BODY>\n";
    for (int i = 0; page.size() + 20 < nBytes; ++i) {
        page += i % 40 == 0 ? "\n<P>" : " ";
        page += words[i % std::size(words)];
    }
    return page + "\n</BODY></HTML>\n";
}

bool WriteFile(const QString& path, const std::string& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.data(), qint64(text.size())) == qint64(text.size());
}

bool WriteTablePages(const QString& dir)
{
    bool bWritten = true;
    for (TablePage kind : {tablesNested, tablesWide}) {
        const std::string table = TablePageText(kind);
        const QString name = kind == tablesNested ? "nested" : "wide";
        bWritten = bWritten && WriteFile(dir + "/www/" + name + ".html", table) &&
                   WriteFile(dir + "/www/" + name + "-plain.html", PlainPageText(table.size()));
    }
    return bWritten;
}

void BM_TablePage(benchmark::State& state)
{
    const std::string name = state.range(0) == tablesNested ? "nested" : "wide";
    for (auto _ : state) {
        LoadFigures table, plain;
        std::string error = LoadPage(g_nginx->Url("/" + name + "-plain.html?run=" + std::to_string(++g_nRun)), plain);
        if (error.empty())
            error = LoadPage(g_nginx->Url("/" + name + ".html?run=" + std::to_string(++g_nRun)), table);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(table.dCpuMs / 1000.0);
        state.counters["cpu_ms"] = table.dCpuMs;
        state.counters["plain_cpu_ms"] = plain.dCpuMs;
        state.counters["ratio"] = table.dCpuMs / std::max(plain.dCpuMs, 1.0);
        state.counters["stall_ms"] = table.dStallMs;
        state.counters["elements"] = table.nElements;
        state.SetLabel(name);
    }
}

BENCHMARK(BM_TablePage)
    ->Arg(tablesNested)
    ->Arg(tablesWide)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_FirstLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_FirstOneGo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_LoadPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_OneGo)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(3);
BENCHMARK(BM_W3mDump)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_IdleWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_ResizePage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);

// The words of hunspell's English dictionary (Debian's hunspell-en-us, which
// the spell check's benchmark uses too), in an order of their own.
std::vector<std::string> DictionaryWords()
{
    std::ifstream in("/usr/share/hunspell/en_US.dic");
    std::vector<std::string> words;
    std::string line;
    std::getline(in, line);  // the count
    while (std::getline(in, line)) {
        const std::string word = line.substr(0, line.find('/'));
        if (!word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c > ' ' && c < 0x7F; }))
            words.push_back(word);
    }
    std::shuffle(words.begin(), words.end(), std::mt19937(1996));
    return words;
}

// Paragraphs with a link, a bold and an italic word, and now and then a small
// table, as long documentation pages have them, of text as varied as a real
// document's: words of the dictionary, each the nth commonest as often as 1/n
// of the commonest (as in written language), so that most of the dictionary
// occurs and a word is often met for the first time far down the page.
std::string MadePage()
{
    const std::vector<std::string> words = DictionaryWords();
    if (words.size() < 1000)
        return {};
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    const double dLogCount = std::log(double(words.size()));
    const auto word = [&] { return words[size_t(std::exp(uniform(rng) * dLogCount)) - 1]; };
    const auto text = [&](int nWords) {
        std::string out;
        for (int i = 0; i < nWords; ++i) {
            out += word();
            out += (i + 1) % 12 == 0 ? ". " : " ";
        }
        return out;
    };
    std::string page = "<HTML><HEAD><TITLE>Large page</TITLE></HEAD><BODY>\n";
    for (int i = 0; qint64(page.size()) < kPageSize - 400; ++i) {
        page += "<P>" + text(8) + "<B>" + word() + "</B> " + text(6) + "<I>" + word() + "</I> " + text(5) +
                "<A HREF=\"l" + std::to_string(i) + ".html\">" + text(2) + "</A> " + text(10) + "\n";
        if (i % 50 == 49)
            page += "<TABLE BORDER=1><TR><TD>" + text(2) + "</TD><TD>" + text(3) + "</TD></TR><TR><TD>" + word() +
                    "</TD><TD>" + word() + "</TD></TR></TABLE>\n";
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
    return !page.empty() && f.write(page.data(), qint64(page.size())) == qint64(page.size());
}

// The program as it starts, without its set-up wizard, in a home of its own;
// a question it asks is answered.
bool StartProgram(CModalResponder& responder)
{
    for (const LayerRegistration& layer : VelnaroLayers())
        if (std::string(layer.pszName) != "network")
            layer.pfnRegister();
    std::vector<char*> args{const_cast<char*>("velnaro")};
    theApp.SetCommandLine(int(args.size()), args.data());
    if (!theApp.InitInstance()) {
        std::fprintf(stderr, "bench_pageload: the program did not start\n");
        for (const ModalQuestion& q : responder.Asked())
            std::fprintf(stderr, "  asked: %s\n", q.text.c_str());
        return false;
    }
    RegisterNetLayer();
    RunEventsFor(50);
    return true;
}

void EndProgram()
{
    theApp.CloseToolWindows();
    if (CWnd* pMain = AfxGetMainWnd())
        pMain->DestroyWindow();
    theApp.ExitInstance();
}

// A first run in this process (the program just started): its figures on
// one line.
int RunFirstJob(const std::string& job, const std::string& arg)
{
    if (job == "load") {
        LoadFigures f;
        const std::string error = LoadPage(arg, f);
        if (!error.empty()) {
            std::fprintf(stderr, "bench_pageload: %s\n", error.c_str());
            return 1;
        }
        std::printf("figures %.1f %.1f %.1f %.1f %.1f %d %s\n", f.dWallMs, f.dCpuMs, f.dFirstScreenMs, f.dStallMs,
                    f.dInputMs, f.nElements, f.strPlacement.substr(f.strPlacement.find(' ') + 1).c_str());
        return 0;
    }
    g_pagePath = QString::fromStdString(arg);
    const std::string page = ReadPage();
    if (page.empty())
        return 1;
    // The fonts a page of the browser window gets.
    CHtmlDocument styles;
    const OneGoFigures f = OneGo(page, styles.GetFontTable());
    std::printf("figures %.1f %d %d %s\n", f.dCpuMs, int(f.nHeight), f.nElements,
                f.strPlacement.substr(f.strPlacement.find(' ') + 1).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // The folders below and the server go however this ends.
    leftovers::Start();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const bool bFirst = argc == 4 && std::string(argv[1]) == "--first";
    QApplication app(argc, argv);
    // The program may change its folder: this one's own path.
    g_self = QCoreApplication::applicationFilePath().toStdString();
    QTemporaryDir home;
    leftovers::RemoveAtEnd(home.path().toStdString());
    qputenv("VELNARO_HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    CModalResponder responder;
    if (bFirst) {
        if (!StartProgram(responder))
            return 1;
        const int nResult = RunFirstJob(argv[2], argv[3]);
        EndProgram();
        return nResult;
    }
    QTemporaryDir dir;
    leftovers::RemoveAtEnd(dir.path().toStdString());
    CNginxServer nginx;
    g_nginx = &nginx;
    const std::string error = nginx.Start(dir.path(), "");
    if (!error.empty() || !WritePage(dir.path()) || !WriteTablePages(dir.path())) {
        std::fprintf(stderr, "bench_pageload: %s\n",
                     error.empty() ? "cannot write the page (is hunspell-en-us installed?)" : error.c_str());
        return 1;
    }
    if (!StartProgram(responder))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    EndProgram();
    nginx.Stop();
    return 0;
}
