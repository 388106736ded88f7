// The mail window over a store of 100,000 messages in the Inbox: the window
// made (store loaded, folders shown, the Inbox's rows filled) and its list
// sorted by date, newest first, offscreen. Next to it Python's `mailbox`
// listing From, Subject and Date of the same messages from an mbox file.
//
// The list sorted by date (the click on its heading) at 10,000 and 100,000
// rows, next to a plain stable sort of the same keys in this process; the
// same by sender and by subject, next to a plain stable sort of the same
// texts case folded beforehand; and
// one message in a hundred deleted from the Inbox through the window's
// Delete command at both sizes, next to Python's `mailbox` removing the
// same share of an mbox file. The longest the event loop waits is counter
// "stall_ms": in the sort the sort itself; in the delete the longest gap
// between turns of the event loop from the command until the store is
// written (the writing is done by a worker thread).
#include <benchmark/benchmark.h>

#include "bench/leftovers.h"
#include "core/maildata.h"
#include "core/velnaroapp.h"
#include "mail/folderstore.h"
#include "mail/folderview.h"
#include "mail/maildoc.h"
#include "mail/mailboxes.h"
#include "mail/mailframe.h"
#include "mail/mailwiring.h"
#include "mail/msgheader.h"
#include "mail/msgview.h"
#include "platform/ui/columnlist.h"
#include "resources/commands.h"
#include "platform/ui/frame.h"
#include "platform/ui/wndtable.h"
#include "resources/resources.h"
#include "resources/templates.h"
#include "support/pump.h"
#include "support/stallmeter.h"

#include <QApplication>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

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
void WriteMessages(const std::string& mailboxDir, const std::string& mboxPath, int nMessages)
{
    CDMFolder store;
    store.SetMailboxDirectory(mailboxDir.c_str());
    store.SetRootName("Joe User");
    store.Load(FALSE);
    CDMFolderEntry* pInbox = store.FindFolder(CDMFolder::idInbox);
    std::ofstream mbox(mboxPath, std::ios::binary);
    const std::string body = "A line of the message body, long enough to look like real text here.\n";
    for (int n = 0; n < nMessages; ++n) {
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
    // The bodies the headers point at (their bytes are not looked at).
    std::ofstream(mailboxDir + "messages.bdy", std::ios::app).close();
    std::filesystem::resize_file(mailboxDir + "messages.bdy", uintmax_t(nMessages) * 70);
    for (const char* name : {"messages.hdr", "messages.bdy"})
        std::filesystem::copy_file(mailboxDir + name, mailboxDir + "pristine." + name,
                                   std::filesystem::copy_options::overwrite_existing);
}

// The mailbox of each size: its address and directory.
std::string Address(int nMessages) { return "joe" + std::to_string(nMessages) + "@example.com"; }
std::string MailboxOf(int nMessages)
{
    CString strDir;
    Mailboxes().GetUserMailDirectory(Address(nMessages).c_str(), strDir);
    return strDir.str();
}

// The mail window over the mailbox of that size, offscreen.
struct CWindow {
    CMailDoc* pDoc = nullptr;
    CMailFrame* pFrame = nullptr;
    explicit CWindow(int nMessages)
    {
        g_pApp->GetUserPreferences()->m_mail.SetReturnAddress(Address(nMessages).c_str());
        pDoc = new CMailDoc;
        pDoc->m_bAutoDelete = FALSE;
        CCreateContext ctx;
        ctx.m_pNewViewClass = RUNTIME_CLASS(CMailView);
        ctx.m_pCurrentDoc = pDoc;
        pFrame = new CMailFrame;
        if (!pFrame->LoadFrame(IDR_MAIL, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &ctx))
            pFrame = nullptr;
    }
    ~CWindow()
    {
        if (pFrame)
            pFrame->DestroyWindow();
        delete pDoc;
    }
};

void BM_MailWindowInbox(benchmark::State& state)
{
    for (auto _ : state) {
        auto* pWindow = new CWindow(kMessages);
        if (!pWindow->pFrame) {
            state.SkipWithError("the mail window did not open");
            delete pWindow;
            return;
        }
        // The user's click on the date heading: newest first.
        CMsgView* pList = pWindow->pFrame->GetMsgView();
        pList->GetListFolder()->m_nSortColumn = 2;
        pList->GetList().SortRows(2, TRUE);
        benchmark::DoNotOptimize(pList->GetList().GetRowCount());
        state.PauseTiming();
        state.counters["rows"] = pList->GetList().GetRowCount();
        delete pWindow;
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

double Milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// A click on a heading in the window shown: the rows are first put in
// another order (by the column and direction given first), then sorted by
// the column and direction given second. Counter "stall_ms" is the longest
// the sort call took, "layout_ms" the longest the event loop then takes over
// what the sort left it (the list laid out and drawn again).
void TimeHeadingClicks(benchmark::State& state, int nMessages, int nFirst, BOOL bFirstAscending, int nColumn,
                       BOOL bAscending)
{
    CWindow window(nMessages);
    if (!window.pFrame) {
        state.SkipWithError("the mail window did not open");
        return;
    }
    CMsgView* pList = window.pFrame->GetMsgView();
    window.pFrame->ShowWindow(SW_SHOW);
    QCoreApplication::processEvents();
    double dStall = 0, dLayout = 0;
    for (auto _ : state) {
        state.PauseTiming();
        pList->GetList().SortRows(nFirst, bFirstAscending);
        QCoreApplication::processEvents();
        pList->GetListFolder()->m_nSortColumn = nColumn;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        pList->GetList().SortRows(nColumn, bAscending);
        dStall = std::max(dStall, Milliseconds(std::chrono::steady_clock::now() - start));
        state.PauseTiming();
        const auto layout = std::chrono::steady_clock::now();
        QCoreApplication::processEvents();
        dLayout = std::max(dLayout, Milliseconds(std::chrono::steady_clock::now() - layout));
        state.ResumeTiming();
    }
    state.counters["rows"] = pList->GetList().GetRowCount();
    state.counters["stall_ms"] = dStall;
    state.counters["layout_ms"] = dLayout;
}

// The rows by subject first, then the click on the date heading: newest
// first.
void BM_MailListSortByDate(benchmark::State& state)
{
    TimeHeadingClicks(state, int(state.range(0)), 1, FALSE, 2, TRUE);
}
BENCHMARK(BM_MailListSortByDate)->Arg(kMessages / 10)->Arg(kMessages)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same date keys, in the order the list had before its sort, sorted
// newest first by a plain stable sort.
void BM_PlainSortOfDateKeys(benchmark::State& state)
{
    const int nMessages = int(state.range(0));
    std::vector<std::pair<std::string, std::string>> rows;  // subject, key
    for (int n = 0; n < nMessages; ++n) {
        const Fields f = MessageFields(n);
        rows.emplace_back(f.subject, ListDateSortKey(f.date.c_str()).str());
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return CString(a.first.c_str()).CompareNoCase(b.first.c_str()) < 0;
    });
    std::vector<std::string> keys;
    for (const auto& row : rows)
        keys.push_back(row.second);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> sorted = keys;
        state.ResumeTiming();
        std::stable_sort(sorted.begin(), sorted.end(), std::greater<>());
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(BM_PlainSortOfDateKeys)->Arg(kMessages / 10)->Arg(kMessages)->Unit(benchmark::kMillisecond)->UseRealTime();

// The click on the sender's or the subject's heading (column 0 or 1, A to Z),
// the rows sorted by date before.
void BM_MailListSortByText(benchmark::State& state)
{
    TimeHeadingClicks(state, int(state.range(1)), 2, TRUE, int(state.range(0)), FALSE);
}
BENCHMARK(BM_MailListSortByText)
    ->ArgsProduct({{0, 1}, {kMessages / 10, kMessages}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same senders' or subjects' texts as the list shows them, case folded
// beforehand, in the order of the dates the list had before its sort, sorted
// A to Z by a plain stable sort.
void BM_PlainSortOfTexts(benchmark::State& state)
{
    const int nColumn = int(state.range(0)), nMessages = int(state.range(1));
    std::vector<std::pair<std::string, QString>> rows;  // date key, folded text
    for (int n = 0; n < nMessages; ++n) {
        const Fields f = MessageFields(n);
        CMsgHeader header;
        header.AddField("From", f.from.c_str());
        header.AddField("Subject", f.subject.c_str());
        CString strText;
        if (nColumn == 0)
            header.GetDisplayAddress("From", strText);
        else
            strText = header.GetFieldForDisplay("Subject");
        rows.emplace_back(ListDateSortKey(f.date.c_str()).str(),
                          QString::fromLatin1(strText.c_str(), strText.GetLength()).toCaseFolded());
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<QString> texts;
    for (const auto& row : rows)
        texts.push_back(row.second);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<QString> sorted = texts;
        state.ResumeTiming();
        std::stable_sort(sorted.begin(), sorted.end());
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(BM_PlainSortOfTexts)
    ->ArgsProduct({{0, 1}, {kMessages / 10, kMessages}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One row in a hundred selected, spread over the list, and deleted with the
// window's Delete command: they move into Deleted.
void BM_MailWindowDelete(benchmark::State& state)
{
    const int nMessages = int(state.range(0));
    const std::string dir = MailboxOf(nMessages);
    double dStall = 0;
    int nLeft = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* name : {"messages.hdr", "messages.bdy"})
            std::filesystem::copy_file(dir + "pristine." + name, dir + name,
                                       std::filesystem::copy_options::overwrite_existing);
        auto window = std::make_unique<CWindow>(nMessages);
        if (!window->pFrame) {
            state.SkipWithError("the mail window did not open");
            return;
        }
        CMsgView* pList = window->pFrame->GetMsgView();
        window->pFrame->OnPaneFocus(pList);
        CColumnList& list = pList->GetList();
        list.SelectRow(-1);
        for (int r = 50; r < list.GetRowCount(); r += 100)
            list.SetRowSelected(r, TRUE);
        list.SetCurrentRow(50);
        CDMFolder* pStore = window->pFrame->GetFolderView()->GetStore();
        state.ResumeTiming();
        // Until the store is on the disk: the worker thread that writes it
        // meanwhile lets the event loop run.
        CStallMeter meter;
        window->pFrame->SendMessage(WM_COMMAND, ID_AB_DELETE, 0);
        RunEventsUntil([&] { return pStore->GetSavesUnderWay() == 0; });
        state.PauseTiming();
        RunEventsFor(10);  // the meter's timer runs at least once more
        dStall = std::max(dStall, double(meter.LongestMs()));
        nLeft = list.GetRowCount();
        window.reset();
        state.ResumeTiming();
    }
    state.counters["deleted"] = nMessages - nLeft;
    state.counters["stall_ms"] = dStall;
}
BENCHMARK(BM_MailWindowDelete)->Arg(kMessages / 10)->Arg(kMessages)->Unit(benchmark::kMillisecond)->UseRealTime();

// Python's mailbox removing one message in a hundred from the mbox of the
// same messages and writing it back.
void BM_PythonMailboxDelete(benchmark::State& state)
{
    const int nMessages = int(state.range(0));
    const std::string mbox = g_home + "/inbox" + std::to_string(nMessages) + ".mbox";
    const std::string work = g_home + "/work.mbox";
    std::ofstream(g_home + "/delete.py") << "import mailbox, sys\n"
                                            "box = mailbox.mbox(sys.argv[1])\n"
                                            "box.lock()\n"
                                            "keys = box.keys()\n"
                                            "for k in keys[50::100]:\n"
                                            "    box.remove(k)\n"
                                            "box.flush()\n"
                                            "box.unlock()\n";
    const std::string command = "python3 '" + g_home + "/delete.py' '" + work + "'";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::copy_file(mbox, work, std::filesystem::copy_options::overwrite_existing);
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("python3 failed");
    }
}
BENCHMARK(BM_PythonMailboxDelete)->Arg(kMessages / 10)->Arg(kMessages)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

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
    std::filesystem::create_directories(g_home + "/mail");
    Mailboxes().SetDirectories((g_home + "/mail/").c_str(), (g_home + "/").c_str());
    CMailData& mail = g_pApp->GetUserPreferences()->m_mail;
    mail.m_strFullName = "Joe User";
    mail.SetReturnAddress("joe@example.com");
    mail.SetPassword("secret");
    mail.m_strMailServer = "127.0.0.1";
    mail.m_bCheckAutomatically = 0;
    mail.m_bKeepBackup = 0;
    for (int nMessages : {kMessages / 10, kMessages})
        WriteMessages(MailboxOf(nMessages), g_home + "/inbox" + std::to_string(nMessages) + ".mbox", nMessages);
    std::filesystem::copy_file(g_home + "/inbox" + std::to_string(kMessages) + ".mbox", g_home + "/inbox.mbox");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
