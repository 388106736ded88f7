// Starting a program: what a start costs the interface thread (the time
// StartProgram and StartWatchedProgram take to return, the program then
// running), with the program's own memory small and with 512 MB more of it
// in use, against the start by fork and exec it replaced (the whole program
// copied, page tables and all, on every start). The program started is
// /bin/true.
//
// Target: a start costs the same with the larger memory as with the small
// one (within the noise), while fork and exec grows with it. The peer is
// Qt's own start (QProcess, returning once the program runs).
// Figures of the GCC build (RelWithDebInfo) on a shared 8-core machine under
// a load of 4 to 9, medians of 5 repetitions, per start, CPU time of this
// process and (noisier) real time:
//   StartProgram           0 MB: 0.08 ms CPU, 0.14-0.30 ms   512 MB: 0.07 ms CPU, 0.15-0.24 ms
//   StartWatchedProgram    0 MB: 0.08-0.09 ms, 0.9-1.1 ms   512 MB: 0.07-0.09 ms, 0.9-1.1 ms
//   QProcess               0 MB: 0.05 ms, 0.12-0.15 ms      512 MB: 0.05-0.06 ms, 0.12-0.18 ms
//   fork and exec          0 MB: 0.16 ms, 0.43 ms           512 MB: 11-13 ms, 24-30 ms
// A watched start runs two programs one after the other (the watcher, then
// the program under it, each told of through a pipe), hence its real time:
// 5 to 9 times a QProcess start's, for 1.3 to 1.9 times its CPU time. The
// watcher is linked whole (no shared library to load), which took a quarter
// off.
#include "platform/system/process.h"

#include <QCoreApplication>
#include <QProcess>
#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Memory of the program's own, every page touched so that it is resident,
// in pages of the ordinary size, as a heap of many small objects is held
// (a huge page would spare fork most of its copying).
struct Ballast {
    void* p = nullptr;
    size_t n = 0;
};

Ballast& TheBallast()
{
    static Ballast ballast;
    return ballast;
}

void SetBallast(size_t nMegabytes)
{
    Ballast& ballast = TheBallast();
    if (ballast.p)
        ::munmap(ballast.p, ballast.n);
    ballast = Ballast();
    if (nMegabytes == 0)
        return;
    ballast.n = nMegabytes << 20;
    ballast.p = ::mmap(nullptr, ballast.n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (ballast.p == MAP_FAILED) {
        ballast = Ballast();
        return;
    }
    ::madvise(ballast.p, ballast.n, MADV_NOHUGEPAGE);
    auto* bytes = static_cast<char*>(ballast.p);
    for (size_t i = 0; i < ballast.n; i += 4096)
        bytes[i] = char(i >> 12);
    benchmark::DoNotOptimize(bytes);
}

// Whether this process still has a child (one the event loop has not reaped).
bool HasChildren()
{
    std::ifstream in("/proc/self/task/" + std::to_string(::getpid()) + "/children");
    const std::string children((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return children.find_first_not_of(" \n") != std::string::npos;
}

// Lets the event loop reap what the last start started.
void Reap()
{
    for (int i = 0; i < 2000 && HasChildren(); ++i) {
        QCoreApplication::processEvents();
        ::usleep(500);
    }
}

void BM_StartProgram(benchmark::State& state)
{
    SetBallast(size_t(state.range(0)));
    for (auto _ : state) {
        if (StartProgram({"/bin/true"}) <= 0) {
            state.SkipWithError("not started");
            break;
        }
        state.PauseTiming();
        Reap();
        state.ResumeTiming();
    }
    SetBallast(0);
}

void BM_StartWatchedProgram(benchmark::State& state)
{
    SetBallast(size_t(state.range(0)));
    for (auto _ : state) {
        if (StartWatchedProgram({"/bin/true"}, "/", 60000, nullptr, 0) == 0) {
            state.SkipWithError("not started (is velnaro-watch built?)");
            break;
        }
        state.PauseTiming();
        Reap();
        state.ResumeTiming();
    }
    SetBallast(0);
}

// The yardstick: the start this replaced, a fork of the whole program that
// runs the program in a session of its own, the parent waiting until it
// runs (a close-on-exec pipe closes).
void BM_ForkAndExec(benchmark::State& state)
{
    SetBallast(size_t(state.range(0)));
    char program[] = "/bin/true";
    char* argv[] = {program, nullptr};
    for (auto _ : state) {
        int notes[2];
        if (::pipe2(notes, O_CLOEXEC) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setsid();
            ::execv(argv[0], argv);
            ::_exit(127);
        }
        ::close(notes[1]);
        char c;
        while (::read(notes[0], &c, 1) < 0 && errno == EINTR) {
        }
        ::close(notes[0]);
        state.PauseTiming();
        ::waitpid(pid, nullptr, 0);
        state.ResumeTiming();
    }
    SetBallast(0);
}

// The peer: Qt's own start of a program, returning once it runs.
void BM_QProcessStart(benchmark::State& state)
{
    SetBallast(size_t(state.range(0)));
    for (auto _ : state) {
        QProcess process;
        process.start("/bin/true", {});
        if (!process.waitForStarted()) {
            state.SkipWithError("not started");
            break;
        }
        state.PauseTiming();
        process.waitForFinished();
        state.ResumeTiming();
    }
    SetBallast(0);
}

BENCHMARK(BM_StartProgram)->Arg(0)->Arg(512)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_StartWatchedProgram)->Arg(0)->Arg(512)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ForkAndExec)->Arg(0)->Arg(512)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_QProcessStart)->Arg(0)->Arg(512)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
