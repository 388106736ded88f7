// The memory allocator judged on first and on repeated runs in one process:
// the jobs that make and free the most small objects, each run five times
// over in one process, under the C library's allocator, under jemalloc
// (Debian's libjemalloc2) as it comes, and under jemalloc with the options
// the release build gives it (cmake/jemalloc.h), the allocator the release
// build links.
//   thread: 100,000 overview lines threaded into the news outline
//   page: a 5 MB page tokenized into its elements
//   store: a mail store of 100,000 headers (cells: platform/base/cells.h)
//          loaded, then freed
// Without arguments the program runs itself once per allocator (the C
// library's: this program links none; jemalloc: preloaded) and prints each
// job's first run and the median of the four runs after it, in CPU time
// (user and system, the faults of fresh memory included) and wall time.
//   bench_allocator [JOB RUNS]: one job in this process, a line per run
// The cells themselves are weighed by building the program twice, as it is
// and with the CMake option VELNARO_CELLS=OFF, which makes every cell a block
// of the allocator's own, and running this program from each build: the
// first line says which it is. A mechanism of our own stays only where it
// is ahead on the first run and on the repeated ones. Measured so on a shared
// 8-core machine under load (GCC release build, jemalloc with the release
// options; ms of CPU, first run / median of the repeated ones; the builds of
// a round run one after the other):
//                     page job               store job
//              with cells  without     with cells  without
//   round 1     269 / 247  429 / 261      42 / 40   98 / 99
//   round 2     299 / 231  235 / 278      41 / 46   92 / 105
//   round 3     305 / 277  348 / 278      65 / 58  125 / 125
// The page's cells were not ahead on both in every round (nor in the four
// rounds run before, 0.9 to 3.5 times slower first, 2.0 to 8.2 repeated), so
// its elements now allocate as everything else (round 3, the program now:
// page 372 / 207, store 42 / 40); the store's headers stay cells.
// The store job's mail store is a folder of its own, removed however the job
// ends (bench/leftovers.h).
#include "bench/leftovers.h"
#include "cmake/jemalloc.h"
#include "html/elements.h"
#include "html/htmlpage.h"
#include "html/htmlparser.h"
#include "mail/folderstore.h"
#include "mail/msgheader.h"
#include "news/newsoutline.h"
#include "news/newssource.h"
#include "news/nntpretrieval.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace {

constexpr int kArticles = 100000;
constexpr size_t kPageBytes = 5 << 20;
constexpr int kHeaders = 100000;
constexpr int kRuns = 5;
constexpr char kJemalloc[] = "/usr/lib/x86_64-linux-gnu/libjemalloc.so.2";

// Topics, answers with their references, and series.
std::vector<std::string> OverviewLines()
{
    std::mt19937 gen(11);
    std::vector<std::string> lines;
    std::vector<std::string> subjects;
    for (int i = 0; i < kArticles; ++i) {
        std::string subject = "Topic " + std::to_string(gen() % 100000);
        std::string refs;
        if (i > 0 && gen() % 4 != 0) {
            const size_t parent = gen() % size_t(i);
            subject = "Re: " + subjects[parent];
            refs = "<" + std::to_string(parent / 2) + "@bench.example> <" + std::to_string(parent) + "@bench.example>";
        } else if (gen() % 10 == 0) {
            subject += " [" + std::to_string(1 + gen() % 9) + "/9] part.jpg";
        }
        subjects.push_back(subject.substr(subject.rfind("Re: ", 0) == 0 ? 4 : 0));
        lines.push_back(std::to_string(i + 1) + "\t" + subject + "\tUser <u" + std::to_string(gen() % 3000) +
                        "@example.com>\tTue, 15 Dec 2026 10:00:00 +0000\t<" + std::to_string(i) + "@bench.example>\t" +
                        refs + "\t2000\t40");
    }
    return lines;
}

class CThreadView : public INewsJobOwner {
public:
    CNewsOutline m_outline{this};
    CNewsOutline& GetOutline() override { return m_outline; }
};

std::function<void()> ThreadJob()
{
    auto lines = std::make_shared<std::vector<std::string>>(OverviewLines());
    return [lines] {
        auto* pSource = new CNNTPNewsSource;
        pSource->SetGroup("alt.bench");
        pSource->m_nLastAvailable = LONG(lines->size());
        auto* pView = new CThreadView;
        pView->m_outline.AddSourceRow(pSource);
        auto* pJob = new TNntpRetrieval(pView, {pSource});
        for (const std::string& line : *lines)
            pJob->OnOverviewLine(line.c_str());
        delete pJob;
        delete pView;
        delete pSource;
    };
}

// The page's elements, and nothing else (the page has no background).
class CPageDocument : public IHtmlDocument {
public:
    CElementList& GetElementList() override { return m_elements; }
    const CHtmlFontTable& GetFontTable() override { return m_fonts; }
    void AdoptBackground(Element_IMG* p) override { delete p; }
    void SetResponseHeader(CHeader*) override {}

private:
    CElementList m_elements;
    CHtmlFontTable m_fonts;
};

std::string PageText()
{
    std::mt19937 rng(5);
    std::string page = "<HTML><BODY>\n";
    for (int n = 0; page.size() < kPageBytes; ++n) {
        const std::string word = "word" + std::to_string(rng() % 500);
        switch (rng() % 4) {
        case 0:
            page += "<P>" + word + " and <A HREF=\"/s/" + std::to_string(n) + ".html\">" + word + "</A> text.\n";
            break;
        case 1: page += "<TABLE><TR><TD ALIGN=right>" + word + "<TD><B>" + word + "</B></TR></TABLE>\n"; break;
        case 2: page += "<UL><LI>" + word + "<LI><I>" + word + "</I></UL>\n"; break;
        default: page += "<FONT SIZE=+1><IMG SRC=\"/i/" + word + ".gif\" WIDTH=32 HEIGHT=32></FONT> " + word + "<BR>\n";
        }
    }
    return page + "</BODY></HTML>\n";
}

std::function<void()> PageJob()
{
    auto page = std::make_shared<std::string>(PageText());
    return [page] {
        CPageDocument doc;
        CHtmlParser parser(&doc);
        parser.Begin();
        for (size_t pos = 0; pos < page->size();) {
            const size_t n = std::min(size_t(parser.GetBufferSpace()), page->size() - pos);
            std::memcpy(parser.GetBuffer(), page->data() + pos, n);
            parser.Process(int(n));
            pos += n;
        }
        parser.End();
    };
}

// The store's folder, removed with the job.
struct CStoreFolder {
    std::string path;
    ~CStoreFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
};

std::function<void()> StoreJob()
{
    auto dir = std::make_shared<CStoreFolder>();
    dir->path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/velnaro-bench-allocator-" +
                std::to_string(::getpid()) + "/";
    const std::string& path = dir->path;
    std::filesystem::create_directories(path);
    leftovers::RemoveAtEnd(path);
    {
        CDMFolder store;
        store.SetMailboxDirectory(path.c_str());
        store.Load(FALSE);
        CDMFolderEntry* pInbox = store.FindFolder(CDMFolder::idInbox);
        for (int i = 0; i < kHeaders; ++i) {
            auto* pHeader = new CMsgHeader;
            const std::string text = "From: Sender <s" + std::to_string(i % 70) + "@example.com>\r\nSubject: Note " +
                                     std::to_string(i) + "\r\nMessage-Id: <" + std::to_string(i) +
                                     "@bench.example>\r\nDate: Mon, 1 Jan 2024 10:00:00 +0000\r\n\r\n";
            pHeader->ParseHeader(text.data(), int(text.size()));
            pHeader->m_nBodyOffset = i * 1000;
            pHeader->m_nBodyLength = 1000;
            pInbox->AddMessage(pHeader);
        }
        store.Save();
    }
    std::ofstream(path + "messages.bdy", std::ios::app).close();
    std::filesystem::resize_file(path + "messages.bdy", uintmax_t(kHeaders) * 1000);
    return [dir] {
        CDMFolder store;
        store.SetMailboxDirectory(dir->path.c_str());
        store.Load(FALSE);
    };
}

double CpuMs()
{
    struct rusage u {};
    ::getrusage(RUSAGE_SELF, &u);
    return (double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e6 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec)) /
           1e3;
}

// One job, run after run: "run N cpu_ms wall_ms" lines.
int RunJob(const std::string& name, int nRuns)
{
    leftovers::Start();
    std::function<void()> job = name == "thread" ? ThreadJob() : name == "page" ? PageJob() : StoreJob();
    for (int i = 0; i < nRuns; ++i) {
        const double c0 = CpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        job();
        const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        std::printf("run %d %.1f %.1f\n", i, CpuMs() - c0, wall);
        std::fflush(stdout);
    }
    return 0;
}

struct Allocator {
    const char* pszName;
    const char* pszPreload;  // null: the C library's
    const char* pszOptions;  // jemalloc's; null: as it comes
};

// The job in a process of its own under the allocator: each run's CPU and
// wall milliseconds.
std::vector<std::pair<double, double>> RunChild(const char* self, const std::string& job, const Allocator& allocator)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0 && std::strncmp(*e, "MALLOC_CONF=", 12) != 0)
            env.emplace_back(*e);
    if (allocator.pszPreload)
        env.push_back(std::string("LD_PRELOAD=") + allocator.pszPreload);
    if (allocator.pszOptions)
        env.push_back(std::string("MALLOC_CONF=") + allocator.pszOptions);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string runs = std::to_string(kRuns);
    std::string jobName = job;
    std::string path = self;
    char* argv[] = {path.data(), jobName.data(), runs.data(), nullptr};
    int fds[2];
    std::vector<std::pair<double, double>> out;
    if (::pipe(fds) != 0)
        return out;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    const bool bStarted = posix_spawn(&pid, self, &actions, nullptr, argv, envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (bStarted) {
        FILE* f = ::fdopen(fds[0], "r");
        int n = 0;
        double cpu = 0, wall = 0;
        while (std::fscanf(f, "run %d %lf %lf\n", &n, &cpu, &wall) == 3)
            out.emplace_back(cpu, wall);
        std::fclose(f);
        int status = 0;
        ::waitpid(pid, &status, 0);
    } else {
        ::close(fds[0]);
    }
    return out;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3)
        return RunJob(argv[1], std::max(1, std::atoi(argv[2])));
    std::vector<Allocator> allocators = {{"C library", nullptr, nullptr}};
    if (::access(kJemalloc, R_OK) == 0) {
        allocators.push_back({"jemalloc", kJemalloc, nullptr});
        allocators.push_back({"jemalloc, release options", kJemalloc, VELNARO_JEMALLOC_OPTIONS});
    } else {
        std::printf("jemalloc not found (%s): install libjemalloc2\n", kJemalloc);
    }
    std::printf("cells: %s\n", VELNARO_BENCH_CELLS ? "in (VELNARO_CELLS=ON)" : "out (VELNARO_CELLS=OFF)");
    std::printf("%-7s %-26s %21s %21s\n", "job", "allocator", "first: CPU / wall ms", "repeated: CPU / wall");
    for (const char* job : {"thread", "page", "store"}) {
        for (const Allocator& allocator : allocators) {
            const auto runs = RunChild(argv[0], job, allocator);
            if (runs.size() < 2) {
                std::printf("%-7s %-26s failed\n", job, allocator.pszName);
                continue;
            }
            std::vector<double> cpu, wall;
            for (size_t i = 1; i < runs.size(); ++i) {
                cpu.push_back(runs[i].first);
                wall.push_back(runs[i].second);
            }
            std::printf("%-7s %-26s %10.0f / %8.0f %10.0f / %8.0f\n", job, allocator.pszName, runs[0].first,
                        runs[0].second, Median(cpu), Median(wall));
            std::fflush(stdout);
        }
    }
    return 0;
}
