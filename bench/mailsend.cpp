// Sending many messages: 100 and 1,000 messages queued (half from the
// Outbox, half sent before from another folder, as Send on a selection
// queues them) and sent one after the other to a scripted POP3 server on
// loopback that takes XTND XMIT, until every one is in Sent. The time per
// message of the two sizes gives the growth; counter "saves" is how many
// times the store was written for the whole sending.
//
// The same in the mail window, where the user meets it: the Outbox of 100
// and 1,000 messages shown, every row selected and the window's Send
// command, until every one is in Sent. Counter "per_message_ms" at 1,000
// over the one at 100 is the window's growth; next to the sending without
// a window it is what the window adds to each message.
#include <benchmark/benchmark.h>

#include "bench/leftovers.h"
#include "core/appservices.h"
#include "core/maildata.h"
#include "core/velnaroapp.h"
#include "mail/folderstore.h"
#include "mail/folderview.h"
#include "mail/maildoc.h"
#include "mail/mailboxes.h"
#include "mail/mailframe.h"
#include "mail/mailtransfers.h"
#include "mail/msgheader.h"
#include "mail/msgview.h"
#include "platform/ui/columnlist.h"
#include "platform/ui/frame.h"
#include "platform/ui/responder.h"
#include "resources/commands.h"
#include "resources/resources.h"
#include "resources/templates.h"
#include "support/openfilteruser.h"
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
        const auto start = std::chrono::steady_clock::now();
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
        state.counters["per_message_ms"] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / nMessages;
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

std::string g_home;

void BM_SendFromTheMailWindow(benchmark::State& state)
{
    const int nMessages = int(state.range(0));
    int nRun = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A mailbox of its own each time, its Outbox full.
        const CString strAddress =
            ("pat" + std::to_string(nMessages) + "." + std::to_string(nRun++) + "@example.org").c_str();
        CString strMailbox;
        Mailboxes().GetUserMailDirectory(strAddress, strMailbox);
        {
            CDMFolder store;
            store.SetMailboxDirectory(strMailbox);
            store.SetRootName(strAddress);
            store.Load();
            CDMFolderEntry* pOutbox = store.FindFolder(CDMFolder::idOutbox);
            for (int n = 0; n < nMessages; ++n) {
                CMsgHeader message;
                message.m_strHeaderText = ("From: Pat <pat@example.org>\r\nTo: bob@example.org\r\nSubject: note " +
                                           std::to_string(n) + "\r\n\r\n")
                                              .c_str();
                message.m_strBodyText = ("Note " + std::to_string(n) + "\r\n.\r\n").c_str();
                store.AddToOutbox(pOutbox, message)->m_nState = CMsgHeader::stateQueued;
            }
            store.Save();
        }
        PopScript script;
        script.connections = nMessages;
        CScriptedPopServer server(script);
        SetTestPortMap(110, server.Port());
        g_pApp->GetUserPreferences()->m_mail.SetReturnAddress(strAddress);
        auto* pDoc = new CMailDoc;
        pDoc->m_bAutoDelete = FALSE;
        CCreateContext ctx;
        ctx.m_pNewViewClass = RUNTIME_CLASS(CMailView);
        ctx.m_pCurrentDoc = pDoc;
        auto* pFrame = new CMailFrame;
        if (!pFrame->LoadFrame(IDR_MAIL, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &ctx)) {
            state.SkipWithError("the mail window did not open");
            delete pDoc;
            return;
        }
        pFrame->ShowWindow(SW_SHOW);
        CDMFolder* pStore = pFrame->GetFolderView()->GetStore();
        pFrame->GetFolderView()->SelectFolderRow(pStore->FindFolder(CDMFolder::idOutbox));
        CMsgView* pList = pFrame->GetMsgView();
        pFrame->OnPaneFocus(pList);
        for (int r = 0; r < pList->GetList().GetRowCount(); ++r)
            pList->GetList().SetRowSelected(r, TRUE);
        RunEventsFor(20);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        pFrame->SendMessage(WM_COMMAND, ID_MAIL_SEND, 0);
        const bool bDone = RunEventsUntil(
            [&] {
                return pStore->FindFolder(CDMFolder::idSent)->GetMessageCount() == nMessages &&
                       !pFrame->IsTransferring();
            },
            1200000);
        state.PauseTiming();
        state.counters["per_message_ms"] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / nMessages;
        if (!bDone)
            state.SkipWithError("not every message was sent");
        pFrame->DestroyWindow();
        delete pDoc;
        ClearTestPortMaps();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SendFromTheMailWindow)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv)
{
    leftovers::Start();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QTemporaryDir home;
    g_home = home.path().toStdString();
    ::setenv("VELNARO_HOME", g_home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (g_home + "/config").c_str(), 1);
    RegisterVelnaroResources();
    // The mail window's boxes (the one that says the mail went) answered at once.
    CModalResponder responder;
    std::filesystem::create_directories(g_home + "/mail");
    Mailboxes().SetDirectories((g_home + "/mail/").c_str(), (g_home + "/").c_str());
    CMailData& mail = g_pApp->GetUserPreferences()->m_mail;
    mail.m_strFullName = "Pat";
    mail.SetPassword("secret");
    mail.m_strAccount = "alice";
    mail.m_strMailServer = "127.0.0.1";
    mail.m_bCheckAutomatically = 0;
    mail.m_bKeepBackup = 0;
    // A user the filter lets write to anyone, as every sending asks it about
    // the recipients. The user session, made on first use, links the filter
    // to its own login, where nobody is logged in; the benchmark's user goes
    // in after that.
    g_pApp->GetCurrentUser();
    COpenFilterUser filterUser(COpenFilterUser::Later);
    ContentFilter().DeleteLists();
    filterUser.Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
