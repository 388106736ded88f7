// The process tree the process-ending benchmark has ended: N processes in
// all, this one and N - 1 below it, each starting up to two more (process
// i starts 2i + 1 and 2i + 2), every one ignoring the order to end
// (SIGTERM) and then waiting for ever. Once all N are there it creates the
// file READY. Built without the sanitizers, so each process holds little.
//   bench_forktree N READY
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const long nAll = std::strtol(argv[1], nullptr, 10);
    ::signal(SIGTERM, SIG_IGN);
    int counts[2];
    if (::pipe(counts) != 0)
        return 1;
    long i = 0;
    for (int nChild = 1; nChild <= 2;) {
        const long nNext = 2 * i + nChild;
        if (nNext >= nAll)
            break;
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The new process is number nNext: it starts its own two.
            i = nNext;
            nChild = 1;
            (void)!::write(counts[1], "+", 1);
            continue;
        }
        if (pid < 0)
            return 1;
        ++nChild;
    }
    if (i == 0) {
        ::close(counts[1]);
        char buf[4096];
        long nSeen = 1;
        while (nSeen < nAll) {
            const ssize_t n = ::read(counts[0], buf, sizeof buf);
            if (n <= 0)
                return 1;
            nSeen += n;
        }
        const int fd = ::open(argv[2], O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return 1;
        ::close(fd);
    } else {
        ::close(counts[0]);
        ::close(counts[1]);
    }
    for (;;)
        ::pause();
}
