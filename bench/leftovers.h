// What a benchmark leaves behind goes however the benchmark ends: a small
// process of its own, started first, ends the servers and removes the folders
// named to it once the benchmark's end of their pipe closes, which the system
// does at a normal end, an abort, a crash and a kill alike. It ignores the
// signals a terminal sends the whole group, so that it outlives the benchmark.
// Start() also gives the benchmark a temporary folder of its own (TMPDIR), so
// that everything made under it goes too.
// Shared by every benchmark.
#pragma once
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace leftovers {

// The benchmark's end of the pipe (not passed to the programs it starts).
inline int& WriteEnd()
{
    static int fd = -1;
    return fd;
}

// A process's start time (field 22 of /proc/PID/stat) and state, which tell
// it from a later process given the same number; empty when it is gone.
inline std::string StartTime(pid_t pid, char* state = nullptr)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size())
        return {};
    // After the name: state (field 3) and then fields 4.. up to 22.
    size_t pos = close + 2;
    if (state)
        *state = stat[pos];
    for (int field = 3; field < 22; ++field) {
        pos = stat.find(' ', pos);
        if (pos == std::string::npos)
            return {};
        ++pos;
    }
    return stat.substr(pos, stat.find(' ', pos) - pos);
}

// Whether the process is gone; a zombie has ended and counts as gone.
inline bool Ended(pid_t pid, const std::string& started)
{
    char state = 0;
    const std::string now = StartTime(pid, &state);
    return now.empty() || now != started || state == 'Z' || state == 'X';
}

// In the remover, once the benchmark has ended: each server's process group
// first (it may still be writing into the folders), then the folders.
inline void EndAndRemove(const std::vector<std::string>& lines)
{
    std::vector<std::pair<pid_t, std::string>> servers;
    for (const std::string& line : lines) {
        if (line.rfind("K ", 0) != 0)
            continue;
        const size_t blank = line.find(' ', 2);
        if (blank == std::string::npos)
            continue;
        const pid_t pid = pid_t(std::atol(line.substr(2, blank - 2).c_str()));
        const std::string started = line.substr(blank + 1);
        if (pid > 1 && !Ended(pid, started)) {
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            servers.emplace_back(pid, started);
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (const auto& [pid, started] : servers)
        while (!Ended(pid, started) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (const std::string& line : lines) {
        if (line.rfind("D ", 0) != 0)
            continue;
        std::error_code error;
        std::filesystem::remove_all(line.substr(2), error);
    }
}

inline void Send(const std::string& line)
{
    if (WriteEnd() >= 0 && line.find('\n') == std::string::npos) {
        const std::string text = line + "\n";
        (void)!::write(WriteEnd(), text.data(), text.size());
    }
}

// The folder goes when the benchmark ends, if it is still there. Only a
// whole path is taken: a relative one would be read from the remover's folder.
inline void RemoveAtEnd(const std::string& folder)
{
    if (!folder.empty() && folder[0] == '/')
        Send("D " + folder);
}

// The server the benchmark started (as the leader of a process group of its
// own) ends with its group when the benchmark ends, before the folders go.
inline void EndServerAtEnd(pid_t pid)
{
    const std::string started = pid > 1 ? StartTime(pid) : std::string();
    if (!started.empty())
        Send("K " + std::to_string(pid) + " " + started);
}

// Starts the remover and the benchmark's own temporary folder: first thing
// in main, before any thread.
inline void Start()
{
    int fds[2];
    if (WriteEnd() >= 0 || ::pipe2(fds, O_CLOEXEC) != 0)
        return;
    const pid_t pid = ::fork();
    if (pid != 0) {
        ::close(fds[0]);
        if (pid < 0) {
            ::close(fds[1]);
            return;
        }
        WriteEnd() = fds[1];
        const char* tmp = std::getenv("TMPDIR");
        std::string folder = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/velnaro-bench-XXXXXX";
        if (::mkdtemp(folder.data())) {
            // Servers that drop to a user of their own reach their folders through it.
            ::chmod(folder.c_str(), 0755);
            RemoveAtEnd(folder);
            ::setenv("TMPDIR", folder.c_str(), 1);
        }
        return;
    }
    ::close(fds[1]);
    ::setsid();
    for (int nSignal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
        std::signal(nSignal, SIG_IGN);
    std::vector<std::string> lines;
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
                lines.push_back(line);
                line.clear();
            }
        }
    }
    EndAndRemove(lines);
    ::_exit(0);
}

}  // namespace leftovers
