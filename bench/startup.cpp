// Start-up: the program's start in a fresh home (the installation data copied
// in) and in a home of an earlier start, next to a bare Qt main window's start.
// Each start is a process of its own: this program runs itself as
//   bench_startup --start=velnaro [--home=DIR] [--steps]   (a fresh home when none given)
//   bench_startup --start=qt
//   bench_startup --start=qt-menus   (a Qt main window with menus, tool bar and status text)
// and each child ends as soon as its event loop has run once with the main
// window up. Those two command lines can also be timed from outside; --steps
// prints the process's CPU and wall time and page faults at each step of the start.
#include "core/appservices.h"
#include "core/tracesink.h"
#include "core/usersession.h"
#include "core/velnaroapp.h"
#include "net/netservices.h"
#include "platform/ui/app.h"
#include "platform/draw/look.h"
#include "resources/resources.h"
#include "scene/scenewiring.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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
    std::fprintf(stderr, "%8.1f cpu %8.1f wall %6ld faults  %s\n",
                 double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6,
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

int StartBareQt(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle("Peer");
    w.resize(640, 480);
    w.show();
    EndAfterFirstTurn();
    return app.exec();
}

// A main window with what a real one carries: a menu bar, a tool bar and a
// status bar with text. Not the target's yardstick (the bare window is), but
// it shows how much of the difference is Qt's own cost of such a window.
int StartQtWithMenus(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle("Peer");
    for (const char* title : {"&File", "&Edit", "&View", "&Go", "&Tools", "&Help"}) {
        QMenu* menu = w.menuBar()->addMenu(title);
        for (const char* item : {"&Open...", "&Save", "&Close", "E&xit"})
            menu->addAction(item);
    }
    QToolBar* bar = w.addToolBar("Main");
    for (const char* item : {"Back", "Forward", "Stop", "Home", "Search", "Mail", "News", "Print"})
        bar->addAction(item);
    w.statusBar()->showMessage("Ready");
    w.resize(640, 480);
    w.show();
    EndAfterFirstTurn();
    return app.exec();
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
        static struct : CTraceSink {
            void Trace(const char* text) override { PrintStep(text); }
        } sink;
        RegisterTraceSink(&sink);
    }
    ApplyClassicLook();
    RegisterVelnaroResources();
    RegisterNetServices();
    RegisterSceneLayer();
    RegisterUserSession();
    // A first start shows the set-up wizard; here the user finishes it at once.
    struct CFinishedWizard : CNetworkServices {
        CNetworkServices& net = NetworkServices();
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

// Runs this program with the given words and waits for it; the exit status.
int RunSelf(const std::vector<std::string>& words)
{
    pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv{const_cast<char*>("bench_startup")};
        for (const std::string& w : words)
            argv.push_back(const_cast<char*>(w.c_str()));
        argv.push_back(nullptr);
        ::execv("/proc/self/exe", argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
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
        if (RunSelf({"--start=velnaro", "--home=" + home}) != 0)
            state.SkipWithError("start failed");
        state.PauseTiming();
        RemoveTree(home);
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
        if (RunSelf({"--start=qt"}) != 0)
            state.SkipWithError("start failed");
}
BENCHMARK(BM_StartBareQtMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_StartQtMainWindowWithMenus(benchmark::State& state)
{
    for (auto _ : state)
        if (RunSelf({"--start=qt-menus"}) != 0)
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
    if (start == "qt")
        return StartBareQt(argc, argv);
    if (start == "qt-menus")
        return StartQtWithMenus(argc, argv);
    if (start == "velnaro")
        return StartVelnaro(argc, argv, home, steps);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
