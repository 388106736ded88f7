// A disabled test of this test program, or the real program, run as a
// program of its own (a fresh process, as the program starts on a user's
// machine), with a data folder of its own, its output thrown away and the
// words of its parent in its environment.
#pragma once
#include <fcntl.h>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

// This test program's own file.
inline std::string SelfPath()
{
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

// Starts the program with the words in a child process with home as its
// data folder; its process id, or -1.
inline pid_t StartChildProgram(const std::string& program, const std::vector<std::string>& words,
                               const std::string& home,
                               const std::vector<std::pair<std::string, std::string>>& environment)
{
    // Everything is made before the fork: the child makes system calls only.
    std::vector<std::string> all = {program};
    all.insert(all.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& word : all)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string config = home + "/config";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("VELNARO_HOME", home.c_str(), 1);
        for (const auto& [name, value] : environment)
            ::setenv(name.c_str(), value.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ::setenv("EDITOR", "true", 1);
        ::unsetenv("VISUAL");
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
        ::execv(argv[0], argv.data());
        std::_Exit(127);
    }
    return pid;
}

// Starts the test named (its filter, "Suite.DISABLED_Name") in a child
// process with home as its data folder; its process id, or -1.
inline pid_t StartChildTest(const std::string& filter, const std::string& home,
                            const std::vector<std::pair<std::string, std::string>>& environment)
{
    return StartChildProgram(SelfPath(), {"--gtest_filter=" + filter, "--gtest_also_run_disabled_tests"}, home,
                             environment);
}
