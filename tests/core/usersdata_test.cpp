/*
 * Checks the account list and the users file behind it: the exact bytes written, the reading of
 * older and damaged files, and how the accounts' directories are named, created, reused and
 * deleted. Expected files are put together with Header and AccountBytes and compared byte for
 * byte, so a change of the stored layout shows at once. SetDirectories has to come before Load,
 * since Load may create the default account, its directory and the file in one go. Several tests
 * load a second CUsersData, which shares nothing with the first but the files.
 */
#include "core/userinfo.h"
#include "core/usersdata.h"
#include "userstest.h"

#include "platform/base/collections.h"
#include "support/keptaside.h"

#include <QDir>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace userstest;

namespace {

// Names in stored form, given as literal bytes instead of being computed with EncodeStoredForm, so
// that a change of the encoding itself fails the comparison.
const std::string kAdminStored = "|\x96\xC6\xDC\xE5\xF7\xFF\x17\x25\x30\x2C\x4C\x54\x64";
const std::string kKimStored = "|\xA0\xCB\xDC";

// Appends one account in the order of the file. The caution levels are written without a count
// before them, so the vector must hold exactly as many as an account has, nine.
void AccountBytes(Bytes& b, const std::string& name, const std::string& password, int day, int month, int year,
                  int screening, int admin, const std::string& dir, int filter, const std::vector<int>& caution,
                  int threshold, int modified)
{
    b.str(name).str(password).i32(day).i32(month).i32(year).i32(screening).i32(admin).str(dir).i32(filter);
    for (int c : caution)
        b.i32(c);
    b.i32(threshold).i32(modified);
}

const std::vector<int> kDefaultCaution(9, 1);
// The levels expected of a new account with screening 2. The default account, with screening 4,
// has nine ones instead.
const std::vector<int> kMacroCaution = {0, 0, 0, 9, 0, 0, 9, 0, 0};

// The start of a users file: 2989 identifies it, and the 16-bit count says how many accounts
// follow. Then the archive introduces the class with tag 0xFFFF, schema 1, name length 9 and the
// name. This happens once, before the first account; later accounts refer back to it.
std::string Header(int count)
{
    Bytes b;
    b.i32(2989).i32(1).u16(uint16_t(count)).u16(0xFFFF).u16(1).u16(9).raw("CUserInfo");
    return b.data();
}

class UsersDataTest : public UsersTest {
protected:
    void SetUp() override
    {
        UsersTest::SetUp();
        // Only the paths are set. Loading is left to the tests, because some put a file in place
        // first.
        m_data.SetDirectories(BaseC(), UsersC());
    }
    std::string UsersFile() const { return Users() + "zulbanqe.hum"; }

    CUsersData m_data;
};

TEST_F(UsersDataTest, FirstStartWritesTheDefaultAccount)
{
    EXPECT_FALSE(m_data.Load());  // no file: first start
    ASSERT_EQ(m_data.GetCount(), 1);
    const CUserInfo& admin = *m_data.GetAt(0);
    EXPECT_EQ(admin.m_strName, "Administrator");
    EXPECT_EQ(admin.m_strDirectory, "U1");
    EXPECT_TRUE(Exists(Users() + "U1/velnaro.prf"));
    EXPECT_TRUE(Asked().empty());

    Bytes expected;
    expected.raw(Header(1));
    AccountBytes(expected, kAdminStored, "", 0, 0, 0, 4, 1, "U1", 0, kDefaultCaution, 1, 1);
    EXPECT_EQ(ReadBytes(UsersFile()), expected.data());

    // Secrets: the file and the user's directory are the owner's alone; the
    // file is read-only between saves.
    EXPECT_EQ(Mode(UsersFile()), 0400);
    EXPECT_EQ(Mode(Users() + "U1"), 0700);
    // The next save still succeeds.
    EXPECT_TRUE(m_data.Save());
    // Saving an unchanged list repeats the same bytes.
    EXPECT_EQ(ReadBytes(UsersFile()), expected.data());
}

TEST_F(UsersDataTest, TwoAccountsGoldenBytesAndRoundTrip)
{
    m_data.Load();
    CUserInfo kim("Kim", "", 7, 4, 85, 2, FALSE);
    // The result is the index of the new account, 1 behind the administrator at 0.
    ASSERT_EQ(m_data.CreateUser(kim), 1);
    EXPECT_EQ(kim.m_strDirectory, "U2");  // the given account learns its directory
    ASSERT_TRUE(m_data.Save());

    Bytes expected;
    expected.raw(Header(2));
    AccountBytes(expected, kAdminStored, "", 0, 0, 0, 4, 1, "U1", 0, kDefaultCaution, 1, 1);
    // Refers back to class 1 of the archive instead of repeating its name; the bit 0x8000 marks a
    // class tag.
    expected.u16(0x8001);
    // Some values differ from those passed to the constructor or were added on creation: year 85
    // is stored as 1985, the filter is on and the threshold is 0.
    AccountBytes(expected, kKimStored, "", 7, 4, 1985, 2, 0, "U2", 1, kMacroCaution, 0, 1);
    EXPECT_EQ(ReadBytes(UsersFile()), expected.data());

    CUsersData again;
    again.SetDirectories(BaseC(), UsersC());
    EXPECT_TRUE(again.Load());
    ASSERT_EQ(again.GetCount(), 2);
    EXPECT_TRUE(*again.GetAt(0) == *m_data.GetAt(0));
    EXPECT_TRUE(*again.GetAt(1) == *m_data.GetAt(1));
    EXPECT_EQ(again.GetAt(1)->m_strName, "Kim");
    // Saves what was read rather than what was built, so a field lost in loading would change the
    // bytes.
    ASSERT_TRUE(again.Save());
    EXPECT_EQ(ReadBytes(UsersFile()), expected.data());
}

TEST_F(UsersDataTest, PasswordIsStoredAsAOneWayHash)
{
    m_data.Load();
    CUserInfo pat("Pat", "Open Sesame", 0, 0, 0, 4, FALSE);
    ASSERT_EQ(m_data.CreateUser(pat), 1);
    ASSERT_TRUE(m_data.Save());

    const std::string bytes = ReadBytes(UsersFile());
    // Both spellings are searched because passwords are compared without regard to case, and a
    // lower-case copy would give the password away as well.
    EXPECT_EQ(bytes.find("Sesame"), std::string::npos);
    EXPECT_EQ(bytes.find("sesame"), std::string::npos);
    // "$y$" is the crypt prefix of a yescrypt hash; the stored text has a "#" before it.
    EXPECT_NE(bytes.find("#$y$"), std::string::npos);
    EXPECT_TRUE(m_data.GetAt(1)->IsPasswordHashed());  // no clear text left in memory

    CUsersData again;
    again.SetDirectories(BaseC(), UsersC());
    ASSERT_TRUE(again.Load());
    const CUserInfo& stored = *again.GetAt(1);
    EXPECT_TRUE(stored.IsPasswordHashed());
    EXPECT_TRUE(stored.CheckPassword("Open Sesame"));
    EXPECT_TRUE(stored.CheckPassword("OPEN SESAME"));  // letters in any case
    EXPECT_FALSE(stored.CheckPassword("Open Sesame!"));
    EXPECT_FALSE(stored.CheckPassword(""));
    // Saving again keeps the same hash rather than hashing the hash.
    ASSERT_TRUE(again.Save());
    EXPECT_EQ(ReadBytes(UsersFile()), bytes);
}

TEST_F(UsersDataTest, OlderFilesAreReadAndWrittenInTheNewForm)
{
    ::mkdir(Users().c_str(), 0700);
    ::mkdir((Users() + "U3").c_str(), 0700);
    Bytes old;
    old.raw(Header(3));
    // Name without "|", reversible password, two-digit year, absolute directory.
    AccountBytes(old, "Old", EncodeStoredForm("Secret").operator LPCTSTR(), 1, 2, 85, 3, 1, "C:\\VELNARO\\USERS\\U3", 0,
                 kDefaultCaution, 1, 0);
    // A clear password of an older file, and a directory pointing elsewhere.
    old.u16(0x8001);
    AccountBytes(old, "Eve", "plain", 0, 0, 0, 4, 0, "..\\..\\etc", 0, kDefaultCaution, 1, 0);
    old.u16(0x8001);
    AccountBytes(old, "Abs", "", 0, 0, 0, 4, 0, "/tmp", 0, kDefaultCaution, 1, 0);
    WriteBytes(UsersFile(), old.data());

    ASSERT_TRUE(m_data.Load());
    ASSERT_EQ(m_data.GetCount(), 3);
    const CUserInfo& o = *m_data.GetAt(0);
    EXPECT_EQ(o.m_strName, "Old");
    EXPECT_EQ(o.m_nBirthYear, 1985);
    // Only the last part of the absolute path is kept. It is usable because U3 was created above.
    EXPECT_EQ(o.m_strDirectory, "U3");
    EXPECT_TRUE(o.CheckPassword("sEcReT"));
    const CUserInfo& e = *m_data.GetAt(1);
    // Its stored text has no leading bar, so it is taken as the password itself.
    EXPECT_TRUE(e.CheckPassword("PLAIN"));
    // Unusable directories were replaced by new ones inside the users directory.
    EXPECT_EQ(e.m_strDirectory, "U1");
    EXPECT_EQ(m_data.GetAt(2)->m_strDirectory, "U2");
    EXPECT_TRUE(Exists(Users() + "U1"));

    // Loading saved the repaired list: no reversible or clear password stays.
    const std::string bytes = ReadBytes(UsersFile());
    EXPECT_EQ(bytes.find(EncodeStoredForm("Secret").operator LPCTSTR()), std::string::npos);
    EXPECT_EQ(bytes.find("plain"), std::string::npos);
    // Names are only encoded, not hashed, so the repaired file holds this one in stored form.
    EXPECT_NE(bytes.find(EncodeStoredForm("Old").operator LPCTSTR()), std::string::npos);
    CUsersData again;
    again.SetDirectories(BaseC(), UsersC());
    ASSERT_TRUE(again.Load());
    EXPECT_TRUE(again.GetAt(0)->IsPasswordHashed());
    EXPECT_TRUE(again.GetAt(0)->CheckPassword("secret"));
    EXPECT_TRUE(again.GetAt(1)->CheckPassword("plain"));
    EXPECT_EQ(again.GetAt(0)->m_nBirthYear, 1985);
}

TEST_F(UsersDataTest, DamagedFileIsPutAsideAndStartIsAFirstStart)
{
    ::mkdir(Users().c_str(), 0700);
    Bytes cut;
    // Announces two accounts, so the missing rest of the second is an error and not the end of the
    // list.
    cut.raw(Header(2));
    AccountBytes(cut, kAdminStored, "", 0, 0, 0, 4, 1, "U1", 0, kDefaultCaution, 1, 1);
    cut.u16(0x8001).str("Ha");  // ends in the middle of the second account
    WriteBytes(UsersFile(), cut.data());

    // The same result as for a missing file. The good first account of the damaged file is not
    // used on its own; the list is built anew.
    EXPECT_FALSE(m_data.Load());
    ASSERT_EQ(m_data.GetCount(), 1);
    EXPECT_EQ(m_data.GetAt(0)->m_strName, "Administrator");
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_NE(Asked()[0].find("damaged"), std::string::npos);

    int nAside = 0;
    // Only the beginning of the copy's name is known to the test, so the directory is searched by
    // prefix.
    for (const QString& name : QDir(QString::fromStdString(Users())).entryList(QDir::Files))
        if (name.startsWith("zulbanqe.hum.damaged-")) {
            ++nAside;
            EXPECT_EQ(ReadBytes(Users() + name.toStdString()), cut.data());
        }
    EXPECT_EQ(nAside, 1);
    CUsersData again;
    again.SetDirectories(BaseC(), UsersC());
    // The file written in place of the damaged one is complete, so this load succeeds and is not a
    // first start.
    EXPECT_TRUE(again.Load());
}

TEST_F(UsersDataTest, OtherMagicOrNoAccountsGivesTheDefaultAccount)
{
    ::mkdir(Users().c_str(), 0700);
    // In turn: a foreign first number, a valid start with a count of 0, and a valid first number
    // followed by 0 with no count at all.
    for (const std::string& bytes : {Bytes().i32(1234).i32(1).u16(0).data(), Bytes().i32(2989).i32(1).u16(0).data(),
                                     Bytes().i32(2989).i32(0).data()}) {
        WriteBytes(UsersFile(), bytes);
        ::chmod(UsersFile().c_str(), 0600);
        CUsersData data;
        data.SetDirectories(BaseC(), UsersC());
        // TRUE although the default account had to be made, unlike with a missing or damaged file.
        EXPECT_TRUE(data.Load());
        ASSERT_EQ(data.GetCount(), 1);
        EXPECT_EQ(data.GetAt(0)->m_strName, "Administrator");
        EXPECT_EQ(ReadBytes(UsersFile()).substr(0, 4), Bytes().i32(2989).data());
    }
    // The file of another magic was kept aside, the user told; the others
    // are users files with no account.
    EXPECT_EQ(KeptAsideBytes(UsersFile()), Bytes().i32(1234).i32(1).u16(0).data());
    EXPECT_EQ(KeptAside(UsersFile()).size(), 1u);
    EXPECT_EQ(Asked().size(), 1u);
}

TEST_F(UsersDataTest, DirectoryAllocation)
{
    // The contents of a users directory and the name that must come out, the lowest number from 1
    // up that no counted directory holds. U1, U2 and U4 give U3; "U2x" counts as 2, and "U0" or a
    // bare "U" takes up nothing. A number too long for an integer must not disturb the search:
    // next to U2 the result is still U1.
    struct Case {
        std::vector<std::string> dirs;
        std::vector<std::string> files;
        std::vector<std::string> readOnlyDirs;
        const char* expected;
    } const cases[] = {
        {{}, {}, {}, "U1"},
        {{"U1", "U2", "U4"}, {}, {}, "U3"},
        {{"U1", "U2"}, {}, {}, "U3"},
        {{"U1", "U7.BAK", "U2.x"}, {"U2"}, {}, "U2"},  // extensions and plain files do not count
        {{"U1", "U2", "U3", "U4"}, {}, {"U5"}, "U5"},  // nor does a read-only directory
        {{"u1", "U2x"}, {}, {}, "U3"},                 // the pattern ignores case; digits are a prefix
        {{"U", "Ux", "U0"}, {}, {}, "U1"},
        {{"U2", "U99999999999999999999"}, {}, {}, "U1"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const std::string users = dir.path().toStdString() + "/";
        for (const std::string& d : c.dirs)
            ::mkdir((users + d).c_str(), 0700);
        // Mode 0500 takes the write permission from the owner too.
        for (const std::string& d : c.readOnlyDirs)
            ::mkdir((users + d).c_str(), 0500);
        for (const std::string& f : c.files)
            WriteBytes(users + f, "x");
        CUsersData data;
        data.SetDirectories(BaseC(), CString(users.c_str()));
        CString strName;
        data.MakeUserDirectoryName(strName);
        EXPECT_EQ(strName, c.expected) << c.dirs.size() << " entries, expected " << c.expected;
    }

    CUsersData noUsersDir;
    noUsersDir.SetDirectories(BaseC(), UsersC());
    // Filled in advance to show that a failed search clears the text instead of leaving the old
    // one.
    CString strName("x");
    noUsersDir.MakeUserDirectoryName(strName);
    EXPECT_TRUE(strName.IsEmpty());
}

TEST_F(UsersDataTest, DeletedDirectoryIsReusedAndEditsApply)
{
    m_data.Load();
    CUserInfo b("B", "", 0, 0, 0, 4, FALSE), c("C", "", 0, 0, 0, 4, FALSE);
    m_data.CreateUser(b);
    m_data.CreateUser(c);
    ASSERT_EQ(m_data.GetCount(), 3);
    // Would reappear at the end of the test if U2 were handed out again with its old content.
    WriteBytes(Users() + "U2/History.cbh", "h");

    // The edited copies: the first renamed, the second removed, a new one
    // added.
    CObArray edited;
    auto* pFirst = new CUserInfo;
    pFirst->Copy(*m_data.GetAt(0));
    pFirst->m_pAccount = m_data.GetAt(0);
    pFirst->SetName("Boss");
    auto* pThird = new CUserInfo;
    pThird->Copy(*m_data.GetAt(2));
    pThird->m_pAccount = m_data.GetAt(2);
    auto* pNew = new CUserInfo("D", "", 0, 0, 0, 4, FALSE);
    edited.Add(pFirst);
    edited.Add(nullptr);
    edited.Add(pThird);
    edited.Add(pNew);
    m_data.ApplyEditedUsers(edited);

    ASSERT_EQ(m_data.GetCount(), 3);
    EXPECT_EQ(m_data.GetAt(0)->m_strName, "Boss");
    EXPECT_EQ(m_data.GetAt(1)->m_strName, "C");
    EXPECT_EQ(m_data.GetAt(2)->m_strName, "D");
    // New accounts are made before removed ones are deleted.
    EXPECT_EQ(pNew->m_strDirectory, "U4");
    EXPECT_FALSE(Exists(Users() + "U2"));
    // The array and its copies still belong to the caller after the changes are applied. Deleting
    // the null entry has no effect.
    for (int i = 0; i < edited.GetSize(); ++i)
        delete edited[i];

    // The next account takes the free directory U2 again.
    CUserInfo e("E", "", 0, 0, 0, 4, FALSE);
    ASSERT_EQ(m_data.CreateUser(e), 3);
    EXPECT_EQ(e.m_strDirectory, "U2");
    EXPECT_TRUE(Exists(Users() + "U2/velnaro.prf"));
    EXPECT_FALSE(Exists(Users() + "U2/History.cbh"));
}

TEST_F(UsersDataTest, NothingOutsideTheUsersDirectoryIsDeleted)
{
    m_data.Load();
    const std::string outside = Base() + "outside/";
    ::mkdir(outside.c_str(), 0700);
    WriteBytes(outside + "keep.txt", "keep");
    // U9 has a valid form but leads out of the users directory. Following the link would delete
    // keep.txt.
    ASSERT_EQ(::symlink(outside.c_str(), (Users() + "U9").c_str()), 0);

    // Path parts, a different case, a trailing space or a missing number are each enough for a
    // refusal. "U1/.." shows why: it would resolve to the users directory itself.
    for (const char* name : {"", "U", "..", "../outside", "U1/..", "U9", "u1", "U1 ", "C:\\USERS\\U1"})
        EXPECT_FALSE(m_data.DeleteUserDirectory(name)) << name;
    EXPECT_EQ(ReadBytes(outside + "keep.txt"), "keep");
    EXPECT_TRUE(Exists(Users() + "U1/velnaro.prf"));
    // The counter-check: a proper name is deleted, so the refusals above are not the result of a
    // call that fails for every name.
    EXPECT_TRUE(m_data.DeleteUserDirectory("U1"));
    EXPECT_FALSE(Exists(Users() + "U1"));
}

TEST_F(UsersDataTest, DirectoryThatCannotBeMadeAbortsTheCreation)
{
    m_data.Load();
    // Plain files are passed over when a name is chosen, so U2 is picked for the account and the
    // failure comes only when the directory is made.
    WriteBytes(Users() + "U2", "a plain file in the way");
    CUserInfo kim("Kim", "", 0, 0, 0, 4, FALSE);
    // -1 instead of an index. Neither the list nor the passed account keeps a trace of the
    // attempt.
    EXPECT_EQ(m_data.CreateUser(kim), -1);
    EXPECT_EQ(m_data.GetCount(), 1);
    EXPECT_TRUE(kim.m_strDirectory.IsEmpty());
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Asked()[0],
              "A serious error occurred while trying to create this user's unique directory. Velnaro will close. We "
              "recommend closing Windows.");

    // No users directory at all (a file stands there): the first start has
    // no account to log in with rather than one without a directory.
    QTemporaryDir dir;
    const std::string blocked = dir.path().toStdString() + "/users";
    WriteBytes(blocked, "x");
    CUsersData data;
    data.SetDirectories(BaseC(), CString((blocked + "/").c_str()));
    data.Load();
    EXPECT_EQ(data.GetCount(), 0);
}

TEST_F(UsersDataTest, DeleteUsersFile)
{
    // Nothing has been loaded or saved yet, so there is no file to delete.
    EXPECT_FALSE(m_data.DeleteUsersFile());
    // An abandoned first start leaves neither the file nor the new account's
    // directory behind, so the next start is a first start in "U1" again.
    for (int run = 0; run < 2; ++run) {
        // A new object in each run, so only what is left on disk can affect the second one.
        CUsersData data;
        data.SetDirectories(BaseC(), UsersC());
        EXPECT_FALSE(data.Load());
        ASSERT_EQ(data.GetCount(), 1);
        EXPECT_EQ(data.GetAt(0)->m_strDirectory, "U1");
        EXPECT_TRUE(Exists(Users() + "U1"));
        // Has to remove the directory as well: if U1 remained, the account of the second run would
        // get U2.
        EXPECT_TRUE(data.DeleteUsersFile());
        EXPECT_FALSE(Exists(Users() + "zulbanqe.hum"));
        EXPECT_FALSE(Exists(Users() + "U1"));
    }
}

}  // namespace
