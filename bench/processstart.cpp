// Starting a program: what a start costs the interface thread (the time
// StartProgram and StartWatchedProgram take to return, the program then
// running), with the program's own memory small and with 512 MB more of it
// in use, against the start by fork and exec it replaced (the whole program
// copied, page tables and all, on every start). The program started is
// /bin/true.
//
// Target: a start costs the same with the larger memory as with the small
// one (within the noise), while fork and exec grows with it.
// Figures of the GCC build (RelWithDebInfo) on a shared 8-core machine under
// a load of about 10, medians of 3 and 5 repetitions, per start, CPU time of
// this process and (noisier) real time:
//   StartProgram           0 MB: 0.10 ms CPU, 0.3-1.7 ms   512 MB: 0.09-0.10 ms CPU, 0.3-0.6 ms
//   StartWatchedProgram    0 MB: 0.13-0.18 ms, 1.2-3.3 ms   512 MB: 0.14-0.18 ms, 1.4-4.9 ms
//   fork and exec          0 MB: 0.34-0.39 ms, 0.9-1.1 ms   512 MB: 26-32 ms, 55-68 ms
// A watched start runs two programs (the watcher, then the program under
// it), hence its real time.
#include "platform/system/process.h"

#include <QCoreApplication>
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
        if (StartProgram({"/bin/true"}) <= 0)
            state.SkipWithError("not started");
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
        if (StartWatchedProgram({"/bin/true"}, "/", 60000, nullptr, 0) == 0)
            state.SkipWithError("not started (is velnaro-watch built?)");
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

BENCHMARK(BM_StartProgram)->Arg(0)->Arg(512)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_StartWatchedProgram)->Arg(0)->Arg(512)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ForkAndExec)->Arg(0)->Arg(512)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
