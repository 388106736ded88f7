// Sending many messages: 100 and 1,000 messages queued (half from the
// Outbox, half sent before from another folder, as Send on a selection
// queues them) and sent one after the other to a scripted POP3 server on
// loopback that takes XTND XMIT, until every one is in Sent. The time per
// message of the two sizes gives the growth; counter "saves" is how many
// times the store was written for the whole sending.
#include <benchmark/benchmark.h>

#include "bench/leftovers.h"
#include "core/appservices.h"
#include "mail/folderstore.h"
#include "mail/mailtransfers.h"
#include "mail/msgheader.h"
#include "resources/resources.h"
#include "support/pump.h"
#include "support/savecounter.h"
#include "support/testports.h"
#include "tests/mail/popserver.h"

#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

class CUser : public IUserServices {
public:
    CString GetCurrentUserDirectory() override { return m_strDirectory; }
    CString m_strDirectory;
};

void BM_SendQueuedMessages(benchmark::State& state)
{
    const int nMessages = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const std::string base = dir.path().toStdString();
        std::filesystem::create_directories(base + "/user");
        std::filesystem::create_directories(base + "/box");
        CUser user;
        user.m_strDirectory = (base + "/user/").c_str();
        RegisterUserServices(&user);
        CMailTransferSettings settings;
        settings.strServer = "127.0.0.1";
        settings.strAccount = "alice";
        settings.strPassword = "secret";
        settings.strFullName = "Alice";
        settings.strReturnAddress = "alice@example.org";
        settings.strMailboxDirectory = (base + "/box/").c_str();
        CDMFolder store;
        store.SetMailboxDirectory(settings.strMailboxDirectory);
        store.SetRootName("alice@example.org");
        store.Load();
        CDMFolderEntry* pOutbox = store.FindFolder(CDMFolder::idOutbox);
        CDMFolderEntry* pKept = store.AddFolder("Kept", CDMFolder::idRoot);
        std::vector<std::pair<CDMFolderEntry*, CMsgHeader*>> queued;
        for (int n = 0; n < nMessages; ++n) {
            CMsgHeader message;
            message.m_strHeaderText = ("From: Alice <alice@example.org>\r\nTo: bob@example.org\r\nSubject: note " +
                                       std::to_string(n) + "\r\n\r\n")
                                          .c_str();
            message.m_strBodyText = ("Note " + std::to_string(n) + "\r\n").c_str();
            CDMFolderEntry* pFolder = n % 2 ? pOutbox : pKept;
            CMsgHeader* p = store.AddToOutbox(pFolder, message);
            p->m_nState = pFolder == pOutbox ? CMsgHeader::stateQueued : CMsgHeader::stateNormal;
            queued.emplace_back(pFolder, p);
        }
        store.Save();
        PopScript script;
        script.connections = nMessages;
        CScriptedPopServer server(script);
        SetTestPortMap(110, server.Port());
        CStoreSaveCounter saves(settings.strMailboxDirectory);
        IMailTransferView view;
        CMailTransfers::s_bOutboxOffered = TRUE;
        CMailTransfers transfers(store, view, settings);
        state.ResumeTiming();
        for (const auto& [pFolder, p] : queued)
            transfers.QueueMessage(pFolder, p);
        transfers.SendNextQueued();
        const bool bDone = RunEventsUntil(
            [&] {
                return store.FindFolder(CDMFolder::idSent)->GetMessageCount() == nMessages && !transfers.IsSending();
            },
            1200000);
        RunEventsFor(50);
        state.PauseTiming();
        state.counters["saves"] = saves.Take();
        if (!bDone)
            state.SkipWithError("not every message was sent");
        ClearTestPortMaps();
        RegisterUserServices(nullptr);
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_SendQueuedMessages)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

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
