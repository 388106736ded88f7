#include "platform/system/process.h"

#include "platform/system/proctree.h"

#include "platform/base/codepage.h"
#include "platform/base/lasterror.h"
#include "platform/ui/background.h"
#include "platform/ui/messages.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <string_view>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <unordered_set>
#include <utility>

namespace {
std::map<std::string, ArgVector>& Table()
{
    static std::map<std::string, ArgVector> table;
    return table;
}

// A regular file this user may run, named by its bytes.
bool IsProgramFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The program file a bare name stands for on the PATH; empty when none.
std::string FindOnPath(const std::string& name)
{
    const char* pszPath = std::getenv("PATH");
    const std::string path = pszPath ? pszPath : "/usr/local/bin:/usr/bin:/bin";
    for (size_t pos = 0; pos <= path.size();) {
        size_t end = path.find(':', pos);
        if (end == std::string::npos)
            end = path.size();
        const std::string dir = end > pos ? path.substr(pos, end - pos) : ".";
        const std::string candidate = dir + "/" + name;
        if (IsProgramFile(candidate))
            return candidate;
        pos = end + 1;
    }
    return {};
}

bool EndsWith(std::string_view s, std::string_view end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// This program's own file. When it was replaced while the program ran (an
// installed update), the system names the old one with " (deleted)" after
// it; the program installed under its name now is the one to start.
std::string OwnProgramFile()
{
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return {};
    std::string path(exe, size_t(n));
    constexpr std::string_view kDeleted = " (deleted)";
    if (::access(path.c_str(), F_OK) != 0 && EndsWith(path, kDeleted))
        path.resize(path.size() - kDeleted.size());
    return path;
}

// The start time of a process (clock ticks after boot, the 22nd field of its
// stat), which tells it from a later process given the same id; 0 when there
// is no such process.
unsigned long long ProcessStartTime(long pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char buf[1024];
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    buf[n] = 0;
    // The name in parentheses may hold anything; the fields follow its end.
    const char* p = std::strrchr(buf, ')');
    if (!p)
        return 0;
    // Fields 3 to 21 come before the start time.
    for (int field = 3; field <= 22; ++field) {
        while (*p && *p != ' ')
            ++p;
        while (*p == ' ')
            ++p;
        if (!*p)
            return 0;
    }
    return std::strtoull(p, nullptr, 10);
}

constexpr std::string_view kRestartWord = "--restart-after=";

// The word that names this process to the program that restarts it.
std::string RestartWord()
{
    const long pid = long(::getpid());
    return std::string(kRestartWord) + std::to_string(pid) + ":" + std::to_string(ProcessStartTime(pid));
}

// How long a program started again waits for the old process, which has
// closed its windows and writes its files. One still there after that is
// stopped or hangs (or was never going to end): the program starts anyway,
// rather than keep the user without a window for ever.
int g_nRestartWaitMs = 30000;

// Waits until the process with the id and start time has ended, or the time
// above has run out. A process that has ended is not waited for, and
// neither is a later one that has its id.
void WaitForProcessEnd(long pid, unsigned long long start)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_nRestartWaitMs);
    const auto MsLeft = [&deadline] {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        return int(std::max<long long>(0, left.count()));
    };
    const int fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (fd < 0 && errno != ENOSYS)
        return;
    // Whatever process the handle names, it is the old one while the id
    // still has the old one's start time.
    if (ProcessStartTime(pid) != start) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    if (fd < 0) {
        // Without process handles: look again until the process is gone.
        while (ProcessStartTime(pid) == start && MsLeft() > 0)
            ::usleep(50000);
        return;
    }
    // The handle turns readable once the whole process has ended.
    pollfd pfd{fd, POLLIN, 0};
    for (int nLeft; (nLeft = MsLeft()) > 0 && ::poll(&pfd, 1, nLeft) < 0 && errno == EINTR;) {
    }
    ::close(fd);
}

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// "notepad.exe" and "C:\WINDOWS\NOTEPAD.EXE" both name notepad.
std::string BareName(const std::string& name)
{
    std::string n = name;
    size_t slash = n.find_last_of("\\/");
    if (slash != std::string::npos)
        n = n.substr(slash + 1);
    n = Lower(n);
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".exe") == 0)
        n.resize(n.size() - 4);
    return n;
}
}

ArgVector SplitCommandLine(const std::string& line)
{
    ArgVector words;
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

void SetNamedProgram(const std::string& name, const ArgVector& command) { Table()[BareName(name)] = command; }

void ClearNamedPrograms() { Table().clear(); }

ArgVector MapNamedProgram(const std::string& name)
{
    std::string bare = BareName(name);
    auto it = Table().find(bare);
    if (bare == "restart") {
        ArgVector cmd = it != Table().end() ? it->second : ArgVector{OwnProgramFile()};
        if (cmd.empty() || cmd[0].empty())
            return {};
        cmd.push_back(RestartWord());
        return cmd;
    }
    if (it != Table().end())
        return it->second;
    if (bare == "notepad") {
        for (const char* var : {"VISUAL", "EDITOR"}) {
            QByteArray v = qgetenv(var).trimmed();
            if (!v.isEmpty()) {
                ArgVector cmd = SplitCommandLine(v.toStdString());
                if (!cmd.empty())
                    return cmd;
            }
        }
        return {"xdg-open"};
    }
    // A real path to a program on this system may be started as it is.
    if (name.find('/') != std::string::npos && IsProgramFile(name))
        return {name};
    return {};
}

std::string FindNamedProgram(const std::string& name)
{
    const ArgVector cmd = MapNamedProgram(name);
    if (cmd.empty() || cmd[0].empty())
        return {};
    const std::string program = cmd[0].find('/') != std::string::npos ? cmd[0] : FindOnPath(cmd[0]);
    return !program.empty() && IsProgramFile(program) ? program : std::string();
}

int SetRestartWaitLimit(int nMilliseconds) { return std::exchange(g_nRestartWaitMs, nMilliseconds); }

std::string FindProgramPart(const std::string& name)
{
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return {};
    std::string dir(exe, size_t(n));
    dir.erase(dir.rfind('/'));
    for (const char* rel : {"/lib/velnaro/", "/../lib/velnaro/", "/../../lib/velnaro/"}) {
        const std::string path = dir + rel + name;
        if (::access(path.c_str(), R_OK) == 0)
            return path;
    }
    return {};
}

bool WaitForRestartedProcess(int& argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word.substr(0, kRestartWord.size()) != kRestartWord)
            continue;
        const std::string value(word.substr(kRestartWord.size()));
        char* end = nullptr;
        const long pid = std::strtol(value.c_str(), &end, 10);
        const unsigned long long start = *end == ':' ? std::strtoull(end + 1, nullptr, 10) : 0;
        // The word is the restart's, not a file to open.
        for (int j = i; j < argc; ++j)
            argv[j] = argv[j + 1];
        --argc;
        // Never this process itself, nor the system's first, which end only
        // with the system.
        if (pid > 1 && pid != long(::getpid()) && start > 0)
            WaitForProcessEnd(pid, start);
        return true;
    }
    return false;
}

namespace {
// The words to run: argv[0] mapped as a named program and found on the PATH,
// the rest of argv after it; FALSE when there is no such program.
bool ResolveCommand(const ArgVector& argv, ArgVector& command)
{
    if (argv.empty())
        return false;
    command = MapNamedProgram(argv[0]);
    if (command.empty())
        return false;
    if (command[0].find('/') == std::string::npos) {
        command[0] = FindOnPath(command[0]);
        if (command[0].empty())
            return false;
    }
    command.insert(command.end(), argv.begin() + 1, argv.end());
    return true;
}

// The programs this process started and has not reaped yet (the watchers,
// and the programs that run on their own): each is reaped by its own watch,
// never by the reaper of strays below. A start is listed before anyone can
// look for it, so a look that finds its process finds it listed. Never
// destroyed: the reaper's thread may look at it while the program ends.
std::mutex& StartedLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

std::unordered_set<pid_t>& Started()
{
    static auto* started = new std::unordered_set<pid_t>;
    return *started;
}

void ForgetStarted(pid_t pid)
{
    std::lock_guard lock(StartedLock());
    Started().erase(pid);
}

// Whether the process is one started here, or in the process group or
// session of one.
bool BelongsToStarted(const proctree::Process& process)
{
    std::lock_guard lock(StartedLock());
    return Started().count(process.pid) || Started().count(process.pgrp) || Started().count(process.session);
}

// Starts the command in a session of its own, so that nothing of this
// process's session (a signal to its group, its terminal's hang-up) reaches
// it. The words are bytes and go as they are: no character set is assumed of
// a path or anything else. Only descriptors 0 to 2 cross into the program
// (and nNoteFd, given as 3), whatever else this process has open. It is
// started without copying this process: posix_spawn runs the child in this
// process's memory until the program runs, so a start costs the same
// however much the program holds. bQuiet gives the program nothing to read
// and nowhere to write; pDirectory is where it runs. Its process id; 0 when
// it could not be started.
pid_t Spawn(const ArgVector& command, const std::string* pDirectory, bool bQuiet, int nNoteFd = -1)
{
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return 0;
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return 0;
    }
    bool bReady = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID) == 0;
    if (bQuiet)
        bReady = bReady && posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0 &&
                 posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
                 posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO) == 0;
    int nFirstClosed = STDERR_FILENO + 1;
    if (nNoteFd >= 0) {
        bReady = bReady && posix_spawn_file_actions_adddup2(&actions, nNoteFd, nFirstClosed) == 0;
        ++nFirstClosed;
    }
    bReady = bReady && posix_spawn_file_actions_addclosefrom_np(&actions, nFirstClosed) == 0;
    if (pDirectory)
        bReady = bReady && posix_spawn_file_actions_addchdir_np(&actions, pDirectory->c_str()) == 0;
    pid_t pid = 0;
    {
        std::lock_guard lock(StartedLock());
        if (!bReady || ::posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ) != 0)
            pid = 0;
        if (pid > 0)
            Started().insert(pid);
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return pid;
}

// Once a program has been started under a watcher, this process is the
// reaper of every process below it that loses its parent
// (PR_SET_CHILD_SUBREAPER): nothing a watched program starts can leave it,
// also when the program ends its watcher, so what it left can still be
// ended (EndWatchedTree). Whatever comes here that way is reaped once it has
// ended, on a thread of its own, told by SIGCHLD: every child that is not in
// this process's session (everything started here has a session of its
// own) and not one of the programs started here (each of those is reaped by
// its watch).
int g_nChildNoteFd = -1;
struct sigaction g_childBefore;

void OnChildSignal(int nSignal, siginfo_t* pInfo, void* pContext)
{
    const int nErrno = errno;
    const char note = 0;
    (void)!::write(g_nChildNoteFd, &note, 1);
    // Whoever took the signal before is still told.
    if (g_childBefore.sa_flags & SA_SIGINFO) {
        if (g_childBefore.sa_sigaction)
            g_childBefore.sa_sigaction(nSignal, pInfo, pContext);
    } else if (g_childBefore.sa_handler != SIG_DFL && g_childBefore.sa_handler != SIG_IGN) {
        g_childBefore.sa_handler(nSignal);
    }
    errno = nErrno;
}

// The children of this process: those of each of its threads.
std::vector<pid_t> OwnChildren()
{
    std::vector<pid_t> children;
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return children;
    while (const dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        const std::string path = std::string("/proc/self/task/") + entry->d_name + "/children";
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        std::string text;
        char buf[4096];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) != 0;) {
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                break;
            text.append(buf, size_t(n));
        }
        ::close(fd);
        for (const char* p = text.c_str(); *p;) {
            char* end = nullptr;
            const long pid = std::strtol(p, &end, 10);
            if (end == p)
                break;
            children.push_back(pid_t(pid));
            p = end;
        }
    }
    ::closedir(tasks);
    return children;
}

void ReapStrays()
{
    const pid_t session = ::getsid(0);
    for (const pid_t pid : OwnChildren()) {
        proctree::Process process;
        if (proctree::ReadProcess(pid, process) && process.bEnded && process.session != session &&
            !BelongsToStarted(process))
            ::waitpid(pid, nullptr, WNOHANG);
    }
}

void BecomeReaper()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        int notes[2];
        if (::pipe2(notes, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        g_nChildNoteFd = notes[1];
        try {
            std::thread([nFd = notes[0]] {
                for (;;) {
                    pollfd pfd{nFd, POLLIN, 0};
                    if (::poll(&pfd, 1, -1) < 0 && errno != EINTR)
                        return;
                    char buf[256];
                    while (::read(nFd, buf, sizeof buf) > 0) {
                    }
                    ReapStrays();
                }
            }).detach();
        } catch (const std::system_error&) {
            return;
        }
        struct sigaction action = {};
        action.sa_sigaction = OnChildSignal;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGCHLD, &action, &g_childBefore);
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    });
}

// What every started program runs under while it is watched: it takes the
// program's strays as their reaper, so a timeout can end them all.
std::string WatcherProgram()
{
    static const std::string path = FindProgramPart("velnaro-watch");
    return path;
}

// How long a start waits for the watcher to say whether the program runs. A
// watcher that says nothing in that time (stopped, or starved of the
// processor) is taken to have started it: it is watched as any other, and its
// time, when it runs out, ends it with all it started.
int g_nStartNoteMs = 2000;

// What the watcher tells on its pipe, read by its form: a record of two
// ints (the error number, 0 when the program runs, and the program's
// process id), then one end byte: 'E' when the program has ended (the
// watcher then ends alike), 'T' when everything below the watcher has been
// killed on the order to end. A record that comes late is still a record:
// no byte of it is ever taken for the end.
struct CWatcherNotes {
    int record[2] = {0, 0};
    size_t nRecord = 0;
    char end = 0;          // 0 while no end byte has come
    bool bClosed = false;  // the watcher's end of the pipe has closed

    bool HasRecord() const { return nRecord == sizeof record; }
    pid_t Program() const { return HasRecord() && record[0] == 0 ? pid_t(record[1]) : 0; }

    // Takes what the pipe holds, up to the end byte; on a pipe that does
    // not block, returns once it holds no more.
    void Read(int nFd)
    {
        while (nFd >= 0 && !bClosed && !end) {
            char c = 0;
            char* pInto = HasRecord() ? &c : reinterpret_cast<char*>(record) + nRecord;
            const ssize_t n = ::read(nFd, pInto, HasRecord() ? 1 : sizeof record - nRecord);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return;
            if (n == 0)
                bClosed = true;
            else if (!HasRecord())
                nRecord += size_t(n);
            else if (c == 'E' || c == 'T')
                end = c;
        }
    }
};

// Starts the command under the watcher; the watcher's process id, 0 when the
// command could not be started. The watcher tells through a pipe of its own
// why the program could not be run, or that it runs and its process id, and
// later that it has ended (see velnaro-watch); pNoteFd gets the pipe's end,
// pNotes what it told so far.
pid_t SpawnWatched(const ArgVector& command, const std::string& directory, int* pNoteFd, CWatcherNotes* pNotes)
{
    *pNoteFd = -1;
    const std::string watcher = WatcherProgram();
    if (watcher.empty())
        return 0;
    BecomeReaper();
    ArgVector words = {watcher};
    words.insert(words.end(), command.begin(), command.end());
    int notes[2];
    if (::pipe2(notes, O_CLOEXEC) != 0)
        return 0;
    const pid_t pid = Spawn(words, &directory, true, notes[1]);
    ::close(notes[1]);
    if (pid <= 0) {
        ::close(notes[0]);
        return 0;
    }
    ::fcntl(notes[0], F_SETFL, O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_nStartNoteMs);
    for (;;) {
        pNotes->Read(notes[0]);
        if (pNotes->HasRecord() || pNotes->bClosed)
            break;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;  // no word in time: taken as started
        pollfd pfd{notes[0], POLLIN, 0};
        if (::poll(&pfd, 1, int(left.count())) < 0 && errno != EINTR)
            break;
    }
    if (pNotes->HasRecord() && pNotes->record[0] != 0) {
        // The watcher ends at once: it is reaped here.
        ::close(notes[0]);
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        ForgetStarted(pid);
        return 0;
    }
    *pNoteFd = notes[0];
    return pid;
}

// Ends everything a watched program left once its watcher is gone, whatever
// the program did to it: what is still in the program's process group or
// the watcher's session, and what came to this process, the reaper, from
// below the watcher (a child started after the watcher, in none of this
// process's own sessions or those of its other programs), with everything
// below those. Bounded rounds, one pass over /proc each, until a round finds
// nothing left to kill. Runs on a thread of its own: nothing here is of the
// user-interface thread.
void EndWatchedTree(unsigned long long nWatcherStart, pid_t watcher, pid_t program)
{
    const pid_t self = ::getpid();
    const pid_t session = ::getsid(0);
    proctree::Ending ending;
    ending.group = program;
    ending.session = watcher;
    ending.notBefore = nWatcherStart;
    // Without the watcher's start nothing that came here can be told from
    // what came from elsewhere earlier.
    if (nWatcherStart > 0)
        ending.alsoEnd = [self, session](const proctree::Process& process) {
            return process.ppid == self && process.session != session && !BelongsToStarted(process);
        };
    for (int nRound = 0; nRound < 100; ++nRound)
        if (proctree::EndRound(ending) == 0)
            break;
}

// How long the watcher has to end a program whose time ran out, with
// everything it started.
constexpr int kEndingMs = 5000;

struct WatchedProgram {
    pid_t pid = 0;                  // the watcher, or a program that is only reaped
    unsigned long long nStart = 0;  // its start time (proctree::Process::start)
    int nNoteFd = -1;               // the watcher's notes (-1: a program that is only reaped)
    CWatcherNotes notes;            // what they told so far
    int nEndFd = -1;                // readable once the process has ended (-1: looked at by endPoll)
    bool bReaped = false;           // it has ended, and has been reaped
    std::unique_ptr<QSocketNotifier> noted;
    std::unique_ptr<QSocketNotifier> ended;
    std::unique_ptr<QTimer> endPoll;
    std::unique_ptr<QTimer> timer;            // none for a program that is only reaped
    std::unique_ptr<CBackgroundWork> ending;  // what a watcher left, being ended
    HWND hWnd = nullptr;                      // null once the outcome is told: the program is then only reaped
    UINT nMsg = 0;
    bool bTimedOut = false;  // its time ran out: it is being ended
};

// Never destroyed: a program still running when the application ends is
// not waited for, nor are its objects deleted after Qt has gone.
std::map<UINT_PTR, WatchedProgram>& Watched()
{
    static auto* watched = new std::map<UINT_PTR, WatchedProgram>;
    return *watched;
}

// Forgets the program; its objects go once control is back in the event
// loop, as their own signal may be what called here.
void ReleaseWatched(UINT_PTR id)
{
    auto it = Watched().find(id);
    if (it == Watched().end())
        return;
    WatchedProgram& watched = it->second;
    if (watched.timer) {
        watched.timer->stop();
        watched.timer.release()->deleteLater();
    }
    for (std::unique_ptr<QSocketNotifier>* pNotifier : {&watched.ended, &watched.noted})
        if (*pNotifier) {
            (*pNotifier)->setEnabled(false);
            pNotifier->release()->deleteLater();
        }
    if (watched.endPoll) {
        watched.endPoll->stop();
        watched.endPoll.release()->deleteLater();
    }
    if (watched.nEndFd >= 0)
        ::close(watched.nEndFd);
    if (watched.nNoteFd >= 0)
        ::close(watched.nNoteFd);
    // Its work has ended, and told so: this may be the telling.
    std::unique_ptr<CBackgroundWork> ending = std::move(watched.ending);
    Watched().erase(it);
}

void PostOutcome(WatchedProgram& watched, UINT_PTR id, ProgramRun run, int nExitCode)
{
    const HWND hWnd = watched.hWnd;
    watched.hWnd = nullptr;
    if (hWnd)
        PostMessage(hWnd, watched.nMsg, WPARAM(id), MAKELPARAM(WORD(run), WORD(nExitCode)));
}

// The outcome of a program whose watcher killed everything below it: a
// timeout's, or one of a watcher told to end by someone else.
void PostEndedWhole(WatchedProgram& watched, UINT_PTR id)
{
    PostOutcome(watched, id, watched.bTimedOut ? ProgramRun::TimedOut : ProgramRun::Finished, -1);
}

// The watcher told something: when everything below it has been killed,
// the outcome is told at once, while it still reaps what it killed.
void CheckNotes(UINT_PTR id)
{
    auto it = Watched().find(id);
    if (it == Watched().end())
        return;
    WatchedProgram& watched = it->second;
    watched.notes.Read(watched.nNoteFd);
    if (watched.notes.end == 'T')
        PostEndedWhole(watched, id);
    if ((watched.notes.end || watched.notes.bClosed) && watched.noted)
        watched.noted->setEnabled(false);
}

// When the process has ended it is reaped; a watcher's outcome is told as
// its notes have it: the program finished (or ended by its time, with
// everything it started). A watcher ended by anything else (by its program,
// say) leaves what the program started without its reaper: that is ended
// first, off this thread, and the outcome told when it has been.
void CheckEnded(UINT_PTR id)
{
    auto it = Watched().find(id);
    if (it == Watched().end() || it->second.bReaped)
        return;
    WatchedProgram& watched = it->second;
    int status = 0;
    pid_t n;
    while ((n = ::waitpid(watched.pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (n == 0)
        return;
    watched.bReaped = true;
    ForgetStarted(watched.pid);
    if (watched.ended)
        watched.ended->setEnabled(false);
    if (watched.endPoll)
        watched.endPoll->stop();
    if (watched.timer)
        watched.timer->stop();
    const int nExitCode = n > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (watched.nNoteFd < 0) {
        ReleaseWatched(id);
        return;
    }
    // The watcher has gone: the pipe holds all it ever told.
    watched.notes.Read(watched.nNoteFd);
    const bool bRan = !watched.notes.HasRecord() || watched.notes.record[0] == 0;
    if (watched.notes.end == 'E' || !bRan) {
        PostOutcome(watched, id, watched.bTimedOut ? ProgramRun::TimedOut : ProgramRun::Finished, nExitCode);
    } else if (watched.notes.end == 'T') {
        PostEndedWhole(watched, id);
    } else {
        const unsigned long long nStart = watched.nStart;
        const pid_t watcher = watched.pid;
        const pid_t program = watched.notes.Program();
        const auto Done = [id, nExitCode] {
            auto it = Watched().find(id);
            if (it == Watched().end())
                return;
            PostOutcome(it->second, id, it->second.bTimedOut ? ProgramRun::TimedOut : ProgramRun::Finished, nExitCode);
            ReleaseWatched(id);
        };
        watched.ending = std::make_unique<CBackgroundWork>();
        if (watched.ending->Start([=] { EndWatchedTree(nStart, watcher, program); }, Done))
            return;
        EndWatchedTree(nStart, watcher, program);
        Done();
        return;
    }
    ReleaseWatched(id);
}

// Watches the started process until it has ended, to reap it; with a window,
// to tell it the outcome, and with a time, to end it once that has run out.
UINT_PTR Watch(pid_t pid, int nTimeoutMs, HWND hWnd, UINT nMsg, int nNoteFd = -1,
               const CWatcherNotes& notes = CWatcherNotes())
{
    static UINT_PTR s_nLastId = 0;
    // Without an application it cannot be looked at: it is left as it is.
    if (!QCoreApplication::instance())
        return 0;
    const UINT_PTR id = ++s_nLastId;
    WatchedProgram& watched = Watched()[id];
    watched.pid = pid;
    watched.nNoteFd = nNoteFd;
    watched.notes = notes;
    watched.hWnd = hWnd;
    watched.nMsg = nMsg;
    proctree::Process process;
    if (proctree::ReadProcess(pid, process))
        watched.nStart = process.start;
    if (nNoteFd >= 0) {
        watched.noted = std::make_unique<QSocketNotifier>(nNoteFd, QSocketNotifier::Read);
        QObject::connect(watched.noted.get(), &QSocketNotifier::activated, [id] { CheckNotes(id); });
    }
    // The system tells when the process ends; where it cannot, the process
    // is looked at now and then.
    watched.nEndFd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (watched.nEndFd >= 0) {
        ::fcntl(watched.nEndFd, F_SETFD, FD_CLOEXEC);
        watched.ended = std::make_unique<QSocketNotifier>(watched.nEndFd, QSocketNotifier::Read);
        QObject::connect(watched.ended.get(), &QSocketNotifier::activated, [id] { CheckEnded(id); });
    } else {
        watched.endPoll = std::make_unique<QTimer>();
        QObject::connect(watched.endPoll.get(), &QTimer::timeout, [id] { CheckEnded(id); });
        watched.endPoll->start(20);
    }
    if (nTimeoutMs < 0)
        return id;
    watched.timer = std::make_unique<QTimer>();
    watched.timer->setSingleShot(true);
    QObject::connect(watched.timer.get(), &QTimer::timeout, [id] {
        auto it = Watched().find(id);
        if (it == Watched().end() || it->second.bReaped)
            return;
        WatchedProgram& program = it->second;
        if (!program.bTimedOut) {
            // The watcher ends the program and everything below it, also what
            // left its session, and tells when it has. A watcher the program
            // stopped is woken first.
            program.bTimedOut = true;
            ::kill(program.pid, SIGCONT);
            ::kill(program.pid, SIGTERM);
            program.timer->start(kEndingMs);
            return;
        }
        // A watcher that did not end in time (stopped again, say) is killed:
        // what is below it comes here, and is ended as when the program
        // kills its watcher.
        ::kill(program.pid, SIGKILL);
    });
    watched.timer->start(std::max(0, nTimeoutMs));
    return id;
}
}  // namespace

long long StartProgram(const ArgVector& argv)
{
    ArgVector command;
    if (!ResolveCommand(argv, command))
        return 0;
    const pid_t pid = Spawn(command, nullptr, false);
    // Nobody waits for it: it is only reaped once it has ended.
    if (pid > 0)
        Watch(pid, -1, nullptr, 0);
    return pid;
}

UINT_PTR StartWatchedProgram(const ArgVector& argv, const std::string& directory, int nTimeoutMs, HWND hWnd, UINT nMsg)
{
    ArgVector command;
    if (!ResolveCommand(argv, command))
        return 0;
    int nNoteFd = -1;
    CWatcherNotes notes;
    const pid_t pid = SpawnWatched(command, directory, &nNoteFd, &notes);
    if (pid <= 0)
        return 0;
    const UINT_PTR id = Watch(pid, std::max(0, nTimeoutMs), hWnd, nMsg, nNoteFd, notes);
    if (!id) {
        ::kill(pid, SIGTERM);
        ::close(nNoteFd);
    }
    return id;
}

int SetWatcherWordLimit(int nMilliseconds) { return std::exchange(g_nStartNoteMs, nMilliseconds); }

UINT WinExec(LPCSTR commandLine, UINT)
{
    if (!commandLine)
        return 2;
    return StartProgram(SplitCommandLine(commandLine)) ? 33 : 2;
}

DWORD GetModuleFileName(HINSTANCE__* hModule, LPSTR lpFilename, DWORD nSize)
{
    if (hModule) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0 || !lpFilename || nSize == 0)
        return 0;
    const CString strName = FromUtf8(std::string_view(exe, size_t(n)));
    const DWORD cb = DWORD(std::min<size_t>(strName.GetLength(), nSize - 1));
    std::memcpy(lpFilename, static_cast<const char*>(strName), cb);
    lpFilename[cb] = 0;
    return cb;
}

size_t GetProgramArgumentSpace()
{
    long nMax = ::sysconf(_SC_ARG_MAX);
    // The least any POSIX system allows.
    if (nMax <= 0)
        nMax = _POSIX_ARG_MAX;
    size_t nEnvironment = sizeof(char*);
    for (char** p = environ; p && *p; ++p)
        nEnvironment += std::strlen(*p) + 1 + sizeof(char*);
    return size_t(nMax) > nEnvironment ? size_t(nMax) - nEnvironment : 0;
}
