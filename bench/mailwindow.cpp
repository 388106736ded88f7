// The mail window over a store of 100,000 messages in the Inbox: the window
// made (store loaded, folders shown, the Inbox's rows filled) and its list
// sorted by date, newest first, offscreen. Next to it Python's `mailbox`
// listing From, Subject and Date of the same messages from an mbox file.
#include <benchmark/benchmark.h>

#include "core/maildata.h"
#include "core/velnaroapp.h"
#include "mail/folderstore.h"
#include "mail/maildoc.h"
#include "mail/mailboxes.h"
#include "mail/mailframe.h"
#include "mail/mailwiring.h"
#include "mail/msgheader.h"
#include "mail/msgview.h"
#include "platform/ui/frame.h"
#include "platform/ui/wndtable.h"
#include "resources/resources.h"
#include "resources/templates.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kMessages = 100000;
const char* const kZones[] = {"+0000", "-0500", "+0100", "-0800", "+0930"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string g_home;

struct Fields {
    std::string from, subject, date;
};

Fields MessageFields(int n)
{
    char date[64];
    std::snprintf(date, sizeof date, "%d %s %d %02d:%02d:%02d %s", 1 + n % 28, kMonths[(n / 28) % 12],
                  1996 + (n * 7) % 29, n % 24, (n * 13) % 60, (n * 31) % 60, kZones[n % 5]);
    return {"Sender " + std::to_string(n % 997) + " <sender" + std::to_string(n % 997) + "@example.com>",
            "Message number " + std::to_string(n), date};
}

// The same messages as the mail store and as an mbox file.
void WriteMessages(const std::string& mailboxDir, const std::string& mboxPath)
{
    CDMFolder store;
    store.SetMailboxDirectory(mailboxDir.c_str());
    store.SetRootName("Joe User");
    store.Load(FALSE);
    CDMFolderEntry* pInbox = store.FindFolder(CDMFolder::idInbox);
    std::ofstream mbox(mboxPath, std::ios::binary);
    const std::string body = "A line of the message body, long enough to look like real text here.\n";
    for (int n = 0; n < kMessages; ++n) {
        const Fields f = MessageFields(n);
        auto* p = new CMsgHeader;
        p->AddField("From", f.from.c_str());
        p->AddField("To", "joe@example.com");
        p->AddField("Subject", f.subject.c_str());
        p->AddField("Date", f.date.c_str());
        p->AddField("Message-Id", ("<" + std::to_string(n) + ".bench@example.com>").c_str());
        p->m_nBodyOffset = n * 70;
        p->m_nBodyLength = 70;
        p->m_nState = CMsgHeader::stateNormal;
        p->m_bRead = n % 3 == 0 ? 0 : 1;
        pInbox->AddMessage(p);
        mbox << "From sender@example.com Mon Jan  1 10:00:00 2024\n"
             << "From: " << f.from << "\nTo: joe@example.com\nSubject: " << f.subject << "\nDate: " << f.date
             << "\nMessage-Id: <" << n << ".bench@example.com>\n\n"
             << body << "\n";
    }
    store.Save();
}

void BM_MailWindowInbox(benchmark::State& state)
{
    for (auto _ : state) {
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
        // The user's click on the date heading: newest first.
        CMsgView* pList = pFrame->GetMsgView();
        pList->GetListFolder()->m_nSortColumn = 2;
        pList->GetList().SortRows(2, TRUE);
        benchmark::DoNotOptimize(pList->GetList().GetRowCount());
        state.PauseTiming();
        state.counters["rows"] = pList->GetList().GetRowCount();
        pFrame->DestroyWindow();
        delete pDoc;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MailWindowInbox)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PythonMailboxListing(benchmark::State& state)
{
    const std::string script = "import mailbox\n"
                               "n = 0\n"
                               "for m in mailbox.mbox('" +
                               g_home +
                               "/inbox.mbox'):\n"
                               "    row = (m['From'], m['Subject'], m['Date'])\n"
                               "    n += 1\n"
                               "assert n == " +
                               std::to_string(kMessages) + "\n";
    std::ofstream(g_home + "/list.py") << script;
    const std::string command = "python3 '" + g_home + "/list.py'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("python3 failed");
}
BENCHMARK(BM_PythonMailboxListing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QTemporaryDir home;
    g_home = home.path().toStdString();
    ::setenv("VELNARO_HOME", g_home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (g_home + "/config").c_str(), 1);
    RegisterVelnaroResources();
    std::filesystem::create_directories(g_home + "/mail");
    TheMailboxes().SetDirectories((g_home + "/mail/").c_str(), (g_home + "/").c_str());
    CMailData& mail = g_pApp->GetUserPreferences()->m_mail;
    mail.m_strFullName = "Joe User";
    mail.SetReturnAddress("joe@example.com");
    mail.SetPassword("secret");
    mail.m_strMailServer = "127.0.0.1";
    mail.m_bCheckAutomatically = 0;
    mail.m_bKeepBackup = 0;
    CString strDir;
    TheMailboxes().GetUserMailDirectory("joe@example.com", strDir);
    WriteMessages(strDir.str(), g_home + "/inbox.mbox");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
