// 100,000 overview lines threaded into the news outline by the view's NNTP
// job (fields split, headers made, subjects, references and series placed,
// rows and counters kept; no window), next to GNU sort ordering the same
// lines by their subject field (its process start included), and the growth
// pair: a tenth of the lines and all of them.
//
// Target: the tenfold job within 12 times the tenth, and 100,000 lines within
// 5 times the sort. On a busy 8-core machine (load 15): 100,000 lines took
// 7.1 s CPU with the string-compared indexes and the row list's per-block
// bookkeeping, 5.1 s with hashed indexes and the blocks' starts and levels
// in arrays of their own; the sort 0.7-1.0 s wall. What is left grows with
// the memory the articles take (about 1.4 KB each at the peak, the lines
// not counted: the header object, its fields' text and their table, row and
// row texts, record, index entries). On this machine a fault for 4 KB of
// fresh memory costs about 11 us: the release build's allocator, jemalloc
// with its blocks in large pages (cmake/jemalloc.h), takes memory 2 MB at a
// time and keeps what a run freed for the next. The outline's records, rows
// and tables are no longer cut by kind in large pages of their own: side by
// side with that tree (CPU time, machine at load 20-30, three runs each in
// one process), 100,000 lines 697-781 ms against 660-825 ms, the tenth 55 ms
// against 62-88 ms; the first run and the runs after it alike (see
// bench/allocator.cpp's "thread" job, run by run).
// Two more jobs on the same lines: the lines the other way round, so every
// answer comes before the article it answers and moves under it once that
// comes; and the outline made again from the source's stored headers, as an
// opened news window makes it. On the busy machine (load 7-18, GCC release,
// medians of five): 100,000 lines in order 262-443 ms before answers moved
// and 270-460 ms after; the other way round 351-392 ms; made again 168-177 ms.
// And a root that comes after all its answers, timed for its one line: with
// the answers moved one by one (each move renumbered every block twice and
// walked the growing thread) 14.5 ms after 10,000 answers, 262 ms after
// 100,000 and 26.3 s after 1,000,000 (GCC release, load 25); moved together
// in one move of the rows 2.6 ms, 40 ms and 257 ms.
//   bench_newsoutline [benchmark options]
#include "bench/leftovers.h"
#include "news/newsoutline.h"
#include "news/nntpheader.h"
#include "news/newssource.h"
#include "news/nntpretrieval.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 100000;
// The first tenth of the same set shows how the cost grows: a tenfold job
// should cost about ten times as much.
constexpr int kTenth = kLines / 10;

// Threads of a busy group: new topics, answers to earlier articles (their
// references growing), and multi-part series.
std::vector<std::string> MakeLines()
{
    std::mt19937 gen(7);
    std::vector<std::string> subjects;
    std::vector<std::string> refs;
    std::vector<std::string> lines;
    for (int i = 0; i < kLines; ++i) {
        const std::string id = "<" + std::to_string(i) + "@bench.example>";
        std::string subject;
        std::string references;
        const unsigned roll = gen() % 100;
        if (i == 0 || roll < 25) {
            subject = "Topic " + std::to_string(gen() % 1000000);
        } else if (roll < 30) {
            subject =
                "Pictures " + std::to_string(i % 997) + " [" + std::to_string(1 + gen() % 20) + "/20] holiday.jpg";
        } else {
            const size_t parent = gen() % size_t(i);
            subject = subjects[parent].rfind("Re: ", 0) == 0 ? subjects[parent] : "Re: " + subjects[parent];
            references = refs[parent].empty() ? "" : refs[parent] + " ";
            references += "<" + std::to_string(parent) + "@bench.example>";
            if (references.size() > 600)
                references.erase(0, references.find(' ', references.size() - 600) + 1);
        }
        subjects.push_back(subject);
        refs.push_back(references);
        const unsigned user = gen() % 5000;
        lines.push_back(std::to_string(i + 1) + "\t" + subject + "\tUser " + std::to_string(user) + " <user" +
                        std::to_string(user) + "@example.com>\tTue, 15 Dec 2026 10:00:00 +0000\t" + id + "\t" +
                        references + "\t" + std::to_string(1000 + gen() % 5000) + "\t" +
                        std::to_string(20 + gen() % 100));
    }
    return lines;
}

const std::vector<std::string>& Lines()
{
    static const std::vector<std::string> lines = MakeLines();
    return lines;
}

class CBenchView : public INewsJobOwner {
public:
    CNewsOutline m_outline{this};
    CNewsOutline& GetOutline() override { return m_outline; }
};

// The lines threaded into a fresh source and outline, as an update does.
void ThreadLines(benchmark::State& state, const std::vector<std::string>& lines)
{
    size_t nRows = 0;
    for (auto _ : state) {
        auto* pSource = new CNNTPNewsSource;
        pSource->SetName("Bench");
        pSource->SetLocation("news.example");
        pSource->SetGroup("alt.bench");
        pSource->m_nLastAvailable = LONG(lines.size());
        auto* pView = new CBenchView;
        pView->m_outline.AddSourceRow(pSource);
        auto* pJob = new TNntpRetrieval(pView, {pSource});
        for (const std::string& line : lines)
            pJob->OnOverviewLine(line.c_str());
        nRows = size_t(pView->m_outline.Rows().GetCount());
        // The source's headers in their order, as saving the group reads them.
        if (!pSource->GetArticle(0))
            state.SkipWithError("no headers");
        state.PauseTiming();
        delete pJob;
        delete pView;
        delete pSource;
        state.ResumeTiming();
    }
    state.counters["rows"] = double(nRows);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(lines.size()));
}

void BM_ThreadOverviewLines(benchmark::State& state)
{
    const std::vector<std::string>& all = Lines();
    ThreadLines(state, std::vector<std::string>(all.begin(), all.begin() + state.range(0)));
}

// The same lines the other way round: every answer comes before the article
// it answers, and moves under it when that comes.
void BM_ThreadOverviewLinesLastFirst(benchmark::State& state)
{
    const std::vector<std::string>& all = Lines();
    ThreadLines(state, std::vector<std::string>(all.rend() - state.range(0), all.rend()));
}

// The window opened again: the outline made from the source's stored
// headers (kept by message id, placed in the order they came).
void BM_ShowSourceAgain(benchmark::State& state)
{
    const std::vector<std::string>& all = Lines();
    const std::vector<std::string> lines(all.begin(), all.begin() + state.range(0));
    auto* pSource = new CNNTPNewsSource;
    pSource->SetName("Bench");
    pSource->SetLocation("news.example");
    pSource->SetGroup("alt.bench");
    pSource->m_nLastAvailable = LONG(lines.size());
    {
        CBenchView view;
        view.m_outline.AddSourceRow(pSource);
        TNntpRetrieval job(&view, {pSource});
        for (const std::string& line : lines)
            job.OnOverviewLine(line.c_str());
    }
    size_t nRows = 0;
    for (auto _ : state) {
        auto* pView = new CBenchView;
        pView->m_outline.AddSourceRow(pSource);
        nRows = size_t(pView->m_outline.Rows().GetCount());
        state.PauseTiming();
        delete pView;
        state.ResumeTiming();
    }
    delete pSource;
    state.counters["rows"] = double(nRows);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(lines.size()));
}

// A root that comes after all its answers: they came first, gathered under
// a group of their subject, and its one line takes every one of them under
// it. Timed: that line alone. The answers take one move of the rows
// together, so the line costs about ten times as much for ten times the
// answers.
void BM_RootAfterItsAnswers(benchmark::State& state)
{
    const int nAnswers = int(state.range(0));
    const auto line = [](int nNumber, const std::string& strSubject, const std::string& strId,
                         const std::string& strReferences) {
        return std::to_string(nNumber) + "\t" + strSubject +
               "\tUser <user@example.com>\tTue, 15 Dec 2026 10:00:00 +0000\t" + strId + "\t" + strReferences +
               "\t1200\t20";
    };
    auto* pSource = new CNNTPNewsSource;
    pSource->SetName("Bench");
    pSource->SetLocation("news.example");
    pSource->SetGroup("alt.bench");
    pSource->m_nLastAvailable = nAnswers + 1;
    auto* pView = new CBenchView;
    pView->m_outline.AddSourceRow(pSource);
    auto* pJob = new TNntpRetrieval(pView, {pSource});
    for (int i = 1; i <= nAnswers; ++i)
        pJob->OnOverviewLine(
            line(i, "Re: The root", "<" + std::to_string(i) + "@bench.example>", "<root@bench.example>").c_str());
    const std::string strRoot = line(nAnswers + 1, "The root", "<root@bench.example>", "");
    for (auto _ : state)
        pJob->OnOverviewLine(strRoot.c_str());
    // The root under the group, every answer under the root.
    const CTreeRowList& rows = pView->m_outline.Rows();
    const int nRoot = pView->m_outline.FindItem(pSource->FindArticle("<root@bench.example>"));
    if (rows.GetCount() != nAnswers + 3 || nRoot < 0 || rows.GetDescendantCount(nRoot, FALSE) != nAnswers)
        state.SkipWithError("the answers are not under the root");
    state.counters["rows"] = double(rows.GetCount());
    state.SetItemsProcessed(int64_t(state.iterations()) * nAnswers);
    delete pJob;
    delete pView;
    delete pSource;
}

void BM_GnuSortBySubject(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/overview").toStdString();
    {
        std::ofstream out(path, std::ios::binary);
        for (const std::string& line : Lines())
            out << line << '\n';
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C");
    for (auto _ : state) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start("sort", {"-t", "\t", "-k2,2", QString::fromStdString(path)});
        if (!p.waitForFinished(-1) || p.exitCode() != 0)
            state.SkipWithError("sort failed");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLines);
}

}  // namespace

BENCHMARK(BM_ThreadOverviewLines)
    ->Arg(kTenth)
    ->Arg(kLines)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_ThreadOverviewLinesLastFirst)
    ->Arg(kTenth)
    ->Arg(kLines)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_RootAfterItsAnswers)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_ShowSourceAgain)->Arg(kTenth)->Arg(kLines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_GnuSortBySubject)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv)
{
    leftovers::Start();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
