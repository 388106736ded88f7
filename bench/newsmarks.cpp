// Mark as Read on every message row of a mail-folder source in the news
// window, at 1,000 and 10,000 rows, offscreen: the Inbox of the user's store
// shown as the source's rows (a double click on the source, as a user opens
// it), all of them selected and the window's Mark as Read command sent, as
// its menu sends it. The rows and their counts change, and the store, which
// the news window saves itself when the mail window is not open, is written.
// Counter "saves" is how many times the store was written for the command
// (one, whatever the rows); the time per row of the two sizes gives the
// growth.
#include <benchmark/benchmark.h>

#include "bench/leftovers.h"
#include "bench/runnewswindow.h"
#include "core/contentfilter.h"
#include "core/maildata.h"
#include "core/velnaroapp.h"
#include "mail/folderstore.h"
#include "mail/mailboxes.h"
#include "mail/msgheader.h"
#include "news/newsdoc.h"
#include "news/newsframe.h"
#include "news/newsoutline.h"
#include "news/newssource.h"
#include "news/newsview.h"
#include "platform/ui/responder.h"
#include "platform/ui/treewnd.h"
#include "platform/ui/wnd_p.h"
#include "resources/commands.h"
#include "resources/resources.h"
#include "resources/templates.h"
#include "support/openfilteruser.h"
#include "support/savecounter.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The user's store with nMessages unread messages in the Inbox, saved.
CDMFolder* SeedInbox(int nMessages)
{
    CDMFolder* pStore = Mailboxes().GetFolders();
    CString strDirectory;
    Mailboxes().GetUserMailDirectory("joe@example.com", strDirectory);
    pStore->SetMailboxDirectory(strDirectory);
    pStore->Load(FALSE);
    CDMFolderEntry* pInbox = pStore->FindFolder(CDMFolder::idInbox);
    for (int i = pInbox->GetMessageCount(); i < nMessages; ++i) {
        auto* p = new CMsgHeader;
        p->AddField("From", "List <list@example.com>");
        p->AddField("Subject", ("Posting " + std::to_string(i)).c_str());
        p->AddField("Date", "Tue, 15 Dec 2026 05:00:00 +0000");
        p->AddField("Message-Id", ("<m" + std::to_string(i) + "@example.com>").c_str());
        pStore->StoreBody(*p, "A line of the list.\r\n");
        pInbox->AddMessage(p);
    }
    for (CMsgHeader* p : pInbox->GetMessages())
        p->m_bRead = 0;
    pStore->Save();
    pStore->WaitForSaves();
    return pStore;
}

void BM_MarkFolderRowsRead(benchmark::State& state)
{
    const int nMessages = int(state.range(0));
    CDMFolder* pStore = SeedInbox(nMessages);
    COpenFilterUser user(COpenFilterUser::Later);
    // A question the run did not expect is answered, and ends the run with
    // its text, instead of waiting for a person.
    CModalResponder responder;
    for (auto _ : state) {
        state.PauseTiming();
        auto* pDoc = new CNewsDoc;
        auto* pFrame = OpenNewsWindow(pDoc, user);
        GetWidget(pFrame)->resize(900, 700);
        auto* pSource = new CFolderNewsSource(0);
        pSource->SetName("Mailing list");
        pSource->m_nFolderId = CDMFolder::idInbox;
        CNewsView* pView = pFrame->GetNewsView();
        CNewsOutline& outline = pDoc->GetOutline();
        if (pDoc->AddSource(pSource) < 0 || !pView) {
            state.SkipWithError("the source was refused");
            pFrame->DestroyWindow();
            delete pDoc;
            break;
        }
        const int nSourceRow = outline.FindItem(pSource);
        pView->GetTree().DoubleClickRow(nSourceRow);
        CTreeRowList& rows = outline.Rows();
        int nSelected = 0;
        for (int nRow = nSourceRow + 1; nRow <= rows.GetLastDescendant(nSourceRow); ++nRow, ++nSelected)
            rows.Select(nRow, TRUE);
        CStoreSaveCounter saves(pStore->GetMailboxDirectory());
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        pView->SendMessage(WM_COMMAND, ID_NEWS_MARK_READ);
        pStore->WaitForSaves();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());

        state.PauseTiming();
        state.counters["saves"] = saves.Take();
        state.counters["rows"] = nSelected;
        if (!responder.Asked().empty())
            state.SkipWithError(("asked: " + responder.Asked().front().text).c_str());
        else if (nSelected != nMessages || pSource->m_nUnread != 0)
            state.SkipWithError(
                ("rows " + std::to_string(nSelected) + ", unread after " + std::to_string(pSource->m_nUnread)).c_str());
        pDoc->SetModifiedFlag(FALSE);
        pFrame->DestroyWindow();
        delete pDoc;
        for (CMsgHeader* p : pStore->FindFolder(CDMFolder::idInbox)->GetMessages())
            p->m_bRead = 0;
        pStore->Save();
        pStore->WaitForSaves();
        state.ResumeTiming();
        if (!responder.Asked().empty())
            break;
    }
    user.Unregister();
}

}  // namespace

BENCHMARK(BM_MarkFolderRowsRead)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    leftovers::Start();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QTemporaryDir home;
    const std::string strHome = home.path().toStdString();
    ::setenv("VELNARO_HOME", strHome.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (strHome + "/config").c_str(), 1);
    RegisterVelnaroResources();
    std::filesystem::create_directories(strHome + "/mail");
    Mailboxes().SetDirectories((strHome + "/mail/").c_str(), (strHome + "/").c_str());
    CMailData& mail = g_pApp->GetUserPreferences()->m_mail;
    mail.m_strFullName = "Joe User";
    mail.SetReturnAddress("joe@example.com");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Mailboxes().ReleaseFolders();
    return 0;
}
