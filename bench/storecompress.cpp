// Compressing the mail store: 100,000 messages with 1 GB of bodies (10,000
// bytes each), every second one marked deleted, rewritten by
// CFolderView::CompressBodies; next to it `cp` of the same body file, alone
// and followed by `sync` of the copy (the compression syncs what it writes).
// VELNARO_BENCH_MESSAGES scales the store down (the body size stays).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include "mail/folderstore.h"
#include "mail/folderview.h"
#include "mail/msgheader.h"

namespace {

constexpr int kBodySize = 10000;

int MessageCount()
{
    const char* psz = std::getenv("VELNARO_BENCH_MESSAGES");
    return psz && std::atoi(psz) > 0 ? std::atoi(psz) : 100000;
}

// The store made once: the pristine files kept beside the working ones.
struct StoreFiles {
    std::string dir;
    std::string pristine;
    StoreFiles()
    {
        const std::string base = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                                 "/velnaro-bench-compress-" + std::to_string(::getpid()) + "/";
        std::filesystem::remove_all(base);
        dir = base + "mailbox/";
        pristine = base + "pristine/";
        std::filesystem::create_directories(dir);
        std::filesystem::create_directories(pristine);
        const int nMessages = MessageCount();
        CDMFolder store;
        store.SetMailboxDirectory(pristine.c_str());
        store.SetRootName("joe@example.com");
        store.BuildDefaultFolders();
        std::ofstream bodies(pristine + "messages.bdy", std::ios::binary);
        std::string body(kBodySize, 'x');
        const int nFolders = 5;
        CDMFolderEntry* folders[nFolders] = {store.FindFolder(CDMFolder::idInbox), store.FindFolder(CDMFolder::idSent),
                                             store.FindFolder(CDMFolder::idDeleted), nullptr, nullptr};
        folders[3] = store.AddFolder("Work", 0);
        folders[4] = store.AddFolder("Friends", 0);
        for (int n = 0; n < nMessages; ++n) {
            for (int i = 0; i < kBodySize; i += 97)
                body[size_t(i)] = char('a' + (n + i) % 26);
            bodies.write(body.data(), kBodySize);
            auto* pHeader = new CMsgHeader;
            pHeader->AddField("From", ("sender" + std::to_string(n % 50) + "@example.com").c_str());
            pHeader->AddField("Subject", ("Message number " + std::to_string(n)).c_str());
            pHeader->AddField("Message-Id", ("<" + std::to_string(n) + ".bench@example.com>").c_str());
            if (n % 2)
                pHeader->AddField("MarkDelete", "TRUE");
            pHeader->m_nBodyOffset = LONG(int64_t(n) * kBodySize);
            pHeader->m_nBodyLength = kBodySize;
            folders[n % nFolders]->AddMessage(pHeader);
        }
        bodies.close();
        store.Save();
    }
    ~StoreFiles() { std::filesystem::remove_all(std::filesystem::path(dir).parent_path().parent_path()); }
    void Restore() const
    {
        for (const char* name : {"messages.hdr", "messages.bdy"})
            std::filesystem::copy_file(pristine + name, dir + name, std::filesystem::copy_options::overwrite_existing);
    }
};

const StoreFiles& Files()
{
    static StoreFiles files;
    return files;
}

void BM_CompressBodies(benchmark::State& state)
{
    const StoreFiles& files = Files();
    for (auto _ : state) {
        state.PauseTiming();
        files.Restore();
        auto store = std::make_unique<CDMFolder>();
        store->SetMailboxDirectory(files.dir.c_str());
        store->Load(FALSE);
        CFolderView view;
        view.SetStore(store.get());
        state.ResumeTiming();
        view.CompressBodies(FALSE);
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.counters["messages"] = MessageCount();
    state.counters["body_MB"] = double(std::filesystem::file_size(files.pristine + "messages.bdy")) / (1024.0 * 1024.0);
    state.counters["kept_MB"] = double(std::filesystem::file_size(files.dir + "messages.bdy")) / (1024.0 * 1024.0);
}
BENCHMARK(BM_CompressBodies)->Unit(benchmark::kMillisecond)->Iterations(3);

void Copy(benchmark::State& state, const char* pszCommand)
{
    const StoreFiles& files = Files();
    const std::string copy = files.dir + "copy.bdy";
    const std::string command = std::string(pszCommand) + " '" + files.pristine + "messages.bdy' '" + copy + "'" +
                                (std::string(pszCommand) == "cp" ? "" : " && sync '" + copy + "'");
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(copy);
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("cp failed");
    }
    std::filesystem::remove(copy);
}

void BM_CpBodyFile(benchmark::State& state) { Copy(state, "cp"); }
BENCHMARK(BM_CpBodyFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CpBodyFileAndSync(benchmark::State& state) { Copy(state, "cp -f"); }
BENCHMARK(BM_CpBodyFileAndSync)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
