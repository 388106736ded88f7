#include "core/appservices.h"
#include "mail/folderstore.h"
#include "mail/mailboxes.h"
#include "platform/tempdir.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "support/bytes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace {

using testbytes::Bytes;

class Mailboxes : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(m_dir / "mail");
        std::filesystem::create_directory(m_dir / "base");
        std::filesystem::create_directory(m_dir / "user");
        m_root = m_dir / "mail/";
        m_boxes.SetDirectories(m_root.c_str(), (m_dir / "base/").c_str());
        m_user.m_strDirectory = (m_dir / "user/").c_str();
        RegisterUserServices(&m_user);
    }
    void TearDown() override { RegisterUserServices(nullptr); }

    static std::string Golden()
    {
        Bytes b;
        b.i32(0xBABE).i32(1).u16(2);
        b.u16(0xFFFF).u16(1).u16(12).raw("CMailboxInfo");
        b.str("joe@example.com").str("M1").i32(2);
        b.u16(0x8001).str("ann@example.com").str("M3").i32(1);
        return b.data();
    }

    TempDir m_dir;
    std::string m_root;
    CMailboxData m_boxes;
    CModalResponder m_responder;
    class CTestUser : public CUserServices {
    public:
        CString GetCurrentUserDirectory() override { return m_strDirectory; }
        CString m_strDirectory;
    } m_user;
};

TEST_F(Mailboxes, GoldenFileLoadsAndSavesByteIdentical)
{
    WriteAll(m_root + "maildirs.dat", Golden());
    ASSERT_TRUE(m_boxes.Load());
    ASSERT_EQ(m_boxes.GetCount(), 2);
    EXPECT_EQ(m_boxes.GetAt(0)->m_strDirectory, CString("M1"));
    EXPECT_EQ(m_boxes.GetAt(0)->m_nUseCount, 2);
    std::filesystem::remove(m_root + "maildirs.dat");
    ASSERT_TRUE(m_boxes.Save());
    EXPECT_EQ(ReadAll(m_root + "maildirs.dat"), Golden());
    EXPECT_TRUE(m_responder.Asked().empty());
}

TEST_F(Mailboxes, OlderPlaceAndUnusableLists)
{
    // Only in the base directory: read from there, written to the mail root.
    WriteAll(m_dir / "base/maildirs.dat", Golden());
    EXPECT_TRUE(m_boxes.Load());
    EXPECT_EQ(m_boxes.GetCount(), 2);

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
        boxes.SetDirectories((dir / "mail/").c_str(), (dir / "base/").c_str());
        WriteAll(dir / "mail/maildirs.dat", bytes);
        EXPECT_FALSE(boxes.Load());
        EXPECT_EQ(boxes.GetCount(), 0);
        // Written again, empty.
        EXPECT_EQ(ReadAll(dir / "mail/maildirs.dat"), Bytes().i32(0xBABE).i32(1).u16(0).data());
    }
    // The damaged one was kept aside, not overwritten.
}

TEST_F(Mailboxes, DirectoriesFromTheFileAreCheckedAndOldOnesCut)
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

TEST_F(Mailboxes, NewDirectoryNames)
{
    CString name;
    ASSERT_TRUE(m_boxes.NewMailboxDirectoryName(name));
    EXPECT_EQ(name, CString("M1"));
    for (const char* d : {"M1", "M2", "M4"})
        std::filesystem::create_directory(m_root + d);
    WriteAll(m_root + "M3", "a file is no mailbox directory");
    m_boxes.NewMailboxDirectoryName(name);
    EXPECT_EQ(name, CString("M3"));
    std::filesystem::remove(m_root + "M4");
    std::filesystem::create_directory(m_root + "M3x");
    m_boxes.NewMailboxDirectoryName(name);
    EXPECT_EQ(name, CString("M3"));
}

TEST_F(Mailboxes, FindOrAddIgnoresCaseAndMakesTheDirectory)
{
    EXPECT_GE(m_boxes.FindOrAddMailbox("joe@example.com"), 0);
    ASSERT_EQ(m_boxes.GetCount(), 1);
    EXPECT_TRUE(std::filesystem::is_directory(m_root + "M1"));
    EXPECT_EQ(m_boxes.FindOrAddMailbox("JOE@Example.COM"), 2);
    EXPECT_EQ(m_boxes.GetCount(), 1);
    EXPECT_TRUE(m_boxes.HasMailbox("Joe@example.com"));

    CString path;
    std::filesystem::remove(m_root + "M1");
    ASSERT_TRUE(m_boxes.GetMailboxDirectory("joe@EXAMPLE.com", path));
    EXPECT_EQ(path.str(), m_root + "M1/");
    EXPECT_TRUE(std::filesystem::is_directory(m_root + "M1"));
    EXPECT_FALSE(m_boxes.GetMailboxDirectory("nobody@example.com", path));
    EXPECT_TRUE(path.IsEmpty());
    ASSERT_TRUE(m_boxes.GetUserMailDirectory("new@example.com", path));
    EXPECT_EQ(path.str(), m_root + "M2/");
    // The directory manager's look-up adds a mailbox as it asks.
    ASSERT_TRUE(m_boxes.GetLookup()->GetMailboxDirectory("third@example.com", path));
    EXPECT_EQ(path.str(), m_root + "M3/");
    EXPECT_FALSE(m_boxes.GetLookup()->GetMailboxDirectory("", path));
}

TEST_F(Mailboxes, ReleaseAsksAndDeletesOnlyTheStoreUnderTheMailRoot)
{
    m_boxes.FindOrAddMailbox("joe@example.com");
    m_boxes.FindOrAddMailbox("joe@example.com");
    for (const char* f : {"messages.hdr", "messages.bdy", "savemail.$$$"})
        WriteAll(m_root + "M1/" + f, "x");
    // The same name under the base directory is not the mailbox.
    std::filesystem::create_directory(m_dir / "base/M1");
    WriteAll(m_dir / "base/M1/keep.txt", "x");

    EXPECT_EQ(m_boxes.ReleaseMailbox("JOE@example.com"), 1);
    EXPECT_TRUE(m_responder.Asked().empty());
    m_responder.Answer(IDYES);
    EXPECT_EQ(m_boxes.ReleaseMailbox("joe@example.com"), 0);
    ASSERT_EQ(m_responder.Asked().size(), 1u);
    EXPECT_EQ(m_responder.Asked()[0].text, "No users are using the E - mail address of joe@example.com.  Do you want "
                                           "to save existing mail for this user?");
    EXPECT_TRUE(std::filesystem::exists(m_root + "M1/messages.hdr"));

    // A file the mail code did not make keeps the directory and the entry.
    WriteAll(m_root + "M1/notes.txt", "mine");
    m_responder.Answer(IDNO);
    EXPECT_EQ(m_boxes.ReleaseMailbox("joe@example.com"), 0);
    EXPECT_FALSE(std::filesystem::exists(m_root + "M1/messages.hdr"));
    EXPECT_TRUE(std::filesystem::exists(m_root + "M1/notes.txt"));
    EXPECT_EQ(m_boxes.GetCount(), 1);

    std::filesystem::remove(m_root + "M1/notes.txt");
    EXPECT_TRUE(m_boxes.DeleteMailbox(0));
    EXPECT_FALSE(std::filesystem::exists(m_root + "M1"));
    EXPECT_EQ(m_boxes.GetCount(), 0);
    EXPECT_TRUE(std::filesystem::exists(m_dir / "base/M1/keep.txt"));
    EXPECT_EQ(m_boxes.ReleaseMailbox("joe@example.com"), -1);
}

TEST_F(Mailboxes, SharedFolderStore)
{
    CDMFolder* pStore = m_boxes.GetFolders();
    ASSERT_NE(pStore, nullptr);
    EXPECT_EQ(m_boxes.GetFolders(), pStore);
    EXPECT_EQ(m_boxes.ReleaseFolders(), 1);
    EXPECT_EQ(m_boxes.ReleaseFolders(), 0);
    EXPECT_EQ(m_boxes.ReleaseFolders(), 0);
}

TEST_F(Mailboxes, UdfKeys)
{
    EXPECT_EQ(ReadUdfInt(TRUE, "mail", "UseQuotedName", 0), 0);
    CString text;
    ReadUdfString(TRUE, "mail", "QuotedChar", ">", text);
    EXPECT_EQ(text, CString(">"));
    EXPECT_FALSE(IsServerMailRemovalUnlocked());
    WriteAll(m_dir / "user/udf.ini",
             "[MAIL]\r\nquotedchar=0\r\nDeleteServerMail=408391\r\n[PurgeFolders]\r\nother=30\r\n");
    ReadUdfString(TRUE, "mail", "QuotedChar", ">", text);
    EXPECT_EQ(text, CString("0"));
    EXPECT_TRUE(IsServerMailRemovalUnlocked());
    EXPECT_EQ(ReadUdfInt(TRUE, "PurgeFolders", "other", 0), 30);
}

TEST_F(Mailboxes, ScratchFilesArePrivateAndUnique)
{
    const CString strDir = GetMailScratchDirectory();
    ASSERT_FALSE(strDir.IsEmpty());
    struct stat st;
    ASSERT_EQ(::stat(strDir, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const CString a = CreateMailScratchFile("tempmail");
    const CString b = CreateMailScratchFile("tempmail");
    EXPECT_NE(a, b);
    EXPECT_EQ(a.Left(strDir.GetLength()), strDir);
    EXPECT_EQ(a.Right(4), CString(".$$$"));
    EXPECT_TRUE(std::filesystem::exists(a.str()));

    // Someone else's link in the directory's place is not used.
    std::filesystem::remove_all(strDir.str());
    std::filesystem::create_directory(m_dir / "elsewhere");
    std::filesystem::create_directory_symlink(m_dir / "elsewhere", (m_dir / "user/mailtemp"));
    EXPECT_TRUE(GetMailScratchDirectory().IsEmpty());
    EXPECT_TRUE(CreateMailScratchFile("tempmail").IsEmpty());
}

}  // namespace
