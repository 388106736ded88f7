// Benchmarks leave nothing behind, however they end, and refuse counts they
// cannot take before they make anything.
#include "bench/countargs.h"
#include "bench/leftovers.h"
#include <gtest/gtest.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Kill is carried out by the parent: the benchmark only waits for the signal.
enum class EEnd { Normal, Abort, Kill };

// A pid can be given to a new process once its owner has ended, so each is kept with its start
// time, and Ended is asked about the pair.
struct CLeftBehind {
    std::string folder;
    pid_t server = -1;
    std::string serverStarted;
    pid_t serverChild = -1;
    std::string serverChildStarted;
};

// A benchmark in a process of its own: its temporary folder with a file in
// it, and a server of two processes in a group of their own (which, unlike
// the real ones, would not end with the benchmark by itself); it then ends as
// told while the server runs.
CLeftBehind RunBenchmark(EEnd end)
{
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // Must run before TMPDIR is read: the folder checked later is the one the variable names
        // after this call.
        leftovers::Start();
        const std::string folder = std::getenv("TMPDIR");
        std::ofstream(folder + "/data.bin") << std::string(4096, 'x');
        // The server says when it has started its second process.
        int ready[2];
        if (::pipe(ready) != 0 || ::dup2(ready[1], 3) != 3)
            ::_exit(3);
        const pid_t server = ::fork();
        // The server becomes leader of a group numbered by its own pid, which is what lets the
        // test's closing kill of -left.server reach both the shell and its sleep.
        if (server == 0) {
            ::setpgid(0, 0);
            ::execl("/bin/sh", "sh", "-c", "sleep 300 & echo r >&3; wait", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        char c;
        (void)!::read(ready[0], &c, 1);
        // Done before the report is written, so a parent that has the pids may kill the benchmark
        // at once.
        leftovers::EndServerAtEnd(server);
        std::string serverChild;
        // Waits up to 200 times 10 ms, two seconds, for the kernel to list the shell's child. If
        // it never does, the third report line is empty, atol makes it 0 and the caller's check on
        // serverChild fails.
        for (int i = 0; i < 200 && serverChild.empty(); ++i) {
            std::ifstream children("/proc/" + std::to_string(server) + "/task/" + std::to_string(server) + "/children");
            children >> serverChild;
            if (serverChild.empty())
                ::usleep(10000);
        }
        const std::string report = folder + "\n" + std::to_string(server) + "\n" + serverChild + "\n";
        (void)!::write(fds[1], report.data(), report.size());
        ::close(fds[1]);
        // Neither abort nor the _exit below runs atexit handlers or static destructors, so the
        // clean-up can't rest on those.
        if (end == EEnd::Abort)
            std::abort();
        if (end == EEnd::Kill)
            for (;;)
                ::pause();
        ::_exit(0);
    }
    ::close(fds[1]);
    // Three lines; the pipe itself stays open in the processes the benchmark left.
    std::string report;
    char c;
    for (int nLines = 0; nLines < 3 && ::read(fds[0], &c, 1) == 1;) {
        report += c;
        nLines += c == '\n';
    }
    ::close(fds[0]);
    CLeftBehind left;
    std::vector<std::string> lines;
    // Takes the text before each newline: "/t\n12\n13\n" is cut at 2, 5 and 8 into "/t", "12" and
    // "13".
    for (size_t pos = 0, next; (next = report.find('\n', pos)) != std::string::npos; pos = next + 1)
        lines.push_back(report.substr(pos, next - pos));
    EXPECT_EQ(lines.size(), 3u) << report;
    // With a short report the folder stays empty and the pids -1, which the caller's assertions
    // catch.
    if (lines.size() == 3) {
        left.folder = lines[0];
        left.server = pid_t(std::atol(lines[1].c_str()));
        left.serverStarted = leftovers::StartTime(left.server);
        left.serverChild = pid_t(std::atol(lines[2].c_str()));
        left.serverChildStarted = leftovers::StartTime(left.serverChild);
    }
    // Sent only after the start times are read, since the paused benchmark keeps the server
    // running until then.
    if (end == EEnd::Kill)
        ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return left;
}

// The two processes are checked separately because the end of the shell does not by itself end its
// sleep.
bool Gone(const CLeftBehind& left)
{
    return !std::filesystem::exists(left.folder) && leftovers::Ended(left.server, left.serverStarted) &&
           leftovers::Ended(left.serverChild, left.serverChildStarted);
}

}  // namespace

TEST(BenchLeftovers, FolderAndServerGoHoweverTheBenchmarkEnds)
{
    for (const auto& [end, name] :
         {std::pair{EEnd::Normal, "normal end"}, std::pair{EEnd::Abort, "abort"}, std::pair{EEnd::Kill, "kill"}}) {
        const CLeftBehind left = RunBenchmark(end);
        ASSERT_FALSE(left.folder.empty()) << name;
        EXPECT_NE(left.folder.find("/velnaro-bench-"), std::string::npos) << name << ": " << left.folder;
        // These two checks also guard the kill at the end of the loop: a server pid of 1 would
        // turn it into kill(-1), which signals every process the user may signal, and 0 would
        // signal the test's own group.
        ASSERT_GT(left.server, 1) << name;
        ASSERT_GT(left.serverChild, 1) << name;
        ASSERT_FALSE(left.serverStarted.empty()) << name << ": the server had ended before the benchmark";
        bool bGone = false;
        // The benchmark has been waited for, but its folder and server may go a little later, so
        // this polls for up to 1000 times 10 ms, ten seconds.
        for (int i = 0; i < 1000 && !bGone; ++i) {
            bGone = Gone(left);
            if (!bGone)
                ::usleep(10000);
        }
        EXPECT_TRUE(bGone) << name << ": folder " << left.folder << " there " << std::filesystem::exists(left.folder)
                           << ", server " << !leftovers::Ended(left.server, left.serverStarted) << ", its child "
                           << !leftovers::Ended(left.serverChild, left.serverChildStarted);
        ::kill(-left.server, SIGKILL);
    }
}

TEST(BenchCounts, CountsAreWholeNumbersOfAtLeastOne)
{
    // Builds a main-style argument list: the program name first, a null pointer last. The strings
    // are taken by value, so argv can point at writable text that lives through the call.
    const auto run = [](std::vector<std::string> args) {
        args.insert(args.begin(), "bench_x");
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        return CountArguments(int(args.size()), argv.data(), {50000, 100000}, "[entries [look-ups]]");
    };
    EXPECT_EQ(run({}), (std::vector<long>{50000, 100000}));
    // A count given replaces the default in its place; the second keeps its 100000.
    EXPECT_EQ(run({"7"}), (std::vector<long>{7, 100000}));
    EXPECT_EQ(run({"7", "9"}), (std::vector<long>{7, 9}));
    // Besides a flag, zero, a negative, trailing letters and an empty text, this holds a number
    // too big for a long and one argument more than there are defaults.
    const std::vector<std::vector<std::string>> refused = {
        {"--benchmark_filter=x"}, {"0"}, {"-3"}, {"12abc"}, {""}, {"99999999999999999999999"}, {"1", "2", "3"}};
    // A refusal ends the process with code 2, so the call runs in a child process and the test
    // itself goes on.
    for (const auto& args : refused)
        EXPECT_EXIT(run(args), ::testing::ExitedWithCode(2), "usage: bench_x \\[entries \\[look-ups\\]\\]") << args[0];
}
