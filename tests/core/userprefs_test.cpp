/*
 * Checks how a user's preferences file is loaded, replaced by defaults and saved. The tests build
 * files from record bytes in the order general, mail, browser, helpers and news, load them through
 * CUserPreferences, and look at the fields, the alerts and the bytes left on disk. A FALSE from
 * Load goes together with defaults and a newly written file, but TRUE does not rule these out,
 * since empty and unknown files return TRUE as well. The fixture sets the source of default
 * addresses before a test builds any preferences.
 */
#include "settingstest.h"
#include "support/keptaside.h"

#include <unistd.h>

#include "core/oemdefaults.h"
#include "core/settingsources.h"
#include "core/standardurls.h"
#include "core/userprefs.h"
#include "platform/system/dataprotect.h"

#include <sys/stat.h>

using namespace settingstest;

namespace {

class UserPrefsTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        m_user = Base() + "users/U1/";
        ::mkdir((Base() + "users").c_str(), 0700);
        ::mkdir(m_user.c_str(), 0700);
        m_urls.Load(BaseC(), nullptr);
        // Mail and browser defaults are drawn from this table, so it is set before a test creates
        // preferences. The null argument stands for no installation defaults.
        SetSettingsSources(nullptr, &m_urls);
    }

    std::string PrefsPath() const { return m_user + "velnaro.prf"; }
    CString UserC() const { return CString(m_user.c_str()); }

    // The bytes expected of a file that holds only defaults: format word, count word 2, then five
    // records. The home page is looked up as standard address 1, so the expectation follows the
    // table loaded in SetUp.
    std::string FreshFile() const
    {
        return Bytes().u32(0xFFFF0002).u32(2).data() + DefaultGeneralBytes() + DefaultMailBytes("") +
               DefaultBrowserBytes(std::string(m_urls.GetStandardUrl(1))) + DefaultHelperBytes() + DefaultNewsBytes();
    }

    // A General record with every switch turned the other way.
    static std::string CustomGeneralBytes()
    {
        Bytes b;
        // The record's version. With version 0 nothing would follow it.
        b.i32(1);
        // Two of these can be recognised after a load: 3 comes back as m_nBookcase and 7 as
        // m_nLastTip.
        for (int32_t v : {0, 0, 0, 0, 1, 3, 0, 7, 0, 0})
            b.i32(v);
        for (int i = 0; i < 8; ++i)
            b.i32(i);
        for (const char* s : {"a", "b", "c", "d", "e"})
            b.str(s);
        return b.data();
    }

    // Samples fields of all five records against literal defaults. Tests call it on instances that
    // held other values before, so a field left over from an earlier load makes it fail.
    static void ExpectDefaults(const CUserPreferences& prefs)
    {
        CUserPreferences fresh;
        fresh.SetDefaults();
        EXPECT_EQ(prefs.m_general.m_bConfirmExit, 1);
        EXPECT_EQ(prefs.m_general.m_nLastTip, -1);
        EXPECT_EQ(prefs.m_general.m_bStretchScenes, 1);
        EXPECT_EQ(prefs.m_mail.m_nCheckInterval, 10);
        EXPECT_TRUE(prefs.m_mail.m_strFullName.IsEmpty());
        EXPECT_EQ(prefs.m_browser.m_nHistoryDays, 45);
        EXPECT_EQ(prefs.m_browser.m_styles.m_fontHeader.m_nSize, 26);
        EXPECT_EQ(prefs.m_helpers.m_types.GetCount(), 22);
        EXPECT_EQ(prefs.m_news.m_neverDownload.GetSize(), 0);
        EXPECT_EQ(prefs.m_news.m_bViewPackageOnDblClk, 1);
    }

    std::string m_user;
    CStandardUrls m_urls;
};

TEST_F(UserPrefsTest, FirstLoginWritesGoldenFreshFile)
{
    CUserPreferences prefs;
    // A missing file is an ordinary first login: Load returns FALSE and writes the defaults, but
    // raises no alert.
    EXPECT_FALSE(prefs.Load(UserC()));
    EXPECT_TRUE(Alerts().empty());
    ExpectDefaults(prefs);
    const std::string bytes = ReadBytes(PrefsPath());
    // The two header words in little-endian order: 0xFFFF0002, then the count 2.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x02\x00\xFF\xFF\x02\x00\x00\x00", 8));
    EXPECT_EQ(bytes, FreshFile());

    // It holds a password, so only its owner may read it.
    struct stat st;
    ASSERT_EQ(::stat(PrefsPath().c_str(), &st), 0);
    // The mask removes the file type from st_mode and leaves the permission bits.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    CUserPreferences again;
    EXPECT_TRUE(again.Load(UserC()));
    EXPECT_EQ(again.m_nFormat, DWORD(CUserPreferences::formatCurrent));
    ASSERT_TRUE(again.Save(UserC()));
    // Loading the fresh file and saving it again must give identical bytes, so reader and writer
    // agree on each field.
    EXPECT_EQ(ReadBytes(PrefsPath()), FreshFile());
}

TEST_F(UserPrefsTest, InstallationDefaultsReachMailRecord)
{
    WriteBytes(Base() + "Velnaro.ini",
               "[Defaults]\nMailServer=pop.school.example\nNoAutoCheckMail=\nNoBackupMail=false\n");
    COemDefaults oem((Base() + "Velnaro.ini").c_str());
    SetSettingsSources(&oem, &m_urls);
    CUserPreferences prefs;
    prefs.Load(UserC());
    EXPECT_EQ(prefs.m_mail.m_strMailServer, CString("pop.school.example"));
    // Both switches are worded negatively, so the fields hold the opposite: NoBackupMail=false
    // leaves m_bKeepBackup at 1.
    EXPECT_EQ(prefs.m_mail.m_bCheckAutomatically, 0);
    EXPECT_EQ(prefs.m_mail.m_bKeepBackup, 1);

    // Without the key the server is standard address 16, when the table has one.
    SetSettingsSources(nullptr, &m_urls);
    // The constructor of CMailData already looks the server up, so the address has to be in the
    // table before the object is built. No file is loaded in this part.
    m_urls.SetStandardUrl(16, "pop.table.example");
    CMailData mail;
    EXPECT_EQ(mail.m_strMailServer, CString("pop.table.example"));
}

TEST_F(UserPrefsTest, EveryRecordRoundTrips)
{
    CUserPreferences prefs;
    // There is no file yet, so this fills in the defaults from which the values below are then
    // moved away.
    prefs.Load(UserC());
    prefs.m_general.m_bStretchScenes = 0;
    prefs.m_general.m_bDefaultBrowser = 0;
    // The reserved slots are stored like other fields. A record read or written with a shift would
    // show in these late entries.
    prefs.m_general.m_nReserved[7] = 99;
    prefs.m_general.m_strReserved[4] = "kept";
    prefs.m_mail.m_strFullName = "Ann Example";
    prefs.m_mail.m_strReturnAddress = "ann@example.org";
    prefs.m_mail.SetPassword("s3cret pass");
    prefs.m_mail.m_nOptionA = 5;
    prefs.m_mail.m_strSignature = "-- \r\nAnn";
    prefs.m_mail.m_fontDisplay.m_bItalic = 1;
    prefs.m_browser.m_strHomePage = "http://start.example/";
    prefs.m_browser.m_styles.m_crVisitedLink = 0x123456;
    prefs.m_browser.m_styles.m_fontFixed.m_strFaceName = "Courier New";
    const LPCTSTR exts[] = {"abc", "ABD"};
    // Appended behind the default types, which is why the loaded copy is looked for at the tail.
    prefs.m_helpers.m_types.AddTail(new CMimeTypeInfo("video", "demo", exts, 2, 2, "/usr/bin/player", 1, 0));
    prefs.m_news.m_neverDownload.Add("spam@example.net");
    prefs.m_news.m_bViewPackageOnDblClk = 0;
    ASSERT_TRUE(prefs.Save(UserC()));

    // The clear password is nowhere in the file.
    EXPECT_EQ(ReadBytes(PrefsPath()).find("s3cret"), std::string::npos);

    CUserPreferences loaded;
    EXPECT_TRUE(loaded.Load(UserC()));
    EXPECT_EQ(loaded.m_general.m_bStretchScenes, 0);
    EXPECT_EQ(loaded.m_general.m_bDefaultBrowser, 0);
    EXPECT_EQ(loaded.m_general.m_nReserved[7], 99);
    EXPECT_EQ(loaded.m_general.m_strReserved[4], CString("kept"));
    EXPECT_EQ(loaded.m_mail.m_strFullName, CString("Ann Example"));
    EXPECT_EQ(loaded.m_mail.m_strReturnAddress, CString("ann@example.org"));
    CString password;
    // The password is recovered through its getter, because the file holds it only in a protected
    // form.
    EXPECT_TRUE(loaded.m_mail.GetPassword(password));
    EXPECT_EQ(password, CString("s3cret pass"));
    EXPECT_EQ(loaded.m_mail.m_nOptionA, 5);
    EXPECT_EQ(loaded.m_mail.m_strSignature, CString("-- \r\nAnn"));
    EXPECT_EQ(loaded.m_mail.m_fontDisplay.m_bItalic, 1);
    EXPECT_EQ(loaded.m_browser.m_strHomePage, CString("http://start.example/"));
    EXPECT_EQ(loaded.m_browser.m_styles.m_crVisitedLink, 0x123456u);
    EXPECT_EQ(loaded.m_browser.m_styles.m_fontFixed.m_strFaceName, CString("Courier New"));
    // 22 default types and the one added. The assertion ends the test on a mismatch, before the
    // tail entry is cast and read.
    ASSERT_EQ(loaded.m_helpers.m_types.GetCount(), 23);
    auto* pType = static_cast<CMimeTypeInfo*>(loaded.m_helpers.m_types.GetTail());
    EXPECT_EQ(pType->GetTypeText(), CString("video/demo"));
    EXPECT_EQ(pType->GetExtensionList(), CString("abc,ABD"));
    EXPECT_EQ(pType->m_strActionText, CString("/usr/bin/player"));
    EXPECT_EQ(pType->m_bUserAdded, 1);
    ASSERT_EQ(loaded.m_news.m_neverDownload.GetSize(), 1);
    EXPECT_EQ(loaded.m_news.m_neverDownload[0], CString("spam@example.net"));
    EXPECT_EQ(loaded.m_news.m_bViewPackageOnDblClk, 0);
}

TEST_F(UserPrefsTest, OldLayoutFollowedByOne)
{
    // In this layout the General record follows the format word directly, so the word after 0xDEFB
    // is that record's own version, 1. The file has no count word and ends after four records.
    const std::string file = Bytes().u32(0xDEFB).data() + CustomGeneralBytes() + DefaultMailBytes("old.example") +
                             DefaultBrowserBytes("http://old/") + DefaultHelperBytes();
    WriteBytes(PrefsPath(), file);
    CUserPreferences prefs;
    EXPECT_TRUE(prefs.Load(UserC()));
    EXPECT_EQ(prefs.m_nFormat, DWORD(CUserPreferences::formatOld));
    EXPECT_EQ(prefs.m_general.m_bConfirmExit, 0);
    EXPECT_EQ(prefs.m_general.m_nLastTip, 7);
    EXPECT_EQ(prefs.m_mail.m_strMailServer, CString("old.example"));
    EXPECT_EQ(prefs.m_browser.m_strHomePage, CString("http://old/"));
    // The old layout brings no news record, so the news fields have their defaults although Load
    // succeeded.
    EXPECT_EQ(prefs.m_news.m_bViewPackageOnDblClk, 1);
    EXPECT_EQ(prefs.m_news.m_fontNewArticles.m_crColor, 255u);
    // Rewritten only when something saves later.
    EXPECT_EQ(ReadBytes(PrefsPath()), file);
}

TEST_F(UserPrefsTest, OldLayoutFollowedByTwoReadsAsCurrent)
{
    Bytes news;
    // A news record of version 2: two fonts, a counted list with one address, then three switches.
    // These come back as m_bDisplayRead 0, m_bDeleteRead 1 and m_bViewPackageOnDblClk 0.
    news.i32(2);
    FontBytes(news, 10, 700, 0x00FF00, "Verdana");
    FontBytes(news, 9, 0, 0x808080, "Verdana");
    news.u16(1).str("troll@example.com").i32(0).i32(1).i32(0);
    // The same format word as in the old layout, but followed by 2. That word is taken as the
    // count, so General starts one word later and a news record is expected at the end.
    const std::string file = Bytes().u32(0xDEFB).u32(2).data() + CustomGeneralBytes() + DefaultMailBytes("") +
                             DefaultBrowserBytes("") + DefaultHelperBytes() + news.data();
    WriteBytes(PrefsPath(), file);
    CUserPreferences prefs;
    EXPECT_TRUE(prefs.Load(UserC()));
    EXPECT_EQ(prefs.m_nFormat, DWORD(CUserPreferences::formatCurrent));
    EXPECT_EQ(prefs.m_general.m_nBookcase, 3);
    EXPECT_EQ(prefs.m_news.m_fontNewArticles.m_strFaceName, CString("Verdana"));
    ASSERT_EQ(prefs.m_news.m_neverDownload.GetSize(), 1);
    EXPECT_EQ(prefs.m_news.m_bDisplayRead, 0);
    EXPECT_EQ(prefs.m_news.m_bDeleteRead, 1);
    EXPECT_EQ(prefs.m_news.m_bViewPackageOnDblClk, 0);
}

TEST_F(UserPrefsTest, CountWordsZeroAndOne)
{
    Bytes news1;
    // Version 1 stops after two switches; m_bViewPackageOnDblClk has no bytes in it.
    news1.i32(1);
    FontBytes(news1, 12, 0, 255, "Arial");
    FontBytes(news1, 12, 0, 0, "Arial");
    news1.u16(0).i32(0).i32(0);

    // Count 0: no record in the file, all defaults.
    WriteBytes(PrefsPath(), Bytes().u32(0xFFFF0002).u32(0).data());
    CUserPreferences prefs;
    EXPECT_TRUE(prefs.Load(UserC()));
    ExpectDefaults(prefs);

    // Count 1: four records, the news record keeps its defaults.
    WriteBytes(PrefsPath(), Bytes().u32(0xFFFF0002).u32(1).data() + CustomGeneralBytes() + DefaultMailBytes("") +
                                DefaultBrowserBytes("") + DefaultHelperBytes() + news1.data());
    // The news bytes are in the file but lie beyond what count 1 covers. They would set
    // m_bDisplayRead to 0, so the 1 below shows that they were not used.
    EXPECT_TRUE(prefs.Load(UserC()));
    EXPECT_EQ(prefs.m_general.m_bConfirmExit, 0);
    EXPECT_EQ(prefs.m_news.m_bDisplayRead, 1);

    // A news record of version 1 keeps the default of its last field.
    WriteBytes(PrefsPath(), Bytes().u32(0xFFFF0002).u32(2).data() + CustomGeneralBytes() + DefaultMailBytes("") +
                                DefaultBrowserBytes("") + DefaultHelperBytes() + news1.data());
    EXPECT_TRUE(prefs.Load(UserC()));
    // The same news bytes under count 2 are now read, which turns the switch to 0.
    EXPECT_EQ(prefs.m_news.m_bDisplayRead, 0);
    EXPECT_EQ(prefs.m_news.m_bViewPackageOnDblClk, 1);
}

TEST_F(UserPrefsTest, DamagedEmptyAndUnknownFilesGiveDefaultsAndFreshFile)
{
    Bytes news;
    news.i32(2);
    FontBytes(news, 10, 700, 0x00FF00, "Verdana");
    FontBytes(news, 9, 0, 0x808080, "Verdana");
    news.u16(1).str("troll@example.com").i32(0).i32(1).i32(0);
    // A complete file with values unlike the defaults. It serves twice: as the settings loaded
    // before each case and as the source of the truncated files.
    const std::string full = Bytes().u32(0xFFFF0002).u32(2).data() + CustomGeneralBytes() + DefaultMailBytes("x") +
                             DefaultBrowserBytes("") + DefaultHelperBytes() + news.data();
    // One unusable content and the result Load must give. It is FALSE when a recognised format
    // breaks off or holds a wrong object, and TRUE when the file is too short for a format word or
    // starts with an unknown one.
    struct Case {
        const char* name;
        std::string bytes;
        BOOL result;
    };
    // Cutting 3 bytes damages only the last switch of the news record, after four good records. A
    // length of 20 covers the 8 header bytes, the General version and two of its values. In the
    // type lists, tag 0xFFFF announces a new class by schema, name length and name, here one that
    // is not a file type, while tag 0 is a null object.
    const Case cases[] = {
        {"truncated inside news", full.substr(0, full.size() - 3), FALSE},
        {"truncated inside general", full.substr(0, 20), FALSE},
        {"old layout truncated", Bytes().u32(0xDEFB).data(), FALSE},
        {"wrong class in type list",
         Bytes().u32(0xFFFF0002).u32(1).data() + DefaultGeneralBytes() + DefaultMailBytes("") +
             DefaultBrowserBytes("") + Bytes().i32(1).u16(1).u16(0xFFFF).u16(1).u16(9).raw("CFontInfo").data() +
             std::string(40, '\0'),
         FALSE},
        {"null element in type list",
         Bytes().u32(0xFFFF0002).u32(1).data() + DefaultGeneralBytes() + DefaultMailBytes("") +
             DefaultBrowserBytes("") + Bytes().i32(1).u16(1).u16(0).data(),
         FALSE},
        {"empty", std::string(), TRUE},
        {"short", std::string("\x02\x00", 2), TRUE},
        {"unknown format word", Bytes().u32(0x12345678).u32(2).data() + CustomGeneralBytes(), TRUE},
    };
    for (const Case& c : cases) {
        // The instance held another user's settings before.
        CUserPreferences prefs;
        WriteBytes(PrefsPath(), full);
        ASSERT_TRUE(prefs.Load(UserC())) << c.name;
        // The browser record of the file carries the default fonts, so a size is changed by hand.
        // Otherwise a browser record surviving the failed load would go unnoticed.
        prefs.m_browser.m_styles.m_fontHeader.m_nSize = 40;
        ASSERT_EQ(prefs.m_general.m_bConfirmExit, 0);

        WriteBytes(PrefsPath(), c.bytes);
        // Drops what the previous case reported, so the count below belongs to this load alone.
        ClearAlerts();
        EXPECT_EQ(prefs.Load(UserC()), c.result) << c.name;
        ExpectDefaults(prefs);
        // The unusable content is gone from the original path, and the next login finds a valid
        // file there.
        EXPECT_EQ(ReadBytes(PrefsPath()), FreshFile()) << c.name;
        // What could not be read is kept aside, the user told; an empty file
        // holds nothing to keep.
        const bool kept = !c.bytes.empty();
        EXPECT_EQ(KeptAside(PrefsPath()).size(), kept ? 1u : 0u) << c.name;
        if (kept) {
            EXPECT_EQ(KeptAsideBytes(PrefsPath()), c.bytes) << c.name;
        }
        EXPECT_EQ(Alerts().size(), kept ? 1u : 0u) << c.name;
        // Copies left here would be counted in the next case, which expects at most one.
        for (const std::string& copy : KeptAside(PrefsPath()))
            ::unlink(copy.c_str());
    }
}

// A General record of version 0 has no body; it must not keep the values of
// the user loaded before.
TEST_F(UserPrefsTest, GeneralVersionZeroGetsDefaultsNotPreviousUser)
{
    const std::string other = Bytes().u32(0xFFFF0002).u32(1).data() + CustomGeneralBytes() + DefaultMailBytes("") +
                              DefaultBrowserBytes("") + DefaultHelperBytes();
    // General and mail both consist of their version word 0 alone, so the browser record begins 8
    // bytes after the header.
    const std::string versionZero = Bytes().u32(0xFFFF0002).u32(1).data() + Bytes().i32(0).data() +
                                    Bytes().i32(0).data() + DefaultBrowserBytes("") + DefaultHelperBytes();
    CUserPreferences prefs;
    WriteBytes(PrefsPath(), other);
    prefs.Load(UserC());
    // Set by hand because the mail record loaded before has no name that could be left over.
    prefs.m_mail.m_strFullName = "Previous User";
    ASSERT_EQ(prefs.m_general.m_bConfirmExit, 0);
    WriteBytes(PrefsPath(), versionZero);
    EXPECT_TRUE(prefs.Load(UserC()));
    EXPECT_EQ(prefs.m_general.m_bConfirmExit, 1);
    EXPECT_EQ(prefs.m_general.m_nBookcase, 0);
    EXPECT_TRUE(prefs.m_mail.m_strFullName.IsEmpty());
}

TEST_F(UserPrefsTest, OpenFailuresAreReported)
{
    // Saving into a directory that does not exist.
    CUserPreferences prefs;
    prefs.SetDefaults();
    // Save does not create missing directories: it returns FALSE and, as checked below, leaves the
    // path absent.
    EXPECT_FALSE(prefs.Save((Base() + "users/U9/").c_str()));
    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_EQ(Alerts()[0].text, "Unable to open the preferences file for saving.");
    EXPECT_FALSE(FileExists(Base() + "users/U9"));

    // A directory in the preference file's place is no file: kept aside, the
    // user told, defaults and a fresh file.
    ClearAlerts();
    ::mkdir(PrefsPath().c_str(), 0700);
    EXPECT_FALSE(prefs.Load(UserC()));
    ASSERT_EQ(Alerts().size(), 1u);
    // The message has to name the path concerned; its other wording is left open.
    EXPECT_NE(Alerts()[0].text.find(PrefsPath()), std::string::npos);
    EXPECT_EQ(KeptAside(PrefsPath()).size(), 1u);
    EXPECT_EQ(ReadBytes(PrefsPath()), FreshFile());
    ExpectDefaults(prefs);
}

// A new mail password that cannot be protected (the key refused: readable by
// others) is not written; the one saved before stays in the file, the user is
// told, and it opens again once the key is right.
TEST_F(UserPrefsTest, AMailPasswordThatCannotBeProtectedKeepsTheSavedOneAndSaysSo)
{
    CUserPreferences prefs;
    prefs.Load(UserC());
    prefs.m_mail.SetPassword("first pass");
    ASSERT_TRUE(prefs.Save(UserC()));
    // The save above had to protect a password, so the key file exists by now and its mode can be
    // changed.
    const std::string key = SecretKeyPath();
    ASSERT_EQ(::chmod(key.c_str(), 0644), 0);
    ClearAlerts();
    prefs.m_mail.SetPassword("second pass");
    // Still TRUE, because the preferences were written. Only the password in the file is the
    // earlier one, and the alerts tell the user so.
    ASSERT_TRUE(prefs.Save(UserC()));
    EXPECT_EQ(ReadBytes(PrefsPath()).find("second"), std::string::npos);
    // The refused key, then the password kept.
    ASSERT_EQ(Alerts().size(), 2u);
    EXPECT_NE(Alerts()[0].text.find(key), std::string::npos);
    EXPECT_EQ(Alerts()[1].text, kMailPasswordKeptText);
    // This run still has the password typed.
    CString password;
    EXPECT_EQ(prefs.m_mail.GetPassword(password), TRUE);
    EXPECT_EQ(password, CString("second pass"));

    ASSERT_EQ(::chmod(key.c_str(), 0600), 0);
    // A new instance knows only the file, so it must return the first password, while the instance
    // above still holds the second.
    CUserPreferences again;
    EXPECT_TRUE(again.Load(UserC()));
    EXPECT_TRUE(again.m_mail.GetPassword(password));
    EXPECT_EQ(password, CString("first pass"));
}

TEST_F(UserPrefsTest, ClearPasswordOfOlderFileIsReadAndWrittenProtected)
{
    Bytes mail;
    // A mail record of version 1, where the third string is the password in clear.
    mail.i32(1).str("Bob").str("bob@example.org").str("plainpw").str("pop.example").str("bob");
    for (int32_t v : {1, 1, 1, 0, 10, 1, 0xFFFFFF})
        mail.i32(v);
    FontBytes(mail, 12, 0, 0, "Courier");
    mail.i32(1).str("");
    WriteBytes(PrefsPath(), Bytes().u32(0xFFFF0002).u32(1).data() + DefaultGeneralBytes() + mail.data() +
                                DefaultBrowserBytes("") + DefaultHelperBytes());
    CUserPreferences prefs;
    EXPECT_TRUE(prefs.Load(UserC()));
    CString password;
    EXPECT_TRUE(prefs.m_mail.GetPassword(password));
    EXPECT_EQ(password, CString("plainpw"));
    // Reading accepts the clear password, and this save replaces it in the file. The search and
    // the second instance then show that it is hidden there but can still be recovered.
    ASSERT_TRUE(prefs.Save(UserC()));
    EXPECT_EQ(ReadBytes(PrefsPath()).find("plainpw"), std::string::npos);
    CUserPreferences again;
    again.Load(UserC());
    EXPECT_TRUE(again.m_mail.GetPassword(password));
    EXPECT_EQ(password, CString("plainpw"));
}

}  // namespace
