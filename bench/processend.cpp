// Ending a watched program with a tree of N processes below it that ignore
// the order to end (range: N = 1,000 and 10,000; the tree is
// bench_forktree), as the virus check waits for its scanner's outcome. Two
// ways: its time runs out and the watcher ends the tree (BM_EndTree), and
// the program kills its watcher once the tree is whole, so the program's own
// side ends what the watcher held (BM_EndTreeOfKilledWatcher).
// Counters: "tell_ms", from the timeout (or from the tree whole) to the
// outcome's message; "stall_ms", the longest the event loop went without
// turning meanwhile; the peer, "group_ms", the same tree ended by one kill
// of its process group until none of it runs, and "vs_group", tell_ms as a
// multiple of it.
//   bench_processend [benchmark options]
//
// Target: the event loop never waits on the ending (stall_ms a few
// milliseconds at either size, as the loop's own turns on a loaded machine),
// and the outcome is told within the grace (5 s), within a small multiple of
// the group kill.
// Figures (checked build, shared 8-core machine; loads of 400-1,900, so the
// times are long, the ratios what counts), before: 1,000 processes,
// timeout stall 20 ms, told after 1.2 s (0.9 x the group kill); killed
// watcher stall 1.7 s, told after 1.8 s (1.3 x); 10,000: timeout stall
// 7.2 s, told after 12.5 s (2.0 x); killed watcher stall 10.3 s, told after
// 10.8 s (1.8 x). After: 1,000: stall 16 ms and 36 ms, told after 1.0 s
// (1.0 x) and 0.8 s (0.5 x); 10,000: stall 52 ms and 402 ms, told after
// 12.0 s (1.2 x) and 7.1 s (0.8 x).
#include "platform/system/process.h"
#include "platform/ui/wnd.h"
#include "support/pump.h"
#include "support/stallmeter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr UINT kDone = WM_USER + 5;
constexpr int kGraceMs = 5000;  // the watcher's time to end a program whose time ran out

class CListener : public CWnd {
public:
    CListener() { CreateEx(0, AfxRegisterWndClass(0), "listener", 0, 0, 0, 0, 0, nullptr, 0); }
    ~CListener() override { DestroyWindow(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kDone) {
            bTold = true;
            nToldMs = clock.elapsed();
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    QElapsedTimer clock;
    bool bTold = false;
    qint64 nToldMs = 0;
};

// The tree program beside this one.
std::string TreeProgram()
{
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string path(exe, size_t(std::max<ssize_t>(n, 0)));
    return path.substr(0, path.rfind('/') + 1) + "bench_forktree";
}

// The live processes (not zombies) whose process group is pgrp.
size_t LiveInGroup(pid_t pgrp)
{
    size_t n = 0;
    DIR* dir = ::opendir("/proc");
    while (const dirent* entry = dir ? ::readdir(dir) : nullptr) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%s/stat", entry->d_name);
        std::FILE* f = std::fopen(path, "r");
        if (!f)
            continue;
        char buf[512] = {};
        const size_t nRead = std::fread(buf, 1, sizeof buf - 1, f);
        std::fclose(f);
        buf[nRead] = 0;
        const char* p = std::strrchr(buf, ')');
        char state = 0;
        int ppid = 0, group = 0;
        if (p && std::sscanf(p + 1, " %c %d %d", &state, &ppid, &group) == 3 && group == pgrp && state != 'Z')
            ++n;
    }
    if (dir)
        ::closedir(dir);
    return n;
}

bool WaitForFile(const std::string& path)
{
    return RunEventsUntil([&] { return std::filesystem::exists(path); }, 120000);
}

// The peer: the tree started on its own, in a session and group of its own,
// ended by one kill of that group; the time until none of it runs any more.
double GroupKillMs(long nProcesses, const QTemporaryDir& dir)
{
    const std::string ready = dir.filePath("group-ready").toStdString();
    std::filesystem::remove(ready);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        const std::string program = TreeProgram();
        const std::string count = std::to_string(nProcesses);
        ::execl(program.c_str(), program.c_str(), count.c_str(), ready.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid < 0 || !WaitForFile(ready))
        return -1;
    QElapsedTimer clock;
    clock.start();
    ::kill(-pid, SIGKILL);
    while (LiveInGroup(pid) > 0)
        ::usleep(200);
    const double nMs = double(clock.nsecsElapsed()) / 1e6;
    ::waitpid(pid, nullptr, 0);
    RunEventsFor(200);  // what came to this process is reaped
    return nMs;
}

// One ending: the tree started under the watcher, its time running out
// after nTimeoutMs (with bKillWatcher: the program kills its watcher once the
// tree is whole). The time from the timeout (or from the tree whole) to the
// outcome, and the longest stall of the event loop meanwhile; false when
// the tree was not whole in time.
bool EndOnce(long nProcesses, bool bKillWatcher, int nTimeoutMs, const QTemporaryDir& dir, double& nTellMs,
             double& nStallMs, std::string& error)
{
    const std::string ready = dir.filePath("ready").toStdString();
    std::filesystem::remove(ready);
    CListener listener;
    const std::string script = bKillWatcher ? "\"$0\" \"$1\" \"$2\" & while [ ! -e \"$2\" ]; do sleep 0.01; done; "
                                              "kill -KILL $PPID; wait"
                                            : "exec \"$0\" \"$1\" \"$2\"";
    listener.clock.start();
    const UINT_PTR id = StartWatchedProgram({"/bin/sh", "-c", script, TreeProgram(), std::to_string(nProcesses), ready},
                                            dir.path().toStdString(), nTimeoutMs, listener.m_hWnd, kDone);
    if (id == 0) {
        error = "not started (are velnaro-watch and bench_forktree built?)";
        return false;
    }
    RunEventsUntil([&] { return listener.bTold || std::filesystem::exists(ready); }, nTimeoutMs);
    const qint64 nWholeMs = listener.clock.elapsed();
    const bool bWhole = std::filesystem::exists(ready) && nWholeMs < nTimeoutMs;
    CStallMeter meter;
    RunEventsUntil([&] { return listener.bTold; }, nTimeoutMs + 2 * kGraceMs);
    if (!listener.bTold) {
        error = "no outcome";
        return false;
    }
    nTellMs = double(listener.nToldMs - (bKillWatcher ? nWholeMs : nTimeoutMs));
    nStallMs = double(meter.LongestMs());
    // What was ended is gone before the next run.
    RunEventsFor(500);
    return bWhole;
}

void EndTree(benchmark::State& state, bool bKillWatcher)
{
    const long nProcesses = long(state.range(0));
    QTemporaryDir dir;
    double nTellMs = 0, nStallMs = 0;
    for (auto _ : state) {
        // Time enough for the tree to be whole before it runs out; a machine
        // so loaded that it was not gets more.
        std::string error;
        bool bDone = false;
        for (int nTimeoutMs = nProcesses <= 1000 ? 4000 : 20000; !bDone && error.empty() && nTimeoutMs <= 180000;
             nTimeoutMs *= 3)
            bDone =
                EndOnce(nProcesses, bKillWatcher, bKillWatcher ? 600000 : nTimeoutMs, dir, nTellMs, nStallMs, error);
        if (!bDone) {
            state.SkipWithError(error.empty() ? "the tree was never whole in time" : error.c_str());
            break;
        }
        state.SetIterationTime(nTellMs / 1000);
    }
    if (state.iterations() == 0 || nTellMs <= 0)
        return;
    const double nGroupMs = GroupKillMs(nProcesses, dir);
    state.counters["tell_ms"] = nTellMs;
    state.counters["stall_ms"] = nStallMs;
    state.counters["group_ms"] = nGroupMs;
    if (nGroupMs > 0)
        state.counters["vs_group"] = nTellMs / nGroupMs;
}

void BM_EndTree(benchmark::State& state) { EndTree(state, false); }
void BM_EndTreeOfKilledWatcher(benchmark::State& state) { EndTree(state, true); }

BENCHMARK(BM_EndTree)->Arg(1000)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EndTreeOfKilledWatcher)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
