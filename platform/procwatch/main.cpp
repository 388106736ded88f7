// velnaro-watch: what a program watched by the platform's process layer
// (StartWatchedProgram) runs under, so that its end can end everything it
// started:
//
//   velnaro-watch PROGRAM [ARG...]
//
// It is started in a session of its own with descriptor 3 open for writing,
// and starts PROGRAM with the words as they are, in its own directory, with
// descriptors 0 to 2 only, in a process group of its own. What it tells on
// descriptor 3 has one form: first a record of two ints, the error number
// (0 when PROGRAM runs) and PROGRAM's process id (when PROGRAM could not be
// started it then ends with 127), later one end byte. It is the reaper of
// every process PROGRAM starts that loses its parent
// (PR_SET_CHILD_SUBREAPER), so each of them stays below it, also one that
// started a session of its own. When PROGRAM ends it writes the end byte 'E'
// and ends alike: with PROGRAM's exit code, or by the signal that ended
// PROGRAM. SIGTERM ends PROGRAM and every process below: once each of them
// has been killed it writes the end byte 'T', then reaps them and ends. A
// watcher that ends without an end byte was ended by something else, and
// whoever started it ends what is left. Every other signal that can be held
// off is held off: what PROGRAM sends it does not end it (SIGKILL and
// SIGSTOP cannot be, which is why its starter checks its end as above and
// wakes it before telling it to end).
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "platform/system/proctree.h"

#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kNoteFd = 3;

// Ends every process below this one, however many and however deep: the
// program's process group is stopped at once (one call, however loaded the
// machine), then each round stops and kills, in one pass over /proc, every
// live one not killed before (a killed process's children come to this
// one, the reaper, and are found by the next round), until a round finds
// none; that is told, then what was killed is reaped.
void EndAll(pid_t program)
{
    ::kill(-program, SIGSTOP);
    proctree::Ending ending;
    ending.root = ::getpid();
    while (proctree::EndRound(ending) > 0) {
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
    }
    const char ended = 'T';
    (void)!::write(kNoteFd, &ended, 1);
    while (::waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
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
    sigset_t waited, all, before;
    sigemptyset(&waited);
    sigaddset(&waited, SIGCHLD);
    sigaddset(&waited, SIGTERM);
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &before);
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
    const int started[2] = {error, error == 0 ? int(program) : 0};
    (void)!::write(kNoteFd, started, sizeof started);
    if (error != 0)
        return 127;

    for (;;) {
        siginfo_t info;
        if (::sigwaitinfo(&waited, &info) < 0)
            continue;
        if (info.si_signo == SIGTERM) {
            EndAll(program);
            return 1;
        }
        // Reaps every child that has ended: the program, or one it started
        // that came here.
        int status;
        for (pid_t pid; (pid = ::waitpid(-1, &status, WNOHANG)) > 0;)
            if (pid == program) {
                const char ended = 'E';
                (void)!::write(kNoteFd, &ended, 1);
                EndLike(status);
            }
    }
}
