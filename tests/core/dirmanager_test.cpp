/*
 * Checks how the data directory paths are read, repaired, saved and turned into file names, and
 * how data directories are created and emptied. The dirs.dat tests write or omit that file, run
 * Load on a CDirManager, then compare the getters, the alerts and the rewritten bytes. The file
 * keeps paths inside the base directory relative while the getters return them absolute, so both
 * forms are compared. User and mail paths also depend on state set after construction: the current
 * user directory and the two mail sources.
 */
#include "settingstest.h"

#include "core/dirmanager.h"
#include "core/maildata.h"
#include "core/oemdefaults.h"

#include <sys/stat.h>
#include <unistd.h>

#include "support/keptaside.h"

#include <map>

using namespace settingstest;

namespace {

class DirManagerTest : public SettingsTest {
protected:
    std::string DirsPath() const { return Base() + "dirs.dat"; }

    // The seven entries carry no names, so their order is the format: swapping two here would swap
    // two directories.
    std::string DefaultDirsFile() const
    {
        Bytes b;
        // Inside the base directory, relative to it: the folder can move.
        for (const char* sub : {"cache/", "defaults/", "library/", "mail/", "rtres/", "temp/", "users/"})
            b.str(sub);
        return b.data();
    }
};

TEST_F(DirManagerTest, BaseDirectoryFromEnvironment)
{
    EXPECT_EQ(std::string(CDirManager::DefaultBaseDirectory()), Base());
    ::setenv("VELNARO_HOME", "", 1);
    ::setenv("XDG_DATA_HOME", "/xdg/data", 1);
    // An empty VELNARO_HOME counts as unset, so the choice falls through to XDG_DATA_HOME with
    // "/velnaro/" appended.
    EXPECT_EQ(std::string(CDirManager::DefaultBaseDirectory()), "/xdg/data/velnaro/");
    ::unsetenv("XDG_DATA_HOME");
}

TEST_F(DirManagerTest, FreshDirsGoldenBytesAndReadBack)
{
    CDirManager dirs;
    // FALSE means the paths did not come from a usable file; the object is still filled with
    // defaults and the file is written.
    EXPECT_FALSE(dirs.Load(nullptr));
    EXPECT_EQ(ReadBytes(DirsPath()), DefaultDirsFile());
    EXPECT_EQ(std::string(dirs.GetTempDirectory()), Base() + "temp/");

    CString name = "Scenes.cbx";
    EXPECT_EQ(std::string(dirs.GetRTResPath(name)), Base() + "rtres/Scenes.cbx");
    // The argument is changed in place as well as returned, so a caller that needs the bare name
    // afterwards must keep a copy.
    EXPECT_EQ(std::string(name), Base() + "rtres/Scenes.cbx");
    // Directories are not created here.
    EXPECT_FALSE(FileExists(Base() + "temp"));

    CDirManager again;
    // The file written by the first Load is accepted as it stands, and reading it leaves its bytes
    // unchanged.
    EXPECT_TRUE(again.Load(nullptr));
    EXPECT_EQ(std::string(again.GetUsersDirectory()), Base() + "users/");
    EXPECT_EQ(ReadBytes(DirsPath()), DefaultDirsFile());
}

TEST_F(DirManagerTest, InstallationPathsWhenFileIsMissing)
{
    // Three spellings are covered: a complete absolute path, one without its final slash, and a
    // relative one ending in a backslash. The four directories not named here keep their defaults.
    WriteBytes(Base() + "Velnaro.ini",
               "[Defaults]\nPathTemp=/mnt/other/tmp/\nPathCache=/var/cache/velnaro\nPathMail=maildata\\\n");
    COemDefaults oem((Base() + "Velnaro.ini").c_str());
    CDirManager dirs;
    dirs.Load(&oem);
    EXPECT_EQ(std::string(dirs.GetTempDirectory()), "/mnt/other/tmp/");
    EXPECT_EQ(std::string(dirs.GetCacheDirectory()), "/var/cache/velnaro/");
    // "maildata\" has its backslash turned into a slash and is then placed under the base
    // directory.
    EXPECT_EQ(std::string(dirs.GetMailDirectory()), Base() + "maildata/");
    EXPECT_EQ(std::string(dirs.GetLibraryDirectory()), Base() + "library/");
    const std::string first = ReadBytes(DirsPath());
    // Paths from the ini file are stored in the same form as the defaults: those outside the base
    // directory in full, "maildata/" relative to it.
    EXPECT_EQ(first, Bytes()
                         .str("/var/cache/velnaro/")
                         .str("defaults/")
                         .str("library/")
                         .str("maildata/")
                         .str("rtres/")
                         .str("/mnt/other/tmp/")
                         .str("users/")
                         .data());

    // Deleting the file and starting again gives the same paths.
    ::remove(DirsPath().c_str());
    CDirManager again;
    again.Load(&oem);
    EXPECT_EQ(ReadBytes(DirsPath()), first);
}

TEST_F(DirManagerTest, UnusableFileFallsBackAndIsRewritten)
{
    // The order matters to the loop below: indexes 0 to 2 cannot be read as seven entries, while
    // index 3 reads properly but holds paths that cannot be used here.
    const std::string cases[] = {
        std::string(),
        Bytes().str(Base() + "cache/").str(Base() + "defaults/").data(),  // truncated
        Bytes().u8(0xFF).u16(0xFFFF).u32(0x7FFFFFFF).data(),              // impossible length
        // Written by the Windows program: no paths here.
        Bytes()
            .str("C:\\VELNARO\\CACHE\\")
            .str("C:\\VELNARO\\DEFAULTS\\")
            .str("C:\\VELNARO\\LIBRARY\\")
            .str("C:\\VELNARO\\MAIL\\")
            .str("C:\\VELNARO\\RTRES\\")
            .str("C:\\VELNARO\\TEMP\\")
            .str("C:\\VELNARO\\USERS\\")
            .data(),
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        WriteBytes(DirsPath(), cases[i]);
        // Alerts accumulate, so they are cleared in each round to make the count of one below
        // belong to this case.
        ClearAlerts();
        CDirManager dirs;
        EXPECT_FALSE(dirs.Load(nullptr));
        EXPECT_EQ(std::string(dirs.GetCacheDirectory()), Base() + "cache/");
        EXPECT_EQ(ReadBytes(DirsPath()), DefaultDirsFile());
        // The user is told, naming the file (a damaged one is kept aside)
        // or the unusable paths.
        ASSERT_EQ(Alerts().size(), 1u);
        const std::string text = Alerts()[0].text;
        // Only the damaged files are expected to be kept aside, byte for byte, before the defaults
        // overwrite them.
        if (i < 3) {
            EXPECT_EQ(KeptAsideBytes(DirsPath()), cases[i]);
        }
        // For the last case the seventh path is looked for, which shows that the message goes on
        // to the end of the list.
        EXPECT_NE(text.find(i < 3 ? DirsPath() : std::string("C:\\VELNARO\\USERS\\")), std::string::npos) << text;
        // Removes this round's copies, so that the next round finds only its own.
        for (const std::string& kept : KeptAside(DirsPath()))
            ::unlink(kept.c_str());
    }
}

TEST_F(DirManagerTest, EachUnusableEntryGetsItsDefaultAlone)
{
    // A regular file, named below with a final slash as the temp entry, stands for a path that
    // exists but is no directory.
    const std::string file = Base() + "afile";
    WriteBytes(file, "x");
    // An empty entry, relative paths, a path whose parent is missing, a file.
    WriteBytes(DirsPath(), Bytes()
                               .str("")
                               .str("mydefaults")
                               .str("/l/")
                               .str("/no/such/parent/post/")
                               .str("rtres/")
                               .str(file + "/")
                               .str("/u/")
                               .data());
    ClearAlerts();
    CDirManager dirs;
    // Three of the seven entries are replaced (cache, mail and temp), and that is enough for FALSE
    // although the other four are kept.
    EXPECT_FALSE(dirs.Load(nullptr));
    EXPECT_EQ(std::string(dirs.GetCacheDirectory()), Base() + "cache/");
    // A relative entry is usable: it gets the base directory in front and the missing slash at its
    // end.
    EXPECT_EQ(std::string(dirs.GetDefaultsDirectory()), Base() + "mydefaults/");
    // Accepted because its parent, the root, exists; the mail entry fails the same test since
    // "/no/such/parent" does not.
    EXPECT_EQ(std::string(dirs.GetLibraryDirectory()), "/l/");
    EXPECT_EQ(std::string(dirs.GetMailDirectory()), Base() + "mail/");
    EXPECT_EQ(std::string(dirs.GetRTResDirectory()), Base() + "rtres/");
    EXPECT_EQ(std::string(dirs.GetTempDirectory()), Base() + "temp/");
    EXPECT_EQ(std::string(dirs.GetUsersDirectory()), "/u/");
    // One message covers all the replaced entries, with each rejected path in quotes.
    ASSERT_EQ(Alerts().size(), 1u);
    const std::string text = Alerts()[0].text;
    EXPECT_NE(text.find("\"/no/such/parent/post/\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"" + file + "/\""), std::string::npos) << text;
    // The repaired set is written back at once, with "mydefaults" now carrying its slash, so the
    // next start has nothing left to repair.
    EXPECT_EQ(
        ReadBytes(DirsPath()),
        Bytes().str("cache/").str("mydefaults/").str("/l/").str("mail/").str("rtres/").str("temp/").str("/u/").data());
    // Read again as written: nothing to say.
    ClearAlerts();
    CDirManager again;
    EXPECT_TRUE(again.Load(nullptr));
    EXPECT_TRUE(Alerts().empty());
}

TEST_F(DirManagerTest, UserPaths)
{
    CDirManager dirs;
    dirs.Load(nullptr);
    EXPECT_FALSE(dirs.IsUserLoggedIn());
    // Takes the bare folder name; GetUserPath joins it to the users directory, and the next call
    // replaces it.
    dirs.SetCurrentUserDirectory("U2");
    CString name = "velnaro.prf";
    EXPECT_EQ(std::string(dirs.GetUserPath(name)), Base() + "users/U2/velnaro.prf");
    dirs.SetCurrentUserDirectory("U3");
    // An empty file name yields the directory itself, with its final slash.
    CString dir;
    EXPECT_EQ(std::string(dirs.GetUserPath(dir)), Base() + "users/U3/");
}

// An in-memory mailbox table. HasMailbox only looks, whereas GetMailboxDirectory creates the entry
// when it is absent and notes the name in asked, so a test can tell which address was used.
class FakeMailboxes : public IMailboxLookup {
public:
    std::map<std::string, std::string> boxes;
    std::vector<std::string> asked;
    BOOL HasMailbox(const CString& strName) const override { return boxes.count(std::string(strName)) != 0; }
    BOOL GetMailboxDirectory(const CString& strName, CString& strDirectory) override
    {
        asked.emplace_back(strName);
        // The lookup inserts the name before the size is read below, so a third mailbox gets
        // "/mail/M3/".
        auto& dir = boxes[std::string(strName)];
        if (dir.empty())
            dir = "/mail/M" + std::to_string(boxes.size()) + "/";
        strDirectory = dir.c_str();
        return TRUE;
    }
};

TEST_F(DirManagerTest, UserMailPathPrefersReturnAddressThenAccount)
{
    CDirManager dirs(BaseC());
    CMailData mail;
    FakeMailboxes boxes;
    CString name = "messages.bdy";
    // Without mail sources the name comes back untouched rather than with a guessed directory.
    EXPECT_EQ(std::string(dirs.GetUserMailPath(name)), "messages.bdy");  // no mail sources yet

    dirs.SetMailSources(&mail, &boxes);
    // Filled in after SetMailSources, so the manager has to read the current fields at each call,
    // not a copy taken earlier.
    mail.m_strReturnAddress = "me@home.example";
    mail.m_strAccount = "acct";
    mail.m_strMailServer = "pop.example";
    // The account's key is built as account@server; the return address has no mailbox yet, so this
    // one is chosen.
    boxes.boxes["acct@pop.example"] = "/mail/M7/";
    name = "messages.bdy";
    EXPECT_EQ(std::string(dirs.GetUserMailPath(name)), "/mail/M7/messages.bdy");

    // Both names now have a mailbox, and the return address wins over the account.
    boxes.boxes["me@home.example"] = "/mail/M1/";
    name = "messages.bdy";
    EXPECT_EQ(std::string(dirs.GetUserMailPath(name)), "/mail/M1/messages.bdy");

    // Neither known: the return address gets a new mailbox.
    mail.m_strReturnAddress = "new@home.example";
    mail.m_strAccount = "other";
    name = "x";
    dirs.GetUserMailPath(name);
    // The path itself is not compared; the last name asked for shows for whom the mailbox was
    // made.
    EXPECT_EQ(boxes.asked.back(), "new@home.example");
}

TEST_F(DirManagerTest, CreateAndClearDataDirectory)
{
    const std::string temp = Base() + "temp/";
    EXPECT_TRUE(CreateDataDirectory(temp.c_str()));
    EXPECT_TRUE(DirectoryExists(temp.c_str()));
    EXPECT_TRUE(CreateDataDirectory(temp.c_str()));  // exists already
    WriteBytes(temp + "a.$$$", "x");
    WriteBytes(temp + "b.$$$", "y");
    EXPECT_TRUE(ClearDataDirectory(temp.c_str()));
    EXPECT_FALSE(FileExists(temp + "a.$$$"));

    // A sub-directory stays and makes the result FALSE; files still go.
    ::mkdir((temp + "sub").c_str(), 0700);
    WriteBytes(temp + "c.$$$", "z");
    // The files go even though the result is FALSE, so FALSE does not mean that nothing was
    // deleted.
    EXPECT_FALSE(ClearDataDirectory(temp.c_str()));
    EXPECT_FALSE(FileExists(temp + "c.$$$"));
    EXPECT_TRUE(FileExists(temp + "sub"));

    EXPECT_FALSE(ClearDataDirectory((Base() + "missing/").c_str()));
    EXPECT_FALSE(DirectoryExists((temp + "sub/none").c_str()));
    // Clearing a directory reports failure only through its result; unlike creating one, it shows
    // no message.
    EXPECT_TRUE(Alerts().empty());

    // Failures are reported with the directory and the reason: a parent
    // that does not exist, a file where the directory should be, a file as
    // a parent; and a parent the user may not write to (not for root).
    WriteBytes(Base() + "plain", "x");
    struct Case {
        std::string path, reason;
    } cases[] = {
        {Base() + "no/such/dir", "No such file or directory"},
        {Base() + "plain", "File exists"},
        {Base() + "plain/sub", "Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ClearAlerts();
        // The slash is added for the call only: the message must name the directory without it.
        EXPECT_FALSE(CreateDataDirectory((c.path + "/").c_str()));
        ASSERT_EQ(Alerts().size(), 1u);
        EXPECT_EQ(Alerts()[0].text, "Unable to create the directory " + c.path + ".\n" + c.reason);
        EXPECT_EQ(Alerts()[0].type, MB_OK | MB_ICONERROR);
    }
    // Root ignores permission bits, so the creation would succeed there. Mode 0500 lets the owner
    // read and enter the directory but not add to it.
    if (::geteuid() != 0) {
        ::mkdir((Base() + "locked").c_str(), 0500);
        ClearAlerts();
        EXPECT_FALSE(CreateDataDirectory((Base() + "locked/temp/").c_str()));
        ASSERT_EQ(Alerts().size(), 1u);
        EXPECT_EQ(Alerts()[0].text, "Unable to create the directory " + Base() + "locked/temp.\nPermission denied");
        ::chmod((Base() + "locked").c_str(), 0700);
    }
}

}  // namespace
