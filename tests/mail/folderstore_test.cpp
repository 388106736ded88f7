#include "mail/attachinfo.h"
#include "mail/folderstore.h"
#include "mail/msgbody.h"
#include "mail/msgheader.h"
#include "platform/tempdir.h"
#include "platform/ui/responder.h"
#include "resources/resources.h"
#include "support/bytes.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>

namespace {

using testbytes::Bytes;

class FolderStore : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterVelnaroResources();
        m_mailbox = m_dir.path() + "/";
        m_store.SetMailboxDirectory(m_mailbox.c_str());
        m_store.SetRootName("joe@example.com");
    }
    std::string Path(const std::string& name) const { return m_mailbox + name; }
    std::vector<std::string> KeptAside(const std::string& stem) const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(m_dir.path())) {
            const std::string n = e.path().filename().string();
            if (n.rfind(stem + ".damaged-", 0) == 0)
                names.push_back(n);
        }
        return names;
    }
    std::string Message(const std::string& id, const std::string& from, const std::string& body) const
    {
        std::string text = "+OK message follows\r\nFrom: " + from + "\r\n";
        if (!id.empty())
            text += "Message-Id: " + id + "\r\n";
        return text + "Subject: test\r\n\r\n" + body + "\r\n.\r\n";
    }
    int File(const std::string& text)
    {
        WriteAll(Path("received.txt"), text);
        return m_store.FileReceivedMessage(Path("received.txt").c_str());
    }
    std::string BodyOf(const CMsgHeader* h) const
    {
        CMsgBody body(Path("messages.bdy").c_str());
        CString out;
        body.ReadBody(h->m_nBodyLength, h->m_nBodyOffset, out);
        return out.str();
    }

    TempDir m_dir;
    std::string m_mailbox;
    CDMFolder m_store;
    CModalResponder m_responder;
};

// A store written out by hand from the file's description: two folders, a
// message with two fields and a part, one routing rule.
std::string GoldenStore()
{
    Bytes b;
    b.u16(2);
    b.u16(0xFFFF).u16(1001).u16(14).raw("CDMFolderEntry");  // index 1, the folder object 2
    b.i32(-1).i32(0).str("Joe").i32(0).u16(0);
    b.u16(0x8001);  // object 3
    b.i32(0).i32(1).str("Inbox").i32(0);
    b.u16(1).u16(0xFFFF).u16(1).u16(10).raw("CMsgHeader");  // class 4, object 5
    b.i32(0).i32(5).i32(0).i32(1).i32(1);
    b.u16(2).str("From").str("Message-Id");
    b.u16(2).str("Ann <ann@example.com>").str("<1@example.com>");
    b.u16(1).u16(0xFFFF).u16(1).u16(15).raw("CAttachmentInfo");  // class 6, object 7
    b.i32(1).str("a.txt").str("base64").i32(0).i32(5);
    b.u16(1).u16(0xFFFF).u16(1001).u16(12).raw("CFolderRoute");
    b.i32(1).str("ann@example.com").str("Inbox");
    return b.data();
}

TEST_F(FolderStore, GoldenLoadsAndSavesByteIdentical)
{
    WriteAll(Path("messages.hdr"), GoldenStore());
    WriteAll(Path("messages.bdy"), "Hello");  // the body its message names
    ASSERT_EQ(m_store.Load(FALSE), 1);
    EXPECT_TRUE(m_responder.Asked().empty());
    ASSERT_EQ(m_store.GetFolderCount(), 2);
    CDMFolderEntry* pInbox = m_store.FindFolder(CDMFolder::idInbox);
    ASSERT_NE(pInbox, nullptr);
    EXPECT_EQ(pInbox->m_strName, CString("Inbox"));
    ASSERT_EQ(pInbox->GetMessageCount(), 1);
    EXPECT_EQ(pInbox->GetHeaderAt(0)->m_nBodyLength, 5);
    EXPECT_EQ(pInbox->GetHeaderAt(0)->GetAttachmentCount(), 1);
    EXPECT_EQ(pInbox->GetHeaderAt(1), nullptr);
    EXPECT_EQ(pInbox->GetHeaderAt(-1), pInbox->GetHeaderAt(0));
    ASSERT_EQ(m_store.GetRouteCount(), 1);
    EXPECT_EQ(m_store.FindRoute("ANN@example.com")->m_nFolderId, 1);
    ASSERT_TRUE(m_store.Save(Path("again.hdr").c_str()));
    EXPECT_EQ(ReadAll(Path("again.hdr")), GoldenStore());
    // The next folder takes the lowest id not in the file.
    EXPECT_EQ(m_store.AddFolder("Friends", 0)->m_nFolderId, 2);
}

TEST_F(FolderStore, MissingStoreGivesStandardFoldersAndIds)
{
    EXPECT_EQ(m_store.Load(FALSE), 1);
    ASSERT_EQ(m_store.GetFolderCount(), 5);
    const char* names[] = {"joe@example.com", "Inbox", "Outbox", "Sent", "Deleted"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(m_store.GetFolderAt(i)->m_nFolderId, i);
        EXPECT_EQ(m_store.GetFolderAt(i)->m_strName, CString(names[i]));
        EXPECT_EQ(m_store.GetFolderAt(i)->m_nParentId, i == 0 ? -1 : 0);
        EXPECT_EQ(m_store.GetFolderAt(i)->m_bUserFolder, 0);
    }
    CDMFolderEntry* pFive = m_store.AddFolder("Five", 0);
    CDMFolderEntry* pSix = m_store.AddFolder("Six", 0);
    EXPECT_EQ(pFive->m_nFolderId, 5);
    EXPECT_EQ(pSix->m_nFolderId, 6);
    m_store.AddRoute(new CFolderRoute(5, "Five", "x@y"));
    EXPECT_EQ(m_store.RemoveFolder(pFive), 6);
    EXPECT_EQ(m_store.GetRouteCount(), 0);
    EXPECT_EQ(m_store.AddFolder("Again", 0)->m_nFolderId, 5);
    EXPECT_TRUE(m_responder.Asked().empty());
}

TEST_F(FolderStore, StandardFoldersWithoutARootNameStillReadBack)
{
    CDMFolder store;
    store.SetMailboxDirectory(m_mailbox.c_str());
    ASSERT_EQ(store.Load(FALSE), 1);
    EXPECT_FALSE(store.GetFolderAt(0)->m_strName.IsEmpty());
    ASSERT_TRUE(store.Save());
    CDMFolder again;
    again.SetMailboxDirectory(m_mailbox.c_str());
    EXPECT_EQ(again.Load(FALSE), 1);
    EXPECT_EQ(again.GetFolderCount(), 5);
    EXPECT_TRUE(m_responder.Asked().empty());
}

TEST_F(FolderStore, LoadsOnceUnlessForced)
{
    WriteAll(Path("messages.hdr"), GoldenStore());
    ASSERT_EQ(m_store.Load(FALSE), 1);
    m_store.AddFolder("Extra", 0);
    EXPECT_EQ(m_store.Load(FALSE), 1);
    EXPECT_EQ(m_store.GetFolderCount(), 3);
    EXPECT_EQ(m_store.Load(TRUE), 1);
    EXPECT_EQ(m_store.GetFolderCount(), 2);
}

TEST_F(FolderStore, DamagedStoresAreKeptAsideAndReported)
{
    const std::string golden = GoldenStore();
    Bytes badId;  // a folder id beyond the table
    badId.u16(1).u16(0xFFFF).u16(1001).u16(14).raw("CDMFolderEntry");
    badId.i32(-1).i32(100000).str("Joe").i32(0).u16(0).u16(0);
    Bytes twice;  // the same message object in two folders
    twice.u16(2).u16(0xFFFF).u16(1001).u16(14).raw("CDMFolderEntry");
    twice.i32(-1).i32(0).str("Joe").i32(0);
    twice.u16(1).u16(0xFFFF).u16(1).u16(10).raw("CMsgHeader");  // class 3, object 4
    twice.i32(0).i32(0).i32(0).i32(0).i32(1).u16(0).u16(0).u16(0);
    twice.u16(0x8001).i32(0).i32(1).str("Inbox").i32(0).u16(1).u16(4).u16(0);
    Bytes noName;
    noName.u16(1).u16(0xFFFF).u16(1001).u16(14).raw("CDMFolderEntry");
    noName.i32(-1).i32(0).str("").i32(0).u16(0).u16(0);
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"cut inside a header record", golden.substr(0, golden.size() / 2)},
        {"folder id out of range", badId.data()},
        {"one message in two folders", twice.data()},
        {"folder without a name", noName.data()},
        {"empty file", ""},
    };
    int nCase = 0;
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        TempDir dir;
        CDMFolder store;
        store.SetMailboxDirectory((dir.path() + "/").c_str());
        store.SetRootName("root");
        WriteAll(dir / "messages.hdr", bytes);
        WriteAll(dir / "messages.bdy", "Hello");
        EXPECT_EQ(store.Load(FALSE), 0);
        EXPECT_EQ(store.GetFolderCount(), 5);
        EXPECT_FALSE(std::filesystem::exists(dir / "messages.hdr"));
        EXPECT_FALSE(std::filesystem::exists(dir / "messages.bdy"));
        int nKept = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            nKept += e.path().filename().string().find(".damaged-") != std::string::npos;
        EXPECT_EQ(nKept, 2);
        ASSERT_EQ(m_responder.Asked().size(), size_t(++nCase));
        EXPECT_TRUE(m_responder.Asked().back().text.find("Your mail file is corrupted.") != std::string::npos);
        EXPECT_TRUE(m_responder.Asked().back().text.find("messages.hdr.damaged-") != std::string::npos);
    }
}

// An index that is no file (a directory, a FIFO) is a damaged store like a
// cut one: both files go aside and the user hears the same words, the
// reload of the backup that restores every message included.
TEST_F(FolderStore, AnIndexThatIsNoFileIsADamagedStoreLikeACutOne)
{
    for (const bool bFifo : {false, true}) {
        SCOPED_TRACE(bFifo ? "FIFO" : "directory");
        TempDir dir;
        CDMFolder store;
        store.SetMailboxDirectory((dir.path() + "/").c_str());
        store.SetRootName("root");
        if (bFifo)
            ASSERT_EQ(::mkfifo((dir / "messages.hdr").c_str(), 0600), 0);
        else
            std::filesystem::create_directory(dir / "messages.hdr");
        WriteAll(dir / "messages.bdy", "Hello");
        const size_t nAskedBefore = m_responder.Asked().size();
        EXPECT_EQ(store.Load(FALSE), 0);
        EXPECT_EQ(store.GetFolderCount(), 5);
        EXPECT_FALSE(std::filesystem::exists(dir / "messages.hdr"));
        EXPECT_FALSE(std::filesystem::exists(dir / "messages.bdy"));
        ASSERT_EQ(m_responder.Asked().size(), nAskedBefore + 1);
        const std::string text = m_responder.Asked().back().text;
        EXPECT_NE(text.find("Your mail file is corrupted."), std::string::npos) << text;
        EXPECT_NE(text.find("Ctrl+Alt+Shift+R"), std::string::npos) << text;
        EXPECT_NE(text.find("messages.hdr.damaged-"), std::string::npos) << text;
    }
}

TEST_F(FolderStore, DamageTwiceNeverOverwritesTheFirstCopy)
{
    for (int i = 0; i < 2; ++i) {
        WriteAll(Path("messages.hdr"), "damaged " + std::to_string(i));
        CDMFolder store;
        store.SetMailboxDirectory(m_mailbox.c_str());
        EXPECT_EQ(store.Load(FALSE), 0);
    }
    std::set<std::string> contents;
    for (const std::string& n : KeptAside("messages.hdr"))
        contents.insert(ReadAll(Path(n)));
    EXPECT_EQ(contents, (std::set<std::string>{"damaged 0", "damaged 1"}));
}

TEST_F(FolderStore, FilingCases)
{
    m_store.Load(FALSE);
    CDMFolderEntry* pInbox = m_store.FindFolder(CDMFolder::idInbox);
    // A duplicate by its Message-Id is filed once.
    EXPECT_GT(File(Message("<a@x>", "ann@example.com", "Hello")), 0);
    EXPECT_EQ(File(Message("<a@x>", "ann@example.com", "Hello again")), 0);
    ASSERT_EQ(pInbox->GetMessageCount(), 1);
    CMsgHeader* pFirst = pInbox->GetHeaderAt(0);
    EXPECT_EQ(BodyOf(pFirst), "Hello\r\n");
    EXPECT_EQ(pFirst->m_bRead, 0);
    EXPECT_EQ(pFirst->m_nState, CMsgHeader::stateNormal);
    EXPECT_EQ(CString(pFirst->GetField("x-VelnaroDate")).GetLength(), 14);
    EXPECT_EQ(CString(pFirst->GetField("x-DeleteDate")).GetLength(), 8);

    // Two messages without an id, in the same second: both kept, ids apart.
    EXPECT_GT(File(Message("", "bob@example.com", "one")), 0);
    EXPECT_GT(File(Message("", "bob@example.com", "one")), 0);
    ASSERT_EQ(pInbox->GetMessageCount(), 3);
    const CString id1 = pInbox->GetHeaderAt(1)->GetField("Message-Id");
    const CString id2 = pInbox->GetHeaderAt(2)->GetField("Message-Id");
    EXPECT_NE(id1, id2);
    EXPECT_EQ(id1.Mid(1, 14), CString(pInbox->GetHeaderAt(1)->GetField("x-VelnaroDate")));

    // A text that is only the terminator stores no body; still filed.
    EXPECT_GT(File("\r\n.\r\n"), 0);
    EXPECT_EQ(pInbox->GetHeaderAt(3)->m_nBodyLength, 0);
    // Only the last terminator ends a body.
    EXPECT_GT(File(Message("<b@x>", "c@d", "one\r\n.\r\ntwo")), 0);
    EXPECT_EQ(BodyOf(pInbox->GetHeaderAt(4)), "one\r\n.\r\ntwo\r\n");

    // Routing: a rule's folder, a rule to a folder that is gone, an empty rule.
    CDMFolderEntry* pFriends = m_store.AddFolder("Friends", 0);
    m_store.AddRoute(new CFolderRoute(77, "Gone", "gone@example.com"));
    m_store.AddRoute(new CFolderRoute(pFriends->m_nFolderId, "Friends", ""));
    m_store.AddRoute(new CFolderRoute(pFriends->m_nFolderId, "Friends", "Pal@Example.com"));
    EXPECT_GT(File(Message("<c@x>", "My Pal <pal@example.com>", "hi")), 0);
    EXPECT_GT(File(Message("<d@x>", "gone@example.com", "hi")), 0);
    EXPECT_GT(File(Message("<e@x>", "stranger@example.com", "hi")), 0);
    EXPECT_EQ(pFriends->GetMessageCount(), 1);
    EXPECT_EQ(pInbox->GetMessageCount(), 7);
    // The same id in another folder than the one it is routed to is a
    // duplicate all the same: the message is not filed twice.
    EXPECT_EQ(File(Message("<a@x>", "pal@example.com", "copy")), 0);
    EXPECT_EQ(pFriends->GetMessageCount(), 1);
    EXPECT_EQ(pInbox->GetMessageCount(), 7);

    // Saved and loaded again, every body is where its header says.
    ASSERT_TRUE(m_store.Save());
    CDMFolder again;
    again.SetMailboxDirectory(m_mailbox.c_str());
    ASSERT_EQ(again.Load(FALSE), 1);
    EXPECT_EQ(BodyOf(again.FindFolder(CDMFolder::idInbox)->GetHeaderAt(0)), "Hello\r\n");
    EXPECT_TRUE(again.FindFolder(CDMFolder::idInbox)->MarkMessageRead("<b@x>", 1));
    EXPECT_FALSE(again.FindFolder(CDMFolder::idInbox)->MarkMessageRead("<B@x>", 1));
    EXPECT_FALSE(again.FindFolder(CDMFolder::idInbox)->MarkMessageRead("<b@x>", 2));
    EXPECT_EQ(again.FindFolder(CDMFolder::idInbox)->GetHeaderAt(4)->m_bRead, 1);
    EXPECT_TRUE(m_responder.Asked().empty());
}

TEST_F(FolderStore, BodyAppendRule)
{
    // The last line's line break is the body's: a one-file message keeps
    // its file's final line break.
    const std::vector<std::pair<std::string, int>> cases = {
        {"Hello\r\n\r\n.\r\n", 9},          {"\r\n.\r\n", 0},     {"abc", 0}, {"one\r\n.\r\ntwo\r\n.\r\n", 13},
        {"no terminator here\r\n\r\n", 22}, {"line\r\n.\r\n", 6},
    };
    for (const auto& [text, length] : cases)
        EXPECT_EQ(CMsgBody::BodyLengthOf(text.data(), LONG(text.size())), length) << text;
}

TEST_F(FolderStore, OutboxCopyAndStates)
{
    m_store.Load(FALSE);
    CMsgHeader outgoing;
    outgoing.m_strHeaderText = "To: a@b.c\r\nSubject: s\r\n\r\n";
    outgoing.m_strBodyText = "Text\r\n.line\r\n.\r\n";
    CDMFolderEntry* pOutbox = m_store.FindFolder(CDMFolder::idOutbox);
    CMsgHeader* pCopy = m_store.AddToOutbox(pOutbox, outgoing);
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pOutbox->m_nCurrentIndex, 0);
    EXPECT_STREQ(pCopy->GetField("subject"), "s");
    EXPECT_EQ(pCopy->m_bRead, 1);
    EXPECT_EQ(BodyOf(pCopy), "Text\r\n.line\r\n");
    EXPECT_EQ(pCopy->m_strBodyText, CString("Text\r\n.line\r\n"));
    EXPECT_EQ(m_store.FindFolderOfMessage(pCopy), pOutbox);
    EXPECT_FALSE(m_store.SetMessageState(pCopy, 2));
    EXPECT_EQ(pCopy->m_nState, CMsgHeader::stateQueued);
    EXPECT_TRUE(m_store.SetMessageState(pCopy, 1));
    EXPECT_TRUE(std::filesystem::exists(Path("messages.hdr")));
}

// The record a sending left behind, replayed at the next load: what the
// server took goes to Sent, the one on its way is marked as one that may
// have gone and named to the user, the others wait; a last line without its
// end is no step; a record that is not one is kept aside and told of, and
// the steps read whole before the damage still count. The store holds the
// result and the record is gone.
TEST_F(FolderStore, TheRecordOfASendingTellsTheNextLoadWhatBecameOfEachMessage)
{
    const std::string kStart = "Velnaro sending record\n";
    const std::string a = "00000000000000aa", b = "00000000000000bb", c = "00000000000000cc";
    struct Case {
        const char* name;
        std::string record;
        std::string sent, doubt;  // subjects, one letter each
        bool damaged;
    };
    const Case cases[] = {
        {"one taken, one on its way", kStart + "going " + a + "\nsent " + a + "\ngoing " + b + "\n", "a", "b", false},
        {"the line of the next cut short", kStart + "going " + a + "\nsent " + a + "\ngoing " + b, "a", "", false},
        {"one back, then taken", kStart + "going " + a + "\nback " + a + "\ngoing " + c + "\nsent " + c + "\n", "c", "",
         false},
        {"not a record", "going " + a + "\n", "", "", true},
        {"damage after a step", kStart + "going " + a + "\nsent " + a + "\nxx" + b + "\n", "a", "", true},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string box = m_dir.path() + "/box" + std::to_string(n++) + "/";
        std::filesystem::create_directory(box);
        {
            CDMFolder store;
            store.SetMailboxDirectory(box.c_str());
            store.SetRootName("joe@example.com");
            store.Load();
            for (const std::string& token : {a, b, c}) {
                CMsgHeader message;
                message.m_strHeaderText = ("To: x@y\r\nSubject: " + token.substr(15) + "\r\n\r\n").c_str();
                message.m_strBodyText = "text\r\n.\r\n";
                CMsgHeader* p = store.AddToOutbox(store.FindFolder(CDMFolder::idOutbox), message);
                p->m_nState = CMsgHeader::stateQueued;
                p->SetField(CMsgHeader::kSendIdField, token.c_str());
            }
            ASSERT_TRUE(store.Save());
        }
        WriteAll(box + "messages.snd", k.record);
        const size_t nAsked = m_responder.Asked().size();
        CDMFolder store;
        store.SetMailboxDirectory(box.c_str());
        ASSERT_EQ(1, store.Load());
        std::string sent, doubt, waiting;
        for (CMsgHeader* p : store.FindFolder(CDMFolder::idSent)->GetMessages())
            sent += p->GetField("Subject");
        for (CMsgHeader* p : store.FindFolder(CDMFolder::idOutbox)->GetMessages())
            (p->IsSendUnknown() ? doubt : waiting) += p->GetField("Subject");
        EXPECT_EQ(sent, k.sent);
        EXPECT_EQ(doubt, k.doubt);
        EXPECT_EQ(sent.size() + doubt.size() + waiting.size(), 3u);
        std::vector<std::string> told;
        for (size_t i = nAsked; i < m_responder.Asked().size(); ++i)
            told.push_back(m_responder.Asked()[i].text);
        ASSERT_EQ(told.size(), size_t(k.doubt.size() + (k.damaged ? 1 : 0)));
        if (!k.doubt.empty())
            EXPECT_NE(told.back().find("\"" + k.doubt + "\" was on its way"), std::string::npos) << told.back();
        if (k.damaged) {
            EXPECT_NE(told.front().find("messages.snd"), std::string::npos) << told.front();
            bool bKept = false;
            for (const auto& e : std::filesystem::directory_iterator(box))
                bKept = bKept || e.path().filename().string().rfind("messages.snd.damaged-", 0) == 0;
            EXPECT_TRUE(bKept);
        }
        EXPECT_FALSE(std::filesystem::exists(box + "messages.snd"));
        // What the next load finds is the store as it was left.
        CDMFolder again;
        again.SetMailboxDirectory(box.c_str());
        ASSERT_EQ(1, again.Load());
        EXPECT_EQ(again.FindFolder(CDMFolder::idSent)->GetMessageCount(), int(k.sent.size()));
        EXPECT_EQ(m_responder.Asked().size(), nAsked + told.size());
    }
}

TEST_F(FolderStore, FailedSaveKeepsTheOldFileAndTells)
{
    m_store.Load(FALSE);
    ASSERT_TRUE(m_store.Save());
    const std::string before = ReadAll(Path("messages.hdr"));
    m_store.AddFolder("New", 0);
    // A directory in the way of the temporary file's rename.
    std::filesystem::remove(Path("messages.hdr"));
    std::filesystem::create_directory(Path("messages.hdr"));
    std::filesystem::create_directory(Path("messages.hdr/keep"));
    EXPECT_FALSE(m_store.Save());
    EXPECT_TRUE(std::filesystem::is_directory(Path("messages.hdr")));
    ASSERT_EQ(m_responder.Asked().size(), 1u);
    EXPECT_TRUE(m_responder.Asked().back().text.find("could not be saved") != std::string::npos);
    EXPECT_FALSE(m_store.Save((m_dir.path() + "/missing/messages.hdr").c_str()));
}

// A save in the background writes the same bytes as a save in place, keeps
// the order of saves (the file ends as the store was at the last one), and
// a failure is told once it has ended, the old file kept.
TEST_F(FolderStore, BackgroundSavesWriteTheSameBytesInOrder)
{
    m_store.Load(FALSE);
    WriteAll(Path("messages.bdy"), std::string(2000, 'x'));  // the bodies the headers name
    CDMFolderEntry* pInbox = m_store.FindFolder(CDMFolder::idInbox);
    for (int i = 0; i < 200; ++i) {
        auto* p = new CMsgHeader;
        p->AddField("Subject", ("message " + std::to_string(i)).c_str());
        p->m_nBodyOffset = i * 10;
        p->m_nBodyLength = 10;
        pInbox->AddMessage(p);
    }
    for (const char* name : {"One", "Two", "Three"}) {
        m_store.AddFolder(name, 0);
        m_store.SaveInBackground();
    }
    m_store.WaitForSaves();
    ASSERT_TRUE(m_store.Save(Path("inplace.hdr").c_str()));
    EXPECT_EQ(ReadAll(Path("messages.hdr")), ReadAll(Path("inplace.hdr")));
    CDMFolder reread;
    reread.SetMailboxDirectory(m_mailbox.c_str());
    ASSERT_EQ(reread.Load(FALSE), 1);
    EXPECT_EQ(reread.GetFolderCount(), 8);
    EXPECT_EQ(reread.FindFolder(CDMFolder::idInbox)->GetMessageCount(), 200);
    EXPECT_TRUE(m_responder.Asked().empty());

    // A directory in the way of the rename.
    const std::string before = ReadAll(Path("messages.hdr"));
    std::filesystem::remove(Path("messages.hdr"));
    std::filesystem::create_directory(Path("messages.hdr"));
    std::filesystem::create_directory(Path("messages.hdr/keep"));
    m_store.AddFolder("Four", 0);
    m_store.SaveInBackground();
    m_store.WaitForSaves();
    EXPECT_TRUE(std::filesystem::is_directory(Path("messages.hdr/keep")));
    ASSERT_EQ(m_responder.Asked().size(), 1u);
    EXPECT_NE(m_responder.Asked().back().text.find("could not be saved"), std::string::npos);
}

// A program killed while its worker writes the header file leaves the old
// file or the new one, whole.
TEST_F(FolderStore, KilledDuringABackgroundSaveLeavesAWholeFile)
{
    m_store.Load(FALSE);
    CDMFolderEntry* pInbox = m_store.FindFolder(CDMFolder::idInbox);
    for (int i = 0; i < 20000; ++i) {
        auto* p = new CMsgHeader;
        p->AddField("From", "Sender <sender@example.com>");
        p->AddField("Subject", ("message number " + std::to_string(i)).c_str());
        pInbox->AddMessage(p);
    }
    // The two states the saves alternate between, as saved in place.
    ASSERT_TRUE(m_store.Save());
    const std::string even = ReadAll(Path("messages.hdr"));
    CDMFolderEntry* pOdd = m_store.AddFolder("Odd", 0);
    ASSERT_TRUE(m_store.Save());
    const std::string odd = ReadAll(Path("messages.hdr"));
    ASSERT_NE(even, odd);
    std::mt19937 rng(7);
    for (int round = 0; round < 12; ++round) {
        const pid_t saver = ::fork();
        if (saver == 0) {
            for (;;) {
                m_store.RemoveFolder(pOdd);
                m_store.SaveInBackground();
                pOdd = m_store.AddFolder("Odd", 0);
                m_store.SaveInBackground();
            }
        }
        ASSERT_GT(saver, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(5000, 80000)(rng)));
        ::kill(saver, SIGKILL);
        ::waitpid(saver, nullptr, 0);
        const std::string now = ReadAll(Path("messages.hdr"));
        EXPECT_TRUE(now == even || now == odd) << "round " << round << ": " << now.size() << " bytes";
    }
}

TEST_F(FolderStore, BackupFile)
{
    EXPECT_FALSE(GetBackupSwitch(m_mailbox.c_str(), FALSE));
    EXPECT_FALSE(std::filesystem::exists(Path("savemail.$$$")));
    ASSERT_TRUE(GetBackupSwitch(m_mailbox.c_str(), TRUE));
    EXPECT_EQ(ReadAll(Path("savemail.$$$")).rfind("Backup file created at: ", 0), 0u);
    WriteAll(Path("received.txt"), Message("<a@x>", "a@b", "body"));
    ASSERT_TRUE(AppendToBackup(m_mailbox.c_str(), Path("received.txt").c_str()));
    ASSERT_TRUE(AppendToBackup(m_mailbox.c_str(), Path("received.txt").c_str()));
    std::vector<LONG> seen;
    EXPECT_EQ(CountBackupMessages(m_mailbox.c_str(), [&](LONG n) { seen.push_back(n); }), 2);
    EXPECT_EQ(seen, (std::vector<LONG>{1, 2}));
    // A separator split by the 100000-byte block boundary counts once.
    std::string text = "Backup file created at: x" + std::string(100000 - 25 - 4, 'a') + "\r\n>>>>NEW MESSAGE<<<<\r\n";
    text += "x\r\n.\r\n\r\n>>>>NEW MESSAGE<<<<\r\ny";
    WriteAll(Path("savemail.$$$"), text);
    EXPECT_EQ(CountBackupMessages(m_mailbox.c_str()), 2);
    EXPECT_EQ(CountBackupMessages((m_dir.path() + "/none/").c_str()), 0);
}

// A copy in the backup cut short wherever the program stopped while it was
// appended loses only itself: at the end of the backup the reader ends it
// with the file, and the next append takes it out before it adds its own,
// so the messages before and after it read back whole, as received (one of
// them quoting a separator line in its text). The cut is tried at every
// byte of the cut copy's record; and a real kill of a process appending
// copies of a large message ends the same.
TEST_F(FolderStore, ABackupCopyCutShortLosesOnlyItself)
{
    const std::string kSeparator = "\r\n>>>>NEW MESSAGE<<<<\r\n";
    const std::string kStart = "Backup file created at: x";
    const std::string first = "From: a@x\r\nSubject: first\r\n\r\nFirst text.\r\n.\r\n";
    const std::string cut = "From: b@x\r\nSubject: cut\r\n\r\nA line\r\n..dotted\r\nlast\r\n.\r\n";
    const std::string third = "From: c@x\r\nSubject: third\r\n\r\nYou wrote:\r\n>>>>NEW MESSAGE<<<<\r\n"
                              "From: forged@x\r\n\r\nquoted\r\n.\r\n";
    const std::string fourth = "From: d@x\r\nSubject: fourth\r\n\r\nFourth text.\r\n.\r\n";
    const auto messages = [&] {
        CBackupScanner scanner;
        EXPECT_TRUE(scanner.Open(m_mailbox.c_str()));
        scanner.ReadAll();
        std::vector<std::string> texts;
        for (LONG i = 0; i < scanner.GetCount(); ++i)
            texts.push_back(scanner.GetMessage(size_t(i)));
        return texts;
    };
    const auto append = [&](const std::string& text) {
        WriteAll(Path("in.txt"), text);
        return AppendToBackup(m_mailbox.c_str(), Path("in.txt").c_str());
    };
    const std::string record = kSeparator + cut;
    for (size_t nCut = 0; nCut < record.size(); ++nCut) {
        SCOPED_TRACE("cut after " + std::to_string(nCut) + " bytes");
        WriteAll(Path("savemail.$$$"), kStart + kSeparator + first + record.substr(0, nCut));
        const std::vector<std::string> before = messages();
        ASSERT_FALSE(before.empty());
        EXPECT_EQ(before[0], first);
        if (before.size() > 1)
            EXPECT_EQ(cut.rfind(before[1], 0), 0u) << before[1];
        ASSERT_TRUE(append(third));
        ASSERT_TRUE(append(fourth));
        EXPECT_EQ(ReadAll(Path("savemail.$$$")),
                  kStart + kSeparator + first + kSeparator + third + kSeparator + fourth);
    }

    // A real kill.
    WriteAll(Path("savemail.$$$"), kStart);
    ASSERT_TRUE(append(first));
    std::string large = "From: e@x\r\nSubject: large\r\n\r\n";
    while (large.size() < 2000000)
        large += "A line of a large message that takes a while to append.\r\n";
    large += ".\r\n";
    WriteAll(Path("large.txt"), large);
    const pid_t appender = ::fork();
    if (appender == 0) {
        for (;;)
            AppendToBackup(m_mailbox.c_str(), Path("large.txt").c_str());
    }
    ASSERT_GT(appender, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::random_device{}() % 200 + 20));
    ::kill(appender, SIGKILL);
    int status = 0;
    ::waitpid(appender, &status, 0);
    ASSERT_TRUE(append(third));
    ASSERT_TRUE(append(fourth));
    const std::vector<std::string> after = messages();
    ASSERT_GE(after.size(), 3u);
    EXPECT_EQ(after.front(), first);
    EXPECT_EQ(after[after.size() - 2], third);
    EXPECT_EQ(after.back(), fourth);
    for (size_t i = 1; i + 2 < after.size(); ++i)
        EXPECT_EQ(after[i], large) << i;
}

// A copy the disk has no room for is not left in part: the backup stays as
// it was.
TEST_F(FolderStore, ABackupCopyWithoutRoomLeavesTheBackupAsItWas)
{
    ASSERT_TRUE(GetBackupSwitch(m_mailbox.c_str(), TRUE));
    WriteAll(Path("in.txt"), Message("<a@x>", "a@b", std::string(5000, 'a')));
    ASSERT_TRUE(AppendToBackup(m_mailbox.c_str(), Path("in.txt").c_str()));
    const std::string before = ReadAll(Path("savemail.$$$"));
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit full = old;
    full.rlim_cur = before.size() + 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    const BOOL bAppended = AppendToBackup(m_mailbox.c_str(), Path("in.txt").c_str());
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(bAppended);
    EXPECT_EQ(ReadAll(Path("savemail.$$$")), before);
}

// Mail is never appended to what a link in the place of the body file or
// the backup points at: the link gives way to a file of its own holding
// what it showed, and every stored body still reads right.
TEST_F(FolderStore, AppendsNeverGoThroughALink)
{
    m_store.Load(FALSE);
    ASSERT_GT(File(Message("<a@x>", "ann@example.com", "Hello")), 0);
    ASSERT_TRUE(m_store.Save());
    ASSERT_TRUE(GetBackupSwitch(m_mailbox.c_str(), TRUE));
    for (const char* name : {"messages.bdy", "savemail.$$$"}) {
        SCOPED_TRACE(name);
        const std::string victim = m_dir.path() + "/victim-" + name;
        const std::string before = ReadAll(Path(name));
        std::filesystem::rename(Path(name), victim);
        std::filesystem::create_symlink(victim, Path(name));
        if (std::string(name) == "messages.bdy") {
            CDMFolder store;
            store.SetMailboxDirectory(m_mailbox.c_str());
            ASSERT_EQ(store.Load(FALSE), 1);
            WriteAll(Path("received.txt"), Message("<b@x>", "bob@example.com", "Second"));
            ASSERT_GT(store.FileReceivedMessage(Path("received.txt").c_str()), 0);
            CDMFolderEntry* pInbox = store.FindFolder(CDMFolder::idInbox);
            EXPECT_EQ(BodyOf(pInbox->GetHeaderAt(0)), "Hello\r\n");
            EXPECT_EQ(BodyOf(pInbox->GetHeaderAt(1)), "Second\r\n");
        } else {
            ASSERT_TRUE(GetBackupSwitch(m_mailbox.c_str(), TRUE));
            ASSERT_TRUE(AppendToBackup(m_mailbox.c_str(), Path("received.txt").c_str()));
            EXPECT_EQ(CountBackupMessages(m_mailbox.c_str()), 1);
        }
        EXPECT_EQ(ReadAll(victim), before);
        EXPECT_FALSE(std::filesystem::is_symlink(Path(name)));
        EXPECT_EQ(ReadAll(Path(name)).rfind(before, 0), 0u);
        EXPECT_GT(ReadAll(Path(name)).size(), before.size());
    }
    EXPECT_TRUE(m_responder.Asked().empty());
}

// A body file that ends before the bodies its headers name (cut, lost, or
// something else in its place): every message stays in its folder with the
// text that is left, the index as it was is kept aside, the user is told,
// and mail filed afterwards reads back its own body, not grown into by the
// cut ones.
TEST_F(FolderStore, BodyFileDamageIsToldAndCutBodiesKeepWhatIsLeft)
{
    enum class Damage { cut, missing, folder };
    struct Case {
        const char* name;
        Damage damage;
        std::vector<std::string> left;  // the three bodies afterwards
        size_t nTold;
    };
    const Case cases[] = {
        {"cut inside the second body", Damage::cut, {"first body\r\n", "sec", ""}, 1},
        {"missing", Damage::missing, {"", "", ""}, 1},
        {"a folder in its place", Damage::folder, {"", "", ""}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string box = dir.path() + "/";
        CModalResponder responder;
        {
            CDMFolder store;
            store.SetMailboxDirectory(box.c_str());
            store.SetRootName("joe");
            ASSERT_EQ(store.Load(FALSE), 1);
            int n = 0;
            for (const char* body : {"first body", "second body", "third body"}) {
                WriteAll(box + "in.txt", Message("<" + std::to_string(++n) + "@x>", "ann@example.com", body));
                ASSERT_GT(store.FileReceivedMessage((box + "in.txt").c_str()), 0);
            }
            ASSERT_TRUE(store.Save());
        }
        const std::string index = ReadAll(box + "messages.hdr");
        switch (c.damage) {
        case Damage::cut: std::filesystem::resize_file(box + "messages.bdy", 15); break;
        case Damage::missing: std::filesystem::remove(box + "messages.bdy"); break;
        case Damage::folder:
            std::filesystem::remove(box + "messages.bdy");
            std::filesystem::create_directory(box + "messages.bdy");
            break;
        }
        CDMFolder store;
        store.SetMailboxDirectory(box.c_str());
        ASSERT_EQ(store.Load(FALSE), 1);
        CDMFolderEntry* pInbox = store.FindFolder(CDMFolder::idInbox);
        ASSERT_EQ(pInbox->GetMessageCount(), 3);
        CMsgBody body(store.GetBodyPath());
        const auto read = [&](const CMsgHeader* p) {
            CString out;
            body.ReadBody(p->m_nBodyLength, p->m_nBodyOffset, out);
            return out.str();
        };
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(read(pInbox->GetHeaderAt(i)), c.left[size_t(i)]) << i;
        ASSERT_EQ(responder.Asked().size(), c.nTold);
        const std::string told = responder.Asked().back().text;
        EXPECT_NE(told.find("messages.bdy\" is damaged"), std::string::npos) << told;
        EXPECT_NE(told.find(c.damage == Damage::cut ? " 2 of your messages" : " 3 of your messages"), std::string::npos)
            << told;
        std::vector<std::string> kept;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename().string().rfind("messages.hdr.damaged-", 0) == 0)
                kept.push_back(e.path().string());
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(ReadAll(kept[0]), index);
        EXPECT_NE(told.find(kept[0]), std::string::npos) << told;

        WriteAll(box + "in.txt", Message("<4@x>", "ann@example.com", "fourth body"));
        ASSERT_GT(store.FileReceivedMessage((box + "in.txt").c_str()), 0);
        // Filed again (a reload of the backup), a message that lost its text
        // takes it back; one that kept it is a duplicate as before.
        WriteAll(box + "in.txt", Message("<3@x>", "ann@example.com", "third body"));
        ASSERT_GT(store.FileReceivedMessage((box + "in.txt").c_str()), 0);
        EXPECT_EQ(read(pInbox->GetHeaderAt(3)), "third body\r\n");
        if (c.damage == Damage::cut) {
            WriteAll(box + "in.txt", Message("<1@x>", "ann@example.com", "first body"));
            EXPECT_EQ(store.FileReceivedMessage((box + "in.txt").c_str()), 0);
        }
        ASSERT_EQ(pInbox->GetMessageCount(), 4);
        ASSERT_TRUE(store.Save());
        CDMFolder again;
        again.SetMailboxDirectory(box.c_str());
        ASSERT_EQ(again.Load(FALSE), 1);
        CDMFolderEntry* pLoaded = again.FindFolder(CDMFolder::idInbox);
        ASSERT_EQ(pLoaded->GetMessageCount(), 4);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(read(pLoaded->GetHeaderAt(i)), c.left[size_t(i)]) << i;
        EXPECT_EQ(read(pLoaded->GetHeaderAt(2)), "fourth body\r\n");
        EXPECT_EQ(read(pLoaded->GetHeaderAt(3)), "third body\r\n");
        EXPECT_EQ(responder.Asked().size(), c.nTold);  // mended: nothing more to tell
    }
}

}  // namespace
