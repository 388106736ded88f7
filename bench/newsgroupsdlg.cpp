// The Newsgroups dialog fed 100,000 group names in the shuffled order a
// server lists them: its sort, the hierarchy rows and the tree window made
// and drawn offscreen, next to GNU sort ordering the same names by bytes.
//   bench_newsgroupsdlg [benchmark options]
#include "bench/leftovers.h"
#include "news/newsgroupsdlg.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "resources/resources.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Times two ways of ordering the same shuffled names: DialogFill runs the real dialog once,
// GnuSort starts a sort process on a file of the names. main sets g_dir, fills g_names and writes
// names.txt before it runs the benchmarks, because both functions depend on them. Each returns
// whether its result had the expected size, and a single failed round marks the whole benchmark as
// failed.
constexpr int kGroups = 100000;

std::vector<std::string> g_names;
QTemporaryDir* g_dir = nullptr;

// Names as servers have them: a few top levels, second levels of some
// hundreds, then third parts.
void MakeNames()
{
    const char* tops[] = {"alt", "comp", "rec", "sci", "soc", "misc", "news", "talk", "humanities", "biz"};
    for (int i = 0; i < kGroups; ++i) {
        // i = 12345 gives "misc.part34.group12345". Multiples of 7 stay at two parts, so such a
        // name can also be the parent of longer ones, and it comes again 28,000 further on: 0 and
        // 28000 both give "alt.part0".
        std::string name = tops[i % 10];
        name += ".part" + std::to_string((i / 10) % 400);
        if (i % 7)
            name += ".group" + std::to_string(i);
        g_names.push_back(name);
    }
    // A fixed seed, so each run sorts the same order.
    std::mt19937 random(42);
    std::shuffle(g_names.begin(), g_names.end(), random);
}

bool DialogFill()
{
    CNewsgroupsDlg dlg;
    for (const std::string& name : g_names)
        dlg.m_groups.Add(name.c_str());
    CModalResponder answers;
    size_t nRows = 0;
    // Set up before DoModal, which does not return until the dialog is closed. The answer looks at
    // the tree and repaints it while the window exists, then closes the dialog with IDCANCEL.
    answers.AnswerDialog([&](CWnd*) {
        nRows = dlg.GetTree().GetShownRows().size();
        dlg.GetTree().RepaintTree();
        return IDCANCEL;
    });
    dlg.DoModal();
    // Ten shown rows are the ten top levels, still collapsed. The full list must be longer than
    // the names alone, as it holds hierarchy rows too.
    return nRows == 10 && dlg.GetRows().GetCount() > kGroups;
}

bool GnuSort()
{
    QProcess p;
    p.setProcessEnvironment([] {
        // A copy of the current environment with one change, so that PATH and the rest still reach
        // the child.
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("LC_ALL", "C");
        return env;
    }());
    p.start("sort", {g_dir->path() + "/names.txt"});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return false;
    // One line per name; sort keeps repeated names, so the count must match exactly.
    return p.readAllStandardOutput().count('\n') == kGroups;
}

void BM_NewsgroupsDialogFill(benchmark::State& state)
{
    bool ok = true;
    for (auto _ : state)
        ok &= DialogFill();
    if (!ok)
        state.SkipWithError("the tree was not built");
    state.SetItemsProcessed(int64_t(state.iterations()) * kGroups);
}

void BM_GnuSort(benchmark::State& state)
{
    bool ok = true;
    for (auto _ : state)
        ok &= GnuSort();
    if (!ok)
        state.SkipWithError("sort failed");
    state.SetItemsProcessed(int64_t(state.iterations()) * kGroups);
}

BENCHMARK(BM_NewsgroupsDialogFill)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GnuSort)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    leftovers::Start();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QTemporaryDir home;
    // g_dir points at a local of main, so it is valid only while main runs.
    g_dir = &home;
    ::setenv("VELNARO_HOME", home.path().toUtf8().constData(), 1);
    RegisterVelnaroResources();
    MakeNames();
    if (FILE* f = std::fopen((home.path() + "/names.txt").toUtf8().constData(), "w")) {
        for (const std::string& name : g_names)
            std::fprintf(f, "%s\n", name.c_str());
        // Closing flushes the names to disk before sort reads them.
        std::fclose(f);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
