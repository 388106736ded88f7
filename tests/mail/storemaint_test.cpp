/*
 * Drives deletion, purging and compression against a real mailbox on disk and checks that no
 * surviving message loses or swaps its body. Messages go in through the fixture's Add and leave
 * through the document, the view or the mail object. After a change, ExpectBodiesIntact or a fresh
 * load of messages.hdr and messages.bdy shows whether headers and bodies still fit together.
 * Dialogs are answered from a queue in m_responder, so answers must be queued before the call that
 * asks. Setting m_nFree, m_nStopAfter or a file size limit forces the slow method, an interruption
 * or a write error.
 */
#include "storefixture.h"

#include "mail/mailtransfers.h"

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>

namespace {

using StoreMaintenance = StoreFixture;

// Gives today's stamp as a std::string, to compare with the x-DeleteDate that a message gets when
// it is moved into Deleted.
std::string TodayStampText()
{
    CString s;
    TodayStamp(s);
    return s.str();
}

// The id at the start makes each body different, so a header pointing at another message's body
// shows up even when the random part is empty. The random part has 0 to 2999 bytes of any value,
// zeros and line breaks included, so nothing may treat a body as text that ends at a zero.
std::string RandomBody(std::mt19937& random, const std::string& id)
{
    std::string body = "Body of " + id + "\r\n";
    const size_t n = random() % 3000;
    for (size_t i = 0; i < n; ++i)
        body += char(random() % 256);
    return body + "end";  // no trailing line break: the whole text is stored
}

// Picks about one in nEvery of the messages, in a random order.
std::vector<CMsgHeader*> Pick(std::mt19937& random, const std::vector<CMsgHeader*>& from, unsigned nEvery)
{
    // The result is a list of its own, so it stays usable while the deletion changes the folder's
    // list that it was picked from. The shuffle makes the deletion cope with a selection that is
    // not in folder order.
    std::vector<CMsgHeader*> picked;
    for (CMsgHeader* pHeader : from)
        if (random() % nEvery == 0)
            picked.push_back(pHeader);
    std::shuffle(picked.begin(), picked.end(), random);
    return picked;
}

TEST_F(StoreMaintenance, RandomDeletionsByEveryPathKeepEveryOtherBodyIntact)
{
    // A fixed seed, so that a failure can be repeated with the same messages and picks.
    std::mt19937 random(20261215);
    CDMFolderEntry* pWork = m_store.AddFolder("Work", 0);
    CDMFolderEntry* pProjects = m_store.AddFolder("Projects", pWork->m_nFolderId);
    CDMFolderEntry* pFriends = m_store.AddFolder("Friends", 0);
    // Folder(4) is Deleted. It gets messages from the start, so its bodies lie scattered among
    // those of the other folders when they are removed.
    const std::vector<CDMFolderEntry*> folders = {Folder(1), Folder(3), pWork, pProjects, pFriends, Folder(4)};
    for (int i = 0; i < 400; ++i) {
        const std::string id = "<" + std::to_string(i) + "@example.com>";
        Add(folders[random() % folders.size()], id, RandomBody(random, id));
    }
    ASSERT_TRUE(m_store.Save());
    ExpectBodiesIntact("made");

    // Out of ordinary folders into Deleted, then marked and compressed away.
    for (CDMFolderEntry* pFolder : {Folder(1), Folder(3), pFriends}) {
        EXPECT_NE(m_doc.DeleteMessages(pFolder, Pick(random, pFolder->GetMessages(), 4), TRUE), 0);
        ExpectBodiesIntact("moved to Deleted");
    }
    // Both the count and the picks are taken before the call: afterwards the headers in gone are
    // freed, and only the size of that list may still be used.
    const size_t nBefore = Folder(4)->GetMessages().size();
    std::vector<CMsgHeader*> gone = Pick(random, Folder(4)->GetMessages(), 3);
    // Deleting out of Deleted is final and asks once, so exactly one Yes is queued. The moves
    // above ask nothing.
    m_responder.Answer(IDYES);
    EXPECT_NE(m_doc.DeleteMessages(Folder(4), gone, TRUE), 0);
    EXPECT_EQ(Folder(4)->GetMessages().size(), nBefore - gone.size());
    ExpectBodiesIntact("marked and compressed");

    // The slow method: no room for a copy of the body file.
    m_pMail->m_nFree = 1;
    gone = Pick(random, Folder(4)->GetMessages(), 3);
    const auto nBytes = std::filesystem::file_size(m_mailbox + "messages.bdy");
    // The lengths must be summed now, since the deletion frees these headers.
    uintmax_t nGone = 0;
    for (CMsgHeader* pHeader : gone)
        nGone += uintmax_t(pHeader->m_nBodyLength);
    // Two questions come: whether to delete for good, then whether to use the slow method for want
    // of space.
    m_responder.Answer(IDYES);
    m_responder.Answer(IDYES);
    EXPECT_NE(m_doc.DeleteMessages(Folder(4), gone, TRUE), 0);
    // The slow method cuts just the deleted bodies out of messages.bdy, so the file shrinks by the
    // sum of their lengths and no more.
    EXPECT_EQ(std::filesystem::file_size(m_mailbox + "messages.bdy"), nBytes - nGone);
    // Back to 0, which lets the later deletions compress the fast way again; they have only one
    // Yes queued each.
    m_pMail->m_nFree = 0;
    ExpectBodiesIntact("slow method");

    // A folder with a sub-folder: their messages go to Deleted, then away.
    const size_t nWork = pWork->GetMessages().size() + pProjects->GetMessages().size();
    // The counts are taken before the folder goes, because pWork and pProjects are not to be used
    // after it.
    const size_t nDeleted = Folder(4)->GetMessages().size();
    m_pMail->DeleteFolder(pWork);
    // Three folders were added to the five the store starts with. Work takes its sub-folder
    // Projects along, so 8 - 2 = 6 remain.
    EXPECT_EQ(m_store.GetFolderCount(), 6);
    EXPECT_EQ(Folder(4)->GetMessages().size(), nDeleted + nWork);
    ASSERT_TRUE(m_store.Save());
    ExpectBodiesIntact("folder deleted");
    m_responder.Answer(IDYES);
    m_doc.DeleteMessages(Folder(4), Pick(random, Folder(4)->GetMessages(), 2), TRUE);
    ExpectBodiesIntact("folder's messages deleted");

    // The purge: old read mail of a user folder to Deleted, old mail of
    // Deleted out of the store.
    WriteUdf("[PurgeFolders]\r\nother=10\r\nDeleted=20\r\n");
    // Ids are kept instead of header pointers, because the purge frees the headers that it takes
    // out of Deleted.
    std::set<std::string> purged, moved;
    for (CMsgHeader* pHeader : Folder(4)->GetMessages()) {
        // On 20261215 a stamp of 20261101 is 44 days old, past the 20 days for Deleted, while
        // 20261201 is 14 days old and stays.
        const bool bOld = random() % 2;
        pHeader->SetField("x-DeleteDate", bOld ? "20261101" : "20261201");
        if (bOld)
            purged.insert(IdOf(pHeader));
    }
    for (CMsgHeader* pHeader : pFriends->GetMessages()) {
        // 25 days old, past the 10 days that Friends takes from "other". That is also past the 20
        // days of Deleted, so a moved message judged there by its old stamp would be lost and the
        // check below would fail.
        pHeader->SetField("x-DeleteDate", "20261120");
        // In a user folder only read mail is purged, so the unread half must stay although it is
        // just as old.
        pHeader->m_bRead = LONG(random() % 2);
        if (pHeader->m_bRead)
            moved.insert(IdOf(pHeader));
    }
    m_pMail->PurgeAllFolders("20261215");
    for (CMsgHeader* pHeader : Folder(4)->GetMessages())
        EXPECT_FALSE(purged.count(IdOf(pHeader))) << IdOf(pHeader);
    for (CMsgHeader* pHeader : pFriends->GetMessages())
        EXPECT_FALSE(moved.count(IdOf(pHeader))) << IdOf(pHeader);
    // Missing from Friends is not enough: each read message must have arrived in Deleted and not
    // been dropped on the way.
    std::set<std::string> inDeleted;
    for (CMsgHeader* pHeader : Folder(4)->GetMessages())
        inDeleted.insert(IdOf(pHeader));
    for (const std::string& id : moved)
        EXPECT_TRUE(inDeleted.count(id)) << id;
    ExpectBodiesIntact("purged");
    // No answer may be left over, or one of the questions expected above was never asked.
    EXPECT_EQ(m_responder.Unanswered(), 0);
}

// Runs PurgeFolder on one new message per case, with the day passed in as an argument so that the
// result does not hang on the clock. A message goes only when its age in days is greater than the
// folder's number, not when it is equal.
TEST_F(StoreMaintenance, PurgeAgeCountsCalendarDaysAcrossMonthAndYearEnds)
{
    struct Case {
        const char* pszFolder;  // "Deleted", "Inbox", "Outbox" or a user folder
        const char* pszStamp;
        const char* pszToday;
        int nRead;
        const char* pszExpect;  // "kept", "removed" (out of Deleted), "moved" (into Deleted)
    };
    // The ages around the limit of 30 are, for example, 31 days from 20270105 to 20270205
    // (removed) and 30 from 20270130 to 20270301 (kept). From 20280130 to 20280301 the leap day
    // makes it 31, so that one is removed. Letters moves at 6 days and keeps at 5. The unread case
    // that is removed shows that in Deleted the read mark does not count.
    const Case cases[] = {
        // The two cases of the purge age of 30 for Deleted.
        {"Deleted", "20270105", "20270205", 1, "removed"},
        {"Deleted", "20270101", "20270130", 1, "kept"},
        // One day after a month end is one day, not 70.
        {"Deleted", "20270131", "20270201", 1, "kept"},
        {"Deleted", "20270131", "20270303", 1, "removed"},
        // A year end.
        {"Deleted", "20261231", "20270101", 1, "kept"},
        {"Deleted", "20261201", "20270101", 1, "removed"},
        // Leap years: 2028 has a 29th of February, 2027 does not.
        {"Deleted", "20280130", "20280301", 0, "removed"},
        {"Deleted", "20270130", "20270301", 0, "kept"},
        // A stamp that is no date keeps its message.
        {"Deleted", "20271340", "20280101", 1, "kept"},
        {"Deleted", "", "20280101", 1, "kept"},
        // A user folder without a key takes "other" (5 days); read mail only.
        {"Letters", "20270101", "20270107", 1, "moved"},
        {"Letters", "20270101", "20270107", 0, "kept"},
        {"Letters", "20270101", "20270106", 1, "kept"},
        // A user folder with a key of its own.
        {"Archive", "20260101", "20270101", 1, "kept"},
        // The Inbox has no key: never purged, although "other" is set.
        {"Inbox", "20200101", "20270101", 1, "kept"},
        {"Outbox", "20200101", "20270101", 1, "kept"},
    };
    // Outbox has a key of 1 day and its case is years old, yet the message is expected to be kept:
    // the key has no effect on that folder.
    WriteUdf("[PurgeFolders]\r\nDeleted=30\r\nother=5\r\nArchive=1000\r\nOutbox=1\r\n");
    CDMFolderEntry* pLetters = m_store.AddFolder("Letters", 0);
    CDMFolderEntry* pArchive = m_store.AddFolder("Archive", 0);
    EXPECT_EQ(m_pMail->GetPurgeDays("Letters"), 5);
    // 0 stands for never purged. Inbox gets it although "other" is set, and the name is matched
    // without regard to case.
    EXPECT_EQ(m_pMail->GetPurgeDays("inbox"), 0);
    EXPECT_EQ(m_pMail->GetPurgeDays("Archive"), 1000);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszFolder) + " " + c.pszStamp + " -> " + c.pszToday);
        CDMFolderEntry* pFolder = std::string(c.pszFolder) == "Letters"   ? pLetters
                                  : std::string(c.pszFolder) == "Archive" ? pArchive
                                  : std::string(c.pszFolder) == "Inbox"   ? Folder(1)
                                  : std::string(c.pszFolder) == "Outbox"  ? Folder(2)
                                                                          : Folder(4);
        // The running number keeps the ids different, since several cases use the same folder and
        // the bodies are checked by id.
        const std::string id = "<case" + std::to_string(n++) + "@x>";
        CMsgHeader* pHeader = Add(pFolder, id, "the body of " + id);
        pHeader->SetField("x-DeleteDate", c.pszStamp);
        pHeader->m_bRead = c.nRead;
        ASSERT_TRUE(m_store.Save());
        m_pMail->PurgeFolder(int(pFolder->m_nFolderId), c.pszToday);
        const std::string expect = c.pszExpect;
        if (expect == "kept") {
            // The new message is the last of its folder. Messages kept by earlier cases pile up in
            // front of it, so the place to compare with is the count minus one and not 0.
            EXPECT_EQ(pFolder->IndexOfMessage(pHeader), pFolder->GetMessageCount() - 1);
        } else if (expect == "moved") {
            EXPECT_EQ(pFolder->IndexOfMessage(pHeader), -1);
            // Moving keeps the same header object and appends it to Deleted, which is why the
            // pointer can still be looked up there.
            EXPECT_EQ(Folder(4)->IndexOfMessage(pHeader), Folder(4)->GetMessageCount() - 1);
            // A moved message is stamped anew with the real date of today, not with the day passed
            // to the purge, so its time in Deleted starts over.
            EXPECT_STREQ(pHeader->GetField("x-DeleteDate"), TodayStampText().c_str());
        } else {
            const auto layout = Layout(m_store);
            // A removed message's header is freed, so it is looked for by its id in the layout and
            // not through pHeader.
            const auto& deleted = layout.at(CDMFolder::idDeleted);
            EXPECT_EQ(std::find(deleted.begin(), deleted.end(), id), deleted.end());
        }
        ExpectBodiesIntact("after the case");
        // Each case starts from an empty Deleted folder.
        for (CMsgHeader* p : Folder(4)->GetMessages())
            p->SetField("MarkDelete", "TRUE");
        m_pMail->CompressBodies(FALSE);
    }
    // Neither purging nor compressing here may put a question to the user.
    EXPECT_TRUE(m_responder.Asked().empty());
}

TEST_F(StoreMaintenance, CompressingWithNothingMarkedRewritesTheBodiesInFolderOrder)
{
    CDMFolderEntry* pMine = m_store.AddFolder("Mine", 0);
    // Bodies stored in an order different from the folders'.
    Add(pMine, "<c@x>", "third body, in Mine");
    Add(Folder(1), "<a@x>", "first body, in the Inbox");
    Add(Folder(3), "<b@x>", "second body, in Sent");
    Add(Folder(1), "<d@x>", "fourth body, in the Inbox");
    ASSERT_TRUE(m_store.Save());
    // Nothing is marked, so the bytes may only change places and the size must stay the same: 19 +
    // 24 + 20 + 25 = 88.
    const auto nSize = std::filesystem::file_size(m_mailbox + "messages.bdy");
    EXPECT_EQ(m_pMail->CompressBodies(FALSE), 0);
    EXPECT_EQ(std::filesystem::file_size(m_mailbox + "messages.bdy"), nSize);
    // Walks the folders in order and adds up the lengths: each body must start where the one
    // before it ends. That gives a at 0, d at 24, b at 49 and c at 69, while c lay at 0 before.
    LONG nExpected = 0;
    for (int f = 0; f < m_store.GetFolderCount(); ++f) {
        for (CMsgHeader* pHeader : m_store.GetFolderAt(f)->GetMessages()) {
            EXPECT_EQ(pHeader->m_nBodyOffset, nExpected) << IdOf(pHeader);
            nExpected += pHeader->m_nBodyLength;
        }
    }
    EXPECT_EQ(ReadAll(m_mailbox + "messages.bdy"),
              "first body, in the Inboxfourth body, in the Inboxsecond body, in Sentthird body, in Mine");
    // Both working files must be gone after a success, since a later load takes leftovers for an
    // interrupted compression.
    EXPECT_FALSE(std::filesystem::exists(m_mailbox + "messages.tmp"));
    EXPECT_FALSE(std::filesystem::exists(m_mailbox + "messages.hnew"));
    ExpectBodiesIntact("compressed");
}

// Sets up a mailbox with marked messages and keeps a copy of both files, so that a compression
// that fails or stops can be compared with the state before it and with what a new load sees.
class StoreCompression : public StoreFixture {
protected:
    // Two messages kept, two marked, in several folders.
    void Fill()
    {
        CDMFolderEntry* pMine = m_store.AddFolder("Mine", 0);
        // The sizes matter to the tests below. Kept bodies are 20,008 bytes and marked ones
        // 30,008, so the file has 100,032 bytes before and 40,016 after. A limit of 25,000 lets
        // the first kept body through and fails in the second.
        Add(Folder(1), "<keep1@x>", std::string(20000, 'a') + "keep one");
        Add(Folder(4), "<gone1@x>", std::string(30000, 'b') + "gone one")->SetField("MarkDelete", "TRUE");
        Add(pMine, "<keep2@x>", std::string(20000, 'c') + "keep two");
        Add(pMine, "<gone2@x>", std::string(30000, 'd') + "gone two")->SetField("MarkDelete", "TRUE");
        ASSERT_TRUE(m_store.Save());
        m_hdr = ReadAll(m_mailbox + "messages.hdr");
        m_bdy = ReadAll(m_mailbox + "messages.bdy");
    }
    // A new store loaded from the disk: which messages it holds, each with
    // the right body.
    std::set<std::string> Reload()
    {
        // A separate store knows nothing of what m_store has in memory, so it shows what a restart
        // of the program would find. Loading also finishes or clears away an interrupted
        // compression, so calling this can change the files.
        CDMFolder loaded;
        loaded.SetMailboxDirectory(m_mailbox.c_str());
        EXPECT_EQ(loaded.Load(FALSE), 1);
        std::set<std::string> ids;
        for (int f = 0; f < loaded.GetFolderCount(); ++f) {
            for (CMsgHeader* pHeader : loaded.GetFolderAt(f)->GetMessages()) {
                ids.insert(IdOf(pHeader));
                EXPECT_EQ(BodyOf(loaded, pHeader), m_bodies.at(IdOf(pHeader))) << IdOf(pHeader);
            }
        }
        return ids;
    }
    // Checks both sides of a failed compression: the files byte for byte, and the folders in
    // memory, where the marked message must still be in Deleted and the offsets must still fit the
    // old body file.
    void ExpectUnchanged()
    {
        EXPECT_EQ(ReadAll(m_mailbox + "messages.hdr"), m_hdr);
        EXPECT_EQ(ReadAll(m_mailbox + "messages.bdy"), m_bdy);
        EXPECT_EQ(Folder(4)->GetMessageCount(), 1);
        EXPECT_EQ(Folder(1)->GetHeaderAt(0)->m_nBodyOffset, 0);
        EXPECT_EQ(Reload(), std::set<std::string>({"<keep1@x>", "<keep2@x>", "<gone1@x>", "<gone2@x>"}));
        ExpectBodiesIntact("after the failure");
    }
    // Both files as Fill saved them, for ExpectUnchanged.
    std::string m_hdr, m_bdy;
};

TEST_F(StoreCompression, StoppedAfterEachStepEveryReloadHasTheRightBodies)
{
    const std::set<std::string> all = {"<keep1@x>", "<keep2@x>", "<gone1@x>", "<gone2@x>"};
    const std::set<std::string> kept = {"<keep1@x>", "<keep2@x>"};
    for (int nStep = 1; nStep <= 4; ++nStep) {
        SCOPED_TRACE("stopped after step " + std::to_string(nStep));
        // Each step gets a directory of its own, so that leftovers of one interruption cannot help
        // or spoil the next.
        TempDir dir;
        m_mailbox = dir.path() + "/";
        m_store.SetMailboxDirectory(m_mailbox.c_str());
        // Loading from the new directory empties the store of the previous step's messages; Fill
        // then starts from the same state each time.
        m_store.Load(TRUE);
        Fill();
        // Breaks the compression off after this step, leaving the files as a crash at that point
        // would.
        m_pMail->m_nStopAfter = nStep;
        m_pMail->CompressBodies(FALSE);
        // Step 1 only wrote new bodies aside; from step 2 the compression
        // was decided and the next load completes it.
        EXPECT_EQ(Reload(), nStep == 1 ? all : kept);
        // The load above must have cleared the working files away, whether it dropped the
        // compression or completed it.
        EXPECT_FALSE(std::filesystem::exists(m_mailbox + "messages.tmp"));
        EXPECT_FALSE(std::filesystem::exists(m_mailbox + "messages.hnew"));
        // A second load must give the same messages, which shows that the first one left the files
        // in a finished state.
        EXPECT_EQ(Reload(), nStep == 1 ? all : kept);
    }
    EXPECT_TRUE(m_responder.Asked().empty());
}

TEST_F(StoreCompression, AFailedWriteLeavesBothFilesAsTheyWere)
{
    Fill();
    // The new body file cannot grow beyond 25,000 bytes.
    struct rlimit old;
    // The limit and the signal handling belong to the whole process, so the old values are
    // remembered here and put back right after the call.
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // A write past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write fail with an error that the compression can handle.
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so that the old value can be set again
    // without special rights.
    small.rlim_cur = 25000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    m_pMail->CompressBodies(FALSE);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    ASSERT_EQ(m_responder.Asked().size(), 1u);
    EXPECT_EQ(m_responder.Asked()[0].text, "Error in writing to temporary file. You might be out of disk space!");
    EXPECT_EQ(m_responder.Asked()[0].caption, "Velnaro");
    EXPECT_FALSE(std::filesystem::exists(m_mailbox + "messages.tmp"));
    ExpectUnchanged();

    // The new header file cannot be put down: the bodies are not replaced.
    std::filesystem::create_directories(m_mailbox + "messages.hnew/blocked");
    // A directory that is not empty now has the name of the new header file, so no file can be
    // created under it. The new bodies are already written by then and must not replace the old
    // ones without matching headers.
    m_pMail->CompressBodies(FALSE);
    ASSERT_EQ(m_responder.Asked().size(), 2u);
    EXPECT_EQ(m_responder.Asked()[1].text, m_responder.Asked()[0].text);
    // Removed before the check, because Reload loads from this directory, and before the last
    // compression, which needs the name.
    std::filesystem::remove_all(m_mailbox + "messages.hnew");
    ExpectUnchanged();

    // And then it works.
    m_pMail->CompressBodies(FALSE);
    EXPECT_EQ(Reload(), std::set<std::string>({"<keep1@x>", "<keep2@x>"}));
    EXPECT_EQ(std::filesystem::file_size(m_mailbox + "messages.bdy"), 2u * 20008u);
}

TEST_F(StoreCompression, ShortOfDiskSpaceTellsTheMegabytesAndChangesNothing)
{
    Fill();
    m_pMail->m_nFree = 1000;  // the body file is 100,032 bytes
    // With TRUE the shortage is only reported to the caller, as 1, and no box appears.
    EXPECT_EQ(m_pMail->CompressBodies(TRUE), 1);
    EXPECT_TRUE(m_responder.Asked().empty());
    // With FALSE the user is told and the result is 0, the same as after a compression that
    // worked, so the result alone does not tell them apart. The missing space is under a megabyte
    // and is told as 1.
    EXPECT_EQ(m_pMail->CompressBodies(FALSE), 0);
    ASSERT_EQ(m_responder.Asked().size(), 1u);
    EXPECT_EQ(m_responder.Asked()[0].text,
              "You are short 1 megabytes of disk space to complete the deletion of these messages. Please clear off "
              "enough disk space so you may delete the messages.");
    ExpectUnchanged();
}

TEST_F(StoreMaintenance, SlowMethodRemovesThreeBodiesAndShiftsTheRest)
{
    CDMFolderEntry* pMine = m_store.AddFolder("Mine", 0);
    std::vector<CMsgHeader*> inDeleted;
    for (int i = 0; i < 8; ++i) {
        const std::string id = "<m" + std::to_string(i) + "@x>";
        // Odd numbers go to Deleted and even ones to Mine, so the two folders' bodies alternate in
        // the file. Each body is 14 bytes long, 112 together.
        CMsgHeader* pHeader = Add(i % 2 ? Folder(4) : pMine, id, "body number " + std::to_string(i) + "!");
        if (i % 2)
            inDeleted.push_back(pHeader);
    }
    ASSERT_TRUE(m_store.Save());
    const auto nSize = std::filesystem::file_size(m_mailbox + "messages.bdy");
    // Each deletion moves the bodies behind it down by 14, and the next one must use the new
    // offsets. The body of m3 starts at 42 but lies at 28 once m1 is gone, and that of m7 goes
    // from 98 to 56 in the end.
    for (int i = 0; i < 3; ++i)
        m_view.DeleteMessage(Folder(4), inDeleted[size_t(i)]);
    EXPECT_EQ(std::filesystem::file_size(m_mailbox + "messages.bdy"), nSize - 3 * 14);
    EXPECT_EQ(Folder(4)->GetMessageCount(), 1);
    EXPECT_EQ(pMine->GetMessageCount(), 4);
    ASSERT_TRUE(m_store.Save());
    ExpectBodiesIntact("three deleted slowly");

    // Elsewhere the slow method only moves the message into Deleted.
    CMsgHeader* pFirst = pMine->GetHeaderAt(0);
    // The message joins the one left in Deleted, at index 1. Its body stays where it is, so the
    // file keeps its size.
    m_view.DeleteMessage(pMine, pFirst);
    EXPECT_EQ(Folder(4)->IndexOfMessage(pFirst), 1);
    EXPECT_EQ(std::filesystem::file_size(m_mailbox + "messages.bdy"), nSize - 3 * 14);
}

TEST_F(StoreMaintenance, DeletingFromTheListAnswersWhatIsLeftToShow)
{
    for (int i = 0; i < 4; ++i)
        Add(Folder(1), "<i" + std::to_string(i) + "@x>", "inbox body " + std::to_string(i));
    // A copy of the list, so that the numbers below go on naming the same messages while the
    // folder shrinks. The pointers stay good until a message is deleted out of Deleted.
    std::vector<CMsgHeader*> inbox = Folder(1)->GetMessages();
    CMsgHeader* pNext = nullptr;

    // Out of the Inbox nothing is asked; the row after the first deleted one
    // comes next and, for a reading window, is shown read.
    EXPECT_EQ(m_doc.DeleteMessages(Folder(1), {inbox[2], inbox[1]}, FALSE, &pNext), CMailDoc::deleteNextShown);
    // With rows 1 and 2 gone, rows 0 and 3 are left, and 3 is the one that followed them.
    EXPECT_EQ(pNext, inbox[3]);
    EXPECT_EQ(inbox[3]->m_bRead, 1);
    ASSERT_EQ(m_window.shown.size(), 1u);
    EXPECT_EQ(m_window.shown[0], inbox[3]);
    // The selection named 2 before 1, yet the messages arrive in the order they had in the folder.
    EXPECT_EQ(Folder(4)->GetMessages(), std::vector<CMsgHeader*>({inbox[1], inbox[2]}));
    EXPECT_NE(Folder(4)->GetHeaderAt(0)->GetField("x-DeleteDate"), nullptr);
    // One notice for the whole deletion, not one for each message.
    EXPECT_EQ(m_window.foldersChanged, 1);
    EXPECT_EQ(m_window.refreshed, 1);

    // The last row: the new last row comes next; stay selects without showing.
    EXPECT_EQ(m_doc.DeleteMessages(Folder(1), {inbox[3]}, TRUE, &pNext), CMailDoc::deleteNextShown);
    EXPECT_EQ(pNext, inbox[0]);
    // TRUE means stay: the next row is given back but neither marked read nor shown, so the count
    // of shown messages remains 1.
    EXPECT_EQ(inbox[0]->m_bRead, 0);
    EXPECT_EQ(m_window.shown.size(), 1u);
    EXPECT_EQ(m_doc.DeleteMessages(Folder(1), {inbox[0]}, FALSE, &pNext), CMailDoc::deleteNothingLeft);
    EXPECT_EQ(pNext, nullptr);
    EXPECT_TRUE(m_responder.Asked().empty());

    // In Deleted the user is asked; No deletes nothing.
    m_responder.Answer(IDNO);
    EXPECT_EQ(m_doc.DeleteMessages(Folder(4), {inbox[1]}, FALSE, &pNext), CMailDoc::deleteRefused);
    EXPECT_EQ(Folder(4)->GetMessageCount(), 4);
    ASSERT_EQ(m_responder.Asked().size(), 1u);
    EXPECT_EQ(m_responder.Asked()[0].text,
              "Deleting the selected mail will permanently remove it from Velnaro. Is this what you want to do?");
    // The mask 0xF0 picks the icon bits out of the message box type.
    EXPECT_EQ(m_responder.Asked()[0].type & 0xF0u, unsigned(MB_ICONQUESTION));

    // Short of room: refusing the slow method tells how to go on.
    m_pMail->m_nFree = 1;
    // Yes to deleting for good, then No to the slow method. Three boxes follow the one asked
    // before, which makes 4; the last only informs and takes no answer from the queue.
    m_responder.Answer(IDYES);
    m_responder.Answer(IDNO);
    EXPECT_EQ(m_doc.DeleteMessages(Folder(4), {inbox[1]}, FALSE, &pNext), CMailDoc::deleteRefused);
    ASSERT_EQ(m_responder.Asked().size(), 4u);
    EXPECT_EQ(m_responder.Asked()[2].text,
              "You need 1 megabytes more of disk space to perform fast deleting. Do you want to continue deleting "
              "using the slower method? (it could take a long time)");
    EXPECT_EQ(m_responder.Asked()[3].text, "You may clear off enough disk space and try to delete again. ");
    EXPECT_EQ(Folder(4)->GetMessageCount(), 4);
    m_pMail->m_nFree = 0;

    // Yes: the whole of Deleted goes, and nothing is left to show.
    m_responder.Answer(IDYES);
    EXPECT_EQ(m_doc.DeleteMessages(Folder(4), Folder(4)->GetMessages(), FALSE, &pNext), CMailDoc::deleteNothingLeft);
    // No message is left in any folder, so the body file must shrink to nothing.
    EXPECT_EQ(std::filesystem::file_size(m_mailbox + "messages.bdy"), 0u);
    ExpectBodiesIntact("all deleted");
}

// Records the headers it hears of; each must still be readable then.
class CRecordingHolder : public IMsgHeaderHolder {
public:
    void OnHeaderFreed(CMsgHeader* pHeader) override
    {
        freed.push_back(pHeader);
        // Reads a field during the call, which only works if the store tells its holders before it
        // frees the header.
        ids.push_back(pHeader->GetField("Message-Id"));
    }
    // These pointers are dead once the call has returned and must not be followed; the test
    // compares the ids.
    std::vector<CMsgHeader*> freed;
    std::vector<std::string> ids;
};

// Covers both ways a header is freed, compression and the slow deletion, and checks that each
// tells the holder once and in that order.
TEST_F(StoreMaintenance, HoldersHearOfEveryHeaderBeforeItIsFreed)
{
    CRecordingHolder holder;
    m_store.AddHolder(&holder);
    CDMFolderEntry* pMine = m_store.AddFolder("Mine", 0);
    Add(Folder(4), "<compressed@x>", "compressed away")->SetField("MarkDelete", "TRUE");
    CMsgHeader* pSlow = Add(Folder(4), "<slow@x>", "deleted slowly");
    Add(pMine, "<kept@x>", "kept in Mine");
    m_pMail->CompressBodies(FALSE);
    m_view.DeleteMessage(Folder(4), pSlow);
    EXPECT_EQ(holder.ids, std::vector<std::string>({"<compressed@x>", "<slow@x>"}));
    // Deleting a folder moves its messages: nothing is freed.
    m_pMail->DeleteFolder(pMine);
    EXPECT_EQ(holder.ids.size(), 2u);
    // The holder is a local object, so it has to leave the store's list before it goes out of
    // scope.
    m_store.RemoveHolder(&holder);
}

// Stands in for the user interface that CMailTransfers needs. It shows nothing and answers No to
// every question.
class CQuietTransferView : public IMailTransferView {
public:
    void SetStatusText(const CString&) override {}
    void ShowMessage(const CString&, UINT) override {}
    BOOL AskYesNo(const CString&) override { return FALSE; }
    void SetWaitCursor(BOOL) override {}
    void Beep(UINT) override {}
    void RepaintMessageList() override {}
    void NotifyFoldersChanged() override {}
};

TEST_F(StoreMaintenance, AQueuedOutboxMessageFreedByTheStoreLeavesTheSendQueue)
{
    CQuietTransferView view;
    CMailTransfers transfers(m_store, view, CMailTransferSettings());
    CMsgHeader* pQueued = Add(Folder(2), "<queued@x>", "waiting to be sent");
    transfers.QueueMessage(pQueued);
    ASSERT_EQ(transfers.GetQueueLength(), 1);
    // Moved to Deleted and deleted there for good.
    m_doc.DeleteMessages(Folder(2), {pQueued}, TRUE);
    // The move to Deleted keeps the header alive, so the message stays queued. Only the final
    // deletion frees it, and then the queue has to let go of the pointer.
    EXPECT_EQ(transfers.GetQueueLength(), 1);
    m_responder.Answer(IDYES);
    m_doc.DeleteMessages(Folder(4), {pQueued}, TRUE);
    EXPECT_EQ(transfers.GetQueueLength(), 0);
}

}  // namespace
