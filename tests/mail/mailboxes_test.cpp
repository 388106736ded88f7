/*
 * Checks how CMailboxData keeps its list of addresses, mail directories and use counts in
 * maildirs.dat, and how that list stays in step with the numbered directories under the mail root.
 * The tests write files byte by byte or through CDMFolder, call the list, then look at the disk
 * again, often through a second CMailboxData so that nothing comes from memory. A shared fixture
 * supplies a temporary directory tree, a current user and a responder that answers questions and
 * records them. The last tests go beyond the list to settings read from udf.ini, scratch files and
 * the preferences dialog.
 */
#include "core/appservices.h"
#include "core/prefsheet.h"
#include "core/userprefs.h"
#include "mail/mailwiring.h"
#include "platform/ui/dialog.h"
#include "resources/controls.h"
#include "resources/resources.h"
#include "mail/folderstore.h"
#include "mail/mailboxes.h"
#include "platform/tempdir.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "mail/msgheader.h"
#include "support/bytes.h"
#include "support/keptaside.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace {

using testbytes::Bytes;

class MailboxesFile : public testing::Test {
protected:
    void SetUp() override
    {
        // Three separate places are needed: mail for the list and the stores, base for an older
        // list, user for udf.ini and scratch files. A file that ends up in the wrong one then
        // shows.
        std::filesystem::create_directory(m_dir / "mail");
        std::filesystem::create_directory(m_dir / "base");
        std::filesystem::create_directory(m_dir / "user");
        m_root = m_dir / "mail/";
        m_boxes.SetDirectories(m_root.c_str(), (m_dir / "base/").c_str());
        m_user.m_strDirectory = (m_dir / "user/").c_str();
        RegisterUserServices(&m_user);
    }
    // The registered pointer leads to a member of the fixture, so it has to be withdrawn before
    // the fixture is destroyed.
    void TearDown() override { RegisterUserServices(nullptr); }

    // A list of two records in the layout of an MFC archive, used both as input for Load and as
    // the exact bytes expected from Save.
    static std::string Golden()
    {
        Bytes b;
        // The magic number comes first and the record count last: 2 here, 0 in a list without
        // records.
        b.i32(0xBABE).i32(1).u16(2);
        // 0xFFFF announces a class not met before in the archive, followed by its schema number,
        // the length of its name (12 letters) and the name itself.
        b.u16(0xFFFF).u16(1).u16(12).raw("CMailboxInfo");
        b.str("joe@example.com").str("M1").i32(2);
        // A later object of the same class carries no name: 0x8001 is the class flag 0x8000 plus
        // index 1, the place the class took in the archive.
        b.u16(0x8001).str("ann@example.com").str("M3").i32(1);
        return b.data();
    }

    // Declared first and therefore destroyed last, so the directory outlives the members that work
    // in it.
    TempDir m_dir;
    std::string m_root;
    CMailboxData m_boxes;
    CModalResponder m_responder;
    class CTestUser : public IUserServices {
    public:
        CString GetCurrentUserDirectory() override { return m_strDirectory; }
        CString GetCurrentUserName() override { return m_strName; }
        CString m_strDirectory;
        // Empty until a test sets it, so by default no store can be matched by the user's name.
        CString m_strName;
    } m_user;
};

TEST_F(MailboxesFile, GoldenFileLoadsAndSavesByteIdentical)
{
    WriteAll(m_root + "maildirs.dat", Golden());
    ASSERT_TRUE(m_boxes.Load());
    ASSERT_EQ(m_boxes.GetCount(), 2);
    EXPECT_EQ(m_boxes.GetAt(0)->m_strDirectory, CString("M1"));
    EXPECT_EQ(m_boxes.GetAt(0)->m_nUseCount, 2);
    // Without this a Save that wrote nothing would still pass, because the comparison would read
    // the file the test itself put there.
    std::filesystem::remove(m_root + "maildirs.dat");
    ASSERT_TRUE(m_boxes.Save());
    EXPECT_EQ(ReadAll(m_root + "maildirs.dat"), Golden());
    EXPECT_TRUE(m_responder.Asked().empty());
}

TEST_F(MailboxesFile, OlderPlaceAndUnusableLists)
{
    // Only in the base directory: read from there, written to the mail root.
    WriteAll(m_dir / "base/maildirs.dat", Golden());
    EXPECT_TRUE(m_boxes.Load());
    EXPECT_EQ(m_boxes.GetCount(), 2);

    // Three ways for a list to give no mailbox. The 30 bytes of the last case cover the 10 bytes
    // of header and the 18 of class tag and name, so the cut falls inside the first record's
    // address.
    const std::vector<std::pair<const char*, std::string>> unusable = {
        {"no records", Bytes().i32(0xBABE).i32(1).u16(0).data()},
        {"wrong magic", Bytes().i32(0xBABF).i32(1).u16(0).data()},
        {"cut short", Golden().substr(0, 30)},
    };
    for (const auto& [name, bytes] : unusable) {
        SCOPED_TRACE(name);
        TempDir dir;
        std::filesystem::create_directory(dir / "mail");
        CMailboxData boxes;
        // No base directory is made under this new root, so Load finds no older list to fall back
        // on.
        boxes.SetDirectories((dir / "mail/").c_str(), (dir / "base/").c_str());
        WriteAll(dir / "mail/maildirs.dat", bytes);
        // FALSE means that no mailbox was loaded, not that nothing was done: the file has been
        // rewritten by the time Load returns.
        EXPECT_FALSE(boxes.Load());
        EXPECT_EQ(boxes.GetCount(), 0);
        // Written again, empty; a damaged one kept aside first.
        EXPECT_EQ(ReadAll(dir / "mail/maildirs.dat"), Bytes().i32(0xBABE).i32(1).u16(0).data());
        // A list that is valid but empty holds nothing worth keeping, so only the two damaged
        // cases may leave a copy, and that copy must have the original bytes.
        const std::vector<std::string> kept = KeptAside(dir / "mail/maildirs.dat");
        if (std::string(name) == "no records") {
            EXPECT_TRUE(kept.empty());
        } else {
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(ReadAll(kept[0]), bytes);
        }
    }
}

// Every change of the list is on disk at once, not only at exit: a run
// that ends without its exit (a crash, a kill) loses no mailbox.
TEST_F(MailboxesFile, EveryChangeIsSavedAtOnce)
{
    // Reads the list through a new object, so a change that is only in the memory of m_boxes does
    // not show up here.
    const auto onDisk = [&] {
        CMailboxData boxes;
        boxes.SetDirectories(m_root.c_str(), (m_dir / "base/").c_str());
        // The result is ignored on purpose: Load also returns FALSE for a list without records.
        boxes.Load();
        std::vector<std::pair<std::string, LONG>> list;
        for (int i = 0; i < boxes.GetCount(); ++i)
            list.emplace_back(boxes.GetAt(i)->m_strName.str() + " " + boxes.GetAt(i)->m_strDirectory.str(),
                              boxes.GetAt(i)->m_nUseCount);
        return list;
    };
    CString path;
    // An unknown address is added by the question itself, with the first free directory and a use
    // count of 1.
    ASSERT_TRUE(m_boxes.GetUserMailDirectory("joe@example.com", path));
    EXPECT_EQ(onDisk(), (std::vector<std::pair<std::string, LONG>>{{"joe@example.com M1", 1}}));
    // The different case still finds joe's entry and raises its count from 1 to 2, while ann is
    // new and gets M2.
    m_boxes.FindOrAddMailbox("JOE@example.com");
    m_boxes.FindOrAddMailbox("ann@example.com");
    EXPECT_EQ(onDisk(),
              (std::vector<std::pair<std::string, LONG>>{{"joe@example.com M1", 2}, {"ann@example.com M2", 1}}));
    // One answer is enough. Releasing ann takes her count from 1 to 0, which asks, and No removes
    // the entry; joe only goes from 2 to 1, which does not ask.
    m_responder.Answer(IDNO);
    m_boxes.ReleaseMailbox("ann@example.com");
    m_boxes.ReleaseMailbox("joe@example.com");
    EXPECT_EQ(onDisk(), (std::vector<std::pair<std::string, LONG>>{{"joe@example.com M1", 1}}));
}

// A store that can be read: its top folder named as given, and messages
// to, from or past the given addresses in the Inbox.
void WriteStore(const std::string& dir, const char* pszRoot,
                const std::vector<std::pair<const char*, const char*>>& mail)
{
    std::filesystem::create_directories(dir);
    CDMFolder store;
    store.SetMailboxDirectory((dir + "/").c_str());
    store.SetRootName(pszRoot);
    // The Inbox looked up below exists only once the default folders have been built.
    store.BuildDefaultFolders();
    for (const auto& [pszField, pszAddress] : mail) {
        auto* p = new CMsgHeader;
        p->AddField(pszField, pszAddress);
        store.FindFolder(CDMFolder::idInbox)->AddMessage(p);
    }
    // A failed ASSERT leaves only this helper, not the test that called it, which goes on without
    // a usable store.
    ASSERT_TRUE(store.Save());
}

// With the list lost (or kept aside as damaged) the mail directories under
// the mail root are found again by what they hold, rather than a new empty
// one made for an address that has mail.
TEST_F(MailboxesFile, ALostListFindsEachAddresssMailAgain)
{
    // Bob's address is in this store too, but only as a sender. In M2 he is the recipient twice,
    // so M2 has to win for him and M1 stays for ann.
    WriteStore(m_root + "M1", "Pat", {{"To", "Ann <ann@example.com>"}, {"From", "bob@example.com"}});
    WriteStore(m_root + "M2", "Bob", {{"To", "bob@example.com"}, {"To", "Bob <BOB@example.com>"}});
    WriteStore(m_root + "M4", "Pat", {{"To", "list@example.org"}});  // only its top folder tells
    std::filesystem::create_directory(m_root + "M5");                // no store: nobody's
    WriteAll(m_root + "maildirs.dat", "damaged");
    EXPECT_FALSE(m_boxes.Load());
    EXPECT_EQ(KeptAside(m_root + "maildirs.dat").size(), 1u);

    CString path;
    ASSERT_TRUE(m_boxes.GetUserMailDirectory("bob@example.com", path));
    EXPECT_EQ(path.str(), m_root + "M2/");
    ASSERT_TRUE(m_boxes.GetUserMailDirectory("ann@example.com", path));
    EXPECT_EQ(path.str(), m_root + "M1/");
    // An address no store mentions gets a new directory, not the user's.
    ASSERT_TRUE(m_boxes.GetUserMailDirectory("carol@example.com", path));
    // M3 is the lowest number without a directory. The user's name is still empty here, so M4,
    // which only its top folder's name could identify, is not handed to carol.
    EXPECT_EQ(path.str(), m_root + "M3/");
    // Now the name matches the top folder of both M1 and M4, but M1 already belongs to ann, which
    // leaves M4 for pat.
    m_user.m_strName = "Pat";
    ASSERT_TRUE(m_boxes.GetUserMailDirectory("pat@example.com", path));
    EXPECT_EQ(path.str(), m_root + "M4/");
    // M1 to M4 are all in the list by now and M5 has no store, so nothing is left to find and the
    // answer is an empty string.
    EXPECT_EQ(m_boxes.FindOrphanedMailbox("dave@example.com"), CString());
}

// Another mailbox's store is only looked at: one that does not read (cut
// short, or not a store at all) scores nothing and stays where it is, as it
// is, while the mailboxes after it are still looked at.
TEST_F(MailboxesFile, AStoreThatDoesNotReadIsLeftWhereItIs)
{
    // The only readable store has the highest number, so the search must get past both broken ones
    // to reach it.
    WriteStore(m_root + "M3", "Bob", {{"To", "bob@example.com"}});
    const std::string whole = ReadAll(m_root + "M3/messages.hdr");
    std::filesystem::create_directory(m_root + "M1");
    WriteAll(m_root + "M1/messages.hdr", whole.substr(0, whole.size() / 2));
    std::filesystem::create_directory(m_root + "M2");
    WriteAll(m_root + "M2/messages.hdr", "bob@example.com is not a store");
    // There is no maildirs.dat at all here, so bob's directory can only be found by looking into
    // the stores.
    EXPECT_FALSE(m_boxes.Load());

    CString path;
    ASSERT_TRUE(m_boxes.GetUserMailDirectory("bob@example.com", path));
    EXPECT_EQ(path.str(), m_root + "M3/");
    EXPECT_EQ(ReadAll(m_root + "M1/messages.hdr"), whole.substr(0, whole.size() / 2));
    EXPECT_EQ(ReadAll(m_root + "M2/messages.hdr"), "bob@example.com is not a store");
    // A damaged list is kept aside when it is loaded; another mailbox's store must not be renamed
    // or copied merely because it was looked at.
    EXPECT_TRUE(KeptAside(m_root + "M1/messages.hdr").empty());
    EXPECT_TRUE(KeptAside(m_root + "M2/messages.hdr").empty());
    EXPECT_TRUE(m_responder.Asked().empty());
}

// Bad records are dropped one by one and do not make the whole list unusable. Of the five, two
// remain: user1, cut down from its old full path, and M7, taken as it is. The lower-case path, the
// one that climbs with .. and the absolute one leave no entry.
TEST_F(MailboxesFile, DirectoriesFromTheFileAreCheckedAndOldOnesCut)
{
    Bytes b;
    b.i32(0xBABE).i32(1).u16(5);
    b.u16(0xFFFF).u16(1).u16(12).raw("CMailboxInfo").str("a@x").str("C:\\VELNARO\\MAIL\\user1").i32(1);
    b.u16(0x8001).str("b@x").str("c:\\velnaro\\mail\\u2").i32(1);
    b.u16(0x8001).str("c@x").str("../../etc").i32(1);
    b.u16(0x8001).str("d@x").str("M7").i32(1);
    b.u16(0x8001).str("e@x").str("/etc").i32(1);
    WriteAll(m_root + "maildirs.dat", b.data());
    ASSERT_TRUE(m_boxes.Load());
    ASSERT_EQ(m_boxes.GetCount(), 2);
    EXPECT_EQ(m_boxes.GetAt(0)->m_strDirectory, CString("user1"));
    EXPECT_EQ(m_boxes.GetAt(1)->m_strDirectory, CString("M7"));
}

TEST_F(MailboxesFile, NewDirectoryNames)
{
    CString name;
    ASSERT_TRUE(m_boxes.NewMailboxDirectoryName(name));
    EXPECT_EQ(name, CString("M1"));
    for (const char* d : {"M1", "M2", "M4"})
        std::filesystem::create_directory(m_root + d);
    // Only directories count as taken. With M1, M2 and M4 present the gap at 3 is used, although a
    // plain file has that name.
    WriteAll(m_root + "M3", "a file is no mailbox directory");
    m_boxes.NewMailboxDirectoryName(name);
    EXPECT_EQ(name, CString("M3"));
    std::filesystem::remove(m_root + "M4");
    // A directory whose name merely begins with M3 does not occupy number 3. Asking for a name
    // reserves nothing either, so the same one comes back.
    std::filesystem::create_directory(m_root + "M3x");
    m_boxes.NewMailboxDirectoryName(name);
    EXPECT_EQ(name, CString("M3"));
}

TEST_F(MailboxesFile, FindOrAddIgnoresCaseAndMakesTheDirectory)
{
    EXPECT_GE(m_boxes.FindOrAddMailbox("joe@example.com"), 0);
    ASSERT_EQ(m_boxes.GetCount(), 1);
    EXPECT_TRUE(std::filesystem::is_directory(m_root + "M1"));
    // The 2 is the raised use count, not a position, since the list still has one entry.
    EXPECT_EQ(m_boxes.FindOrAddMailbox("JOE@Example.COM"), 2);
    EXPECT_EQ(m_boxes.GetCount(), 1);
    EXPECT_TRUE(m_boxes.HasMailbox("Joe@example.com"));

    CString path;
    // An entry whose directory has vanished stays valid: the look-up makes the directory again
    // before handing out its path.
    std::filesystem::remove(m_root + "M1");
    ASSERT_TRUE(m_boxes.GetMailboxDirectory("joe@EXAMPLE.com", path));
    EXPECT_EQ(path.str(), m_root + "M1/");
    EXPECT_TRUE(std::filesystem::is_directory(m_root + "M1"));
    // Unlike GetUserMailDirectory, this look-up does not add an unknown address. It also clears
    // path, which still held M1 from the call before.
    EXPECT_FALSE(m_boxes.GetMailboxDirectory("nobody@example.com", path));
    EXPECT_TRUE(path.IsEmpty());
    ASSERT_TRUE(m_boxes.GetUserMailDirectory("new@example.com", path));
    EXPECT_EQ(path.str(), m_root + "M2/");
    // The directory manager's look-up adds a mailbox as it asks.
    ASSERT_TRUE(m_boxes.GetLookup()->GetMailboxDirectory("third@example.com", path));
    EXPECT_EQ(path.str(), m_root + "M3/");
    EXPECT_FALSE(m_boxes.GetLookup()->GetMailboxDirectory("", path));
}

TEST_F(MailboxesFile, ReleaseAsksAndDeletesOnlyTheStoreUnderTheMailRoot)
{
    m_boxes.FindOrAddMailbox("joe@example.com");
    // The second call brings the use count to 2, so that the first release below can pass without
    // a question.
    m_boxes.FindOrAddMailbox("joe@example.com");
    for (const char* f : {"messages.hdr", "messages.bdy", "savemail.$$$"})
        WriteAll(m_root + "M1/" + f, "x");
    // The same name under the base directory is not the mailbox.
    std::filesystem::create_directory(m_dir / "base/M1");
    // Directories are stored as relative names such as M1, so a deletion resolved against the
    // wrong root would hit this file.
    WriteAll(m_dir / "base/M1/keep.txt", "x");

    EXPECT_EQ(m_boxes.ReleaseMailbox("JOE@example.com"), 1);
    EXPECT_TRUE(m_responder.Asked().empty());
    m_responder.Answer(IDYES);
    // The last use ends here, from 1 to 0, and Yes keeps both the store and the entry, now with a
    // count of 0.
    EXPECT_EQ(m_boxes.ReleaseMailbox("joe@example.com"), 0);
    ASSERT_EQ(m_responder.Asked().size(), 1u);
    EXPECT_EQ(m_responder.Asked()[0].text, "No users are using the E - mail address of joe@example.com.  Do you want "
                                           "to save existing mail for this user?");
    EXPECT_TRUE(std::filesystem::exists(m_root + "M1/messages.hdr"));

    // A file the mail code did not make keeps the directory and the entry.
    WriteAll(m_root + "M1/notes.txt", "mine");
    m_responder.Answer(IDNO);
    // The count is already 0 and stays there instead of going negative, and the question is put
    // again. No deletes the store files, but the foreign file stops the directory and the entry
    // from going.
    EXPECT_EQ(m_boxes.ReleaseMailbox("joe@example.com"), 0);
    EXPECT_FALSE(std::filesystem::exists(m_root + "M1/messages.hdr"));
    EXPECT_TRUE(std::filesystem::exists(m_root + "M1/notes.txt"));
    EXPECT_EQ(m_boxes.GetCount(), 1);

    std::filesystem::remove(m_root + "M1/notes.txt");
    // With the foreign file gone, deletion by position can finish and takes the directory and the
    // entry together.
    EXPECT_TRUE(m_boxes.DeleteMailbox(0));
    EXPECT_FALSE(std::filesystem::exists(m_root + "M1"));
    EXPECT_EQ(m_boxes.GetCount(), 0);
    EXPECT_TRUE(std::filesystem::exists(m_dir / "base/M1/keep.txt"));
    // An address without an entry gives -1, which tells it apart from one whose count has reached
    // 0.
    EXPECT_EQ(m_boxes.ReleaseMailbox("joe@example.com"), -1);
}

TEST_F(MailboxesFile, SharedFolderStore)
{
    CDMFolder* pStore = m_boxes.GetFolders();
    ASSERT_NE(pStore, nullptr);
    // The second call returns the same store and counts as a second use, so two releases are
    // needed to reach 0. A further release stays at 0.
    EXPECT_EQ(m_boxes.GetFolders(), pStore);
    EXPECT_EQ(m_boxes.ReleaseFolders(), 1);
    EXPECT_EQ(m_boxes.ReleaseFolders(), 0);
    EXPECT_EQ(m_boxes.ReleaseFolders(), 0);
}

TEST_F(MailboxesFile, UdfKeys)
{
    // udf.ini does not exist yet, so these calls show that the given defaults are returned.
    EXPECT_EQ(ReadUdfInt(TRUE, "mail", "UseQuotedName", 0), 0);
    CString text;
    ReadUdfString(TRUE, "mail", "QuotedChar", ">", text);
    EXPECT_EQ(text, CString(">"));
    EXPECT_FALSE(IsServerMailRemovalUnlocked());
    WriteAll(m_dir / "user/udf.ini",
             "[MAIL]\r\nquotedchar=0\r\nDeleteServerMail=408391\r\n[PurgeFolders]\r\nother=30\r\n");
    // Section and key are matched without regard to case, and the new value is seen although the
    // same key was read before the file existed.
    ReadUdfString(TRUE, "mail", "QuotedChar", ">", text);
    EXPECT_EQ(text, CString("0"));
    EXPECT_TRUE(IsServerMailRemovalUnlocked());
    EXPECT_EQ(ReadUdfInt(TRUE, "PurgeFolders", "other", 0), 30);
}

TEST_F(MailboxesFile, ScratchFilesArePrivateAndUnique)
{
    const CString strDir = GetMailScratchDirectory();
    ASSERT_FALSE(strDir.IsEmpty());
    struct stat st;
    ASSERT_EQ(::stat(strDir, &st), 0);
    // The mask removes the file type bits; what remains must give access to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const CString a = CreateMailScratchFile("tempmail");
    const CString b = CreateMailScratchFile("tempmail");
    // Both calls use the same prefix, so the part that differs has to come from the function.
    EXPECT_NE(a, b);
    EXPECT_EQ(a.Left(strDir.GetLength()), strDir);
    EXPECT_EQ(a.Right(4), CString(".$$$"));
    EXPECT_TRUE(std::filesystem::exists(a.str()));

    // Left by a run that ended inside a receive: gone at the next start,
    // for every user; other files stay.
    std::filesystem::create_directories(m_dir / "base/users/U2/mailtemp");
    // This name has both marks of a leftover, the tempmail- prefix and the .$$$ ending. The two
    // files beside it have one mark each and must survive.
    const std::string other = m_dir / "base/users/U2/mailtemp/tempmail-Ab12Cd.$$$";
    WriteAll(other, "half a message");
    WriteAll(m_dir / "base/users/U2/mailtemp/lastmsg.$$$", "kept");
    WriteAll(m_dir / "base/users/U2/mailtemp/tempmail-notes.txt", "kept");
    RemoveStaleMailScratchFiles((m_dir / "base/users/").c_str(), (m_dir / "base/").c_str());
    EXPECT_FALSE(std::filesystem::exists(other));
    EXPECT_TRUE(std::filesystem::exists(m_dir / "base/users/U2/mailtemp/lastmsg.$$$"));
    EXPECT_TRUE(std::filesystem::exists(m_dir / "base/users/U2/mailtemp/tempmail-notes.txt"));

    // Someone else's link in the directory's place is not used.
    std::filesystem::remove_all(strDir.str());
    std::filesystem::create_directory(m_dir / "elsewhere");
    std::filesystem::create_directory_symlink(m_dir / "elsewhere", (m_dir / "user/mailtemp"));
    // The link leads to a directory that exists and could be written to, so it is refused for
    // being a link. The empty name then carries over to CreateMailScratchFile.
    EXPECT_TRUE(GetMailScratchDirectory().IsEmpty());
    EXPECT_TRUE(CreateMailScratchFile("tempmail").IsEmpty());
}

// The Mail page of the preferences: a new return address with no account
// name set gives the old address's mailbox up (asking whether to keep its
// mail once nobody uses it) and finds or adds the new one's, on disk at once.
TEST_F(MailboxesFile, ANewReturnAddressMovesTheMailboxAndAsksAboutTheOld)
{
    RegisterVelnaroResources();
    RegisterMailLayer();
    // This is the program-wide list instead of m_boxes, so it must be pointed at the temporary
    // directories before it is loaded.
    CMailboxData& boxes = Mailboxes();
    boxes.SetDirectories(m_root.c_str(), (m_dir / "base/").c_str());
    boxes.Load();
    CUserPreferences prefs;
    prefs.SetDefaults();
    prefs.m_mail.m_strMailServer = "mail.example.com";
    prefs.m_mail.SetReturnAddress("old@example.com");
    ASSERT_GE(boxes.FindOrAddMailbox("old@example.com"), 0);
    WriteAll(m_root + "M1/messages.hdr", "old mail");
    // Runs the dialog once with a responder of its own, so the questions returned belong to this
    // change alone. The callback runs while ShowPreferences is open, types the address and presses
    // OK; nAnswer is for the message box that may follow.
    const auto change = [&](const char* pszAddress, int nAnswer) {
        CModalResponder r;
        r.AnswerDialog([pszAddress](CWnd* w) {
            auto* sheet = static_cast<CPropertySheet*>(w);
            sheet->GetPage(0)->SetDlgItemText(IDC_MAILPG_RETURN_ADDRESS, pszAddress);
            sheet->PressButton(PSBTN_OK);
            return IDOK;
        });
        r.Answer(nAnswer);
        EXPECT_EQ(ShowPreferences(nullptr, PREFS_MAIL, prefs, (m_dir / "user/").c_str()), IDOK);
        std::vector<std::string> asked;
        // The dialog is recorded along with the questions, so only message boxes are collected.
        for (const ModalQuestion& q : r.Asked())
            if (q.kind == ModalQuestion::MessageBox)
                asked.push_back(q.text);
        return asked;
    };
    const auto onDisk = [&] {
        CMailboxData saved;
        saved.SetDirectories(m_root.c_str(), (m_dir / "base/").c_str());
        saved.Load();
        std::vector<std::string> list;
        for (int i = 0; i < saved.GetCount(); ++i)
            list.push_back(saved.GetAt(i)->m_strName.str() + " " + saved.GetAt(i)->m_strDirectory.str() + " " +
                           std::to_string(saved.GetAt(i)->m_nUseCount));
        return list;
    };

    // Kept: the old mailbox stays, unused, with its mail.
    EXPECT_EQ(change("new@example.com", IDYES),
              std::vector<std::string>{"No users are using the E - mail address of old@example.com.  Do you want to "
                                       "save existing mail for this user?"});
    // The old directory M1 is still there after Yes, so the new address gets M2.
    EXPECT_EQ(onDisk(), (std::vector<std::string>{"old@example.com M1 0", "new@example.com M2 1"}));
    EXPECT_EQ(ReadAll(m_root + "M1/messages.hdr"), "old mail");
    // Not kept: the mailbox and its store go.
    WriteAll(m_root + "M2/messages.hdr", "new mail");
    EXPECT_EQ(change("third@example.com", IDNO).size(), 1u);
    EXPECT_EQ(onDisk(), (std::vector<std::string>{"old@example.com M1 0", "third@example.com M2 1"}));
    EXPECT_FALSE(std::filesystem::exists(m_root + "M2/messages.hdr"));
    // With an account name the list is not touched.
    prefs.m_mail.m_strAccount = "joe";
    EXPECT_TRUE(change("fourth@example.com", IDYES).empty());
    EXPECT_EQ(onDisk(), (std::vector<std::string>{"old@example.com M1 0", "third@example.com M2 1"}));
    // TearDown withdraws only the user services, so the mail services registered by this test are
    // withdrawn here.
    RegisterMailServices(nullptr);
}

}  // namespace
