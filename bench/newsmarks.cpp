// Mark as Read on every message row of a mail-folder source in the news
// window's outline, at 1,000 and 10,000 rows: the rows and their counts
// change, and the mail store of that many messages is saved the way the
// news window saves it when the mail window is closed. Counter "saves" is
// how many times the store was written for the command (one, whatever the
// rows); the time per row of the two sizes gives the growth.
#include <benchmark/benchmark.h>

#include "bench/leftovers.h"
#include "mail/folderstore.h"
#include "mail/msgheader.h"
#include "news/newsoutline.h"
#include "news/newssource.h"
#include "resources/resources.h"

#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// What the news window does when a mail-folder mark comes without the mail
// window: the store is saved, once per call.
class CSavingHost : public INewsOutlineHost {
public:
    explicit CSavingHost(CDMFolder& store) : m_store(store) {}
    void MailReadStatesChanged(CFolderNewsSource*, const std::vector<CMsgHeader*>&, int) override { Save(); }
    int m_nSaves = 0;

private:
    void Save()
    {
        m_store.Save();
        ++m_nSaves;
    }
    CDMFolder& m_store;
};

void BM_MarkFolderRowsRead(benchmark::State& state)
{
    const int nMessages = int(state.range(0));
    QTemporaryDir dir;
    CDMFolder store;
    store.SetMailboxDirectory((dir.path() + "/").toUtf8().constData());
    store.Load();
    CDMFolderEntry* pInbox = store.FindFolder(CDMFolder::idInbox);
    for (int i = 0; i < nMessages; ++i) {
        auto* p = new CMsgHeader;
        p->AddField("From", "List <list@example.com>");
        p->AddField("Subject", ("Posting " + std::to_string(i)).c_str());
        p->AddField("Date", "Tue, 15 Dec 2026 05:00:00 +0000");
        p->AddField("Message-Id", ("<m" + std::to_string(i) + "@example.com>").c_str());
        store.StoreBody(*p, "A line of the list.\r\n");
        pInbox->AddMessage(p);
    }
    store.Save();
    for (auto _ : state) {
        CFolderNewsSource source;
        source.SetName("Mailing list");
        source.m_nFolderId = CDMFolder::idInbox;
        CSavingHost host(store);
        CNewsOutline outline(&host);
        const int nSourceRow = outline.AddSourceRow(&source);
        std::vector<int> rows;
        for (int i = pInbox->GetMessageCount() - 1; i >= 0; --i) {
            CMsgHeader* pHeader = pInbox->GetHeaderAt(i);
            pHeader->m_bRead = 0;
            const int nAt = outline.Rows().GetLastDescendant(nSourceRow) + 1;
            const int nRow = outline.Rows().InsertRow(nAt, pHeader->GetField("Subject"), 1);
            outline.AttachMessageRow(nRow, new CMessageInfo(&store, pHeader));
            rows.push_back(nRow);
        }
        const auto start = std::chrono::steady_clock::now();
        outline.SetReadStates(rows, 1);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.counters["saves"] = host.m_nSaves;
        outline.RemoveSourceRow(&source);
    }
}

}  // namespace

BENCHMARK(BM_MarkFolderRowsRead)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    leftovers::Start();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QTemporaryDir home;
    ::setenv("VELNARO_HOME", home.path().toUtf8().constData(), 1);
    RegisterVelnaroResources();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
