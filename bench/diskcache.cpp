// The disk cache's index at start-up and in use: an index "Contents." of
// 50,000 entries (each with its file, which loading looks at) is read, then
// 100,000 addresses are looked up (three in four are in the cache). The
// yardstick is Python doing the same with a dict: each line split, each
// file looked at with os.stat, the same 100,000 look-ups.
// Usage: bench_diskcache [entries] [look-ups]
#include "browser/diskcache.h"
#include "support/diskcachesettings.h"
#include "bench/countargs.h"
#include "bench/leftovers.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Builds a made-up cache directory, points the disk cache at it through the two overrides, and
// times one load and one run of look-ups by wall clock and CPU time. Index and queries draw on the
// same address function, so the number alone decides whether a query can hit. A Python child
// process then reads the same files and prints its own figures. The overrides have to be set
// before the load, and the directory has to stay until both sides are done.
extern char** environ;

namespace {

// User plus system time. RUSAGE_CHILDREN covers only children already waited for, so Python's
// second reading has to follow waitpid.
double CpuSeconds(int who)
{
    struct rusage u {};
    ::getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The number stands whole in the path, so different numbers never share an address, while the
// hosts repeat after 997: 1000 gives host site3, section 1000.
std::string Address(int i)
{
    return "http://www.site" + std::to_string(i % 997) + ".com/section/" + std::to_string(i) + "/page.html";
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<long> counts = CountArguments(argc, argv, {50000, 100000}, "[entries [look-ups]]");
    const int nEntries = int(counts[0]);
    const int nLookups = int(counts[1]);
    leftovers::Start();
    const std::string dir = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                            "/velnaro-bench-cache-" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(dir);
    const long tNow = long(std::time(nullptr));
    {
        std::string index;
        for (int i = 0; i < nEntries; ++i) {
            const std::string name = "e" + std::to_string(i) + ".orx";
            std::ofstream(dir + name, std::ios::binary) << "<P>" << i;
            // Five tab-separated fields, the number the Python script checks for. The times climb
            // one second per entry and end at tNow - 1.
            index += Address(i) + "\t" + name + "\ttext/html\t0\t" + std::to_string(tNow - nEntries + i) + "\n";
        }
        std::ofstream(dir + "Contents.", std::ios::binary) << index;
        std::ofstream(dir + "Contents.usr", std::ios::binary) << "U1";
    }
    std::vector<std::string> queries;
    queries.reserve(size_t(nLookups));
    // Every fourth query asks past the end of the index: with 50,000 entries, i = 7 asks for
    // 50007. The others jump about in it by 7919, so that 1, 2 and 4 ask for 7919, 15838 and 31676
    // instead of following the file's order.
    for (int i = 0; i < nLookups; ++i)
        queries.push_back(Address(i % 4 == 3 ? nEntries + i : (i * 7919) % nEntries));
    std::printf("index: %d entries, %d look-ups\n", nEntries, nLookups);

    SetCacheDirectoryOverride(dir.c_str());
    // The same text as in Contents.usr. It is passed by address and lives until main returns, past
    // CloseDiskCache.
    const CString owner("U1");
    SetCacheOwnerOverride(&owner);
    const double c0 = CpuSeconds(RUSAGE_SELF);
    const auto t0 = std::chrono::steady_clock::now();
    LoadCacheIndex();
    const auto t1 = std::chrono::steady_clock::now();
    int nFound = 0;
    for (const std::string& q : queries)
        nFound += FindCacheEntry(q.c_str(), FALSE) != nullptr;
    const auto t2 = std::chrono::steady_clock::now();
    const double c1 = CpuSeconds(RUSAGE_SELF);
    std::printf("Velnaro: load %.3f s, look-ups %.3f s (%d found, %d entries), %.2f s CPU\n",
                std::chrono::duration<double>(t1 - t0).count(), std::chrono::duration<double>(t2 - t1).count(), nFound,
                GetCacheEntryCount(), c1 - c0);

    // Python: the same file into a dict, each file stat'ed, the same look-ups.
    const std::string queryFile = dir + "queries.txt";
    {
        // The block closes the file before Python opens it. Each query ends in a newline, so the
        // script drops the empty last piece of its split.
        std::ofstream out(queryFile, std::ios::binary);
        for (const std::string& q : queries)
            out << q << "\n";
    }
    const std::string script =
        "import os, sys, time\n"
        "d = sys.argv[1]\n"
        "qs = open(sys.argv[2]).read().split('\\n')[:-1]\n"
        "t0 = time.perf_counter()\n"
        "cache = {}\n"
        "for line in open(d + 'Contents.'):\n"
        "    f = line.rstrip('\\r\\n').split('\\t')\n"
        "    if len(f) != 5: continue\n"
        "    try: st = os.stat(d + f[1])\n"
        "    except OSError: continue\n"
        "    cache[f[0]] = (f[1], f[2], int(f[3]), int(f[4]), st.st_size)\n"
        "t1 = time.perf_counter()\n"
        "n = sum(1 for q in qs if q in cache)\n"
        "t2 = time.perf_counter()\n"
        "print('Python dict: load %.3f s, look-ups %.3f s (%d found, %d entries)' % (t1 - t0, t2 - t1, n, "
        "len(cache)))\n";
    std::vector<std::string> args = {"python3", "-c", script, dir, queryFile};
    // These pointers lead into the strings of args, which must stay unchanged until the spawn.
    std::vector<char*> av;
    for (std::string& a : args)
        av.push_back(a.data());
    av.push_back(nullptr);
    const double cc0 = CpuSeconds(RUSAGE_CHILDREN);
    pid_t pid = 0;
    // Returns 0 on success, otherwise an error number. Without file actions the child inherits
    // standard output and prints its line there.
    if (posix_spawnp(&pid, "python3", nullptr, nullptr, av.data(), environ) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        std::printf("Python process: %.2f s CPU\n", CpuSeconds(RUSAGE_CHILDREN) - cc0);
    } else {
        std::printf("python3 not found\n");
    }
    CloseDiskCache();
    std::filesystem::remove_all(dir);
    return 0;
}
