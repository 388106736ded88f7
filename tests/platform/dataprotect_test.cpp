/*
 * Tests sealing secrets into text that can be stored, and opening it again with a key kept in a
 * file. The fixture points XDG_CONFIG_HOME at an empty temporary directory before each test, so
 * the first ProtectSecret there has to make the key. The tests then open what they sealed, spoil
 * it, or move to another directory where the key is absent.
 */
#include "platform/system/dataprotect.h"
#include "platform/ui/responder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <sys/stat.h>

namespace {

// Every test gets its own configuration directory, so the key is fresh.
class DataProtect : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    }
    QTemporaryDir dir;
};

TEST_F(DataProtect, RoundTripsAndNeverStoresTheClearText)
{
    for (std::string secret : {std::string("s3cret"), std::string("\x80\xff high bytes"), std::string(1000, 'x')}) {
        std::string stored = ProtectSecret(secret);
        EXPECT_TRUE(IsProtectedSecret(stored));
        EXPECT_EQ(stored.find(secret), std::string::npos);
        std::string clear;
        ASSERT_TRUE(UnprotectSecret(stored, clear));
        EXPECT_EQ(clear, secret);
    }
    // Each sealing uses a fresh nonce.
    EXPECT_NE(ProtectSecret("same"), ProtectSecret("same"));
    EXPECT_EQ(ProtectSecret(""), "");
}

TEST_F(DataProtect, ClearValuesOfOlderFilesAreReadAsTheyAre)
{
    std::string clear;
    ASSERT_TRUE(UnprotectSecret("plain password", clear));
    EXPECT_EQ(clear, "plain password");
}

TEST_F(DataProtect, TamperedOrForeignValuesDoNotOpen)
{
    std::string stored = ProtectSecret("secret");
    std::string clear;
    std::string tampered = stored;
    // The replacement must differ from what was there: an 'A' becomes 'B', and any other character
    // becomes 'A'.
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(UnprotectSecret(tampered, clear));
    EXPECT_TRUE(clear.empty());
    EXPECT_FALSE(UnprotectSecret("VPROT1:not base64 !!", clear));
    EXPECT_FALSE(UnprotectSecret("VPROT1:", clear));

    // Another user's key (a fresh configuration directory) cannot open it;
    // none is made for the look.
    CModalResponder r;
    QTemporaryDir other;
    qputenv("XDG_CONFIG_HOME", other.path().toUtf8());
    EXPECT_FALSE(UnprotectSecret(stored, clear));
    struct stat st {};
    EXPECT_NE(::stat(SecretKeyPath().c_str(), &st), 0);
    ASSERT_EQ(r.Asked().size(), 1u);
    EXPECT_NE(r.Asked()[0].text.find("is missing"), std::string::npos);
}

TEST_F(DataProtect, KeyFileIsReadableByTheOwnerOnly)
{
    ProtectSecret("x");
    struct stat st {};
    ASSERT_EQ(::stat(SecretKeyPath().c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
