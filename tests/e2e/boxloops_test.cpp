// Boxes that run their real modal loop inside the started program, answered
// through their buttons by a timer while posted messages, sockets and timers
// are served: what the handler that shows a box works on, and the window the
// box belongs to, are still there when the box returns. And the mail
// window's waits for a server: a close during one waits for nothing and
// loses no mail, and a server that stops sending is left after the idle
// time.
#include "e2e/realprogram.h"
#include "e2e/userstore.h"

#include "browser/download.h"
#include "browser/transferdlg.h"
#include "browser/virusscan.h"
#include "common/url.h"
#include "mail/folderstore.h"
#include "net/asynctask.h"
#include "mail/mailboxes.h"
#include "mail/mailframe.h"
#include "mail/mailtransfers.h"
#include "mail/msgframe.h"
#include "mail/msgheader.h"
#include "mail/msgwindows.h"
#include "platform/base/file.h"
#include "platform/base/profile.h"
#include "platform/system/process.h"
#include "platform/ui/wndtable.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "resources/strings.h"
#include "support/boxwatch.h"
#include "support/loopbackserver.h"
#include "support/testports.h"

#include "../mail/popserver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace {

// Long enough for every message posted before the box to be served inside
// its loop.
constexpr int kAnswerDelayMs = 250;

CString LoadText(UINT nID)
{
    CString strText;
    strText.LoadString(nID);
    return strText;
}

struct BoxLoops : RealProgram {
    void SetUp() override
    {
        RealProgram::SetUp();
        // Made once the program has started: the start's own questions are
        // answered as the fixture answers them.
        m_boxes.emplace();
        m_boxes->SetAnswerDelay(kAnswerDelayMs);
    }

    void TearDown() override
    {
        ClearTestPortMaps();
        // A hook a test set sees that test's own variables: none after it.
        if (m_boxes)
            m_boxes->SetBeforeAnswer({});
        if (m_pStore)
            Mailboxes().ReleaseFolders();
        RealProgram::TearDown();
        m_boxes.reset();
    }

    // The user's store with one message queued in the Outbox.
    void SeedOutbox()
    {
        m_pStore = OpenUserStore();
        auto* p = new CMsgHeader;
        p->AddField("From", "Joe User <joe@example.com>");
        p->AddField("To", "ann@example.com");
        p->AddField("Subject", "Queued before");
        p->AddField("Date", "Tue, 5 Mar 96 14:02:11 GMT");
        p->AddField("Message-Id", "<queued@example.com>");
        p->m_bRead = 1;
        p->m_nState = CMsgHeader::stateQueued;
        m_pStore->StoreBody(*p, "Sent at last.\r\n");
        m_pStore->FindFolder(CDMFolder::idOutbox)->AddMessage(p);
        m_pStore->Save();
    }

    CMailFrame* OpenMail()
    {
        ClickSceneItem(ID_DESK_MAIL);
        return dynamic_cast<CMailFrame*>(theApp.GetToolFrame(CVelnaroApp::toolMail));
    }

    void AnswerTheOutboxQuestion(int nAnswer);

    // The close button of the window, and the time until it is gone.
    static qint64 CloseByItsButton(CWnd* pWnd)
    {
        const HWND hWnd = pWnd->m_hWnd;
        QElapsedTimer clock;
        clock.start();
        GetWidget(pWnd)->close();
        EXPECT_TRUE(RunEventsUntil([&] { return !IsWindow(hWnd); }));
        return clock.elapsed();
    }

    static bool Logged(CScriptedPopServer& server, const std::string& strLine)
    {
        const std::vector<std::string> log = server.Log();
        return std::find(log.begin(), log.end(), strLine) != log.end();
    }

    size_t CountAsked(const CString& strText) const
    {
        return size_t(std::count_if(m_boxes->Asked().begin(), m_boxes->Asked().end(),
                                    [&](const ModalQuestion& q) { return q.text == strText.str(); }));
    }

    std::optional<CModalResponder> m_boxes;
    CDMFolder* m_pStore = nullptr;
};

// A web server that sends a file's first half at once and the rest, a
// little at a time, only once it is let go: a download that is running for
// as long as the test needs.
class CHeldFileServer : public CLoopbackServer {
public:
    explicit CHeldFileServer(std::string body) : CLoopbackServer(1), m_body(std::move(body)) { Start(); }
    ~CHeldFileServer() override
    {
        m_bLetGo = true;
        Stop();
    }
    std::string Url(const char* pszPath) const { return "http://127.0.0.1:" + std::to_string(Port()) + pszPath; }
    void LetGo() { m_bLetGo = true; }

private:
    void ServeConnection(int c, int) override
    {
        std::string request;
        char buf[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0)
                return;
            request.append(buf, size_t(n));
        }
        const std::string header = "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                                   std::to_string(m_body.size()) + "\r\n\r\n";
        if (!Send(c, header) || !Send(c, m_body.substr(0, m_body.size() / 2)))
            return;
        while (!m_bLetGo)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (size_t at = m_body.size() / 2; at < m_body.size(); at += 4096) {
            if (!Send(c, m_body.substr(at, 4096)))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    static bool Send(int c, const std::string& bytes)
    {
        for (size_t sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(c, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += size_t(n);
        }
        return true;
    }

    const std::string m_body;
    std::atomic<bool> m_bLetGo{false};
};

std::vector<std::string> g_downloadsOver;
void NoteDownloadOver(const CString& strFile, uintptr_t, BOOL bSucceeded)
{
    g_downloadsOver.push_back(strFile.str() + (bSucceeded ? " whole" : " failed"));
}

// A file long enough to be still arriving while a question is up.
std::string HeldFileBody()
{
    std::string body;
    for (int i = 0; body.size() < 600000; ++i)
        body += "line " + std::to_string(i) + " of the file\n";
    return body;
}

// Downloads the server's file.bin into strFile, its virus check passing,
// and waits until some of it has arrived.
void StartHeldDownload(CHeldFileServer& server, const std::string& strFile)
{
    SetNamedProgram("Scan.exe", {"/bin/sh", "-c", "echo 'Possibly Infected: 0' > V.rpt"});
    g_downloadsOver.clear();
    ASSERT_TRUE(
        getbinaryFile(URL(server.Url("/file.bin").c_str(), GetEmptyURL()), strFile.c_str(), NoteDownloadOver, 0, 0, 0));
    ASSERT_TRUE(RunEventsUntil([&] {
        PollNextTask();
        return GetTransferStatusDlg() && GetTransferStatusDlg()->GetTotalReceived() > 0;
    }));
}

// Lets the server send the rest; the download ends whole, its check done.
void FinishHeldDownload(CHeldFileServer& server, const std::string& strFile)
{
    server.LetGo();
    ASSERT_TRUE(RunEventsUntil([&] {
        PollNextTask();
        return !g_downloadsOver.empty() && !IsVirusCheckPending();
    }));
    EXPECT_EQ(g_downloadsOver, std::vector<std::string>{strFile + " whole"});
}

}  // namespace

// At the end of a receive the window offers the Outbox; the connection that
// ended is released through a posted message the box's loop serves. Yes
// sends the queued message; No leaves it, and the next receive runs.
void BoxLoops::AnswerTheOutboxQuestion(int nAnswer)
{
    SeedOutbox();
    PopScript script;
    script.user = "joe";
    script.messages = {"From: Ann <ann@example.com>\r\nSubject: hello\r\n\r\nHi.\r\n"};
    script.connections = 2;  // the send after Yes, the next receive after No
    CScriptedPopServer server(script);
    SetTestPortMap(110, server.Port());
    CMailFrame* pMail = OpenMail();
    ASSERT_NE(pMail, nullptr);
    CMailTransfers::s_bOutboxOffered = FALSE;
    m_boxes->Answer(nAnswer);

    ChooseMenuItem(pMail, ID_MAIL_SEND_RECEIVE);
    const CString strQuestion = LoadText(IDS_MAIL_SEND_OUTBOX);
    ASSERT_TRUE(RunEventsUntil([&] { return CountAsked(strQuestion) == 1 && !pMail->IsTransferring(); }))
        << ::testing::PrintToString(server.Log());
    CDMFolderEntry* pOutbox = pMail->GetStore()->FindFolder(CDMFolder::idOutbox);
    CDMFolderEntry* pSent = pMail->GetStore()->FindFolder(CDMFolder::idSent);
    if (nAnswer == IDYES) {
        ASSERT_TRUE(RunEventsUntil([&] { return server.Done() && pSent->GetMessageCount() == 1; }))
            << ::testing::PrintToString(server.Log());
        ASSERT_EQ(server.Transmitted().size(), 1u);
        EXPECT_NE(server.Transmitted()[0].find("Subject: Queued before"), std::string::npos);
        EXPECT_EQ(pOutbox->GetMessageCount(), 0);
    } else {
        EXPECT_TRUE(server.Transmitted().empty());
        EXPECT_EQ(pOutbox->GetMessageCount(), 1);
        ChooseMenuItem(pMail, ID_MAIL_SEND_RECEIVE);
        ASSERT_TRUE(RunEventsUntil([&] { return server.Done() && !pMail->IsTransferring(); }))
            << ::testing::PrintToString(server.Log());
        const std::vector<std::string> log = server.Log();
        EXPECT_EQ(std::count(log.begin(), log.end(), "QUIT"), 2) << ::testing::PrintToString(log);
        EXPECT_EQ(CountAsked(strQuestion), 1u);
    }
}

TEST_F(BoxLoops, TheOutboxQuestionAnsweredYesSendsTheQueuedMessage) { AnswerTheOutboxQuestion(IDYES); }

TEST_F(BoxLoops, TheOutboxQuestionAnsweredNoLeavesItAndTheNextReceiveRuns) { AnswerTheOutboxQuestion(IDNO); }

// Send To Draft saves the draft, closes the compose window and says where
// the draft went, in a box shown while the window's close waits.
TEST_F(BoxLoops, SendToDraftSavesTheDraftAndClosesTheWindowAfterItsBox)
{
    CMailFrame* pMail = OpenMail();
    ASSERT_NE(pMail, nullptr);
    CMailBodyFrame* pWindow = ComposeMail(pMail);
    ASSERT_NE(pWindow, nullptr);
    const HWND hWindow = pWindow->m_hWnd;
    CView* pCompose = pWindow->GetMessageView();
    ClickControl(pCompose, IDC_MSG_TO);
    TypeText("ann@example.com");
    ClickControl(pCompose, IDC_MSG_SUBJECT);
    TypeText("Lunch");

    m_boxes->Answer(IDOK);
    // When the box is answered it is up, and the window it belongs to has
    // not gone under it.
    bool bBoxUp = false, bWindowThere = false;
    m_boxes->SetBeforeAnswer([&] {
        bBoxUp = QApplication::activeModalWidget() != nullptr;
        bWindowThere = IsWindow(hWindow);
    });
    ChooseMenuItem(pWindow, ID_MSG_SEND_TO_DRAFT);
    ASSERT_TRUE(RunEventsUntil([&] { return !IsWindow(hWindow); }, 5000));
    EXPECT_TRUE(bBoxUp);
    EXPECT_TRUE(bWindowThere);
    CDMFolderEntry* pRoot = pMail->GetStore()->FindFolder(CDMFolder::idRoot);
    ASSERT_NE(pRoot, nullptr);
    ASSERT_EQ(pRoot->GetMessageCount(), 1);
    EXPECT_STREQ(pRoot->GetHeaderAt(0)->GetField("Subject"), "Lunch");
    ASSERT_EQ(m_boxes->Asked().size(), 1u);
    EXPECT_NE(m_boxes->Asked()[0].text.find("was saved as a draft"), std::string::npos);
}

namespace {
// A close never waits for a server: the blocking watchdog's five seconds are
// a bound only a blocking wait reaches (the close itself takes milliseconds,
// the close question's answer included).
constexpr qint64 kCloseBoundMs = 5000;

std::string SmallMessage(int n)
{
    return "From: Ann <ann@example.com>\r\nSubject: message " + std::to_string(n) + "\r\nMessage-Id: <" +
           std::to_string(n) + "@example.com>\r\n\r\nHi.\r\n";
}

std::vector<std::string> InboxSubjects(CDMFolder& store)
{
    std::vector<std::string> subjects;
    CDMFolderEntry* pInbox = store.FindFolder(CDMFolder::idInbox);
    for (int i = 0; pInbox && i < pInbox->GetMessageCount(); ++i)
        subjects.push_back(pInbox->GetHeaderAt(i)->GetField("Subject"));
    std::sort(subjects.begin(), subjects.end());
    return subjects;
}
}  // namespace

// The receive ends with the Outbox question, answered Yes; the server is
// slow to answer QUIT, and the user presses the mail window's close button
// meanwhile: the window closes at once (after its own question), and
// nothing the receive's end works on is freed under it.
TEST_F(BoxLoops, TheMailWindowClosedWhileTheServerIsSlowToAnswerQuitGoesAtOnce)
{
    SeedOutbox();
    PopScript script;
    script.user = "joe";
    script.messages = {SmallMessage(1)};
    script.connections = 2;  // the receive, then the send the Yes starts
    script.silentAt = "QUIT";
    // The send's data comes in slowly, so the close finds the send under
    // way whatever the machine's pace, not its box of success.
    script.xmitReadBlock = 32;
    script.xmitReadMs = 40;
    CScriptedPopServer server(script);
    SetTestPortMap(110, server.Port());
    CMailFrame* pMail = OpenMail();
    ASSERT_NE(pMail, nullptr);
    CMailTransfers::s_bOutboxOffered = FALSE;
    m_boxes->Answer(IDYES);  // the Outbox question
    const CString strQuestion = LoadText(IDS_MAIL_SEND_OUTBOX);
    const HWND hMail = pMail->m_hWnd;
    QElapsedTimer closing;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Once QUIT is out and the question answered, in whatever loop runs.
        if (closing.isValid() || CountAsked(strQuestion) == 0 || QApplication::activeModalWidget() ||
            !Logged(server, "QUIT") || !pMail->IsTransferring())
            return;
        closing.start();
        m_boxes->Answer(IDYES);  // the close's question
        GetWidget(pMail)->close();
    });
    watch.start(5);
    ChooseMenuItem(pMail, ID_MAIL_SEND_RECEIVE);
    ASSERT_TRUE(RunEventsUntil([&] { return closing.isValid() && !IsWindow(hMail); }))
        << ::testing::PrintToString(server.Log());
    const qint64 nCloseMs = closing.elapsed();
    watch.stop();
    std::printf("[ figures ] mail window closed while QUIT waits: %lld ms\n", static_cast<long long>(nCloseMs));
    EXPECT_LT(nCloseMs, kCloseBoundMs);
    EXPECT_EQ(theApp.GetToolFrame(CVelnaroApp::toolMail), nullptr);
    EXPECT_EQ(server.Deleted(), (std::set<int>{1}));
}

// A close answered Yes in the middle of a receive: the two messages filed
// and deleted before it are saved first, and are in the Inbox after a new
// start (read from the files) and in the mail window opened again; the
// close waits for nothing, though the third message still trickles in.
TEST_F(BoxLoops, AReceiveClosedHalfwayKeepsEveryMessageTheServerWasToldToDelete)
{
    PopScript script;
    script.user = "joe";
    script.messages = {SmallMessage(1), SmallMessage(2), SmallMessage(3)};
    script.trickleRetr = "RETR 1";
    CScriptedPopServer server(script);
    SetTestPortMap(110, server.Port());
    CMailFrame* pMail = OpenMail();
    ASSERT_NE(pMail, nullptr);
    const CString strDirectory = pMail->GetStore()->GetMailboxDirectory();
    m_boxes->Answer(IDYES);
    ChooseMenuItem(pMail, ID_MAIL_SEND_RECEIVE);
    ASSERT_TRUE(RunEventsUntil([&] { return Logged(server, "RETR 1"); })) << ::testing::PrintToString(server.Log());
    const qint64 nCloseMs = CloseByItsButton(pMail);
    std::printf("[ figures ] mail window closed during a receive: %lld ms\n", static_cast<long long>(nCloseMs));
    EXPECT_LT(nCloseMs, kCloseBoundMs);
    ASSERT_TRUE(RunEventsUntil([&] { return server.Done(); }));
    const std::vector<std::string> log = server.Log();
    EXPECT_TRUE(Logged(server, "DELE 3") && Logged(server, "DELE 2")) << ::testing::PrintToString(log);
    EXPECT_FALSE(Logged(server, "DELE 1"));

    CDMFolder store;
    store.SetMailboxDirectory(strDirectory);
    ASSERT_EQ(store.Load(), 1);
    EXPECT_EQ(InboxSubjects(store), (std::vector<std::string>{"message 2", "message 3"}));
    pMail = OpenMail();
    ASSERT_NE(pMail, nullptr);
    EXPECT_EQ(InboxSubjects(*pMail->GetStore()), (std::vector<std::string>{"message 2", "message 3"}));
}

// A server that sends a message a byte every two seconds, with an idle time
// of one second: the receive ends with a box that names the server, the
// message filed before stays in the Inbox, the server deletes nothing, and
// the window then closes at once. The connection is closed before the box
// says it was ended.
TEST_F(BoxLoops, AMailServerThatStopsSendingIsLeftAfterTheIdleTime)
{
    const std::string strIni = GetDataBaseDirectory().str() + "Velnaro.ini";
    WritePrivateProfileString("Network", "IdleTimeout", "1", strIni.c_str());
    PopScript script;
    script.user = "joe";
    script.messages = {SmallMessage(1), SmallMessage(2)};
    script.trickleRetr = "RETR 1";
    script.trickleMs = 2000;
    CScriptedPopServer server(script);
    SetTestPortMap(110, server.Port());
    CMailFrame* pMail = OpenMail();
    ASSERT_NE(pMail, nullptr);
    m_boxes->Answer(IDOK);
    CWhileBoxIsUp closedFirst([&] { return server.Done(); });
    ChooseMenuItem(pMail, ID_MAIL_SEND_RECEIVE);
    const std::string strBox =
        "Error on retrieving mail!\nThe mail server 127.0.0.1 stopped answering: it sent nothing "
        "for 1 seconds, so the connection was ended.\nThe messages received before are in your "
        "folders; the rest stay on the mail server and come with the next Send/Receive.";
    ASSERT_TRUE(RunEventsUntil([&] { return CountAsked(CString(strBox.c_str())) == 1 && !pMail->IsTransferring(); }))
        << ::testing::PrintToString(server.Log());
    EXPECT_TRUE(closedFirst.Held()) << "the server saw the close only after the box";
    EXPECT_EQ(InboxSubjects(*pMail->GetStore()), (std::vector<std::string>{"message 2"}));
    EXPECT_TRUE(server.Deleted().empty());
    EXPECT_LT(CloseByItsButton(pMail), kCloseBoundMs);
}

// File > Exit while the browser downloads a file: the browser asks, and No
// keeps it, so the Exit ends there: the program, its windows and the
// download go on, and the file arrives whole.
TEST_F(BoxLoops, ExitAnsweredNoWhileAFileDownloadsKeepsTheProgramAndTheDownload)
{
    const std::string body = HeldFileBody();
    CHeldFileServer server(body);
    CFrameWnd* pBrowser = theApp.OpenBrowserWindow();
    ASSERT_NE(pBrowser, nullptr);
    const HWND hMain = g_pMainFrame->m_hWnd, hBrowser = pBrowser->m_hWnd;
    QTemporaryDir mine;  // the user's own folder: the program's own refuse a save
    const std::string strFile = mine.path().toStdString() + "/file.bin";
    ASSERT_NO_FATAL_FAILURE(StartHeldDownload(server, strFile));

    m_boxes->Answer(IDNO);
    ChooseMenuItem(g_pMainFrame, ID_APP_EXIT);
    // The box is answered inside the Exit's own handling: once the outer
    // loop sees the question, the Exit is over.
    ASSERT_TRUE(RunEventsUntil([&] { return m_boxes->Asked().size() == 1; }, 5000));
    EXPECT_EQ(m_boxes->Asked()[0].text, "A file transfer is in progress, are you sure you want to close the browser?");
    ASSERT_TRUE(IsWindow(hMain)) << "the program closed after No";
    EXPECT_TRUE(IsWindow(hBrowser));
    EXPECT_EQ(theApp.GetToolFrame(CVelnaroApp::toolBrowser), pBrowser);
    ASSERT_NE(GetTransferStatusDlg(), nullptr);
    EXPECT_TRUE(g_downloadsOver.empty());

    ASSERT_NO_FATAL_FAILURE(FinishHeldDownload(server, strFile));
    QFile f(QString::fromStdString(strFile));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().toStdString() == body);
    EXPECT_TRUE(IsWindow(hMain));
    EXPECT_EQ(m_boxes->Asked().size(), 1u);
    ClearNamedPrograms();
}

// The browser's Close while a file downloads asks, and a change of user
// asked while that question is up is refused without answering it: the
// user's No keeps the browser and the download.
TEST_F(BoxLoops, AChangeOfUserWhileTheBrowsersQuestionIsUpLeavesTheAnswerToTheUser)
{
    const std::string body = HeldFileBody();
    CHeldFileServer server(body);
    CFrameWnd* pBrowser = theApp.OpenBrowserWindow();
    ASSERT_NE(pBrowser, nullptr);
    const HWND hBrowser = pBrowser->m_hWnd;
    QTemporaryDir mine;  // the user's own folder: the program's own refuse a save
    const std::string strFile = mine.path().toStdString() + "/file.bin";
    ASSERT_NO_FATAL_FAILURE(StartHeldDownload(server, strFile));

    m_boxes->Answer(IDNO);
    int nClosed = -1;
    QTimer::singleShot(50, [&] { nClosed = theApp.CloseToolWindows(); });
    ChooseMenuItem(pBrowser, ID_BROWSE_CLOSE);
    ASSERT_TRUE(RunEventsUntil([&] { return m_boxes->Asked().size() >= 1 && nClosed >= 0; }, 5000));
    RunEventsFor(kAnswerDelayMs * 2);
    ASSERT_EQ(m_boxes->Asked().size(), 1u);
    EXPECT_EQ(m_boxes->Asked()[0].text, "A file transfer is in progress, are you sure you want to close the browser?");
    EXPECT_EQ(m_boxes->Asked()[0].owner, hBrowser);
    EXPECT_EQ(nClosed, 0);
    ASSERT_TRUE(IsWindow(hBrowser));
    EXPECT_EQ(theApp.GetToolFrame(CVelnaroApp::toolBrowser), pBrowser);
    ASSERT_NE(GetTransferStatusDlg(), nullptr);
    EXPECT_TRUE(g_downloadsOver.empty());

    ASSERT_NO_FATAL_FAILURE(FinishHeldDownload(server, strFile));
    ClearNamedPrograms();
}
