// The processes of this system as /proc lists them, and the ending of a
// tree of them: what the watcher of a started program and the program that
// started it both do to end everything below a watched program. POSIX and
// /proc only, so the small watcher program takes it as it is.
#pragma once
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/types.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace proctree {

struct Process {
    pid_t pid = 0;
    pid_t ppid = 0;
    pid_t pgrp = 0;
    pid_t session = 0;
    unsigned long long start = 0;  // clock ticks after boot: tells it from a later process of its id
    bool bEnded = false;           // a zombie, or on its way out: nothing to end
};

// One process's stat line: "pid (name) S ppid pgrp session ...", its start
// time the 22nd field. The name may hold anything, blanks and parentheses
// too: the fields follow its last ")". False when the process is gone or
// the line is not of that form.
inline bool ReadProcess(pid_t pid, Process& process)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buf[1024];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf - 1)) < 0 && errno == EINTR) {
    }
    ::close(fd);
    if (n <= 0)
        return false;
    buf[n] = 0;
    const char* p = std::strrchr(buf, ')');
    if (!p || p[1] != ' ' || !p[2] || p[3] != ' ')
        return false;
    const char state = p[2];
    char* end = nullptr;
    const long ppid = std::strtol(p + 4, &end, 10);
    const long pgrp = std::strtol(end, &end, 10);
    const long session = std::strtol(end, &end, 10);
    // Fields 7 to 21 come before the start time.
    for (int field = 7; field <= 21; ++field)
        std::strtoll(end, &end, 10);
    process.pid = pid;
    process.ppid = pid_t(ppid);
    process.pgrp = pid_t(pgrp);
    process.session = pid_t(session);
    process.start = std::strtoull(end, nullptr, 10);
    process.bEnded = state == 'Z' || state == 'X' || state == 'x';
    return true;
}

// Every process there is, read in one pass over /proc.
inline std::vector<Process> List()
{
    std::vector<Process> processes;
    DIR* dir = ::opendir("/proc");
    if (!dir)
        return processes;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        Process process;
        if (ReadProcess(pid_t(std::strtol(entry->d_name, nullptr, 10)), process))
            processes.push_back(process);
    }
    ::closedir(dir);
    return processes;
}

// What is to be ended, round after round: every process below root (its
// children, theirs and so on), every one in process group `group` or
// session `session` (0: none), every one `alsoEnd` names, and every one
// below those; root itself and this process are left, and so is every
// process started before `notBefore` (a tree that began then holds none of
// them, whatever ids its processes had).
struct Ending {
    pid_t root = 0;
    pid_t group = 0;
    pid_t session = 0;
    std::function<bool(const Process&)> alsoEnd;
    unsigned long long notBefore = 0;

    // The processes already sent the end, by id and start time: one sent
    // SIGKILL can neither run nor start another any more, so it is not
    // looked for again while it goes.
    struct Key {
        pid_t pid;
        unsigned long long start;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const
        {
            return std::hash<unsigned long long>()(key.start * 4194304u + unsigned(key.pid));
        }
    };
    std::unordered_set<Key, KeyHash> ended;
};

// One round of ending: every live process of the ending not yet sent the
// end is stopped first, so that none of them can start another meanwhile,
// then killed. The number of processes sent the signals: 0 when every one
// that is left has been sent them in an earlier round, so nothing of the
// tree can run any more (the killed ones may still be on their way out).
// A round costs one pass over /proc, whatever the number of processes.
inline size_t EndRound(Ending& ending)
{
    const std::vector<Process> processes = List();
    std::unordered_map<pid_t, std::vector<pid_t>> children;
    std::vector<pid_t> todo;
    for (const Process& process : processes) {
        if (process.start < ending.notBefore)
            continue;
        children[process.ppid].push_back(process.pid);
        if ((ending.group > 0 && process.pgrp == ending.group) ||
            (ending.session > 0 && process.session == ending.session) || (ending.alsoEnd && ending.alsoEnd(process)))
            todo.push_back(process.pid);
    }
    if (ending.root > 0)
        todo.push_back(ending.root);
    std::unordered_set<pid_t> below;
    while (!todo.empty()) {
        const pid_t pid = todo.back();
        todo.pop_back();
        if (!below.insert(pid).second)
            continue;
        const auto it = children.find(pid);
        if (it != children.end())
            todo.insert(todo.end(), it->second.begin(), it->second.end());
    }
    below.erase(ending.root);
    below.erase(::getpid());
    std::vector<pid_t> targets;
    for (const Process& process : processes)
        if (!process.bEnded && below.count(process.pid) && ending.ended.insert({process.pid, process.start}).second)
            targets.push_back(process.pid);
    for (const pid_t pid : targets)
        ::kill(pid, SIGSTOP);
    for (const pid_t pid : targets)
        ::kill(pid, SIGKILL);
    return targets.size();
}

}  // namespace proctree
