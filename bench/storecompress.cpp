// Compressing the mail store: 100,000 messages with 1 GB of bodies (10,000
// bytes each), every second one marked deleted, rewritten by
// CMailStore::CompressBodies; next to it `cp` of the same body file, alone
// and followed by `sync` of the copy (the compression syncs what it writes).
// VELNARO_BENCH_MESSAGES scales that store down (the body size stays).
//
// The purge and compression the mail window runs when it opens
// (CMailStore::PurgeAllFolders: read mail older than its folder's purge
// age goes to Deleted, old mail in Deleted is marked and the body file
// rewritten without it) at 10,000 and 100,000 messages of 2,000 bytes, next
// to `cp` and `sync` of each body file: the growth pair. Counter "stall_ms"
// is the longest gap between turns of the event loop until the store is
// written.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include "bench/leftovers.h"
#include "core/appservices.h"
#include "mail/folderstore.h"
#include "mail/mailstore.h"
#include "mail/msgheader.h"
#include "support/pump.h"
#include "support/stallmeter.h"

#include <QApplication>

namespace {

int MessageCount()
{
    const char* psz = std::getenv("VELNARO_BENCH_MESSAGES");
    return psz && std::atoi(psz) > 0 ? std::atoi(psz) : 100000;
}

std::string BaseDirectory()
{
    return std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/velnaro-bench-compress-" +
           std::to_string(::getpid()) + "/";
}

// A store made once: the pristine files kept beside the working ones. With
// bPurge the messages carry delete dates, half of them older than the
// purge ages of the user's udf.ini, and none is marked yet.
struct StoreFiles {
    std::string dir;
    std::string pristine;
    StoreFiles(const std::string& name, int nMessages, int nBodySize, bool bPurge)
    {
        const std::string base = BaseDirectory() + name + "/";
        std::filesystem::remove_all(base);
        dir = base + "mailbox/";
        pristine = base + "pristine/";
        std::filesystem::create_directories(dir);
        std::filesystem::create_directories(pristine);
        CDMFolder store;
        store.SetMailboxDirectory(pristine.c_str());
        store.SetRootName("joe@example.com");
        store.BuildDefaultFolders();
        std::ofstream bodies(pristine + "messages.bdy", std::ios::binary);
        std::string body(size_t(nBodySize), 'x');
        const int nFolders = 5;
        CDMFolderEntry* folders[nFolders] = {store.FindFolder(CDMFolder::idInbox), store.FindFolder(CDMFolder::idSent),
                                             store.FindFolder(CDMFolder::idDeleted), nullptr, nullptr};
        folders[3] = store.AddFolder("Work", 0);
        folders[4] = store.AddFolder("Friends", 0);
        for (int n = 0; n < nMessages; ++n) {
            for (int i = 0; i < nBodySize; i += 97)
                body[size_t(i)] = char('a' + (n + i) % 26);
            bodies.write(body.data(), nBodySize);
            auto* pHeader = new CMsgHeader;
            pHeader->AddField("From", ("sender" + std::to_string(n % 50) + "@example.com").c_str());
            pHeader->AddField("Subject", ("Message number " + std::to_string(n)).c_str());
            pHeader->AddField("Message-Id", ("<" + std::to_string(n) + ".bench@example.com>").c_str());
            if (bPurge)
                pHeader->AddField("x-DeleteDate", n % 2 ? "20200101" : "20240225");
            else if (n % 2)
                pHeader->AddField("MarkDelete", "TRUE");
            pHeader->m_nBodyOffset = LONG(int64_t(n) * nBodySize);
            pHeader->m_nBodyLength = nBodySize;
            pHeader->m_bRead = 1;
            folders[n % nFolders]->AddMessage(pHeader);
        }
        bodies.close();
        store.Save();
    }
    void Restore() const
    {
        for (const char* name : {"messages.hdr", "messages.bdy"})
            std::filesystem::copy_file(pristine + name, dir + name, std::filesystem::copy_options::overwrite_existing);
    }
};

const StoreFiles& Files()
{
    static StoreFiles files("compress", MessageCount(), 10000, false);
    return files;
}

const StoreFiles& PurgeFiles(int nMessages)
{
    static std::map<int, std::unique_ptr<StoreFiles>> files;
    auto& p = files[nMessages];
    if (!p)
        p = std::make_unique<StoreFiles>("purge" + std::to_string(nMessages), nMessages, 2000, true);
    return *p;
}

// The user whose udf.ini gives the purge ages: 30 days everywhere.
class CBenchUser : public IUserServices {
public:
    CBenchUser()
    {
        m_strDirectory = (BaseDirectory() + "user/").c_str();
        std::filesystem::create_directories(m_strDirectory.str());
        std::ofstream(m_strDirectory.str() + "udf.ini")
            << "[PurgeFolders]\r\ninbox=30\r\nsent=30\r\ndeleted=30\r\nother=30\r\n";
    }
    CString GetCurrentUserDirectory() override { return m_strDirectory; }
    CString m_strDirectory;
};

void BM_CompressBodies(benchmark::State& state)
{
    const StoreFiles& files = Files();
    for (auto _ : state) {
        state.PauseTiming();
        files.Restore();
        auto store = std::make_unique<CDMFolder>();
        store->SetMailboxDirectory(files.dir.c_str());
        store->Load(FALSE);
        CMailStore mail;
        mail.SetFolders(store.get());
        state.ResumeTiming();
        mail.CompressBodies(FALSE);
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.counters["messages"] = MessageCount();
    state.counters["body_MB"] = double(std::filesystem::file_size(files.pristine + "messages.bdy")) / (1024.0 * 1024.0);
    state.counters["kept_MB"] = double(std::filesystem::file_size(files.dir + "messages.bdy")) / (1024.0 * 1024.0);
}
BENCHMARK(BM_CompressBodies)->Unit(benchmark::kMillisecond)->Iterations(3);

void Copy(benchmark::State& state, const StoreFiles& files, bool bSync)
{
    const std::string copy = files.dir + "copy.bdy";
    const std::string command =
        "cp '" + files.pristine + "messages.bdy' '" + copy + "'" + (bSync ? " && sync '" + copy + "'" : "");
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(copy);
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("cp failed");
    }
    std::filesystem::remove(copy);
}

void BM_CpBodyFile(benchmark::State& state) { Copy(state, Files(), false); }
BENCHMARK(BM_CpBodyFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CpBodyFileAndSync(benchmark::State& state) { Copy(state, Files(), true); }
BENCHMARK(BM_CpBodyFileAndSync)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PurgeAndCompress(benchmark::State& state)
{
    const int nMessages = int(state.range(0));
    const StoreFiles& files = PurgeFiles(nMessages);
    CBenchUser user;
    RegisterUserServices(&user);
    double dStall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        files.Restore();
        auto store = std::make_unique<CDMFolder>();
        store->SetMailboxDirectory(files.dir.c_str());
        store->Load(FALSE);
        CMailStore mail;
        mail.SetFolders(store.get());
        state.ResumeTiming();
        CStallMeter meter;
        mail.PurgeAllFolders("20240301");
        // Until the store is on the disk.
        RunEventsUntil([&] { return store->GetSavesUnderWay() == 0; });
        state.PauseTiming();
        RunEventsFor(10);  // the meter's timer runs at least once more
        dStall = std::max(dStall, double(meter.LongestMs()));
        store.reset();
        state.ResumeTiming();
    }
    RegisterUserServices(nullptr);
    state.counters["messages"] = nMessages;
    state.counters["kept_MB"] = double(std::filesystem::file_size(files.dir + "messages.bdy")) / (1024.0 * 1024.0);
    state.counters["stall_ms"] = dStall;
}
BENCHMARK(BM_PurgeAndCompress)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CpPurgeBodyFileAndSync(benchmark::State& state) { Copy(state, PurgeFiles(int(state.range(0))), true); }
BENCHMARK(BM_CpPurgeBodyFileAndSync)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

struct Cleanup {
    ~Cleanup() { std::filesystem::remove_all(BaseDirectory()); }
} g_cleanup;

}  // namespace

int main(int argc, char** argv)
{
    leftovers::Start();
    // The disk's part of the work runs on worker threads while the event
    // loop turns, as in the program.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
