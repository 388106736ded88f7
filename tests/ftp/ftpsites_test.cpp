/*
 * Saves and loads the list of FTP sites and checks the exact bytes of its file, the protection of
 * passwords, the errors for bad indexes and what happens when the file is damaged or cannot be
 * written. The fixture gives each simulated user a configuration directory of its own, while the
 * site file lies beside those directories and is shared by them. A test therefore switches user by
 * changing the environment and then loads the same file again. Most checks go through a helper
 * that saves a list and hands back the bytes written.
 */
#include "core/progexceptions.h"
#include "ftp/ftpsites.h"
#include "platform/base/damagedfile.h"
#include "platform/system/dataprotect.h"
#include "platform/ui/responder.h"
#include "support/bytes.h"
#include "support/fulldisk.h"
#include "support/keptaside.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace {

class FtpSiteList : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The variable belongs to the whole process, so the old value is kept and put back for the
        // tests that follow.
        m_savedConfig = qgetenv("XDG_CONFIG_HOME");
        UseConfig("user-a");
        RegisterDamagedFileTeller(&m_teller);
    }
    void TearDown() override
    {
        qputenv("XDG_CONFIG_HOME", m_savedConfig);
        // The teller is a member of the fixture, so it must be unregistered before the fixture is
        // destroyed or the registered pointer would dangle.
        RegisterDamagedFileTeller(nullptr);
    }
    void UseConfig(const char* pszUser) { qputenv("XDG_CONFIG_HOME", (m_dir.path() + "/" + pszUser).toUtf8()); }
    std::string Path() const { return (m_dir.path() + "/ftpsrvrs.dat").toStdString(); }
    CString CPath() const { return CString(Path().c_str()); }
    // Uses EXPECT because an ASSERT can only stand in a function that returns void. After a failed
    // save the bytes returned are whatever the file holds.
    std::string Saved(CFtpConnectionArray& sites)
    {
        EXPECT_TRUE(SaveFtpSiteList(CPath(), sites));
        return testbytes::ReadBytes(Path());
    }

    QTemporaryDir m_dir;
    QByteArray m_savedConfig;
    CModalResponder m_responder;
    // What the user is told of damaged files.
    class CToldTexts : public IDamagedFileTeller {
    public:
        // Texts are appended, so a test can search everything told since it began.
        void TellDamagedFile(const CString& strText) override { told += static_cast<LPCTSTR>(strText); }
        std::string told;
    } m_teller;
};

// Length-prefixed string as the archive writes it (below 255 characters).
std::string Str(const std::string& s) { return std::string(1, char(s.size())) + s; }

TEST_F(FtpSiteList, GoldenBytes)
{
    CFtpConnectionArray sites;
    // An empty list is just its count, a 16-bit number with the low byte first.
    EXPECT_EQ(Saved(sites), std::string("\x00\x00", 2));

    sites.AddConnection(new CFtpConnection);
    // A count of one, then eight empty strings of one zero length byte each.
    EXPECT_EQ(Saved(sites), std::string("\x01\x00", 2) + std::string(8, '\0'));

    sites.GetConnection(0)->SetName(CString(std::string(300, 'n').c_str()));
    std::string bytes = Saved(sites);
    // A string of 255 characters or more has the byte FF and then a 16-bit length: 300 is 0x012C,
    // stored as 2C 01.
    EXPECT_EQ(bytes.substr(0, 5), std::string("\x01\x00\xFF\x2C\x01", 5));
    // Two bytes of count and three of length, the 300 characters, then one zero byte for each of
    // the other seven strings.
    EXPECT_EQ(bytes.size(), 5u + 300u + 7u);

    // No class name or schema anywhere: the eight strings follow the count.
    CFtpConnectionArray one;
    one.AddConnection(
        new CFtpConnection("Site", "ftp.example.org", "Desc", "Auto Detect", "anonymous", "", "acct", "/pub"));
    // The sixth string is the password. An empty one is stored as an empty string, with no
    // protected form.
    EXPECT_EQ(Saved(one), std::string("\x01\x00", 2) + Str("Site") + Str("ftp.example.org") + Str("Desc") +
                              Str("Auto Detect") + Str("anonymous") + Str("") + Str("acct") + Str("/pub"));
}

TEST_F(FtpSiteList, PasswordsAreStoredProtectedAndOldClearOnesStillWork)
{
    // A file of an earlier version with the password in the clear.
    testbytes::WriteBytes(Path(), std::string("\x01\x00", 2) + Str("Old") + Str("10.0.0.1") + Str("") + Str("Auto") +
                                      Str("me") + Str("clear secret") + Str("") + Str(""));
    CFtpConnectionArray sites;
    ASSERT_TRUE(LoadFtpSiteList(CPath(), sites));
    ASSERT_EQ(sites.GetConnectionCount(), 1);
    EXPECT_EQ(sites.GetConnection(0)->GetPassword(), "clear secret");

    // Saving is what converts the file: the password that was loaded in the clear goes out in
    // protected form, marked by its prefix.
    const std::string bytes = Saved(sites);
    EXPECT_EQ(bytes.find("clear secret"), std::string::npos);
    EXPECT_NE(bytes.find("VPROT1:"), std::string::npos);

    CFtpConnectionArray reloaded;
    ASSERT_TRUE(LoadFtpSiteList(CPath(), reloaded));
    EXPECT_EQ(reloaded.GetConnection(0)->GetPassword(), "clear secret");
    EXPECT_FALSE(reloaded.GetConnection(0)->IsPasswordUnreadable());
}

TEST_F(FtpSiteList, AnotherUsersPasswordIsEmptyAndKeptForThatUser)
{
    CFtpConnectionArray sites;
    sites.AddConnection(new CFtpConnection("A", "host", "", "Auto", "user", "a's secret", "", ""));
    sites.AddConnection(new CFtpConnection("B", "host", "", "Auto", "user", "", "", ""));
    // Called for the file it writes; the bytes are not needed here.
    Saved(sites);

    // B has a key of its own.
    UseConfig("user-b");
    // Protecting any text makes sure that B has a key, so the load below meets a wrong key and not
    // a missing one.
    EXPECT_FALSE(ProtectSecret("b").empty());
    CFtpConnectionArray seenByB;
    ASSERT_TRUE(LoadFtpSiteList(CPath(), seenByB));
    EXPECT_EQ(seenByB.GetConnection(0)->GetPassword(), "");
    // The flag tells a password that cannot be read from one that was never set, since both come
    // back empty.
    EXPECT_TRUE(seenByB.GetConnection(0)->IsPasswordUnreadable());
    // B sets a password of its own on the second site and saves the list.
    seenByB.GetConnection(1)->SetPassword("b's secret");
    // The first site's password must be written back in the protected form it was loaded in.
    // Saving the empty text that B sees would destroy it for A.
    Saved(seenByB);

    UseConfig("user-a");
    CFtpConnectionArray seenByA;
    ASSERT_TRUE(LoadFtpSiteList(CPath(), seenByA));
    EXPECT_EQ(seenByA.GetConnection(0)->GetPassword(), "a's secret");
    // The same holds the other way round: A cannot read the password B has set.
    EXPECT_EQ(seenByA.GetConnection(1)->GetPassword(), "");
}

TEST_F(FtpSiteList, OutOfRangeIndexesThrowWithTheirTexts)
{
    // With one site only index 0 is valid, so 1 and -1 test the nearest values on both sides.
    CFtpConnectionArray sites;
    sites.AddConnection(new CFtpConnection);
    struct Case {
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {[&] { sites.GetConnection(1); }, "GetConnection - Out of Range"},
        {[&] { sites.GetConnection(-1); }, "GetConnection - Out of Range"},
        {[&] { sites.UpdateContact(nullptr, 1); }, "UpdateContact - Out of Range"},
        {[&] { sites.DeleteConnection(-1); }, "DeleteConnection - Out of Range"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            // Reached only when the call did not throw.
            ADD_FAILURE() << c.text;
        } catch (const CRangeException& e) {
            EXPECT_EQ(e.GetErrorText(), c.text);
        }
    }
    // Also an access exception and an exception of the class library.
    EXPECT_THROW(sites.GetConnection(5), CAccessException);
    EXPECT_THROW(sites.GetConnection(5), CException);
    EXPECT_TRUE(CAccessException().GetErrorText().IsEmpty());

    sites.UpdateContact(new CFtpConnection("New", "", "", "", "", "", "", ""), 0);
    EXPECT_EQ(sites.GetConnection(0)->GetName(), "New");
    sites.DeleteConnection(0);
    EXPECT_EQ(sites.GetConnectionCount(), 0);
}

TEST_F(FtpSiteList, ADamagedFileIsKeptAsideAndTheListStartsEmpty)
{
    // Two sites announced, one and a half present.
    const std::string damaged = std::string("\x02\x00", 2) + Str("A") + Str("h") + Str("") + Str("") + Str("") +
                                Str("") + Str("") + Str("") + Str("B") + "\x05" + "ho";
    // The count says two sites, but the second one's host announces five characters and the file
    // ends after "ho".
    testbytes::WriteBytes(Path(), damaged);
    CFtpConnectionArray sites;
    // The list is not empty before the load, so the count of 0 below shows that a failed load
    // clears it, dropping the complete first site too.
    sites.AddConnection(new CFtpConnection);
    EXPECT_FALSE(LoadFtpSiteList(CPath(), sites));
    EXPECT_EQ(sites.GetConnectionCount(), 0);
    // The copy kept aside holds the damaged bytes unchanged.
    EXPECT_EQ(KeptAsideBytes(Path()), damaged);
    EXPECT_NE(m_teller.told.find("ftpsrvrs.dat"), std::string::npos);

    // A missing file is simply an empty list.
    EXPECT_FALSE(LoadFtpSiteList(CPath(), sites));
    EXPECT_EQ(sites.GetConnectionCount(), 0);
}

// A list that cannot be written is told, naming the file, which keeps the
// sites it held.
TEST_F(FtpSiteList, AListThatCannotBeWrittenIsTold)
{
    CFtpConnectionArray sites;
    sites.AddConnection(new CFtpConnection);
    // The bytes of the list with one site, compared with the file after the failed save of two.
    const std::string before = Saved(sites);
    sites.AddConnection(new CFtpConnection);
    const size_t nAsked = m_responder.Asked().size();
    {
        CFullDisk full;
        EXPECT_FALSE(SaveFtpSiteList(CPath(), sites));
    }
    // Exactly one new message. This is an ASSERT because back() below needs an element to exist.
    ASSERT_EQ(m_responder.Asked().size(), nAsked + 1);
    EXPECT_EQ(m_responder.Asked().back().text, "The FTP sites could not be saved to " + Path() +
                                                   ": the changes made since it was last saved are not in the file.");
    EXPECT_EQ(testbytes::ReadBytes(Path()), before);
}

}  // namespace
