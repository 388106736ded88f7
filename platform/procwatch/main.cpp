// velnaro-watch: what a program watched by the platform's process layer
// (StartWatchedProgram) runs under, so that its end can end everything it
// started:
//
//   velnaro-watch PROGRAM [ARG...]
//
// It is started in a session of its own with descriptor 3 open for writing,
// and starts PROGRAM with the words as they are, in its own directory, with
// descriptors 0 to 2 only, in a process group of its own. When PROGRAM could not be started, the error
// number goes to descriptor 3 and it ends with 127; otherwise descriptor 3 is
// closed once PROGRAM runs. It is the reaper of every process PROGRAM starts
// that loses its parent (PR_SET_CHILD_SUBREAPER), so each of them stays
// below it, also one that started a session of its own. When PROGRAM ends it
// ends alike: with PROGRAM's exit code, or by the signal that ended PROGRAM.
// SIGTERM ends PROGRAM and every process below, then it: each round kills
// its children, whose own children then become its children, until it has
// none left.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kNoteFd = 3;

// The parent's process id (the fourth field of a process's stat); 0 when it
// cannot be read. The name in parentheses may hold anything: the fields
// follow its last ")".
pid_t ParentOf(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char buf[512];
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    buf[n] = 0;
    const char* p = std::strrchr(buf, ')');
    if (!p || std::strlen(p) < 4)
        return 0;
    // ") S 1234 ..."
    return pid_t(std::strtol(p + 4, nullptr, 10));
}

// Sends SIGKILL to every child of this process.
void KillChildren()
{
    DIR* dir = ::opendir("/proc");
    if (!dir)
        return;
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        const pid_t pid = pid_t(std::strtol(entry->d_name, nullptr, 10));
        if (ParentOf(pid) == self)
            ::kill(pid, SIGKILL);
    }
    ::closedir(dir);
}

// Ends every process below this one. A killed child's children come to this
// process once the child has ended, which waitpid waits for.
void EndAll()
{
    for (;;) {
        KillChildren();
        int status;
        pid_t pid;
        while ((pid = ::waitpid(-1, &status, 0)) < 0 && errno == EINTR) {
        }
        if (pid < 0)
            return;
    }
}

// Ends as the program ended.
[[noreturn]] void EndLike(int status)
{
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        // The signal's end, without a core file of this process.
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        ::signal(sig, SIG_DFL);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, sig);
        ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
        ::raise(sig);
        ::_exit(128 + sig);
    }
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        static const char kUsage[] = "usage: velnaro-watch PROGRAM [ARG...]\n";
        (void)!::write(STDERR_FILENO, kUsage, sizeof kUsage - 1);
        return 2;
    }
    // The signals that tell of a child's end and of the order to end are
    // taken in turn below, whatever this process was given (a child's end
    // ignored would reap the children unseen); the program starts with the
    // mask this had.
    ::signal(SIGCHLD, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    sigset_t waited, before;
    sigemptyset(&waited);
    sigaddset(&waited, SIGCHLD);
    sigaddset(&waited, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &waited, &before);
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_addclosefrom_np(&actions, kNoteFd);
    posix_spawnattr_setsigmask(&attr, &before);
    // In a process group of its own: what the program sends its group
    // (kill 0) does not reach this one.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    pid_t program = 0;
    const int error = ::posix_spawn(&program, argv[1], &actions, &attr, argv + 1, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (error != 0) {
        (void)!::write(kNoteFd, &error, sizeof error);
        return 127;
    }
    ::close(kNoteFd);

    for (;;) {
        siginfo_t info;
        if (::sigwaitinfo(&waited, &info) < 0)
            continue;
        if (info.si_signo == SIGTERM) {
            EndAll();
            return 1;
        }
        // Reaps every child that has ended: the program, or one it started
        // that came here.
        int status;
        for (pid_t pid; (pid = ::waitpid(-1, &status, WNOHANG)) > 0;)
            if (pid == program)
                EndLike(status);
    }
}
