#include "mail/mailtransfers.h"
#include "core/appservices.h"
#include "core/filterfixture.h"
#include "core/filtertexts.h"
#include "mail/folderstore.h"
#include "mail/msgbody.h"
#include "mail/msgheader.h"
#include "support/testports.h"
#include "platform/tempdir.h"
#include "platform/ui/responder.h"
#include "dovecot.h"
#include "popserver.h"
#include "support/echoserver.h"
#include "support/openfilteruser.h"
#include "resources/resources.h"
#include "support/pump.h"
#include "support/savecounter.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <set>
#include <csignal>
#include <sys/resource.h>

namespace {

// What the mail window would show.
class CRecordingView : public IMailTransferView {
public:
    std::vector<std::string> status, boxes;
    BOOL answer = TRUE;
    int asked = 0;
    void SetStatusText(const CString& s) override { status.emplace_back(s); }
    void ShowMessage(const CString& s, UINT) override { boxes.emplace_back(s); }
    BOOL AskYesNo(const CString&) override
    {
        ++asked;
        return answer;
    }
    void SetWaitCursor(BOOL) override {}
    void Beep(UINT) override {}
    void RepaintMessageList() override {}
    void NotifyFoldersChanged() override {}
    bool Saw(const std::string& s) const { return std::find(status.begin(), status.end(), s) != status.end(); }
};

class CTestUser : public IUserServices {
public:
    CString GetCurrentUserDirectory() override { return m_strDirectory; }
    CString m_strDirectory;
};

std::string Message(int n, const std::string& from)
{
    return "From: " + from + "\r\nTo: alice@example.org\r\nSubject: message " + std::to_string(n) +
           "\r\nMessage-Id: <" + std::to_string(n) + "@example.org>\r\n\r\nBody of message " + std::to_string(n) +
           ".\r\n.dotted line\r\n";
}

class MailTransfers : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterVelnaroResources();
        std::filesystem::create_directory(m_dir / "user");
        std::filesystem::create_directory(m_dir / "box");
        m_user.m_strDirectory = (m_dir / "user/").c_str();
        RegisterUserServices(&m_user);
        m_settings.strServer = "127.0.0.1";
        m_settings.strAccount = "alice";
        m_settings.strPassword = "secret";
        m_settings.strFullName = "Alice";
        m_settings.strReturnAddress = "alice@example.org";
        m_settings.strMailboxDirectory = (m_dir / "box/").c_str();
        m_store.SetMailboxDirectory(m_settings.strMailboxDirectory);
        m_store.SetRootName("alice@example.org");
        m_store.Load();
        CDMFolderEntry* pFriends = m_store.AddFolder("Friends", CDMFolder::idRoot);
        m_store.AddRoute(new CFolderRoute(pFriends->m_nFolderId, "Friends", "friend@example.org"));
        m_nFriends = pFriends->m_nFolderId;
        m_store.Save();
        CMailTransfers::s_bOutboxOffered = TRUE;  // no offer unless a test asks for one
    }
    void TearDown() override
    {
        ClearTestPortMaps();
        RegisterUserServices(nullptr);
    }
    int Count(LONG nFolderId, CDMFolder& store) { return store.FindFolder(nFolderId)->GetMessageCount(); }
    std::vector<std::string> Subjects(LONG nFolderId)
    {
        std::vector<std::string> s;
        CDMFolderEntry* p = m_store.FindFolder(nFolderId);
        for (int i = 0; i < p->GetMessageCount(); ++i)
            s.emplace_back(p->GetHeaderAt(i)->GetField("Subject"));
        std::sort(s.begin(), s.end());
        return s;
    }
    std::vector<std::string> Seed() const
    {
        return {Message(1, "friend@example.org"), Message(2, "bob@example.org"), Message(3, "carol@example.org")};
    }

    TempDir m_dir;
    CTestUser m_user;
    // Messages go only where the content filter lets them, which needs
    // somebody logged in.
    COpenFilterUser m_filterUser;
    CModalResponder m_responder;
    CMailTransferSettings m_settings;
    CDMFolder m_store;
    CRecordingView m_view;
    LONG m_nFriends = 0;
};

// dovecot end to end: three messages received, filed into the Inbox and the
// routed folder, the store saved, the backup holding three entries; with
// removal the server's mailbox is empty afterwards, without it keeps all.
TEST_F(MailTransfers, ReceivesFromDovecot)
{
    for (BOOL bRemove : {FALSE, TRUE}) {
        SCOPED_TRACE(bRemove ? "removed from the server" : "kept on the server");
        std::filesystem::remove(m_settings.strMailboxDirectory.str() + "savemail.$$$");
        CDMFolder store;
        store.SetMailboxDirectory(m_settings.strMailboxDirectory);
        store.Load();
        CDMFolderEntry* pFriends = store.FindFolder(m_nFriends);
        ASSERT_NE(nullptr, pFriends);
        while (pFriends->GetMessageCount())
            pFriends->RemoveMessageAt(0);
        while (store.FindFolder(CDMFolder::idInbox)->GetMessageCount())
            store.FindFolder(CDMFolder::idInbox)->RemoveMessageAt(0);

        CDovecotServer server(Seed());
        ASSERT_EQ("", server.error);
        SetTestPortMap(110, server.Port());
        m_settings.bRemoveFromServer = bRemove;
        CRecordingView view;
        CMailTransfers transfers(store, view, m_settings);
        transfers.OnSendReceiveNow();
        ASSERT_TRUE(RunEventsUntil([&] { return transfers.IsReceiving(); }));
        ASSERT_TRUE(RunEventsUntil([&] { return !transfers.IsReceiving(); })) << server.Log();
        EXPECT_EQ(CMailTransfers::stateIdle, transfers.GetState());
        EXPECT_TRUE(view.Saw("There were 3 mail messages retrieved.")) << server.Log();
        EXPECT_TRUE(view.boxes.empty());
        EXPECT_EQ(3, transfers.GetFiledCount());

        // What was saved, read back from the files.
        CDMFolder saved;
        saved.SetMailboxDirectory(m_settings.strMailboxDirectory);
        ASSERT_EQ(1, saved.Load());
        EXPECT_EQ(2, Count(CDMFolder::idInbox, saved));
        ASSERT_EQ(1, Count(m_nFriends, saved));
        CMsgHeader* pFriendMail = saved.FindFolder(m_nFriends)->GetHeaderAt(0);
        EXPECT_STREQ("message 1", pFriendMail->GetField("Subject"));
        for (int i = 0; i < pFriendMail->GetFieldCount(); ++i)
            EXPECT_NE(0, pFriendMail->GetFieldName(i).Find("+OK")) << "the status line is no field";
        CString strBody;
        CMsgBody(saved.GetBodyPath()).ReadBody(pFriendMail->m_nBodyLength, pFriendMail->m_nBodyOffset, strBody);
        EXPECT_NE(-1, strBody.Find("Body of message 1."));

        EXPECT_EQ(3, CountBackupMessages(m_settings.strMailboxDirectory));
        // QUIT's answer is waited for by no one: the server's deletions follow.
        EXPECT_TRUE(RunEventsUntil([&] { return server.MailboxCount() == (bRemove ? 0 : 3); })) << server.Log();
        ClearTestPortMaps();
    }
}

// A backup of three messages restores in the order 1, 2, 3, each filed as a
// received one; an empty backup says so.
TEST_F(MailTransfers, RestoresTheBackup)
{
    const std::string strBackup = m_settings.strMailboxDirectory.str() + "savemail.$$$";
    {
        CMailTransfers transfers(m_store, m_view, m_settings);
        std::filesystem::remove(strBackup);
        transfers.RestoreMail();
        ASSERT_TRUE(RunEventsUntil([&] { return !transfers.IsRestoring(); }));
        EXPECT_TRUE(m_view.Saw("There are no messages to reload."));
        EXPECT_EQ(std::vector<std::string>{"There are no messages to reload."}, m_view.boxes);
    }
    // Older backups kept the server's status line in front of each message.
    std::string text = "Backup file created at: Tue, 15 Dec 2026 05:00:00 +0000";
    std::vector<std::string> seed = Seed();
    text += "\r\n>>>>NEW MESSAGE<<<<\r\n+OK 200 octets\r\n" + seed[0] + ".\r\n";
    text += "\r\n>>>>NEW MESSAGE<<<<\r\n" + seed[1] + ".\r\n";
    text += "\r\n>>>>NEW MESSAGE<<<<\r\n" + seed[2] + ".\r\n";
    WriteAll(strBackup, text);
    CMailTransfers transfers(m_store, m_view, m_settings);
    EXPECT_EQ(CString(Seed()[1].c_str()) + ".\r\n", CString(ReadAll(transfers.ExtractBackupMessage(2).str()).c_str()));
    transfers.RestoreMail();
    EXPECT_EQ(CMailTransfers::stateBusy, transfers.GetState());  // a step at a time, the window alive
    ASSERT_TRUE(RunEventsUntil([&] { return !transfers.IsRestoring(); }));
    EXPECT_EQ(CMailTransfers::stateIdle, transfers.GetState());
    EXPECT_EQ(3, transfers.GetFiledCount());
    EXPECT_TRUE(m_view.Saw("Read 1 mail messages!"));
    EXPECT_TRUE(m_view.Saw("Read 3 mail messages!"));
    EXPECT_EQ((std::vector<std::string>{"message 2", "message 3"}), Subjects(CDMFolder::idInbox));
    EXPECT_EQ((std::vector<std::string>{"message 1"}), Subjects(m_nFriends));
    EXPECT_EQ(nullptr, m_store.FindFolder(m_nFriends)->GetHeaderAt(0)->GetField("+OK 200 octets"));
    auto it = std::find(m_view.status.begin(), m_view.status.end(), "Reloading 1 of 3 mail messages...");
    ASSERT_NE(m_view.status.end(), it);
    EXPECT_NE(m_view.status.end(), std::find(it, m_view.status.end(), "Reloading 3 of 3 mail messages..."));
    // Restored mail is not appended to the backup again.
    EXPECT_EQ(text, ReadAll(strBackup));
    CDMFolder saved;
    saved.SetMailboxDirectory(m_settings.strMailboxDirectory);
    ASSERT_EQ(1, saved.Load());
    EXPECT_EQ(2, Count(CDMFolder::idInbox, saved));
}

struct COutgoing {
    CString m_strHeaderText, m_strBodyText;
    // The message as the compose window hands it over.
    operator const CMsgHeader&()
    {
        m_message->m_strHeaderText = m_strHeaderText;
        m_message->m_strBodyText = m_strBodyText;
        return *m_message;
    }
    std::unique_ptr<CMsgHeader> m_message = std::make_unique<CMsgHeader>();
};

COutgoing Outgoing(int n)
{
    COutgoing m;
    m.m_strHeaderText = "From: Alice <alice@example.org>\r\nTo: bob@example.org\r\nSubject: outgoing " +
                        CString(std::to_string(n).c_str()) + "\r\n\r\n";
    m.m_strBodyText = "Hello " + CString(std::to_string(n).c_str()) + "\r\n..dotted\r\n.\r\n";
    return m;
}

// Outgoing(n) queued in the store's Outbox.
void QueueInOutbox(CDMFolder& store, int n)
{
    store.AddToOutbox(store.FindFolder(CDMFolder::idOutbox), Outgoing(n).operator const CMsgHeader&())->m_nState =
        CMsgHeader::stateQueued;
}

// The offer to send what waits in the Outbox, made as the first of the run.
void OfferOutboxAfresh(CMailTransfers& transfers)
{
    CMailTransfers::s_bOutboxOffered = FALSE;
    transfers.AskSendOutbox();
}

// Two messages queued while the first is sent are both transmitted, each by
// its own session, and both end in Sent; a message the server refuses after
// its data stays in the Outbox.
TEST_F(MailTransfers, QueuedMessagesAreAllSent)
{
    PopScript script;
    script.connections = 2;
    CScriptedPopServer server(script);
    SetTestPortMap(110, server.Port());
    CMailTransfers transfers(m_store, m_view, m_settings);
    EXPECT_TRUE(transfers.QueueAndSend(Outgoing(1)));
    EXPECT_TRUE(transfers.QueueAndSend(Outgoing(2)));
    EXPECT_EQ(2, Count(CDMFolder::idOutbox, m_store));
    ASSERT_TRUE(RunEventsUntil([&] { return !transfers.IsSending() && Count(CDMFolder::idSent, m_store) == 2; }));
    ASSERT_TRUE(RunEventsUntil([&] { return server.Done(); }));
    const std::string data =
        "<data " + std::to_string(Outgoing(1).m_strHeaderText.GetLength() + Outgoing(1).m_strBodyText.GetLength()) +
        ">";
    EXPECT_EQ((std::vector<std::string>{"USER alice", "PASS secret", "XTND XMIT", data, "QUIT", "USER alice",
                                        "PASS secret", "XTND XMIT", data, "QUIT"}),
              server.Log());
    std::vector<std::string> sent = server.Transmitted();
    ASSERT_EQ(2u, sent.size());
    // The first goes as composed; the second as the Outbox holds it.
    EXPECT_EQ(std::string(Outgoing(1).m_strHeaderText) + std::string(Outgoing(1).m_strBodyText), sent[0]);
    EXPECT_EQ(std::string(Outgoing(2).m_strHeaderText) + std::string(Outgoing(2).m_strBodyText), sent[1]);
    EXPECT_EQ(0, Count(CDMFolder::idOutbox, m_store));
    EXPECT_EQ((std::vector<std::string>{"outgoing 1", "outgoing 2"}), Subjects(CDMFolder::idSent));
    ASSERT_TRUE(RunEventsUntil([&] { return !m_view.boxes.empty(); }));
    EXPECT_EQ("Your mail message was sent successfully!", m_view.boxes.back());

    PopScript refusing;
    refusing.refuseAfterData = true;
    CScriptedPopServer server2(refusing);
    SetTestPortMap(110, server2.Port());
    m_view.boxes.clear();
    transfers.QueueAndSend(Outgoing(3));
    ASSERT_TRUE(RunEventsUntil([&] { return !transfers.IsSending(); }));
    EXPECT_EQ((std::vector<std::string>{"outgoing 3"}), Subjects(CDMFolder::idOutbox));
    EXPECT_EQ(2, Count(CDMFolder::idSent, m_store));
    ASSERT_EQ(1u, m_view.boxes.size());
    EXPECT_EQ("Your mail server did not accept the message for sending. The message stays in the Outbox.\n\n"
              "The server said: \"-ERR message refused\"",
              m_view.boxes[0]);
}

// Whichever way a message goes (as composed, from the Outbox, a draft, one
// sent before and sent again), a recipient the content filter refuses in
// any of its address fields keeps it where it is, with the filter's warning;
// the message the filter lets go is sent.
TEST_F(MailTransfers, NoWayOfSendingReachesARefusedRecipient)
{
    const std::string base = m_dir / "filter/";
    std::filesystem::create_directory(base);
    {
        CCensoredList priv;
        priv.SetFilePath((base + kPrivateListFile).c_str());
        priv.Add(4, "mailto:spam@bad.com", 0);
        ASSERT_TRUE(priv.Save());
    }
    TestFilterUser child;
    child.m_user.m_nScreening = 1;
    ContentFilter().SetUserAccess(&child);
    ContentFilter().BuildLists(base.c_str());
    const auto message = [](int n, const std::string& fields) {
        COutgoing m = Outgoing(n);
        m.m_strHeaderText = CString(
            ("From: Alice <alice@example.org>\r\n" + fields + "Subject: outgoing " + std::to_string(n) + "\r\n\r\n")
                .c_str());
        return m;
    };
    PopScript script;
    CScriptedPopServer server(script);
    SetTestPortMap(110, server.Port());
    CMailTransfers transfers(m_store, m_view, m_settings);

    // As the compose window hands it over: nothing goes, nothing is queued.
    EXPECT_FALSE(transfers.QueueAndSend(message(1, "To: \"Friend, Best\" <friend@example.org>, SPAM@bad.com\r\n")));
    EXPECT_EQ(Count(CDMFolder::idOutbox, m_store), 0);

    CDMFolderEntry* pOutbox = m_store.FindFolder(CDMFolder::idOutbox);
    CDMFolderEntry* pFriends = m_store.FindFolder(m_nFriends);
    const struct {
        CDMFolderEntry* pFolder;
        int nState;
        const char* fields;
    } ways[] = {
        {pOutbox, CMsgHeader::stateQueued, "To: bob@example.org\r\nbcc: Spam <spam@bad.com>\r\n"},
        {pFriends, CMsgHeader::stateSavedUnsent, "To: Team: friend@example.org, spam@bad.com;\r\n"},
        {pFriends, CMsgHeader::stateNormal, "To: bob@example.org\r\ncc: (bob@example.org) spam@bad.com\r\n"},
        {pFriends, CMsgHeader::stateNormal, "To: bob@example.org\r\ncc: \"spam@bad.com\" <carol@example.org>\r\n"},
    };
    std::vector<CMsgHeader*> queued;
    for (const auto& way : ways) {
        const int n = int(queued.size()) + 2;
        CMsgHeader* p = m_store.AddToOutbox(way.pFolder, message(n, way.fields).operator const CMsgHeader&());
        p->m_nState = way.nState;
        queued.push_back(p);
    }
    m_store.Save();
    for (size_t i = 0; i < queued.size(); ++i)
        transfers.QueueMessage(ways[i].pFolder, queued[i]);
    transfers.SendNextQueued();
    ASSERT_TRUE(RunEventsUntil([&] { return server.Done() && !transfers.IsSending(); }));
    const std::vector<std::string> sent = server.Transmitted();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("Subject: outgoing 5\r\n"), std::string::npos);
    EXPECT_EQ(Subjects(CDMFolder::idSent), std::vector<std::string>{"outgoing 5"});
    EXPECT_EQ(Subjects(CDMFolder::idOutbox), std::vector<std::string>{"outgoing 2"});
    EXPECT_EQ(Subjects(m_nFriends), (std::vector<std::string>{"outgoing 3", "outgoing 4", "outgoing 5"}));
    std::vector<std::string> warnings;
    for (const ModalQuestion& q : m_responder.Asked())
        warnings.push_back(q.text);
    EXPECT_EQ(warnings, std::vector<std::string>(4, filtertexts::kMailCensored));
    ContentFilter().DeleteLists();
    m_filterUser.Register();
}

// The Outbox offer queues every unsent message and sends each once.
TEST_F(MailTransfers, OutboxOfferSendsWhatWaits)
{
    for (int n : {4, 5})
        QueueInOutbox(m_store, n);
    PopScript script;
    script.connections = 2;
    CScriptedPopServer server(script);
    SetTestPortMap(110, server.Port());
    CMailTransfers transfers(m_store, m_view, m_settings);
    OfferOutboxAfresh(transfers);
    transfers.AskSendOutbox();
    EXPECT_EQ(1, m_view.asked);
    ASSERT_TRUE(RunEventsUntil([&] { return Count(CDMFolder::idSent, m_store) == 2 && !transfers.IsSending(); }));
    std::vector<std::string> sent = server.Transmitted();
    ASSERT_EQ(2u, sent.size());
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(std::string(Outgoing(4).m_strHeaderText) + std::string(Outgoing(4).m_strBodyText), sent[0]);
    EXPECT_EQ(std::string(Outgoing(5).m_strHeaderText) + std::string(Outgoing(5).m_strBodyText), sent[1]);
}

// Sending many messages (some from the Outbox, some sent before from another
// folder) saves the store once before the first goes and once when the last
// has gone, whatever their number. In between, the record of the sending
// says what became of each: the mailbox as a crash would leave it at any
// moment (its files copied while the messages go) loads with every message
// the server took in Sent, at most the one on its way in doubt (and the user
// told), and the others waiting for the Outbox offer.
TEST_F(MailTransfers, SendingManyMessagesSavesTheStoreOnceBeforeAndOnceAfter)
{
    constexpr int kMessages = 6;
    CDMFolderEntry* pOutbox = m_store.FindFolder(CDMFolder::idOutbox);
    CDMFolderEntry* pFriends = m_store.FindFolder(m_nFriends);
    std::vector<std::pair<CDMFolderEntry*, CMsgHeader*>> queued;
    for (int n = 1; n <= kMessages; ++n) {
        CDMFolderEntry* pFolder = n % 2 ? pOutbox : pFriends;
        CMsgHeader* p = m_store.AddToOutbox(pFolder, Outgoing(n).operator const CMsgHeader&());
        p->m_nState = pFolder == pOutbox ? CMsgHeader::stateQueued : CMsgHeader::stateNormal;
        queued.emplace_back(pFolder, p);
    }
    m_store.Save();
    PopScript script;
    script.connections = kMessages;
    CScriptedPopServer server(script);
    SetTestPortMap(110, server.Port());
    CStoreSaveCounter saves(m_settings.strMailboxDirectory);
    ASSERT_TRUE(saves.IsWatching());
    CMailTransfers transfers(m_store, m_view, m_settings);
    for (const auto& [pFolder, p] : queued)
        transfers.QueueMessage(pFolder, p);
    transfers.SendNextQueued();

    // The mailbox copied whenever the server has taken one more message.
    struct Snapshot {
        std::filesystem::path dir;
        std::set<std::string> before, after;  // what the server held just before and after the copy
    };
    std::vector<Snapshot> snapshots;
    const auto subjectsTaken = [&] {
        std::set<std::string> subjects;
        for (const std::string& text : server.Transmitted())
            if (const size_t at = text.find("Subject: "); at != std::string::npos)
                subjects.insert(text.substr(at + 9, text.find("\r\n", at) - at - 9));
        return subjects;
    };
    size_t nTaken = 0;
    ASSERT_TRUE(RunEventsUntil([&] {
        if (server.Transmitted().size() != nTaken) {
            nTaken = server.Transmitted().size();
            Snapshot shot;
            shot.dir = m_dir / ("crash" + std::to_string(nTaken));
            std::filesystem::create_directory(shot.dir);
            shot.before = subjectsTaken();
            for (const char* name : {"messages.hdr", "messages.bdy", "messages.snd"})
                if (std::filesystem::exists(m_dir / ("box/" + std::string(name))))
                    std::filesystem::copy_file(m_dir / ("box/" + std::string(name)), shot.dir / name);
            shot.after = subjectsTaken();
            snapshots.push_back(shot);
        }
        return Count(CDMFolder::idSent, m_store) == kMessages && !transfers.IsSending() && server.Done();
    }));
    RunEventsFor(100);
    EXPECT_EQ(saves.Take(), 2);
    EXPECT_EQ(int(server.Transmitted().size()), kMessages);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "box/messages.snd"));
    CDMFolder saved;
    saved.SetMailboxDirectory(m_settings.strMailboxDirectory);
    ASSERT_EQ(1, saved.Load());
    EXPECT_EQ(Count(CDMFolder::idOutbox, saved), 0);
    EXPECT_EQ(Count(CDMFolder::idSent, saved), kMessages);
    for (int i = 0; i < kMessages; ++i)
        EXPECT_FALSE(saved.FindFolder(CDMFolder::idSent)->GetHeaderAt(i)->IsSendUnknown()) << i;

    ASSERT_FALSE(snapshots.empty());
    for (const Snapshot& shot : snapshots) {
        SCOPED_TRACE(shot.dir.filename().string());
        const size_t nAsked = m_responder.Asked().size();
        CDMFolder crashed;
        crashed.SetMailboxDirectory((shot.dir.string() + "/").c_str());
        ASSERT_EQ(1, crashed.Load());
        std::set<std::string> inSent, doubtful, waiting;
        for (CMsgHeader* p : crashed.FindFolder(CDMFolder::idSent)->GetMessages())
            inSent.insert(p->GetField("Subject"));
        for (CMsgHeader* p : crashed.FindFolder(CDMFolder::idOutbox)->GetMessages())
            (p->IsSendUnknown() ? doubtful : waiting).insert(p->GetField("Subject"));
        EXPECT_EQ(inSent.size() + doubtful.size() + waiting.size(), size_t(kMessages));
        EXPECT_LE(doubtful.size(), 1u);
        // Nothing counts as sent that the server did not take, and nothing
        // it took waits to go again.
        EXPECT_TRUE(std::includes(shot.after.begin(), shot.after.end(), inSent.begin(), inSent.end()));
        for (const std::string& subject : shot.before)
            EXPECT_TRUE(inSent.count(subject) || doubtful.count(subject)) << subject;
        ASSERT_EQ(m_responder.Asked().size(), nAsked + doubtful.size());
        if (!doubtful.empty())
            EXPECT_NE(m_responder.Asked().back().text.find("\"" + *doubtful.begin() + "\" was on its way"),
                      std::string::npos)
                << m_responder.Asked().back().text;
        // The store took what the record said, and the record went.
        EXPECT_FALSE(std::filesystem::exists(shot.dir / "messages.snd"));
    }
}

// A disk that fills in the middle of a sending: the message that cannot be
// noted as on its way does not go, nor do the others; the user is told,
// naming the record, and that the store could not be saved. The mailbox as
// the next start finds it has the messages that went in Sent and the others
// waiting, none in doubt; once there is room, Send sends each of them once.
TEST_F(MailTransfers, AFullDiskInTheMiddleOfASendingSendsNothingUnnoted)
{
    constexpr int kMessages = 5;
    for (int n = 1; n <= kMessages; ++n)
        QueueInOutbox(m_store, n);
    m_store.Save();
    PopScript script;
    script.connections = 100;
    CScriptedPopServer server(script);
    SetTestPortMap(110, server.Port());
    CMailTransfers transfers(m_store, m_view, m_settings);
    OfferOutboxAfresh(transfers);
    const std::string record = m_dir / "box/messages.snd";
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    bool bFull = false;
    const bool bEnded = RunEventsUntil([&] {
        if (!bFull && Count(CDMFolder::idSent, m_store) == 2) {
            // Room for less than one more line of the record.
            struct rlimit full = old;
            full.rlim_cur = std::filesystem::file_size(record) + 10;
            bFull = ::setrlimit(RLIMIT_FSIZE, &full) == 0;
        }
        return bFull && !transfers.IsSending();
    });
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(bEnded);
    EXPECT_EQ(server.Transmitted().size(), 2u);
    EXPECT_EQ(Count(CDMFolder::idOutbox, m_store), kMessages - 2);
    ASSERT_EQ(m_view.boxes.size(), 1u);
    EXPECT_NE(m_view.boxes[0].find("Your mail was not sent: the program could not write to \"" + record + "\""),
              std::string::npos)
        << m_view.boxes[0];
    ASSERT_EQ(m_responder.Asked().size(), 1u);
    EXPECT_NE(m_responder.Asked()[0].text.find("Your mail could not be saved"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(record));

    CDMFolder next;
    next.SetMailboxDirectory(m_settings.strMailboxDirectory);
    ASSERT_EQ(1, next.Load());
    EXPECT_EQ(Count(CDMFolder::idSent, next), 2);
    ASSERT_EQ(Count(CDMFolder::idOutbox, next), kMessages - 2);
    for (CMsgHeader* p : next.FindFolder(CDMFolder::idOutbox)->GetMessages())
        EXPECT_TRUE(p->IsWaitingToSend());
    EXPECT_EQ(m_responder.Asked().size(), 1u);

    OfferOutboxAfresh(transfers);
    ASSERT_TRUE(
        RunEventsUntil([&] { return !transfers.IsSending() && Count(CDMFolder::idSent, m_store) == kMessages; }));
    std::vector<std::string> sent = server.Transmitted();
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent.size(), size_t(kMessages));
    EXPECT_EQ(std::adjacent_find(sent.begin(), sent.end()), sent.end());
}

// Server errors: the texts of the window; a failing STAT still ends with
// QUIT and returns to idle, so the next check can run.
TEST_F(MailTransfers, ErrorsReturnToIdle)
{
    PopScript script;
    script.messages = Seed();
    script.failAt = "STAT ";
    script.connections = 2;
    CScriptedPopServer server(script);
    SetTestPortMap(110, server.Port());
    CMailTransfers transfers(m_store, m_view, m_settings);
    transfers.StartReceiveSession();
    ASSERT_TRUE(RunEventsUntil([&] { return !transfers.IsReceiving(); }));
    EXPECT_EQ(CMailTransfers::stateIdle, transfers.GetState());
    ASSERT_EQ(1u, m_view.boxes.size());
    EXPECT_EQ("Your mail server is reporting a problem. It may be currently transmitting a message. Try again in a "
              "few minutes. If the problem persists, please contact your service provider.\n\nThe error text from "
              "the server is: \n-ERR failed",
              m_view.boxes[0]);
    transfers.StartReceiveSession();
    ASSERT_TRUE(RunEventsUntil([&] { return !transfers.IsReceiving(); }));
    ASSERT_TRUE(RunEventsUntil([&] { return server.Done(); }));
    EXPECT_EQ((std::vector<std::string>{"USER alice", "PASS secret", "STAT ", "QUIT", "USER alice", "PASS secret",
                                        "STAT ", "QUIT"}),
              server.Log());

    // A refused connection: the long text once per window, then the status only.
    ClearTestPortMaps();
    SetTestPortMap(110, UnusedLoopbackPort());
    m_view.boxes.clear();
    CMailTransfers::s_bFirstErrorDetails = TRUE;
    for (int i = 0; i < 2; ++i) {
        transfers.StartReceiveSession();
        ASSERT_TRUE(RunEventsUntil([&] { return !transfers.IsReceiving(); }));
    }
    ASSERT_EQ(1u, m_view.boxes.size());
    EXPECT_EQ(0u, m_view.boxes[0].find("You cannot connect to your mail server!"));
    EXPECT_TRUE(m_view.Saw("Unable to connect."));
}

// A connection that breaks in the middle of a message, and messages the
// store cannot take: the user is told what happened and that the mail
// stays on the server, which is asked to delete nothing.
TEST_F(MailTransfers, ABrokenReceiveAndMailNotStoredAreTold)
{
    {
        PopScript script;
        script.messages = Seed();
        script.closeAfterStatus = true;
        CScriptedPopServer server(script);
        SetTestPortMap(110, server.Port());
        CMailTransfers::s_bFirstErrorDetails = TRUE;
        CMailTransfers transfers(m_store, m_view, m_settings);
        transfers.StartReceiveSession();
        ASSERT_TRUE(RunEventsUntil([&] { return !transfers.IsReceiving(); }));
        EXPECT_EQ(CMailTransfers::stateIdle, transfers.GetState());
        EXPECT_EQ(0, transfers.GetFiledCount());
        ASSERT_EQ(1u, m_view.boxes.size());
        EXPECT_EQ("Error on retrieving mail!\nThe mail server closed the connection.\nThe messages received before "
                  "are in your folders; the rest stay on the mail server and come with the next Send/Receive.",
                  m_view.boxes[0]);
        EXPECT_EQ("Unable to Retrieve Mail!", m_view.status.back());
        ClearTestPortMaps();
    }
    // A body file at the largest size the headers can address takes no more.
    m_view.boxes.clear();
    WriteAll(m_store.GetBodyPath().str(), "");
    std::filesystem::resize_file(m_store.GetBodyPath().str(), 0x7FFFFFFF);
    PopScript script;
    script.messages = Seed();
    CScriptedPopServer server(script);
    SetTestPortMap(110, server.Port());
    CMailTransfers transfers(m_store, m_view, m_settings);
    transfers.StartReceiveSession();
    ASSERT_TRUE(RunEventsUntil([&] { return server.Done(); }));
    ASSERT_TRUE(RunEventsUntil([&] { return !transfers.IsReceiving(); }));
    ASSERT_EQ(1u, m_view.boxes.size());
    EXPECT_EQ("3 of the messages received could not be stored in your mail file \"" + m_store.GetBodyPath().str() +
                  "\". They stay on the mail server and come again with the next Send/Receive.",
              m_view.boxes[0]);
    EXPECT_TRUE(server.Deleted().empty());
    for (const std::string& line : server.Log())
        EXPECT_NE(0u, line.rfind("DELE", 0)) << line;
}

}  // namespace

namespace {

// The check timer starts a receive only when automatic checking is on and
// nothing runs; the Outbox timer makes the offer.
TEST_F(MailTransfers, TimersCheckMailAndOfferTheOutbox)
{
    PopScript script;
    script.connections = 1;
    CScriptedPopServer server(script);
    SetTestPortMap(110, server.Port());
    {
        CMailTransfers transfers(m_store, m_view, m_settings);
        transfers.OnTimer(CMailTransfers::kCheckTimer);
        RunEventsFor(50);
        EXPECT_FALSE(transfers.IsReceiving());
    }
    m_settings.bCheckAutomatically = TRUE;
    CMailTransfers transfers(m_store, m_view, m_settings);
    transfers.OnTimer(CMailTransfers::kCheckTimer);
    ASSERT_TRUE(RunEventsUntil([&] { return transfers.IsReceiving(); }));
    ASSERT_TRUE(RunEventsUntil([&] { return !transfers.IsReceiving(); }));
    EXPECT_TRUE(m_view.Saw("There were no mail messages retrieved."));
    ASSERT_TRUE(RunEventsUntil([&] { return server.Done(); }));
    EXPECT_EQ((std::vector<std::string>{"USER alice", "PASS secret", "STAT ", "QUIT"}), server.Log());

    QueueInOutbox(m_store, 6);
    CMailTransfers::s_bOutboxOffered = FALSE;
    m_view.answer = FALSE;
    transfers.OnTimer(CMailTransfers::kOutboxTimer);
    transfers.OnTimer(CMailTransfers::kOutboxTimer);
    EXPECT_EQ(1, m_view.asked);
    EXPECT_FALSE(transfers.IsSending());
}

}  // namespace

namespace {

// What the user is told when the server says no: what it said, as it said
// it, and what that means. dovecot (no XTND XMIT) for sending and for a
// wrong password; the message stays in the Outbox.
TEST_F(MailTransfers, RefusalsSayWhatTheServerSaidAndWhatItMeans)
{
    CDovecotServer server(Seed());
    ASSERT_EQ("", server.error);
    SetTestPortMap(110, server.Port());
    {
        CMailTransfers transfers(m_store, m_view, m_settings);
        transfers.QueueAndSend(Outgoing(7));
        ASSERT_TRUE(RunEventsUntil([&] { return !transfers.IsSending(); }));
        ASSERT_EQ(1u, m_view.boxes.size()) << server.Log();
        const std::string& box = m_view.boxes[0];
        EXPECT_EQ(0u, box.find("Your mail server does not accept mail for sending.")) << box;
        EXPECT_NE(std::string::npos, box.find("XTND XMIT")) << box;
        EXPECT_NE(std::string::npos, box.find("The message stays in the Outbox.")) << box;
        // The server's own words, capitals and all.
        EXPECT_NE(std::string::npos, box.find("The server said: \"-ERR ")) << box;
        EXPECT_EQ(std::string::npos, box.find("transmitting a message")) << box;
        EXPECT_EQ(1, Count(CDMFolder::idOutbox, m_store));
        EXPECT_EQ(0, Count(CDMFolder::idSent, m_store));
    }
    m_view.boxes.clear();
    m_settings.strPassword = "not the password";
    {
        CMailTransfers transfers(m_store, m_view, m_settings);
        transfers.StartReceiveSession();
        ASSERT_TRUE(RunEventsUntil([&] { return !transfers.IsReceiving(); }, 20000));
        ASSERT_EQ(1u, m_view.boxes.size()) << server.Log();
        const std::string& box = m_view.boxes[0];
        EXPECT_EQ(0u, box.find("Your mail server did not accept the password for your account.")) << box;
        EXPECT_NE(std::string::npos, box.find("The server said: \"-ERR ")) << box;
        EXPECT_TRUE(m_view.Saw("Password check failed"));
    }
}

// Messages over the bound stay on the server, and the user is told which
// and why once the receive is over; the others are filed. A message whose
// Message-ID a folder already holds is dropped. The count says what was
// filed, and what was passed over and why.
TEST_F(MailTransfers, MessagesOverTheBoundAreNamedAndLeftOnTheServer)
{
    PopScript script;
    script.messages = Seed();
    script.messages[1] += std::string(70000, 'z') + "\r\n";
    script.messages.push_back(Message(3, "carol@example.org"));  // delivered again
    CScriptedPopServer server(script);
    SetTestPortMap(110, server.Port());
    m_settings.nMessageLimit = 64 * 1024;
    m_settings.bRemoveFromServer = TRUE;
    CMailTransfers transfers(m_store, m_view, m_settings);
    transfers.StartReceiveSession();
    ASSERT_TRUE(RunEventsUntil([&] { return !transfers.IsReceiving(); }));
    ASSERT_TRUE(RunEventsUntil([&] { return server.Done(); }));
    EXPECT_EQ(2, transfers.GetFiledCount());
    EXPECT_EQ(2, Count(CDMFolder::idInbox, m_store) + Count(m_nFriends, m_store));
    EXPECT_TRUE(m_view.Saw("There were 2 mail messages retrieved. Passed over: 1 already in your folders (the same "
                           "Message-ID; removed from the server), 1 too large (left on the server)."))
        << (m_view.status.empty() ? "" : m_view.status.back());
    EXPECT_EQ((std::set<int>{1, 3, 4}), server.Deleted());
    ASSERT_EQ(1u, m_view.boxes.size());
    const std::string box = m_view.boxes[0];
    EXPECT_EQ(0u,
              box.find("Message 2 on the mail server has " + std::to_string((script.messages[1].size() + 1023) / 1024) +
                       " KB, more than the 64 KB one message may have. It was not retrieved and stays on the "
                       "server."))
        << box;
    EXPECT_NE(std::string::npos, m_view.boxes[0].find("MaxMessageMB"));
}

// A server that answers with a line without end: the session ends and the
// window says why, once the line passed its bound.
TEST_F(MailTransfers, AReplyLineWithoutEndIsNamed)
{
    PopScript script;
    script.endlessAt = "USER alice";
    CScriptedPopServer server(script);
    SetTestPortMap(110, server.Port());
    CMailTransfers transfers(m_store, m_view, m_settings);
    transfers.StartReceiveSession();
    ASSERT_TRUE(RunEventsUntil([&] { return !transfers.IsReceiving(); }));
    EXPECT_EQ(CMailTransfers::stateIdle, transfers.GetState());
    ASSERT_EQ(1u, m_view.boxes.size());
    EXPECT_NE(std::string::npos, m_view.boxes[0].find(DescribePopResult(POPSOCKET_REPLYTOOLONG).str()))
        << m_view.boxes[0];
}

}  // namespace
