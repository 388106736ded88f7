// Start-up: the program's start in a fresh home (the installation data copied
// in) and in a home of an earlier start, next to a Qt main window's start in
// a program that links Qt Widgets alone (bench_startup_qt, beside this one).
// Each start is a process of its own: this program runs itself as
//   bench_startup --start=velnaro [--home=DIR] [--steps]   (a fresh home when none given)
// and the yardstick as
//   bench_startup_qt --start=qt         (a bare main window)
//   bench_startup_qt --start=qt-menus   (with menus, tool bar and status text)
// and each child ends as soon as its event loop has run once with the main
// window up. Those command lines can also be timed from outside; --steps
// prints the process's CPU and wall time and page faults at each step of the start.
//
// Target: a fresh start within 1.5 times the bare Qt window's start, on a
// display: `xvfb-run -a env QT_QPA_PLATFORM=xcb bench/bench_startup`. The
// default is the offscreen platform, where the bare window never measures
// text and so never loads the font database that the program's menus need
// (about 20 ms here); there the ratio is about 2.
// Figures on one quiet 8-core machine, 40 starts of each taken in turn,
// medians of the whole process's wall time and of the ratio pair by pair:
//   on Xvfb:      fresh start 187 ms, bare Qt window 125 ms, ratio 1.47
//                 (1.44 to 1.51 over five such runs)
//   offscreen:    fresh start  95 ms, bare Qt window  39 ms, ratio 2.45
// On another such machine, quiet, the same 40 starts in turn: 215 ms
// against 139 ms, ratio 1.54-1.56 over three runs; this benchmark's own
// rows 183-215 ms against 126-155 ms (1.30-1.58). Of the fresh start's own
// work (about 80 ms from the application object to the first turn of the
// event loop), the largest parts are the scenes and the main window (34 ms:
// reading and drawing the scene pictures, the menus' and status bar's first
// use of the font database), the splash (15 ms, 11 of them the first window's
// accessibility set-up waiting for the session bus, which a bare window's
// start waits for as well) and copying the installation data (12 ms).
// By CPU time on Xvfb (user and system, whole process), 40 to 50 starts of
// each taken in turn on a shared 8-core machine, medians: a fresh start
// 124 ms against the bare window's 72 ms, ratio 1.69 to 1.83 pair by pair
// over three such runs; a start in the home of an earlier one 1.65; the
// window with menus against the bare one 1.30, and the fresh start against
// the window with menus 1.28. Where the difference goes, by each step's CPU
// (medians of 20 starts) and by instructions counted under callgrind (the
// program 89 million, the bare window 26 million, the loader's own work
// included):
//   the font configuration and database, read when the status bar first
//   measures its text: 36 million instructions, 27 million of them parsing
//   the system's font configuration files; any Qt window that shows text
//   pays it, the window with menus too;
//   the scenes and main window: about 22 ms (the desk read and rendered,
//   the menus, tool bar and status bar);
//   the splash, the first window made: about 9 ms, most of it what any
//   first window costs (the bare window pays its own when shown);
//   the installation data copied in and synced: about 5 ms;
//   the wait cursor's pictures: 6.6 million instructions, about 2.5 ms,
//   paid by the first of the three steps that put one up (the login's
//   list building, the scene's opening, the cache index);
//   five more libraries loaded (Qt Print Support, libsodium, libcrypt,
//   jemalloc and, in this benchmark alone, Google Benchmark): 4.8 million
//   more instructions in the loader, 3 to 4 ms (the bare window with them
//   preloaded, 1.07 times its own start).
#include "core/appservices.h"
#include "core/corewiring.h"
#include "common/trace.h"
#include "core/velnaroapp.h"
#include "net/netwiring.h"
#include "platform/ui/app.h"
#include "platform/draw/look.h"
#include "resources/resources.h"
#include "scene/scenewiring.h"

#include <QApplication>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cerrno>
#include <csignal>
#include <ftw.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// CPU and wall milliseconds since the process began and the page faults so
// far, with what comes next.
void PrintStep(const char* what)
{
    static timespec wall0 = [] {
        timespec t{};
        ::clock_gettime(CLOCK_MONOTONIC, &t);
        return t;
    }();
    timespec cpu{}, wall{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    ::clock_gettime(CLOCK_MONOTONIC, &wall);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stderr, "%8.1f cpu %8.1f wall %6ld faults  %s\n", double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6,
                 double(wall.tv_sec - wall0.tv_sec) * 1e3 + double(wall.tv_nsec - wall0.tv_nsec) / 1e6,
                 long(usage.ru_minflt), what);
}

// Ends the process once the event loop has run: what comes after a start
// (saving on exit, tearing down) is not timed, for either program.
void EndAfterFirstTurn(bool steps = false)
{
    QTimer::singleShot(0, [steps] {
        if (steps)
            PrintStep("first turn of the event loop done");
        std::fflush(nullptr);
        ::_exit(0);
    });
}

std::string MakeHome()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velnaro-start-XXXXXX";
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

int StartVelnaro(int argc, char** argv, std::string home, bool steps)
{
    if (steps)
        PrintStep("main");
    if (home.empty() && (home = MakeHome()).empty())
        return 2;
    ::setenv("VELNARO_HOME", home.c_str(), 1);
    // As the program's main does.
    QApplication qapp(argc, argv);
    if (steps) {
        PrintStep("application object made");
        static struct : ITraceSink {
            void Trace(const char* text) override { PrintStep(text); }
        } sink;
        RegisterTraceSink(&sink);
    }
    ApplyClassicLook();
    RegisterVelnaroResources();
    RegisterNetLayer();
    RegisterSceneLayer();
    RegisterCoreLayer();
    // A first start shows the set-up wizard; here the user finishes it at once.
    struct CFinishedWizard : INetworkServices {
        INetworkServices& net = NetworkServices();
        BOOL CanBindRemoteAccess() override { return net.CanBindRemoteAccess(); }
        void CancelAllTasks() override { net.CancelAllTasks(); }
        void SetSkipNonBlocking(BOOL bSkip) override { net.SetSkipNonBlocking(bSkip); }
        int ExecuteSetupWizard(CWnd*, int) override { return 1; }
    };
    static CFinishedWizard s_wizard;
    RegisterNetworkServices(&s_wizard);
    char name[] = "velnaro";
    char* args[] = {name, nullptr};
    theApp.SetCommandLine(1, args);
    if (!theApp.InitApplication() || !theApp.InitInstance())
        return 3;
    if (steps)
        PrintStep("started");
    EndAfterFirstTurn(steps);
    return theApp.Run();
}

// Runs a program (this one when none is named) with the given words and
// waits for it; the exit status. A start that has not ended within 30 s is
// stuck (a start that fails puts up a message box, which no one here
// answers: the installation data not built, say) and is ended, as failed.
int RunProgram(const std::string& program, const std::vector<std::string>& words)
{
    sigset_t childEnded, before;
    sigemptyset(&childEnded);
    sigaddset(&childEnded, SIGCHLD);
    ::sigprocmask(SIG_BLOCK, &childEnded, &before);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        std::vector<char*> argv{const_cast<char*>(program.empty() ? "bench_startup" : program.c_str())};
        for (const std::string& w : words)
            argv.push_back(const_cast<char*>(w.c_str()));
        argv.push_back(nullptr);
        ::execv(program.empty() ? "/proc/self/exe" : program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    // The child's end is waited for as a signal, so that it is seen at once.
    timespec timeout{30, 0};
    while (::waitpid(pid, &status, WNOHANG) == 0)
        if (::sigtimedwait(&childEnded, nullptr, &timeout) < 0 && errno == EAGAIN) {
            std::fprintf(stderr, "a start did not end within 30 s; ended\n");
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ::sigprocmask(SIG_SETMASK, &before, nullptr);
            return 128;
        }
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

int RunSelf(const std::vector<std::string>& words) { return RunProgram(std::string(), words); }

// The yardstick program, beside this one.
std::string PeerProgram()
{
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return "bench_startup_qt";
    std::string path(exe, size_t(n));
    return path.substr(0, path.rfind('/') + 1) + "bench_startup_qt";
}

void RemoveTree(const std::string& dir)
{
    ::nftw(
        dir.c_str(), [](const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

void BM_StartVelnaroFreshHome(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::string home = MakeHome();
        state.ResumeTiming();
        const bool started = RunSelf({"--start=velnaro", "--home=" + home}) == 0;
        state.PauseTiming();
        RemoveTree(home);
        if (!started) {
            state.SkipWithError("start failed");
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartVelnaroFreshHome)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_StartVelnaroSecondStart(benchmark::State& state)
{
    std::string home = MakeHome();
    if (RunSelf({"--start=velnaro", "--home=" + home}) != 0)
        state.SkipWithError("first start failed");
    for (auto _ : state)
        if (RunSelf({"--start=velnaro", "--home=" + home}) != 0)
            state.SkipWithError("start failed");
    RemoveTree(home);
}
BENCHMARK(BM_StartVelnaroSecondStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_StartBareQtMainWindow(benchmark::State& state)
{
    for (auto _ : state)
        if (RunProgram(PeerProgram(), {"--start=qt"}) != 0)
            state.SkipWithError("start failed");
}
BENCHMARK(BM_StartBareQtMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_StartQtMainWindowWithMenus(benchmark::State& state)
{
    for (auto _ : state)
        if (RunProgram(PeerProgram(), {"--start=qt-menus"}) != 0)
            state.SkipWithError("start failed");
}
BENCHMARK(BM_StartQtMainWindowWithMenus)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string start, home;
    bool steps = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--start=", 8) == 0)
            start = argv[i] + 8;
        else if (std::strncmp(argv[i], "--home=", 7) == 0)
            home = argv[i] + 7;
        else if (std::strcmp(argv[i], "--steps") == 0)
            steps = true;
    }
    if (start == "velnaro")
        return StartVelnaro(argc, argv, home, steps);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
