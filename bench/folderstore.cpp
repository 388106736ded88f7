// The folder store: filing 10,000 received messages into a store, and
// loading (and saving) a store of 100,000 message headers. Memory is the
// process's peak resident size after each run (counter "peak_rss_MB") and
// the heap the loaded store holds ("store_MB").
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include "bench/leftovers.h"
#include "mail/folderstore.h"
#include "mail/msgheader.h"

namespace {

// Measures filing, loading and saving with made-up messages, each in a scratch directory that is
// emptied before use and removed afterwards. The filing run starts without a store and hands it
// message files one by one. The load and save runs first have WriteStore put a store on disk,
// outside the timed loop. Counters are set after the loop, but the heap is measured inside it,
// while the loaded store is still alive.
std::string TempDirectory(const char* name)
{
    const std::string base = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/velnaro-bench-" +
                             name + "-" + std::to_string(::getpid()) + "/";
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    return base;
}

// Linux gives ru_maxrss in kilobytes. It is a high-water mark that never falls, so a run also
// shows the peak of its own setup and of the runs before it.
double PeakRssMB()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Counts the bytes in use, not what the allocator holds from the system, so freed blocks kept for
// reuse do not add to it.
double HeapMB()
{
    const struct mallinfo2 info = ::mallinfo2();
    return double(info.uordblks) / (1024.0 * 1024.0);
}

// A POP3 reply: the status line, the headers, a blank line, the body and the closing dot. Senders
// repeat after 50, but the number makes each Message-Id its own. The body is 20 lines of 70 bytes
// with their line ends, 1400 in all, the length WriteStore gives its headers.
std::string ReceivedMessage(int n)
{
    std::string text = "+OK message follows\r\n";
    text += "Received: from mail.example.com by pop.example.com; Mon, 1 Jan 2024 10:00:00 +0000\r\n";
    text += "From: Sender " + std::to_string(n % 50) + " <sender" + std::to_string(n % 50) + "@example.com>\r\n";
    text += "To: joe@example.com\r\n";
    text += "Subject: Message number " + std::to_string(n) + "\r\n";
    text += "Date: Mon, 1 Jan 2024 10:00:00 +0000\r\n";
    text += "Message-Id: <" + std::to_string(n) + ".bench@example.com>\r\n\r\n";
    for (int line = 0; line < 20; ++line)
        text += "A line of the message body, long enough to look like real text here.\r\n";
    return text + ".\r\n";
}

void BM_FileMessages(benchmark::State& state)
{
    const int nMessages = int(state.range(0));
    const std::string dir = TempDirectory("file");
    std::vector<std::string> paths;
    for (int i = 0; i < 100; ++i) {
        paths.push_back(dir + "msg" + std::to_string(i) + ".txt");
        std::ofstream(paths.back(), std::ios::binary) << ReceivedMessage(i);
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass has to begin without the store an earlier pass saved.
        std::filesystem::remove(dir + "messages.hdr");
        std::filesystem::remove(dir + "messages.bdy");
        CDMFolder store;
        store.SetMailboxDirectory(dir.c_str());
        store.SetRootName("joe@example.com");
        store.Load(FALSE);
        state.ResumeTiming();
        // Distinct ids: the received files are rewritten only in their id.
        for (int i = 0; i < nMessages; ++i) {
            const std::string& path = paths[size_t(i % 100)];
            // The first 100 messages use the files as written above. After that a file is reused
            // with new text: message 100 goes into msg0.txt. The writing is kept out of the
            // timing, and the stream is closed before the timing resumes.
            if (i >= 100) {
                state.PauseTiming();
                std::ofstream(path, std::ios::binary) << ReceivedMessage(i);
                state.ResumeTiming();
            }
            benchmark::DoNotOptimize(store.FileReceivedMessage(path.c_str()));
        }
        store.Save();
    }
    state.counters["messages"] = nMessages;
    state.counters["peak_rss_MB"] = PeakRssMB();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FileMessages)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A store of nMessages headers over the Inbox and four user folders.
void WriteStore(const std::string& dir, int nMessages)
{
    CDMFolder store;
    store.SetMailboxDirectory(dir.c_str());
    store.SetRootName("joe@example.com");
    store.Load(FALSE);
    // Follows the Load, after which the Inbox is expected to be there. With 100,000 messages each
    // of the five folders gets 20,000.
    CDMFolderEntry* folders[5] = {store.FindFolder(CDMFolder::idInbox), store.AddFolder("Work", 0),
                                  store.AddFolder("Friends", 0), store.AddFolder("Lists", 0),
                                  store.AddFolder("Old", 0)};
    for (int i = 0; i < nMessages; ++i) {
        auto* pHeader = new CMsgHeader;
        // The status line is 19 characters and its line end 2, so the text starts at "Received:".
        const std::string text = ReceivedMessage(i).substr(21);  // without the "+OK" line
        pHeader->ParseHeader(text.data(), int(text.size()));
        pHeader->SetField("x-VelnaroDate", "20240101100000");
        pHeader->SetField("x-DeleteDate", "20240101");
        pHeader->m_nBodyOffset = i * 1400;
        pHeader->m_nBodyLength = 1400;
        pHeader->m_nState = CMsgHeader::stateNormal;
        folders[i % 5]->AddMessage(pHeader);
    }
    store.Save();
    // The bodies the headers point at (their bytes are not looked at).
    std::ofstream(dir + "messages.bdy", std::ios::app).close();
    // resize_file needs an existing file, which the append open provides. For 100,000 messages the
    // size is 140,000,000 bytes, just where the last body ends (offset 139,998,600 plus 1400).
    std::filesystem::resize_file(dir + "messages.bdy", uintmax_t(nMessages) * 1400);
}

void BM_LoadStore(benchmark::State& state)
{
    const int nMessages = int(state.range(0));
    const std::string dir = TempDirectory("load");
    WriteStore(dir, nMessages);
    // Taken after WriteStore has returned and its own store is gone, so the difference below is
    // the loaded store's.
    const double heapBefore = HeapMB();
    double storeMB = 0;
    for (auto _ : state) {
        CDMFolder store;
        store.SetMailboxDirectory(dir.c_str());
        benchmark::DoNotOptimize(store.Load(FALSE));
        state.PauseTiming();
        // Has to be read before the loop body ends, where the store is destroyed. The value of the
        // last pass is the one reported.
        storeMB = HeapMB() - heapBefore;
        state.ResumeTiming();
    }
    state.counters["headers"] = nMessages;
    state.counters["file_MB"] = double(std::filesystem::file_size(dir + "messages.hdr")) / (1024.0 * 1024.0);
    state.counters["store_MB"] = storeMB;
    state.counters["peak_rss_MB"] = PeakRssMB();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadStore)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SaveStore(benchmark::State& state)
{
    const int nMessages = int(state.range(0));
    const std::string dir = TempDirectory("save");
    WriteStore(dir, nMessages);
    // Loaded once before the timed loop; every pass then saves the same unchanged headers again.
    CDMFolder store;
    store.SetMailboxDirectory(dir.c_str());
    store.Load(FALSE);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.Save());
    state.counters["headers"] = nMessages;
    state.counters["peak_rss_MB"] = PeakRssMB();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveStore)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

// What the benchmarks leave goes however they end (started before main,
// while nothing else runs yet).
[[maybe_unused]] const bool g_bLeftoversGo = (leftovers::Start(), true);

// The BENCHMARK lines register their functions before main runs, and by default they run in that
// order, which matters for the peak memory they report.
BENCHMARK_MAIN();
