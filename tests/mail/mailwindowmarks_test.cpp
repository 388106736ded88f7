// The store's own marks and its backup against what senders write, through
// a real receive from dovecot in the mail window: fields named like the
// store's marks, in any case and however their lines end, set nothing; a
// backup reloads exactly the messages it holds, separator lines inside a
// message included, and backups written before still reload whole. Also
// what the window tells when a connection fails again or a queued message
// cannot go, and the files of a message that is only a file.
#include "mailwindow_support.h"

#include "attachanswers.h"
#include "dovecot.h"
#include "popserver.h"
#include "mail/attachdlg.h"
#include "mail/mailtransfers.h"
#include "platform/base/file.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/dialog.h"
#include "resources/controls.h"
#include "resources/messages.h"
#include "support/loopback.h"
#include "support/testports.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <csignal>
#include <sys/resource.h>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Header(const std::string& subject, const std::string& id)
{
    return "From: Mallory <mallory@example.org>\r\nTo: alice@example.org\r\nSubject: " + subject +
           "\r\nDate: 1 Mar 2001 10:00:00 +0000\r\nMessage-Id: <" + id + "@example.org>\r\n";
}

class MailWindowMarks : public MailWindowTest {
protected:
    void SetUp() override
    {
        MailWindowTest::SetUp();
        g_pApp->GetUserPreferences()->m_mail.m_strAccount = "alice";
        CMailTransfers::s_bOutboxOffered = TRUE;
    }
    void TearDown() override
    {
        ClearTestPortMaps();
        MailWindowTest::TearDown();
    }
    // Send/Receive in the window, until the session is over.
    void Receive(CDovecotServer& server)
    {
        ASSERT_EQ("", server.error);
        SetTestPortMap(110, server.Port());
        Command(ID_MAIL_SEND_RECEIVE);
        ASSERT_TRUE(RunEventsUntil([&] { return m_pFrame->GetTransfers()->IsReceiving(); })) << server.Log();
        ASSERT_TRUE(RunEventsUntil([&] { return !m_pFrame->IsTransferring(); })) << server.Log();
    }
    CMsgHeader* InboxMessage(const std::string& subject)
    {
        for (CMsgHeader* p : Folder(CDMFolder::idInbox)->GetMessages())
            if (SubjectOf(p) == subject)
                return p;
        return nullptr;
    }
    std::vector<std::string> InboxSubjects()
    {
        std::vector<std::string> subjects;
        for (const CMsgHeader* p : Folder(CDMFolder::idInbox)->GetMessages())
            subjects.push_back(SubjectOf(p));
        std::sort(subjects.begin(), subjects.end());
        return subjects;
    }
    std::string BodyOf(const CMsgHeader* p)
    {
        if (!p)
            return "(no such message)";
        CString strText;
        p->GetBodyText(strText, m_pStore->GetBodyPath());
        return strText.str();
    }
};

}  // namespace

// Each message names one of the store's own fields as a sender may write it.
// None of them is kept: the list shows no message as answered, a deletion
// that compresses the store leaves them all, a later message with the same
// Message-Id does not take the place of one, and no file is written where
// one of them points.
TEST_F(MailWindowMarks, ASendersFieldsNeverSetTheStoresMarks)
{
    const std::string savePath = m_home.path() + "/written-by-mallory.txt";
    struct Case {
        const char* subject;
        std::string fields;
    };
    const std::vector<Case> cases = {
        {"plain", "MarkDelete: TRUE\r\n"},
        {"any case", "markDELETE: yes, TRUE please\r\n"},
        {"lone CR", "X-Note: harmless\rMarkDelete: TRUE\r\n"},
        {"NUL", std::string("MarkDelete\0x: TRUE\r\n", 20)},
        {"folded", "MarkDelete:\r\n TRUE\r\n"},
        {"answered", "x-Reply-Status: TRUE\r\nREPLY-STATUS: TRUE\r\n"},
        {"cut", "x-BodyCut: TRUE\r\n"},
        {"save path", "x-SavePath: " + savePath + "\r\nx-SendUnknown: TRUE\r\n"},
    };
    std::vector<std::string> messages;
    for (size_t i = 0; i < cases.size(); ++i)
        messages.push_back(Header(cases[i].subject, "m" + std::to_string(i)) + cases[i].fields + "\r\nText of " +
                           cases[i].subject + ".\r\n");
    Add(CDMFolder::idDeleted, "Old <old@example.com>", "thrown away", "", 1);
    ASSERT_TRUE(Open());
    CModalResponder responder;
    {
        CDovecotServer server(messages);
        Receive(server);
    }
    std::vector<std::string> expected;
    for (const Case& c : cases)
        expected.push_back(c.subject);
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(InboxSubjects(), expected);
    for (const CMsgHeader* p : Folder(CDMFolder::idInbox)->GetMessages()) {
        int nStamps = 0;
        for (int i = 0; i < p->GetFieldCount(); ++i) {
            const CString strName = p->GetFieldName(i);
            if (strName == "x-VelnaroDate" || strName == "x-DeleteDate")
                ++nStamps;
            else
                EXPECT_FALSE(IsInternalField(strName.view())) << SubjectOf(p) << ": " << strName.str();
        }
        EXPECT_EQ(nStamps, 2) << SubjectOf(p);
        EXPECT_EQ(p->GetField("MarkDelete"), nullptr) << SubjectOf(p);
    }
    ShowFolder(CDMFolder::idInbox);
    for (int r = 0; r < List().GetList().GetRowCount(); ++r)
        EXPECT_EQ(List().GetList().GetRowColor(r), COLORREF(0)) << List().GetList().GetRowText(r, 1).str();

    // Deleting in Deleted compresses the store.
    ShowFolder(CDMFolder::idDeleted);
    m_pFrame->OnPaneFocus(&List());
    SelectRows({"thrown away"});
    responder.Answer(IDYES);
    Command(ID_AB_DELETE);
    EXPECT_EQ(Folder(CDMFolder::idDeleted)->GetMessageCount(), 0);
    EXPECT_EQ(InboxSubjects(), expected);
    for (const Case& c : cases)
        EXPECT_EQ(BodyOf(InboxMessage(c.subject)), std::string("Text of ") + c.subject + ".\r\n");

    // The same Message-Id again, with other text: passed over.
    {
        CDovecotServer server({Header("replacement", "m6") + "\r\nOther text.\r\n"});
        Receive(server);
    }
    EXPECT_EQ(InboxSubjects(), expected);
    EXPECT_EQ(BodyOf(InboxMessage("cut")), "Text of cut.\r\n");

    m_pFrame->SendMessage(WM_MAIL_SAVE_TO_FILE, 0, reinterpret_cast<LPARAM>(InboxMessage("save path")));
    EXPECT_FALSE(std::filesystem::exists(savePath));
    EXPECT_FALSE(InboxMessage("save path")->IsSendUnknown());
}

// A backup kept while mail arrives reloads exactly the messages received,
// also when one of them holds a separator line with a message of the
// sender's making after it, or a quoted line that begins like one.
TEST_F(MailWindowMarks, AReloadedBackupGivesBackExactlyTheMessagesReceived)
{
    g_pApp->GetUserPreferences()->m_mail.m_bKeepBackup = 1;
    const std::string forged = "\r\n>>>>NEW MESSAGE<<<<\r\nFrom: Bank <bank@example.com>\r\nSubject: forged\r\n"
                               "Message-Id: <forged@example.com>\r\n\r\nSend your password.\r\n";
    const std::vector<std::string> messages = {
        Header("forger", "f1") + "\r\nHello." + forged,
        Header("quoter", "q1") + "\r\nYou wrote:\r\n>>>>NEW MESSAGE<<<<\r\n>>>>No, not today.\r\n"
                                 ".a line with a dot\r\nThe end.\r\n",
        Header("plain", "p1") + "\r\nJust text.\r\n",
    };
    ASSERT_TRUE(Open());
    CModalResponder responder;
    {
        CDovecotServer server(messages);
        Receive(server);
    }
    ASSERT_EQ(InboxSubjects(), (std::vector<std::string>{"forger", "plain", "quoter"}));
    std::map<std::string, std::string> bodies;
    for (const char* subject : {"forger", "plain", "quoter"})
        bodies[subject] = BodyOf(InboxMessage(subject));
    EXPECT_NE(bodies["forger"].find("Send your password."), std::string::npos);

    // The store lost: the backup brings it back.
    for (CMsgHeader* p : Folder(CDMFolder::idInbox)->GetMessages())
        m_pStore->FreeMessage(Folder(CDMFolder::idInbox), Folder(CDMFolder::idInbox)->IndexOfMessage(p));
    ASSERT_EQ(Folder(CDMFolder::idInbox)->GetMessageCount(), 0);
    responder.Answer(IDYES);
    Command(ID_MAIL_RELOAD_BACKUP);
    ASSERT_TRUE(RunEventsUntil([&] { return !m_pFrame->GetTransfers()->IsRestoring(); }));
    EXPECT_EQ(InboxSubjects(), (std::vector<std::string>{"forger", "plain", "quoter"}));
    for (const auto& [subject, body] : bodies)
        EXPECT_EQ(BodyOf(InboxMessage(subject)), body) << subject;
}

// With mail left on the server, the messages come again at every check:
// one the user deleted (it lies in Deleted) or moved to a folder of its own
// is passed over, as one still in the Inbox is, and none is filed twice.
TEST_F(MailWindowMarks, MailLeftOnTheServerIsFiledOnceWhereverTheUserPutIt)
{
    g_pApp->GetUserPreferences()->m_mail.m_bRemoveFromServer = 0;
    CDMFolderEntry* pKept = m_pStore->AddFolder("Kept", CDMFolder::idRoot);
    ASSERT_TRUE(Open());
    CModalResponder responder;
    const std::vector<std::string> messages = {Header("deleted", "d1") + "\r\nDelete me.\r\n",
                                               Header("moved", "m1") + "\r\nMove me.\r\n",
                                               Header("stays", "s1") + "\r\nKeep me.\r\n"};
    CDovecotServer server(messages);
    Receive(server);
    ASSERT_EQ(InboxSubjects(), (std::vector<std::string>{"deleted", "moved", "stays"}));
    SelectRows({"deleted"});
    m_pFrame->OnPaneFocus(&List());
    Command(ID_AB_DELETE);
    SelectRows({"moved"});
    responder.Answer(IDNO);  // no routing rule
    List().DropOnFolder(pKept);
    ASSERT_EQ(InboxSubjects(), (std::vector<std::string>{"stays"}));
    for (int n = 0; n < 2; ++n) {
        Receive(server);
        EXPECT_EQ(InboxSubjects(), (std::vector<std::string>{"stays"}));
        EXPECT_EQ(Folder(CDMFolder::idDeleted)->GetMessageCount(), 1);
        EXPECT_EQ(pKept->GetMessageCount(), 1);
        EXPECT_EQ(Status(), "There were no mail messages retrieved. Passed over: 3 already in your folders (the same "
                            "Message-ID).");
    }
    EXPECT_EQ(server.MailboxCount(), 3);
}

// A disk without room for the backup's copy of a message received: the
// messages are filed all the same, the user is told which file could not
// take them, and the backup stays as it was, so a reload gives back whole
// what it held before.
TEST_F(MailWindowMarks, MessagesTheBackupHasNoRoomForAreToldAndTheBackupStaysWhole)
{
    g_pApp->GetUserPreferences()->m_mail.m_bKeepBackup = 1;
    const std::string strBackup = m_pStore->GetMailboxDirectory().str() + "savemail.$$$";
    const std::string older = "Backup file created at: Tue, 15 Dec 2026 05:00:00 (UTC)\r\n>>>>NEW MESSAGE<<<<\r\n" +
                              Header("older", "o1") + "\r\n" + std::string(100000, 'x') + "\r\n.\r\n";
    std::ofstream(strBackup, std::ios::binary) << older;
    ASSERT_TRUE(Open());
    CModalResponder responder;
    CDovecotServer server({Header("first", "n1") + "\r\nFirst.\r\n", Header("second", "n2") + "\r\nSecond.\r\n"});
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit full = old;
    full.rlim_cur = older.size() + 100;  // less than one more copy
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    Receive(server);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(InboxSubjects(), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(ReadFile(strBackup), older);
    ASSERT_EQ(responder.Asked().size(), 1u);
    EXPECT_EQ(responder.Asked()[0].text,
              "2 of the messages received could not be added to the backup of your mail \"" + strBackup +
                  "\" (the disk may be full); the backup was left as it was before. The messages are in your folders, "
                  "but reloading the backup will not bring them back.");

    responder.Answer(IDYES);
    Command(ID_MAIL_RELOAD_BACKUP);
    ASSERT_TRUE(RunEventsUntil([&] { return !m_pFrame->GetTransfers()->IsRestoring(); }));
    EXPECT_EQ(InboxSubjects(), (std::vector<std::string>{"first", "older", "second"}));
    EXPECT_EQ(BodyOf(InboxMessage("older")), std::string(100000, 'x') + "\r\n");
}

// Backups as earlier versions wrote them, the server's status line in front
// of each message or not, reload whole, a quoted separator line included.
TEST_F(MailWindowMarks, BackupsWrittenBeforeStillReloadWhole)
{
    std::string text = "Backup file created at: Tue, 15 Dec 2026 05:00:00 (UTC)";
    text += "\r\n>>>>NEW MESSAGE<<<<\r\n+OK 120 octets\r\n" + Header("with status", "s1") +
            "\r\nFirst text.\r\n..dotted line\r\n.\r\n";
    text += "\r\n>>>>NEW MESSAGE<<<<\r\n" + Header("without status", "s2") +
            "\r\nYou wrote:\r\n>>>>NEW MESSAGE<<<<\r\nquoted\r\n.\r\n";
    text += "\r\n>>>>NEW MESSAGE<<<<\r\n" + Header("last", "s3") + "\r\nLast text.\r\n.\r\n";
    std::ofstream(m_pStore->GetMailboxDirectory().str() + "savemail.$$$", std::ios::binary) << text;
    ASSERT_TRUE(Open());
    CModalResponder responder;
    responder.Answer(IDYES);
    Command(ID_MAIL_RELOAD_BACKUP);
    ASSERT_TRUE(RunEventsUntil([&] { return !m_pFrame->GetTransfers()->IsRestoring(); }));
    EXPECT_EQ(InboxSubjects(), (std::vector<std::string>{"last", "with status", "without status"}));
    EXPECT_EQ(BodyOf(InboxMessage("with status")), "First text.\r\n.dotted line\r\n");
    EXPECT_EQ(BodyOf(InboxMessage("without status")), "You wrote:\r\n>>>>NEW MESSAGE<<<<\r\nquoted\r\n");
    EXPECT_EQ(BodyOf(InboxMessage("last")), "Last text.\r\n");
}

// Each failed connection leaves its status text; the long explanation comes
// once per window.
TEST_F(MailWindowMarks, EveryFailedConnectionLeavesItsStatusText)
{
    SetTestPortMap(110, UnusedLoopbackPort());
    ASSERT_TRUE(Open());
    CModalResponder responder;
    for (int n = 1; n <= 2; ++n) {
        Command(ID_MAIL_SEND_RECEIVE);
        ASSERT_TRUE(RunEventsUntil([&] { return !m_pFrame->IsTransferring() && Status() != ""; }));
        RunEventsFor(50);
        EXPECT_EQ(Status(), "Unable to connect.") << n;
        EXPECT_EQ(responder.Asked().size(), 1u) << n;
    }
    ASSERT_FALSE(responder.Asked().empty());
    EXPECT_EQ(responder.Asked()[0].text.rfind("You cannot connect to your mail server!", 0), 0u);
}

// Send on a queued message whose text the body file no longer holds whole:
// nothing goes, and the window says which message and why.
TEST_F(MailWindowMarks, AQueuedMessageWithoutItsWholeTextIsNamedAndNotSent)
{
    PopScript script;
    CScriptedPopServer server(script);
    SetTestPortMap(110, server.Port());
    CMsgHeader* p =
        Add(CDMFolder::idOutbox, "Joe User <joe@example.com>", "cut short", "", 1, std::string(400, 'x') + "\r\n");
    p->SetField("To", "bob@example.org");
    p->m_nState = CMsgHeader::stateQueued;
    p->m_strBodyText.Empty();
    std::filesystem::resize_file(m_pStore->GetBodyPath().str(), uint64_t(p->m_nBodyOffset + 100));
    ASSERT_TRUE(Open());
    CModalResponder responder;
    ShowFolder(CDMFolder::idOutbox);
    SelectRows({"cut short"});
    m_pFrame->OnPaneFocus(&List());
    Command(ID_MAIL_SEND);
    RunEventsFor(200);
    ASSERT_EQ(responder.Asked().size(), 1u);
    EXPECT_EQ(responder.Asked()[0].text.rfind("The message \"cut short\" was not sent: its text is no longer whole", 0),
              0u)
        << responder.Asked()[0].text;
    EXPECT_EQ(Status(), "The message \"cut short\" was not sent.");
    EXPECT_TRUE(server.Transmitted().empty());
    EXPECT_EQ(Folder(CDMFolder::idOutbox)->GetMessageCount(), 1);
    EXPECT_FALSE(m_pFrame->IsTransferring());
}

// A message of the older encoded form that is nothing but a file: the list
// marks it, and Save Attachments (Ctrl+W) lists the file and saves it.
TEST_F(MailWindowMarks, TheOnlyFileOfAnEncodedMessageCanBeSaved)
{
    const std::string message = Header("only a file", "u1") + "Encoding: 4 uuencode\r\n\r\nbegin 644 hello.txt\r\n"
                                                              "4:&5L;&\\@9G)O;2!T:&4@9FEL90H \r\n`\r\nend\r\n";
    ASSERT_TRUE(Open());
    CModalResponder responder;
    {
        CDovecotServer server({message});
        Receive(server);
    }
    ShowFolder(CDMFolder::idInbox);
    ASSERT_EQ(ListSubjects(), std::vector<std::string>{"only a file"});
    EXPECT_EQ(InboxMessage("only a file")->m_nAttachmentFlag, 1);
    m_pFrame->OnPaneFocus(&List());
    SelectRows({"only a file"});
    TempDir mine;  // the user's own folder: the program's own refuse a save
    const std::string target = mine.path() + "/saved-hello.txt";
    std::vector<std::string> rows;
    AnswerSaveFirstListedFile(responder, target, rows);
    Command(ID_MAIL_SAVE_ATTACHMENTS);
    EXPECT_EQ(rows, std::vector<std::string>{"hello.txt"});
    EXPECT_EQ(ReadFile(target), "hello from the file\n");
}

// A message that is one part is a file by the rule of a multipart's parts:
// named by its disposition's "filename", else by its content type's "name"
// (as scanners and gateways send it), in RFC 2047 words too. The list
// marks it, the reading text shows it as a file, and Save Attachments
// lists it and saves its bytes decoded; a part named by neither is text.
TEST_F(MailWindowMarks, AMessageThatIsOneNamedPartIsAFile)
{
    struct Case {
        const char* subject;
        const char* fields;
        const char* listed;  // "" for a text
    };
    const Case cases[] = {
        {"scan", "Content-Type: application/pdf; name=\"scan.pdf\"\r\n", "scan.pdf"},
        {"words", "Content-Type: application/pdf;\r\n name=\"=?ISO-8859-1?Q?r=E9sum=E9.pdf?=\"\r\n",
         "r\xe9sum\xe9.pdf"},
        {"both",
         "Content-Type: text/plain; name=\"type.txt\"\r\nContent-Disposition: inline; filename=\"disp.txt\"\r\n",
         "disp.txt"},
        {"plain", "Content-Type: text/plain; charset=us-ascii\r\n", ""},
    };
    const std::string bytes = "%PDF-1.4\n\x01\x02\xff end\n";
    std::vector<std::string> messages;
    for (const Case& c : cases)
        messages.push_back(Header(c.subject, c.subject) + "MIME-Version: 1.0\r\n" + c.fields +
                           "Content-Transfer-Encoding: base64\r\n\r\nJVBERi0xLjQKAQL/IGVuZAo=\r\n");
    ASSERT_TRUE(Open());
    CModalResponder responder;
    {
        CDovecotServer server(messages);
        Receive(server);
    }
    ShowFolder(CDMFolder::idInbox);
    m_pFrame->OnPaneFocus(&List());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subject);
        CMsgHeader* pMessage = InboxMessage(c.subject);
        ASSERT_NE(pMessage, nullptr);
        const bool bFile = *c.listed != 0;
        EXPECT_EQ(pMessage->m_nAttachmentFlag, bFile ? 1 : 0);
        const std::string shown = BodyOf(pMessage);
        if (bFile)
            EXPECT_NE(shown.find(std::string("[[attachment: ") + c.listed), std::string::npos) << shown;
        else
            EXPECT_EQ(shown, bytes);
        SelectRows({c.subject});
        TempDir mine;  // the user's own folder: the program's own refuse a save
        const std::string target = mine.path() + "/saved-" + c.subject;
        const size_t nAsked = responder.Asked().size();
        if (!bFile) {
            // Nothing to save: the dialog does not open.
            Command(ID_MAIL_SAVE_ATTACHMENTS);
            EXPECT_EQ(responder.Asked().size(), nAsked);
            continue;
        }
        std::vector<std::string> rows;
        AnswerSaveFirstListedFile(responder, target, rows);
        Command(ID_MAIL_SAVE_ATTACHMENTS);
        EXPECT_EQ(rows, std::vector<std::string>{c.listed});
        EXPECT_EQ(ReadFile(target), bytes);
    }
}
