// The mail window against real POP3 servers on loopback: dovecot delivers
// three messages on Send/Receive, a close asked during the receive is
// refused and the receive goes on; two Outbox messages sent with Send
// reach the scripted server that speaks XTND XMIT.
#include "mailwindow_support.h"

#include "dovecot.h"
#include "popserver.h"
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
        ClearTestPortMaps();
        MailWindowTest::TearDown();
    }
};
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
