// The mail data files of a started program under kills, damage and links.
// Each run is a real start of the program in a process of its own (this
// test executable run as a child, with the registrations of the program's
// main), receiving from dovecot on loopback through the mail window's own
// Send/Receive command: a kill right after the first receive loses no mail,
// and every mail data file, damaged or replaced by a link, is kept aside and
// told of, has nothing written through it, and leaves every message there.
#include <gtest/gtest.h>

#include "app/layers.h"
#include "core/mainfrm.h"
#include "core/tipdlg.h"
#include "core/userinfo.h"
#include "core/usersdata.h"
#include "core/userprefs.h"
#include "core/velnaroapp.h"
#include "e2e/childtest.h"
#include "e2e/startapp.h"
#include "mail/addrbook.h"
#include "mail/folderstore.h"
#include "mail/folderview.h"
#include "mail/mailframe.h"
#include "mail/mailtransfers.h"
#include "mail/mailwiring.h"
#include "mail/msgbody.h"
#include "mail/msgheader.h"
#include "support/testports.h"
#include "platform/ui/afxres.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "platform/ui/wnd.h"
#include "platform/ui/wndtable.h"
#include "resources/commands.h"
#include "resources/resources.h"
#include "support/keptaside.h"
#include "support/pump.h"

#include "../mail/dovecot.h"
#include "../mail/popserver.h"

#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Words: start (the mail window is not opened), look (a report of the mail
// as the window opened it, beside the report), outbox (that many messages
// put into the Outbox first), receive (Send/Receive, the Outbox offer
// answered Yes), compose (one more message sent as the compose window sends
// it once two are in Sent), reload, book, addentry, kill.
const char kModeVar[] = "VELNARO_MAILDATA_MODE";
const char kReportVar[] = "VELNARO_MAILDATA_REPORT";
const char kPortVar[] = "VELNARO_MAILDATA_POP3";
const char kOutboxVar[] = "VELNARO_MAILDATA_OUTBOX";

std::string Escaped(std::string s)
{
    for (size_t at = 0; (at = s.find_first_of("\r\n\t\\", at)) != std::string::npos; at += 2)
        s.replace(at, 1, s[at] == '\r' ? "\\r" : s[at] == '\n' ? "\\n" : s[at] == '\t' ? "\\t" : "\\\\");
    return s;
}

// ---- the child: one start of the program ----------------------------------

int AnswerDialog(CWnd* dlg)
{
    if (dynamic_cast<CPropertySheet*>(dlg))
        return ID_WIZFINISH;
    if (dynamic_cast<CTipDlg*>(dlg)) {
        if (CWnd* show = dlg->GetDlgItem(1590))
            dlg->SendMessage(WM_COMMAND, MAKELONG(1590, BN_CLICKED), reinterpret_cast<LPARAM>(show->m_hWnd));
        return IDCANCEL;
    }
    return IDCANCEL;
}

bool Has(const std::string& words, const char* word)
{
    return (" " + words + " ").find(std::string(" ") + word + " ") != std::string::npos;
}

void WriteReport(const std::string& path, BOOL started, CMailFrame* frame, const std::vector<std::string>& book,
                 const CModalResponder& r)
{
    std::ofstream out(path, std::ios::trunc);
    out << (started ? "started" : "refused") << (frame ? " mail" : "") << "\n";
    for (const ModalQuestion& q : r.Asked())
        out << "ask\t" << Escaped(q.text) << "\n";
    if (frame && frame->GetFolderView() && frame->GetFolderView()->GetStore()) {
        CDMFolder* store = frame->GetFolderView()->GetStore();
        CMsgBody body(store->GetBodyPath());
        for (int f = 0; f < store->GetFolderCount(); ++f) {
            CDMFolderEntry* folder = store->GetFolderAt(f);
            for (CMsgHeader* header : folder->GetMessages()) {
                CString text;
                body.ReadBody(header->m_nBodyLength, header->m_nBodyOffset, text);
                const LPCTSTR id = header->GetField("Message-Id");
                out << "msg\t" << folder->m_strName.str() << "\t" << (id ? id : "") << "\t" << Escaped(text.str())
                    << "\n";
                const LPCTSTR subject = header->GetField("Subject");
                out << "row\t" << folder->m_strName.str() << "\t" << (subject ? subject : "") << "\t"
                    << (header->IsSendUnknown()     ? "doubt"
                        : header->IsWaitingToSend() ? "waiting"
                                                    : "")
                    << "\n";
            }
        }
    }
    for (const std::string& entry : book)
        out << "book\t" << entry << "\n";
}

// A message as the compose window's Send hands it to the mail window.
std::unique_ptr<CMsgHeader> OutgoingMessage(const std::string& subject)
{
    auto message = std::make_unique<CMsgHeader>();
    message->m_strHeaderText =
        ("From: Pat Example <pat@example.org>\r\nTo: kim@example.org\r\nSubject: " + subject + "\r\n\r\n").c_str();
    message->SetBody(("Text of " + subject + "\r\n..a dotted line\r\n").c_str());
    message->BuildOutgoingMime(1);
    return message;
}

// Messages waiting in the Outbox, as compose windows put them there while
// the program was offline.
void FillOutbox(CDMFolder& store, int nCount)
{
    CDMFolderEntry* pOutbox = store.FindFolder(CDMFolder::idOutbox);
    for (int n = 1; n <= nCount; ++n)
        if (CMsgHeader* p = store.AddToOutbox(pOutbox, *OutgoingMessage("outgoing " + std::to_string(n))))
            p->m_nState = CMsgHeader::stateQueued;
    store.Save();
}

int RunChild(const std::string& mode, const std::string& report)
{
    RegisterVelnaroLayers();
    CModalResponder responder;
    responder.SetDefaultDialogScript(AnswerDialog);
    const BOOL started = StartApp();
    CMailFrame* frame = nullptr;
    std::vector<std::string> book;
    if (started) {
        RunEventsFor(100);
        if (const char* port = std::getenv(kPortVar))
            SetTestPortMap(110, static_cast<unsigned short>(std::atoi(port)));
        CMailData& mail = g_pApp->GetUserPreferences()->m_mail;
        mail.m_strFullName = "Pat Example";
        mail.SetReturnAddress("pat@example.org");
        mail.SetPassword("secret");
        mail.m_strMailServer = "127.0.0.1";
        mail.m_strAccount = "alice";
        mail.m_bCheckAutomatically = 0;
        mail.m_bKeepBackup = 1;
        mail.m_bRemoveFromServer = 1;
        if (!Has(mode, "start"))
            frame = dynamic_cast<CMailFrame*>(g_pApp->OpenMailWindow());
        if (frame && Has(mode, "look"))
            WriteReport(report + ".open", started, frame, book, responder);
        if (frame && Has(mode, "outbox"))
            FillOutbox(*frame->GetFolderView()->GetStore(), std::atoi(std::getenv(kOutboxVar)));
        const auto idle = [&] {
            return RunEventsUntil(
                [&] {
                    return !frame->IsTransferring() && !frame->GetTransfers()->IsRestoring() &&
                           !frame->GetTransfers()->IsReceiving();
                },
                60000);
        };
        if (frame && Has(mode, "receive")) {
            frame->SendMessage(WM_COMMAND, ID_MAIL_SEND_RECEIVE, 0);
            EXPECT_TRUE(RunEventsUntil([&] { return frame->IsTransferring(); }, 5000))
                << "Send and Receive never began";
            if (Has(mode, "compose")) {
                CDMFolder& store = *frame->GetFolderView()->GetStore();
                EXPECT_TRUE(
                    RunEventsUntil([&] { return store.FindFolder(CDMFolder::idSent)->GetMessageCount() >= 2; }, 60000))
                    << "the first messages were never sent";
                frame->OnFileComposed(TRUE, OutgoingMessage("composed meanwhile").release(), nullptr);
            }
            EXPECT_TRUE(idle()) << "Send and Receive never ended";
        }
        if (frame && Has(mode, "reload")) {
            responder.Answer(IDYES);
            frame->SendMessage(WM_COMMAND, ID_MAIL_RELOAD_BACKUP, 0);
            EXPECT_TRUE(idle()) << "the backup's reload never ended";
        }
        if (Has(mode, "book")) {
            if (CDMAddrBook* pBook = AcquireAddressBook()) {
                if (Has(mode, "addentry")) {
                    auto* entry = new CDMAddrEntry;
                    entry->SetNickname("kim");
                    entry->SetEMail("kim@example.org");
                    pBook->AddEntry(entry);
                    pBook->Save();
                }
                for (int i = 0; i < pBook->GetCount(); ++i)
                    if (const CAddrEntry* entry = pBook->GetEntryAt(i))
                        book.push_back(entry->GetNickname().str());
                g_pApp->ReleaseAddressBook(pBook);
            }
        }
        RunEventsFor(50);
    }
    WriteReport(report, started, frame, book, responder);
    if (Has(mode, "kill"))
        std::raise(SIGKILL);
    if (frame && IsWindow(frame->m_hWnd))
        frame->DestroyWindow();
    if (g_pMainFrame && IsWindow(g_pMainFrame->m_hWnd))
        g_pMainFrame->DestroyWindow();
    theApp.ExitInstance();
    std::_Exit(0);
}

TEST(MailDataChild, DISABLED_Run)
{
    const char* mode = std::getenv(kModeVar);
    const char* report = std::getenv(kReportVar);
    if (!mode || !report)
        GTEST_SKIP() << "run by the mail data tests";
    RunChild(mode, report);
}

// ---- the parent ------------------------------------------------------------

struct RunReport {
    bool started = false, mail = false;
    std::vector<std::string> asked;
    std::map<std::string, std::string> messages;  // Message-Id -> folder and body
    std::map<std::string, std::string> rows;      // subject -> folder and mark
    std::vector<std::string> book;

    std::string Asked() const
    {
        std::string all;
        for (const std::string& a : asked)
            all += a + "\n";
        return all;
    }
};

RunReport ReadReport(const std::string& report)
{
    RunReport r;
    std::ifstream in(report);
    std::string line;
    if (std::getline(in, line)) {
        r.started = line.rfind("started", 0) == 0;
        r.mail = line.find(" mail") != std::string::npos;
    }
    while (std::getline(in, line)) {
        std::vector<std::string> cols;
        std::stringstream s(line);
        for (std::string col; std::getline(s, col, '\t');)
            cols.push_back(col);
        if (cols.size() >= 2 && cols[0] == "ask")
            r.asked.push_back(cols[1]);
        else if (cols.size() >= 3 && cols[0] == "msg")
            r.messages[cols[2]] = cols[1] + ": " + (cols.size() > 3 ? cols[3] : "");
        else if (cols.size() >= 3 && cols[0] == "row")
            r.rows[cols[2]] = cols[1] + (cols.size() > 3 && !cols[3].empty() ? " " + cols[3] : "");
        else if (cols.size() >= 2 && cols[0] == "book")
            r.book.push_back(cols[1]);
    }
    ::unlink(report.c_str());
    return r;
}

// One start of the program; with "killed" in the mode something else kills
// it (its process id is in *pPid while it runs), and *pOpened gets the
// report of "look".
RunReport StartProgram(const std::string& home, const std::string& mode, unsigned short pop3Port,
                       std::vector<std::pair<std::string, std::string>> environment = {},
                       std::atomic<pid_t>* pPid = nullptr, RunReport* pOpened = nullptr)
{
    const std::string report = home + ".report";
    ::unlink(report.c_str());
    environment.insert(environment.end(),
                       {{kModeVar, mode}, {kReportVar, report}, {kPortVar, std::to_string(pop3Port)}});
    const pid_t pid = StartChildTest("MailDataChild.DISABLED_Run", home, environment);
    if (pPid)
        *pPid = pid;
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << "the program did not end in time: " << home;
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (pPid)
        *pPid = 0;
    if (Has(mode, "kill") || Has(mode, "killed"))
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    else
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << " in " << home;
    if (pOpened)
        *pOpened = ReadReport(report + ".open");
    return ReadReport(report);
}

std::string Message(int n)
{
    return "From: Friend " + std::to_string(n) + " <friend" + std::to_string(n) +
           "@example.net>\r\nTo: Pat Example <pat@example.org>\r\nSubject: message " + std::to_string(n) +
           "\r\nDate: " + std::to_string(n) + " Mar 2001 10:00:00 +0000\r\nMessage-Id: <" + std::to_string(n) +
           "@example.net>\r\n\r\nBody of message " + std::to_string(n) + ".\r\n";
}

// What the report lists for message n, in the Inbox with its body (its last
// line break kept, escaped as the report writes it).
std::pair<std::string, std::string> Listed(int n)
{
    return {"<" + std::to_string(n) + "@example.net>", "Inbox: Body of message " + std::to_string(n) + ".\\r\\n"};
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& data)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
}

class MailData : public ::testing::Test {
protected:
    QTemporaryDir work;

    std::string Dir(const std::string& name)
    {
        const std::string path = work.path().toStdString() + "/" + name;
        ::mkdir(path.c_str(), 0700);
        return path;
    }

    // A home with one account, started once (the installation's data in).
    std::string NewHome(const std::string& name)
    {
        const std::string home = Dir(name);
        CModalResponder quiet;
        CUsersData users;
        users.SetDirectories((home + "/").c_str(), (home + "/users/").c_str());
        EXPECT_TRUE(users.CreateUsersDirectory());
        CUserInfo account;
        account.SetName("Pat");
        EXPECT_GE(users.CreateUser(account), 0);
        EXPECT_TRUE(users.Save());
        const RunReport first = StartProgram(home, "start", 0);
        EXPECT_TRUE(first.started);
        return home;
    }
};

// Killed right after its first receive (mail removed from the server, as
// the settings have it by default), the program finds all of it at its
// next start: the mailbox list was on disk before the mail was filed.
TEST_F(MailData, AKillAfterTheFirstReceiveLosesNoMail)
{
    const std::string home = NewHome("home");
    CDovecotServer server({Message(1), Message(2), Message(3)});
    ASSERT_EQ("", server.error);
    const RunReport first = StartProgram(home, "receive kill", server.Port());
    ASSERT_TRUE(first.mail) << first.Asked();
    EXPECT_EQ(first.messages, (std::map<std::string, std::string>{Listed(1), Listed(2), Listed(3)}));
    EXPECT_EQ(server.MailboxCount(), 0) << server.Log();

    const RunReport second = StartProgram(home, "", server.Port());
    ASSERT_TRUE(second.mail) << second.Asked();
    EXPECT_EQ(second.messages, (std::map<std::string, std::string>{Listed(1), Listed(2), Listed(3)}));
    EXPECT_TRUE(second.asked.empty()) << second.Asked();
}

// A sending of many stopped by a kill at chosen moments of the server. At
// the next start the messages the server took are in Sent, the one on its
// way (if any) stays in the Outbox as one that may have gone and the user is
// told which, and the others wait: the Outbox offer sends them, and no
// message reaches the server twice. One row stops the program after a save
// of its own in the middle of the sending (one more message sent from a
// compose window).
TEST_F(MailData, ASendingStoppedByAKillSendsNoMessageTwice)
{
    constexpr int kMessages = 8;
    struct KillPoint {
        const char* name;
        const char* moment;  // PopScript::at
        int n;
        bool compose;
        int taken;  // messages the server holds when the program is killed
        int doubt;  // messages then in doubt
    };
    // Connection 1 is the receive that leads to the Outbox offer.
    const KillPoint points[] = {
        {"while the server takes the fourth message, before its answer", "data", 4, false, 4, 1},
        {"right after the answer to the fourth message", "answered", 4, false, 4, -1},
        {"at the login for the sixth message", "user", 7, false, 5, 0},
        {"after a save in the middle, while the server takes the sixth", "data", 6, true, 6, 1},
    };
    int nRow = 0;
    for (const KillPoint& point : points) {
        SCOPED_TRACE(point.name);
        const std::string home = NewHome("send" + std::to_string(nRow++));
        std::atomic<pid_t> child{0};
        std::atomic<bool> armed{true};
        PopScript script;
        script.connections = 1000;
        script.at = [&](const std::string& moment, int n) {
            if (armed && moment == point.moment && n == point.n) {
                armed = false;
                if (const pid_t pid = child)
                    ::kill(pid, SIGKILL);
            }
        };
        CScriptedPopServer server(script);
        StartProgram(home, point.compose ? "outbox receive compose killed" : "outbox receive killed", server.Port(),
                     {{kOutboxVar, std::to_string(kMessages)}}, &child);
        ASSERT_FALSE(armed) << "the kill's moment never came";
        const auto subjectsOf = [](const std::vector<std::string>& texts) {
            std::vector<std::string> subjects;
            for (const std::string& text : texts)
                if (const size_t at = text.find("Subject: "); at != std::string::npos)
                    subjects.push_back(text.substr(at + 9, text.find("\r\n", at) - at - 9));
            return subjects;
        };
        const std::vector<std::string> taken = subjectsOf(server.Transmitted());
        ASSERT_EQ(int(taken.size()), point.taken);

        RunReport opened;
        const RunReport last = StartProgram(home, "look receive", server.Port(), {}, nullptr, &opened);
        ASSERT_TRUE(opened.mail) << opened.Asked();
        std::set<std::string> inSent, doubtful, waiting;
        for (const auto& [subject, where] : opened.rows) {
            if (where == "Sent")
                inSent.insert(subject);
            else if (where == "Outbox doubt")
                doubtful.insert(subject);
            else if (where == "Outbox waiting")
                waiting.insert(subject);
            else
                ADD_FAILURE() << subject << ": " << where;
        }
        EXPECT_EQ(inSent.size() + doubtful.size() + waiting.size(), size_t(kMessages + (point.compose ? 1 : 0)));
        for (const std::string& subject : inSent)
            EXPECT_TRUE(std::count(taken.begin(), taken.end(), subject)) << subject << " is in Sent, not taken";
        for (const std::string& subject : taken)
            EXPECT_TRUE(inSent.count(subject) || doubtful.count(subject)) << subject << " was taken, and waits";
        if (point.doubt >= 0)
            EXPECT_EQ(doubtful.size(), size_t(point.doubt));
        EXPECT_LE(doubtful.size(), 1u);
        // Told which one, and only that.
        ASSERT_EQ(opened.asked.size(), doubtful.size()) << opened.Asked();
        if (!doubtful.empty())
            EXPECT_NE(opened.asked[0].find("\"" + *doubtful.begin() + "\" was on its way"), std::string::npos)
                << opened.Asked();
        if (point.compose)
            EXPECT_TRUE(opened.rows.count("composed meanwhile"));

        // The offer sends what waits, once; the one in doubt stays.
        ASSERT_TRUE(last.mail) << last.Asked();
        std::vector<std::string> all = subjectsOf(server.Transmitted());
        std::sort(all.begin(), all.end());
        EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "a message went twice";
        // Each message the server has is one it took before the kill or one
        // that waited, and the one in doubt only if it did take it.
        std::set<std::string> expected = inSent;
        expected.insert(waiting.begin(), waiting.end());
        for (const std::string& subject : doubtful)
            if (std::count(taken.begin(), taken.end(), subject))
                expected.insert(subject);
        EXPECT_EQ(std::set<std::string>(all.begin(), all.end()), expected);
        for (const auto& [subject, where] : last.rows)
            EXPECT_EQ(where, doubtful.count(subject) ? "Outbox doubt" : "Sent") << subject;
    }
}

enum Damage { emptied, cutHalf, flipped, directory, fifo, linked };
const char* const kDamageNames[] = {"empty", "cut at half", "flipped bytes", "directory", "FIFO", "symbolic link"};

// Applies the damage; for a link, the bytes go to the victim outside the home.
void Apply(Damage d, const std::string& path, const std::string& victim)
{
    const std::string good = ReadAll(path);
    std::string bytes = good;
    switch (d) {
    case emptied: bytes.clear(); break;
    case cutHalf: bytes = good.substr(0, good.size() / 2); break;
    case flipped:
        for (size_t i = 0; i < bytes.size(); i += std::max<size_t>(1, bytes.size() / 7))
            bytes[i] = char(bytes[i] ^ 0x5A);
        break;
    case directory:
        ::unlink(path.c_str());
        ::mkdir(path.c_str(), 0700);
        return;
    case fifo:
        ::unlink(path.c_str());
        ::mkfifo(path.c_str(), 0600);
        return;
    case linked:
        WriteAll(victim, good);
        ::unlink(path.c_str());
        EXPECT_EQ(::symlink(victim.c_str(), path.c_str()), 0);
        return;
    }
    WriteAll(path, bytes);
}

struct MailFile {
    const char* test;     // the test's name
    const char* rel;      // inside the home
    const char* name;     // what the user is told of
    unsigned undetected;  // damages nothing can tell from good data (a bit per Damage)
};

// The mail data files; the folder list is dirs.dat, which names the mail folder.
const MailFile kMailFiles[] = {
    {"messages_hdr", "mail/M1/messages.hdr", "messages.hdr", 0},
    // The bodies are text one after another: a flipped byte is text too.
    {"messages_bdy", "mail/M1/messages.bdy", "messages.bdy", 1u << flipped},
    // The backup is the received text as it came: cut or changed, it is
    // still such text.
    {"savemail", "mail/M1/savemail.$$$", "savemail.$$$", (1u << emptied) | (1u << cutHalf) | (1u << flipped)},
    {"maildirs_dat", "mail/maildirs.dat", "maildirs.dat", 0},
    {"addrbook_dat", "users/U1/addrbook.dat", "addrbook.dat", 0},
    {"dirs_dat", "dirs.dat", "dirs.dat", 0},
};

class MailDamage : public MailData, public ::testing::WithParamInterface<MailFile> {};

// One mail data file, every damage: the program starts and opens its mail,
// the damage is told of naming the file and a copy is kept aside, nothing
// is written through a link, and after a receive and a reload of the
// backup (what the user is told to do for a damaged store) every message
// is there with its own text.
TEST_P(MailDamage, EveryDamage)
{
    const MailFile file = GetParam();
    const std::string fresh = NewHome("fresh");
    {
        CDovecotServer server({Message(1), Message(2), Message(3)});
        ASSERT_EQ("", server.error);
        const RunReport setup = StartProgram(fresh, "receive book addentry", server.Port());
        ASSERT_TRUE(setup.mail) << setup.Asked();
        ASSERT_EQ(setup.messages.size(), 3u);
        ASSERT_EQ(setup.book, std::vector<std::string>{"kim"});
        ASSERT_TRUE(setup.asked.empty()) << setup.Asked();
    }
    struct stat st;
    ASSERT_EQ(::lstat((fresh + "/" + file.rel).c_str(), &st), 0) << file.rel;

    struct Row {
        Damage damage;
        std::string home, victim, serverError;
        RunReport run;
    };
    std::vector<Row> rows;
    for (int k = emptied; k <= linked; ++k) {
        Row row;
        row.damage = Damage(k);
        row.home = Dir("row" + std::to_string(k));
        EXPECT_EQ(std::system(("cp -a '" + fresh + "/.' '" + row.home + "/'").c_str()), 0);
        row.victim = row.home + ".victim";
        Apply(row.damage, row.home + "/" + file.rel, row.victim);
        rows.push_back(std::move(row));
    }
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w)
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < rows.size();) {
                // Servers started side by side may race for a free port: a
                // server that did not start is started again.
                for (int attempt = 0; attempt < 5; ++attempt) {
                    CDovecotServer server({Message(4)});
                    rows[i].serverError = server.error;
                    if (server.error.empty()) {
                        rows[i].run = StartProgram(rows[i].home, "receive reload book", server.Port());
                        break;
                    }
                }
            }
        });
    for (std::thread& t : workers)
        t.join();

    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(file.rel) + ", " + kDamageNames[row.damage]);
        const RunReport& r = row.run;
        ASSERT_EQ("", row.serverError);
        ASSERT_TRUE(r.mail) << r.Asked();
        const std::string path = row.home + "/" + file.rel;
        if (row.damage == linked) {
            EXPECT_EQ(ReadAll(row.victim), ReadAll(fresh + "/" + file.rel)) << "written through the link";
        } else if (!(file.undetected & (1u << row.damage))) {
            bool told = false;
            for (const std::string& a : r.asked)
                told = told || a.find(file.name) != std::string::npos;
            EXPECT_TRUE(told) << r.Asked();
            // The damaged file itself, or (for a body file that is kept
            // where it is) the index that pointed into it.
            const std::string keptOf =
                file.name == std::string("messages.bdy") && row.damage != directory && row.damage != fifo
                    ? row.home + "/mail/M1/messages.hdr"
                    : path;
            EXPECT_FALSE(KeptAside(keptOf).empty()) << keptOf;
        }
        // Bytes changed inside the bodies are text like any other: the
        // messages are all there, with what the damage left of their text.
        const bool bTextChanged = file.name == std::string("messages.bdy") && row.damage == flipped;
        std::map<std::string, std::string> expected{Listed(1), Listed(2), Listed(3), Listed(4)};
        for (const auto& [id, text] : expected) {
            ASSERT_TRUE(r.messages.count(id)) << id << "\n" << r.Asked();
            if (!bTextChanged || id == Listed(4).first) {
                EXPECT_EQ(r.messages.at(id), text) << id;
            }
        }
        if (file.name != std::string("addrbook.dat") || row.damage == linked) {
            EXPECT_EQ(r.book, std::vector<std::string>{"kim"});
        }
    }
}

INSTANTIATE_TEST_SUITE_P(MailFiles, MailDamage, ::testing::ValuesIn(kMailFiles),
                         [](const ::testing::TestParamInfo<MailFile>& info) { return std::string(info.param.test); });

}  // namespace
