// The mail window against real POP3 servers on loopback: dovecot delivers
// three messages on Send/Receive, a close asked during the receive is
// refused and the receive goes on; two Outbox messages sent with Send
// reach the scripted server that speaks XTND XMIT.
#include "mailwindow_support.h"

#include "dovecot.h"
#include "popserver.h"
#include "mail/composeview.h"
#include "mail/msgframe.h"
#include "mail/msgwindows.h"
#include "platform/base/file.h"
#include "platform/base/profile.h"
#include "resources/controls.h"
#include "support/stallmeter.h"
#include "support/testports.h"

#include <QHeaderView>
#include <QTreeView>

namespace {
std::string Message(int n)
{
    return "From: Friend " + std::to_string(n) + " <friend" + std::to_string(n) +
           "@example.org>\r\nTo: alice@example.org\r\nSubject: message " + std::to_string(n) +
           "\r\nDate: " + std::to_string(n) + " Mar 2001 10:00:00 +0000\r\nMessage-Id: <" + std::to_string(n) +
           "@example.org>\r\n\r\nBody of message " + std::to_string(n) + ".\r\n";
}

class MailWindowPop : public MailWindowTest {
protected:
    void SetUp() override
    {
        MailWindowTest::SetUp();
        CMailData& mail = g_pApp->GetUserPreferences()->m_mail;
        mail.m_strAccount = "alice";
        CMailTransfers::s_bOutboxOffered = TRUE;
    }
    void TearDown() override
    {
        if (CMailBodyFrame* pCompose = FindMessageFrame(TRUE, messageKindMail)) {
            if (auto* pView = dynamic_cast<CMailComposeView*>(pCompose->GetMessageView()))
                pView->m_bChanged = 0;
            pCompose->DestroyWindow();
        }
        ClearTestPortMaps();
        MailWindowTest::TearDown();
    }
    // Send (33471) on the rows of the folder, as the user gives it.
    void SendRows(LONG nFolder, const std::vector<std::string>& subjects)
    {
        ShowFolder(nFolder);
        SelectRows(subjects);
        m_pFrame->OnPaneFocus(&List());
        Command(ID_MAIL_SEND);
    }
    // A message waiting in the Outbox as the compose window's Send leaves it.
    CMsgHeader* AddQueued(const std::string& subject, const std::string& body)
    {
        CMsgHeader* p =
            Add(CDMFolder::idOutbox, "Joe User <joe@example.com>", subject, "1 Mar 2001 10:00:00 +0000", 1, body);
        p->SetField("To", "bob@example.org");
        p->m_nState = CMsgHeader::stateQueued;
        return p;
    }
    std::vector<std::string> FolderSubjects(LONG nFolder)
    {
        std::vector<std::string> subjects;
        for (const CMsgHeader* p : Folder(nFolder)->GetMessages())
            subjects.push_back(SubjectOf(p));
        std::sort(subjects.begin(), subjects.end());
        return subjects;
    }
    void SetIdleTimeout(const char* pszSeconds)
    {
        WritePrivateProfileString("Network", "IdleTimeout", pszSeconds,
                                  (GetDataBaseDirectory() + "Velnaro.ini").c_str());
    }
};

// What a server took: the header lines, then the text.
bool Holds(const std::string& sent, const std::string& part) { return sent.find(part) != std::string::npos; }
}  // namespace

TEST_F(MailWindowPop, SendReceiveFilesThreeMessagesAndACloseDuringItIsRefused)
{
    CDovecotServer server({Message(1), Message(2), Message(3)});
    ASSERT_EQ("", server.error);
    SetTestPortMap(110, server.Port());
    ASSERT_TRUE(Open());
    EXPECT_EQ(List().GetList().GetRowCount(), 0);
    CModalResponder responder;

    Command(ID_MAIL_SEND_RECEIVE);
    ASSERT_TRUE(RunEventsUntil([&] { return m_pFrame->GetTransfers()->IsReceiving(); })) << server.Log();
    responder.Answer(IDNO);
    m_pFrame->SendMessage(WM_CLOSE);
    ASSERT_EQ(responder.Asked().size(), 1u);
    EXPECT_EQ(responder.Asked()[0].text,
              "Mail is transmitting messages. Do you want to close mail and possibly lose data? Choose No to prevent "
              "any data loss.");
    ASSERT_TRUE(IsWindow(m_pFrame->m_hWnd));

    ASSERT_TRUE(RunEventsUntil([&] { return !m_pFrame->IsTransferring(); })) << server.Log();
    // Filed from the highest number down, listed in the order filed.
    EXPECT_EQ(ListSubjects(), (std::vector<std::string>{"message 3", "message 2", "message 1"}));
    // The count retrieved stays in the status bar (it used to give way at
    // once to the unread count).
    EXPECT_EQ(Status(), "There were 3 mail messages retrieved.");
    EXPECT_EQ(Title(), "Inbox (3 messages)");
    EXPECT_TRUE(Folders().GetTree().IsRowBold(Folders().FindFolderRow(Folder(CDMFolder::idInbox))));
    EXPECT_EQ(responder.Asked().size(), 1u);
}

// A session that ends while the folder pane is the active view leaves the
// message list active: the message commands work on the new mail at once.
TEST_F(MailWindowPop, TheEndOfASessionMakesTheMessageListActive)
{
    CDovecotServer server({Message(1)});
    ASSERT_EQ("", server.error);
    SetTestPortMap(110, server.Port());
    ASSERT_TRUE(Open());
    m_pFrame->OnPaneFocus(&Folders());
    ASSERT_EQ(m_pFrame->GetActiveView(), static_cast<CView*>(&Folders()));

    Command(ID_MAIL_SEND_RECEIVE);
    ASSERT_TRUE(RunEventsUntil([&] { return m_pFrame->GetTransfers()->IsReceiving(); })) << server.Log();
    ASSERT_TRUE(RunEventsUntil([&] { return !m_pFrame->IsTransferring(); })) << server.Log();
    ASSERT_EQ(ListSubjects(), (std::vector<std::string>{"message 1"}));
    EXPECT_EQ(m_pFrame->GetActiveView(), static_cast<CView*>(&List()));
}

// A server that drops the connection in the middle of a message: the window
// says so in a box and its status bar keeps saying so; nothing is filed.
TEST_F(MailWindowPop, AConnectionLostInsideAMessageIsToldAndStaysInTheStatusBar)
{
    PopScript script;
    script.messages = {Message(1)};
    script.closeAfterStatus = true;
    CScriptedPopServer server(script);
    SetTestPortMap(110, server.Port());
    ASSERT_TRUE(Open());
    CModalResponder responder;
    Command(ID_MAIL_SEND_RECEIVE);
    ASSERT_TRUE(RunEventsUntil([&] { return server.Done() && !m_pFrame->IsTransferring(); }));
    RunEventsFor(50);
    ASSERT_EQ(responder.Asked().size(), 1u);
    EXPECT_EQ(responder.Asked()[0].text.rfind("Error on retrieving mail!\nThe mail server closed the connection.", 0),
              0u)
        << responder.Asked()[0].text;
    EXPECT_EQ(Status(), "Unable to Retrieve Mail!");
    EXPECT_EQ(List().GetList().GetRowCount(), 0);
}

// A server that counts more messages than any mailbox holds is not
// believed: nothing is asked for or filed, the window says why in a box and
// its status bar, and the server keeps (and deletes) nothing.
TEST_F(MailWindowPop, AMessageCountNoMailboxReachesIsRefusedWithAMessage)
{
    PopScript script;
    script.messages = {Message(1)};
    script.statReply = "+OK 999999999 1";
    CScriptedPopServer server(script);
    SetTestPortMap(110, server.Port());
    ASSERT_TRUE(Open());
    CModalResponder responder;
    const long nPeakBefore = PeakMemoryMB();
    Command(ID_MAIL_SEND_RECEIVE);
    ASSERT_TRUE(RunEventsUntil([&] { return server.Done() && !m_pFrame->IsTransferring(); }));
    RunEventsFor(50);
    EXPECT_LT(PeakMemoryMB() - nPeakBefore, 64);
    ASSERT_EQ(responder.Asked().size(), 1u);
    EXPECT_NE(responder.Asked()[0].text.find("more than 1000000 messages"), std::string::npos)
        << responder.Asked()[0].text;
    EXPECT_EQ(Status(), "Unable to Retrieve Mail!");
    EXPECT_EQ(List().GetList().GetRowCount(), 0);
    EXPECT_TRUE(server.Deleted().empty());
    EXPECT_EQ(server.Log(), (std::vector<std::string>{"USER alice", "PASS secret", "STAT "}));
}

TEST_F(MailWindowPop, SendOnTwoOutboxMessagesReachesTheServer)
{
    PopScript script;
    script.connections = 2;
    CScriptedPopServer server(script);
    SetTestPortMap(110, server.Port());
    for (int n : {1, 2}) {
        CMsgHeader* p = Add(CDMFolder::idOutbox, "alice@example.org", "outgoing " + std::to_string(n),
                            "1 Mar 2001 10:00:00 +0000", 1, "Text " + std::to_string(n) + ".\r\n");
        p->SetField("To", "bob@example.org");
        p->m_nState = CMsgHeader::stateQueued;
    }
    ASSERT_TRUE(Open());
    CModalResponder responder;
    responder.Answer(IDOK);
    ShowFolder(CDMFolder::idOutbox);
    SelectRows({"outgoing 1", "outgoing 2"});
    m_pFrame->OnPaneFocus(&List());
    Command(ID_MAIL_SEND);
    ASSERT_TRUE(RunEventsUntil([&] { return server.Transmitted().size() == 2 && !m_pFrame->IsTransferring(); }));
    ASSERT_TRUE(RunEventsUntil([&] { return Folder(CDMFolder::idSent)->GetMessageCount() == 2; }));
    const std::vector<std::string> sent = server.Transmitted();
    for (int n : {1, 2}) {
        const std::string subject = "Subject: outgoing " + std::to_string(n);
        EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [&](const std::string& s) {
            return s.find(subject) != std::string::npos;
        })) << subject;
    }
    EXPECT_EQ(Folder(CDMFolder::idOutbox)->GetMessageCount(), 0);
}

// Messages sent while the user reads another folder move from the Outbox's
// row to Sent's and touch nothing else: the list the user looks at keeps
// its rows, its selection and its current row through the whole sending,
// and the title and the folder rows say what each message did.
TEST_F(MailWindowPop, ASendingLeavesTheListTheUserReadsAsItIs)
{
    constexpr int kMessages = 4;
    PopScript script;
    script.connections = kMessages;
    CScriptedPopServer server(script);
    SetTestPortMap(110, server.Port());
    for (int n = 1; n <= 3; ++n)
        Add(CDMFolder::idInbox, "Ann <ann@example.com>", "message " + std::to_string(n), "1 Mar 2001 10:00:00 +0000",
            1);
    for (int n = 1; n <= kMessages; ++n)
        AddQueued("outgoing " + std::to_string(n), "Text.\r\n");
    ASSERT_TRUE(Open());
    CModalResponder responder;
    ShowFolder(CDMFolder::idInbox);
    SelectRows({"message 2"});
    const std::vector<std::string> rows = ListSubjects();
    const int nCurrent = List().GetList().GetCurrentRow();
    CMailTransfers::s_bOutboxOffered = FALSE;
    m_pFrame->GetTransfers()->AskSendOutbox();
    // Looked at as each message reaches Sent.
    int nSeen = 0;
    std::vector<std::string> broken;
    ASSERT_TRUE(RunEventsUntil([&] {
        const int nSent = Folder(CDMFolder::idSent)->GetMessageCount();
        if (nSent != nSeen) {
            nSeen = nSent;
            std::vector<int> selected;
            List().GetList().GetSelectedRows(selected);
            if (ListSubjects() != rows || selected != std::vector<int>{nCurrent} ||
                List().GetList().GetCurrentRow() != nCurrent)
                broken.push_back("after " + std::to_string(nSent) + " sent");
        }
        return nSent == kMessages && !m_pFrame->IsTransferring();
    }));
    EXPECT_TRUE(broken.empty()) << broken.front();
    EXPECT_EQ(Title(), "Inbox (3 messages)");
    ShowFolder(CDMFolder::idSent);
    EXPECT_EQ(List().GetList().GetRowCount(), kMessages);
    EXPECT_EQ(Title(), "Sent (4 messages)");
}

// New mail takes its place in a list the user sorted by date, newest
// first, by the instant each message names.
TEST_F(MailWindowPop, NewMailTakesItsPlaceInAListSortedByDate)
{
    Add(CDMFolder::idInbox, "Ann <ann@example.com>", "message 1", "1 Mar 2001 10:00:00 +0000", 1);
    Add(CDMFolder::idInbox, "Ann <ann@example.com>", "message 5", "5 Mar 2001 10:00:00 +0000", 1);
    CDovecotServer server({Message(3)});
    ASSERT_EQ("", server.error);
    SetTestPortMap(110, server.Port());
    ASSERT_TRUE(Open());
    auto* pTree = qobject_cast<QTreeView*>(GetWidget(&List().GetList()));
    ASSERT_NE(pTree, nullptr);
    emit pTree->header()->sectionClicked(2);  // the date
    RunEventsFor(30);
    ASSERT_EQ(ListSubjects(), (std::vector<std::string>{"message 5", "message 1"}));

    Command(ID_MAIL_SEND_RECEIVE);
    ASSERT_TRUE(RunEventsUntil([&] { return m_pFrame->GetTransfers()->IsReceiving(); })) << server.Log();
    ASSERT_TRUE(RunEventsUntil([&] { return !m_pFrame->IsTransferring(); })) << server.Log();
    EXPECT_EQ(ListSubjects(), (std::vector<std::string>{"message 5", "message 3", "message 1"}));
}

// Send on a message outside the Outbox: one sent or received before goes
// again with its header made anew, from the user and dated now; a draft goes
// as written and leaves the top folder for Deleted. Each original stays
// where it was, and what went out lands in Sent.
TEST_F(MailWindowPop, SendGoesOutFromEveryFolder)
{
    PopScript script;
    script.connections = 3;
    CScriptedPopServer server(script);
    SetTestPortMap(110, server.Port());
    Add(CDMFolder::idSent, "Joe User <joe@example.com>", "sent before", "1 Mar 2001 10:00:00 +0000", 1,
        "Sent text.\r\n");
    Add(CDMFolder::idInbox, "Ann <ann@example.com>", "received", "2 Mar 2001 10:00:00 +0000", 1,
        "Received text.\r\n..dotted\r\n");
    auto* pDraft = new CMsgHeader;
    for (auto [name, value] : {std::pair<const char*, const char*>{"From", "Joe User <joe@example.com>"},
                               {"To", "carol@example.org"},
                               {"Date", "3 Mar 2001 10:00:00 +0000"},
                               {"Subject", "draft"},
                               {"cc", ""}})
        pDraft->AddField(name, value);
    pDraft->m_nState = CMsgHeader::stateSavedUnsent;
    pDraft->m_bRead = 1;
    m_pStore->StoreBody(*pDraft, "Draft text.\r\n.starts with a dot\r\n.\r\n");
    Folder(CDMFolder::idRoot)->AddMessage(pDraft);
    ASSERT_TRUE(Open());
    CModalResponder responder;

    struct Row {
        LONG nFolder;
        const char* subject;
        std::vector<std::string> parts;  // in what the server took
    } rows[] = {
        {CDMFolder::idSent,
         "sent before",
         {"From: Joe User <joe@example.com>\r\n", "To: joe@example.com\r\n", "Subject: sent before\r\n",
          "\r\n\r\nSent text.\r\n"}},
        {CDMFolder::idInbox,
         "received",
         {"From: Joe User <joe@example.com>\r\n", "Subject: received\r\n", "\r\n\r\nReceived text.\r\n..dotted\r\n"}},
        {CDMFolder::idRoot,
         "draft",
         {"From: Joe User <joe@example.com>\r\n", "To: carol@example.org\r\n", "Date: 3 Mar 2001 10:00:00 +0000\r\n",
          "Subject: draft\r\n", "\r\n\r\nDraft text.\r\n..starts with a dot\r\n"}},
    };
    size_t nSent = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.subject);
        SendRows(row.nFolder, {row.subject});
        ++nSent;
        ASSERT_TRUE(RunEventsUntil([&] { return server.Transmitted().size() == nSent && !m_pFrame->IsTransferring(); }))
            << ::testing::PrintToString(server.Log());
        ASSERT_TRUE(RunEventsUntil([&] { return Folder(CDMFolder::idSent)->GetMessageCount() == int(nSent) + 1; }));
        const std::string sent = server.Transmitted().back();
        for (const std::string& part : row.parts)
            EXPECT_TRUE(Holds(sent, part)) << part << "\n" << sent;
        // Made anew: dated now, not on the day the original was.
        if (row.nFolder != CDMFolder::idRoot) {
            EXPECT_FALSE(Holds(sent, "Mar 2001")) << sent;
        }
        EXPECT_TRUE(sent.ends_with("\r\n.\r\n"));
        EXPECT_EQ(0, Folder(CDMFolder::idOutbox)->GetMessageCount());
    }
    EXPECT_EQ(FolderSubjects(CDMFolder::idSent),
              (std::vector<std::string>{"draft", "received", "sent before", "sent before"}));
    EXPECT_EQ(FolderSubjects(CDMFolder::idInbox), (std::vector<std::string>{"received"}));
    EXPECT_EQ(0, Folder(CDMFolder::idRoot)->GetMessageCount());
    EXPECT_EQ(FolderSubjects(CDMFolder::idDeleted), (std::vector<std::string>{"draft"}));
    EXPECT_EQ(3u, server.Transmitted().size());
}

// A draft kept from the compose window and sent from the list goes out with
// the text the compose window's Send would have sent, byte for byte:
// its lines of dots, a line that is only a dot, empty lines at its start and
// a last line without its line break; and with the files attached to it.
TEST_F(MailWindowPop, ADraftSentFromTheListGoesAsTheComposeWindowWouldSendIt)
{
    const std::vector<std::string> texts = {"Dear Joe,\r\n.\r\nThe account number is 1234.",
                                            "\r\n\r\n..hidden\r\n...three dots\r\nlast line\r\n", "."};
    PopScript script;
    script.connections = int(texts.size()) + 1;
    CScriptedPopServer server(script);
    SetTestPortMap(110, server.Port());
    ASSERT_TRUE(Open());
    CModalResponder responder;
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string subject = "draft " + std::to_string(i);
        SCOPED_TRACE(subject);
        // What Send To Draft hands to the mail window.
        CMsgHeader draft;
        draft.ParseText(("From: Joe User <joe@example.com>\r\nTo: carol@example.org\r\nDate: 3 Mar 2001 10:00:00 "
                         "+0000\r\nSubject: " +
                         subject + "\r\ncc: \r\n\r\n")
                            .c_str(),
                        0);
        draft.SetBody(texts[i].c_str());
        ASSERT_EQ(m_pFrame->OnFileComposed(FALSE, &draft, nullptr), 1);
        SendRows(CDMFolder::idRoot, {subject});
        ASSERT_TRUE(
            RunEventsUntil([&] { return server.Transmitted().size() == i + 1 && !m_pFrame->IsTransferring(); }));
        CMsgHeader composed;
        composed.m_strHeaderText = "To: carol@example.org\r\n\r\n";
        composed.SetBody(texts[i].c_str());
        ASSERT_TRUE(composed.BuildOutgoingMime(1));
        const std::string sent = server.Transmitted().back();
        EXPECT_TRUE(sent.ends_with("\r\n\r\n" + composed.m_strBodyText.str())) << sent;
    }

    // A draft's files go with it.
    const std::string file = m_home.path() + "/report.txt";
    std::ofstream(file, std::ios::binary) << "figures";
    CMsgHeader draft;
    draft.ParseText("From: Joe User <joe@example.com>\r\nTo: carol@example.org\r\nSubject: with a file\r\n\r\n", 0);
    draft.SetBody("See the file.");
    draft.m_attachmentNames.Add(file.c_str());
    ASSERT_EQ(m_pFrame->OnFileComposed(FALSE, &draft, nullptr), 1);
    SendRows(CDMFolder::idRoot, {"with a file"});
    ASSERT_TRUE(
        RunEventsUntil([&] { return server.Transmitted().size() == texts.size() + 1 && !m_pFrame->IsTransferring(); }));
    const std::string sent = server.Transmitted().back();
    EXPECT_TRUE(Holds(sent, "Content-Type: text/plain; name=\"report.txt\"\r\n")) << sent;
    EXPECT_TRUE(Holds(sent, "\r\n\r\nfigures\r\n")) << sent;
    EXPECT_FALSE(Holds(sent, "x-DraftFile")) << sent;
}

// A message of the Outbox that could not go, opened as it is, corrected and
// sent, goes once and corrected: the old copy leaves the Outbox, and the
// Outbox offer sends only what waits besides. One kept as a draft instead
// leaves the Outbox for the top folder.
TEST_F(MailWindowPop, AQueuedMessageCorrectedAndSentGoesOnce)
{
    RegisterMessageWindows();
    PopScript script;
    script.connections = 2;
    CScriptedPopServer server(script);
    SetTestPortMap(110, server.Port());
    CMsgHeader* pWrong = AddQueued("to correct", "Old text.\r\n");
    AddQueued("waiting", "Waiting text.\r\n");
    CMsgHeader* pToDraft = AddQueued("to keep", "Kept text.\r\n");
    ASSERT_TRUE(Open());
    CModalResponder responder;
    const auto correct = [&](CMsgHeader* pMessage, UINT nCommand) {
        // What a double click on its row opens.
        ASSERT_EQ(OpenMessageComposer(m_pFrame, pMessage, composeAsIs, messageKindMail), 1);
        CMailBodyFrame* pCompose = FindMessageFrame(TRUE, messageKindMail);
        ASSERT_NE(pCompose, nullptr);
        CView* pView = pCompose->GetMessageView();
        CWnd* pBody = pView->GetDlgItem(IDC_MSG_BODY);
        pBody->SetWindowText("Corrected text.\r\n");
        pView->SendMessage(WM_COMMAND, MAKELONG(WORD(IDC_MSG_BODY), WORD(EN_CHANGE)),
                           reinterpret_cast<LPARAM>(pBody->m_hWnd));
        const HWND hCompose = pCompose->m_hWnd;
        pView->SendMessage(WM_COMMAND, nCommand, 0);
        ASSERT_TRUE(RunEventsUntil([&] { return !IsWindow(hCompose); }));
    };
    correct(pWrong, ID_MSG_SEND);
    ASSERT_TRUE(RunEventsUntil([&] { return server.Transmitted().size() == 1 && !m_pFrame->IsTransferring(); }));
    EXPECT_TRUE(Holds(server.Transmitted()[0], "Corrected text.")) << server.Transmitted()[0];
    EXPECT_EQ(FolderSubjects(CDMFolder::idOutbox), (std::vector<std::string>{"to keep", "waiting"}));

    correct(pToDraft, ID_MSG_SEND_TO_DRAFT);
    EXPECT_EQ(FolderSubjects(CDMFolder::idOutbox), (std::vector<std::string>{"waiting"}));
    EXPECT_EQ(FolderSubjects(CDMFolder::idRoot), (std::vector<std::string>{"to keep"}));

    CMailTransfers::s_bOutboxOffered = FALSE;
    m_pFrame->GetTransfers()->AskSendOutbox();
    ASSERT_TRUE(RunEventsUntil([&] { return server.Transmitted().size() == 2 && !m_pFrame->IsTransferring(); }));
    RunEventsFor(100);
    ASSERT_EQ(server.Transmitted().size(), 2u);
    EXPECT_TRUE(Holds(server.Transmitted()[1], "Waiting text.")) << server.Transmitted()[1];
    EXPECT_EQ(FolderSubjects(CDMFolder::idSent), (std::vector<std::string>{"to correct", "waiting"}));
}

// A message deleted while it waited for its turn is not sent, and nothing
// points at it afterwards.
TEST_F(MailWindowPop, AMessageDeletedWhileItWaitsIsNotSent)
{
    PopScript script;
    script.connections = 2;
    CScriptedPopServer server(script);
    SetTestPortMap(110, server.Port());
    Add(CDMFolder::idSent, "Joe User <joe@example.com>", "first", "1 Mar 2001 10:00:00 +0000", 1);
    Add(CDMFolder::idSent, "Joe User <joe@example.com>", "second", "2 Mar 2001 10:00:00 +0000", 1);
    ASSERT_TRUE(Open());
    CModalResponder responder;
    SendRows(CDMFolder::idSent, {"first", "second"});
    // Both stand in the Outbox: the one on its way, and the other, which waits.
    ASSERT_EQ(2, Folder(CDMFolder::idOutbox)->GetMessageCount());
    const std::string going = SubjectOf(m_pFrame->GetTransfers()->GetOutgoingMessage());
    const std::string waiting = going == "first" ? "second" : "first";
    EXPECT_EQ(1, m_pFrame->GetTransfers()->GetQueueLength());
    ShowFolder(CDMFolder::idSent);
    SelectRows({waiting});
    m_pFrame->OnPaneFocus(&List());
    Command(ID_AB_DELETE);
    ASSERT_EQ(FolderSubjects(CDMFolder::idDeleted), (std::vector<std::string>{waiting}));
    ASSERT_TRUE(RunEventsUntil([&] { return server.Transmitted().size() == 1 && !m_pFrame->IsTransferring(); }));
    RunEventsFor(100);
    ASSERT_EQ(1u, server.Transmitted().size());
    EXPECT_TRUE(Holds(server.Transmitted()[0], "Subject: " + going + "\r\n"));
    EXPECT_EQ(0, m_pFrame->GetTransfers()->GetQueueLength());
    EXPECT_EQ(0, Folder(CDMFolder::idOutbox)->GetMessageCount());
    // The one that went was the last to go: the user hears it was sent.
    ASSERT_TRUE(RunEventsUntil([&] { return !responder.Asked().empty(); }));
    EXPECT_EQ(responder.Asked().back().text, "Your mail message was sent successfully!");
}

// The box that says a message was sent stands over the mail compose window
// when one is open, the window brought to the front first.
TEST_F(MailWindowPop, TheSentBoxStandsOverAnOpenComposeWindow)
{
    RegisterMessageWindows();
    PopScript script;
    CScriptedPopServer server(script);
    SetTestPortMap(110, server.Port());
    AddQueued("waiting", "Text.\r\n");
    AddQueued("second", "Text.\r\n");
    ASSERT_TRUE(Open());
    CMsgHeader fresh;
    ASSERT_EQ(1, OpenMessageComposer(m_pFrame, &fresh, composeNew, messageKindMail));
    CMailBodyFrame* pCompose = FindMessageFrame(TRUE, messageKindMail);
    ASSERT_NE(pCompose, nullptr);
    // The user goes back to the mail window and sends from there.
    m_pFrame->SetForegroundWindow();
    ASSERT_TRUE(RunEventsUntil([&] { return GetWidget(m_pFrame)->isActiveWindow(); }));
    CModalResponder responder;
    SendRows(CDMFolder::idOutbox, {"waiting"});
    ASSERT_TRUE(RunEventsUntil([&] { return !responder.Asked().empty(); })) << ::testing::PrintToString(server.Log());
    ASSERT_EQ(1u, responder.Asked().size());
    EXPECT_EQ(responder.Asked()[0].text, "Your mail message was sent successfully!");
    EXPECT_EQ(responder.Asked()[0].caption, "Velnaro");
    EXPECT_EQ(responder.Asked()[0].owner, pCompose->m_hWnd);
    EXPECT_TRUE(RunEventsUntil([&] { return GetWidget(pCompose)->isActiveWindow(); }));

    // Without a compose window the box stands over the mail window.
    pCompose->DestroyWindow();
    CScriptedPopServer server2(script);
    SetTestPortMap(110, server2.Port());
    SendRows(CDMFolder::idOutbox, {"second"});
    ASSERT_TRUE(RunEventsUntil([&] { return responder.Asked().size() == 2; }));
    EXPECT_EQ(responder.Asked()[1].text, "Your mail message was sent successfully!");
    EXPECT_EQ(responder.Asked()[1].owner, m_pFrame->m_hWnd);
}

// A large message to a server that reads it slowly (a dial-up line) takes
// far longer than the idle time: it keeps moving, so it is sent once and
// filed in Sent. A server that takes the whole message and never answers
// leaves its end unknown: the user is told, the message stays in the Outbox,
// and neither the Outbox offer nor another Send sends it again by itself;
// the user's own Send on it does.
TEST_F(MailWindowPop, ASlowUploadIsSentOnceAndAnUnknownEndIsToldAndKept)
{
    SetIdleTimeout("1");
    std::string body;
    while (body.size() < 400 * 1024)
        body += "A line of a long attachment, " + std::to_string(body.size()) + "\r\n";
    AddQueued("large", body);
    AddQueued("unanswered", "Short text.\r\n");
    ASSERT_TRUE(Open());
    CModalResponder responder;
    {
        SCOPED_TRACE("a slow reader");
        PopScript script;
        // 16 KB every 100 ms through a small window: at least 2.5 s.
        script.xmitReadBlock = 16 * 1024;
        script.xmitReadMs = 100;
        script.receiveBuffer = 16 * 1024;
        CScriptedPopServer server(script);
        SetTestPortMap(110, server.Port());
        SendRows(CDMFolder::idOutbox, {"large"});
        ASSERT_TRUE(RunEventsUntil([&] { return server.Done() && !m_pFrame->IsTransferring(); }, 60000));
        ASSERT_EQ(1u, server.Transmitted().size());
        EXPECT_GT(server.XmitSeconds(), 1.0);  // the upload did outlast the idle time
        EXPECT_TRUE(Holds(server.Transmitted()[0], body));
        ASSERT_TRUE(RunEventsUntil([&] { return !responder.Asked().empty(); }));
        ASSERT_EQ(1u, responder.Asked().size()) << responder.Asked().back().text;
        EXPECT_EQ(responder.Asked()[0].text, "Your mail message was sent successfully!");
        EXPECT_EQ(FolderSubjects(CDMFolder::idSent), (std::vector<std::string>{"large"}));
        EXPECT_EQ(FolderSubjects(CDMFolder::idOutbox), (std::vector<std::string>{"unanswered"}));
    }
    {
        SCOPED_TRACE("no answer after the whole message");
        PopScript script;
        script.silentAfterData = true;
        CScriptedPopServer server(script);
        SetTestPortMap(110, server.Port());
        SendRows(CDMFolder::idOutbox, {"unanswered"});
        ASSERT_TRUE(RunEventsUntil([&] { return server.Done() && !m_pFrame->IsTransferring(); }, 60000));
        ASSERT_EQ(1u, server.Transmitted().size());
        ASSERT_EQ(2u, responder.Asked().size());
        EXPECT_EQ(responder.Asked()[1].text,
                  "Your mail message \"unanswered\" went to your mail server, but the connection ended before the "
                  "server said whether it accepted the message, so it may already be on its way. The message has "
                  "been kept in your outbox and will not be sent again by itself. If it did not arrive, select it in "
                  "your outbox and choose Send from the Message menu to send it again.");
        EXPECT_EQ(Status(), "It is not known whether your mail message was sent.");
        EXPECT_EQ(FolderSubjects(CDMFolder::idOutbox), (std::vector<std::string>{"unanswered"}));
        EXPECT_TRUE(Folder(CDMFolder::idOutbox)->GetHeaderAt(0)->IsSendUnknown());
        EXPECT_EQ(FolderSubjects(CDMFolder::idSent), (std::vector<std::string>{"large"}));
    }
    {
        SCOPED_TRACE("the next Send");
        PopScript script;
        script.connections = 2;
        CScriptedPopServer server(script);
        SetTestPortMap(110, server.Port());
        // The Outbox offer has nothing to offer.
        CMailTransfers::s_bOutboxOffered = FALSE;
        m_pFrame->GetTransfers()->AskSendOutbox();
        EXPECT_EQ(2u, responder.Asked().size());
        EXPECT_FALSE(m_pFrame->GetTransfers()->IsSending());
        // A message sent from the compose window goes alone.
        CMsgHeader composed;
        composed.m_strHeaderText = "From: Joe User <joe@example.com>\r\nTo: bob@example.org\r\nSubject: new\r\n\r\n";
        composed.m_strBodyText = "New text.\r\n.\r\n";
        m_pFrame->GetTransfers()->QueueAndSend(composed);
        ASSERT_TRUE(RunEventsUntil([&] { return !m_pFrame->IsTransferring() && responder.Asked().size() == 3; }));
        ASSERT_EQ(1u, server.Transmitted().size());
        EXPECT_TRUE(Holds(server.Transmitted()[0], "Subject: new\r\n"));
        EXPECT_EQ(FolderSubjects(CDMFolder::idOutbox), (std::vector<std::string>{"unanswered"}));
        // The user's own Send on it sends it, and it is in doubt no more.
        SendRows(CDMFolder::idOutbox, {"unanswered"});
        ASSERT_TRUE(RunEventsUntil([&] { return server.Done() && !m_pFrame->IsTransferring(); }));
        ASSERT_EQ(2u, server.Transmitted().size());
        EXPECT_TRUE(Holds(server.Transmitted()[1], "Subject: unanswered\r\n"));
        EXPECT_FALSE(Holds(server.Transmitted()[1], CMsgHeader::kSendUnknownField));
        ASSERT_TRUE(RunEventsUntil([&] { return Folder(CDMFolder::idSent)->GetMessageCount() == 3; }));
        EXPECT_EQ(0, Folder(CDMFolder::idOutbox)->GetMessageCount());
        for (const CMsgHeader* p : Folder(CDMFolder::idSent)->GetMessages())
            EXPECT_FALSE(p->IsSendUnknown()) << SubjectOf(p);
    }
}

// The user closes the mail window after the whole message went out but
// before the server answered: the server may hold it, so the message stays
// in the Outbox marked so (on disk too), the user is told, and the Outbox
// offer does not send it again.
TEST_F(MailWindowPop, ClosingBeforeTheServerAnsweredKeepsTheMessageInDoubt)
{
    PopScript script;
    script.silentAfterData = true;
    CScriptedPopServer server(script);
    SetTestPortMap(110, server.Port());
    AddQueued("unanswered", "Short text.\r\n");
    ASSERT_TRUE(Open());
    CModalResponder responder;
    SendRows(CDMFolder::idOutbox, {"unanswered"});
    ASSERT_TRUE(RunEventsUntil([&] { return server.Transmitted().size() == 1; }));
    responder.Answer(IDYES);
    m_pFrame->SendMessage(WM_CLOSE);
    m_pFrame = nullptr;  // gone with its window
    Close();             // its document
    ASSERT_EQ(2u, responder.Asked().size());
    EXPECT_EQ(responder.Asked()[0].text.rfind("Mail is transmitting messages.", 0), 0u);
    EXPECT_EQ(responder.Asked()[1].text.rfind("Your mail message \"unanswered\" went to your mail server, but", 0), 0u)
        << responder.Asked()[1].text;
    ASSERT_TRUE(RunEventsUntil([&] { return server.Done(); }));
    CDMFolder saved;
    saved.SetMailboxDirectory(m_pStore->GetMailboxDirectory());
    ASSERT_EQ(1, saved.Load());
    ASSERT_EQ(1, saved.FindFolder(CDMFolder::idOutbox)->GetMessageCount());
    EXPECT_TRUE(saved.FindFolder(CDMFolder::idOutbox)->GetHeaderAt(0)->IsSendUnknown());

    ASSERT_TRUE(Open());
    CMailTransfers::s_bOutboxOffered = FALSE;
    m_pFrame->GetTransfers()->AskSendOutbox();
    EXPECT_EQ(2u, responder.Asked().size());
    EXPECT_FALSE(m_pFrame->GetTransfers()->IsSending());
}
