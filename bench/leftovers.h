// What a benchmark leaves on the disk goes however the benchmark ends: a
// small process of its own, started first, removes the folders named to it
// once the benchmark's end of their pipe closes, which the system does at a
// normal end, an abort, a crash and a kill alike. It ignores the signals a
// terminal sends the whole group, so that it outlives the benchmark.
// Shared by the benchmarks that make folders.
#pragma once
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace leftovers {

// The benchmark's end of the pipe (not passed to the programs it starts).
inline int& WriteEnd()
{
    static int fd = -1;
    return fd;
}

// Starts the remover: first thing in main, before any thread.
inline void Start()
{
    int fds[2];
    if (WriteEnd() >= 0 || ::pipe2(fds, O_CLOEXEC) != 0)
        return;
    const pid_t pid = ::fork();
    if (pid != 0) {
        ::close(fds[0]);
        if (pid > 0)
            WriteEnd() = fds[1];
        else
            ::close(fds[1]);
        return;
    }
    ::close(fds[1]);
    ::setsid();
    for (int nSignal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
        std::signal(nSignal, SIG_IGN);
    std::vector<std::string> folders;
    std::string line;
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] != '\n') {
                line += buffer[i];
            } else {
                folders.push_back(line);
                line.clear();
            }
        }
    }
    for (const std::string& folder : folders) {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    ::_exit(0);
}

// The folder goes when the benchmark ends, if it is still there.
inline void RemoveAtEnd(const std::string& folder)
{
    const std::string line = folder + "\n";
    if (WriteEnd() >= 0 && folder.find('\n') == std::string::npos)
        (void)!::write(WriteEnd(), line.data(), line.size());
}

}  // namespace leftovers
