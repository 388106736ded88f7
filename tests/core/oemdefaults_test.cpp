/*
 * Checks how COemDefaults turns an ini file into switches, numbers and strings. The tests write
 * their text to a file under Base(), build a COemDefaults from that path and compare its public
 * members with expected values. Only the [Defaults] section counts, and members without an entry
 * keep their built-in values. Complaints about unknown keys arrive as alerts collected by the
 * fixture.
 */
#include "settingstest.h"

#include "core/oemdefaults.h"

using namespace settingstest;

namespace {

class OemDefaultsTest : public SettingsTest {
protected:
    // Each call overwrites the same file, so the returned object reflects only the text of this
    // call and a test can load many variants in a loop without cleaning up.
    COemDefaults LoadIni(const std::string& text)
    {
        const std::string path = Base() + "Velnaro.ini";
        WriteBytes(path, text);
        return COemDefaults(path.c_str());
    }
};

TEST_F(OemDefaultsTest, MissingFileOrSectionKeepsDefaults)
{
    // An empty file and a file with only a foreign section are treated alike: m_bFound stays 0 and
    // the frame count stays at its default of 10.
    for (const char* text : {"", "[dialing]\nScript=x\n"}) {
        COemDefaults oem = LoadIni(text);
        EXPECT_EQ(oem.m_bFound, 0);
        EXPECT_EQ(oem.m_nBrowserAnimationFrames, 10);
        EXPECT_EQ(oem.m_bNoAutoCheckMail, 0);
        EXPECT_TRUE(oem.m_strHomePage.IsEmpty());
    }
    COemDefaults none((Base() + "nothing.ini").c_str());
    EXPECT_EQ(none.m_bFound, 0);
    EXPECT_TRUE(Alerts().empty());
}

// Only the word "false" turns a switch off; installation files rely on it.
TEST_F(OemDefaultsTest, FlagRule)
{
    // The comparison ignores case but covers the whole value, so "falsey" gives 1. Values such as
    // "0", "no" and "off", and even an empty one, switch the flag on.
    const struct {
        const char* value;
        LONG expected;
    } cases[] = {
        {"false", 0}, {"FALSE", 0}, {"False", 0}, {"true", 1}, {"0", 1}, {"no", 1}, {"", 1}, {"off", 1}, {"falsey", 1},
    };
    for (const auto& c : cases) {
        COemDefaults oem = LoadIni(std::string("[Defaults]\nNoAutoCheckMail=") + c.value + "\n");
        EXPECT_EQ(oem.m_bNoAutoCheckMail, c.expected) << "value \"" << c.value << "\"";
        EXPECT_EQ(oem.m_bFound, 1);
    }
}

TEST_F(OemDefaultsTest, RuleTable)
{
    struct Case {
        const char* name;
        const char* section;
        LONG frames;
        const char* homePage;
        std::vector<std::string> reports;
    };
    // Entries take effect from top to bottom. With BadKeyWarning=, A=1, BadKeyWarning=FALSE, B=2
    // the empty value turns reporting on, A is reported, FALSE turns it off and B passes silently.
    // Numbers follow atoi, so 12x gives 12 and abc gives 0, not the default 10. A line without an
    // equals sign sets nothing even if it names a known key, and it is reported with the sign
    // added.
    const Case cases[] = {
        {"atoi 12x", "BrowserAnimationFrames=12x\n", 12, "", {}},
        {"atoi abc", "BrowserAnimationFrames=abc\n", 0, "", {}},
        {"atoi signed", "BrowserAnimationFrames=-3\n", -3, "", {}},
        {"duplicate keeps last", "HomePage=http://a/\nhomepage=http://b/\n", 10, "http://b/", {}},
        {"key case ignored", "HOMEPAGE=http://c/\n", 10, "http://c/", {}},
        {"value kept as written", "HomePage=http://x/?a=b=c\n", 10, "http://x/?a=b=c", {}},
        {"bad key before BadKeyWarning", "Bogus=1\nBadKeyWarning=true\n", 10, "", {}},
        {"BadKeyWarning last reports nothing", "Homepge=x\nBadKeyWarning=true\n", 10, "", {}},
        {"BadKeyWarning first reports each",
         "BadKeyWarning=1\nHomepge=x\nMailSrv=y\nHomepge=z\n",
         10,
         "",
         {"OEM Defaults file: Unrecognized key \"Homepge=x\"", "OEM Defaults file: Unrecognized key \"MailSrv=y\"",
          "OEM Defaults file: Unrecognized key \"Homepge=z\""}},
        {"BadKeyWarning false", "BadKeyWarning=false\nHomepge=x\n", 10, "", {}},
        {"BadKeyWarning switched off later",
         "BadKeyWarning=\nA=1\nBadKeyWarning=FALSE\nB=2\n",
         10,
         "",
         {"OEM Defaults file: Unrecognized key \"A=1\""}},
        {"entry without equals skipped", "HomePage\nBrowserAnimationFrames=7\n", 7, "", {}},
        {"entry without equals reported",
         "BadKeyWarning=yes\nHomePage\n",
         10,
         "",
         {"OEM Defaults file: Unrecognized key \"HomePage=\""}},
    };
    for (const Case& c : cases) {
        // Alerts pile up over the cases of one test, so those of the previous case must go before
        // the count below means anything.
        ClearAlerts();
        COemDefaults oem = LoadIni(std::string("[Defaults]\n") + c.section);
        EXPECT_EQ(oem.m_nBrowserAnimationFrames, c.frames) << c.name;
        EXPECT_STREQ(static_cast<LPCTSTR>(oem.m_strHomePage), c.homePage) << c.name;
        // Stops the test on a wrong count, because the loop below indexes Alerts() by the position
        // in reports.
        ASSERT_EQ(Alerts().size(), c.reports.size()) << c.name;
        for (size_t i = 0; i < c.reports.size(); ++i) {
            EXPECT_EQ(Alerts()[i].text, c.reports[i]) << c.name;
            EXPECT_EQ(Alerts()[i].type, MB_OK | MB_ICONWARNING) << c.name;
        }
    }
}

TEST_F(OemDefaultsTest, EveryKeyFillsItsMember)
{
    // The string values differ from one another, so a key wired to the wrong string member shows
    // up. The HomePage under [Other] comes last and must not replace hp, although a later
    // duplicate inside [Defaults] would win.
    COemDefaults oem =
        LoadIni("[Defaults]\nDisableBrowseProviders=1\nDisableDeleteServerMail=1\nNoAutoCheckMail=1\nNoBackupMail=1\n"
                "EnableMailLoginAccount=1\nHomePage=hp\nISPSelectPage=isp\nMailServer=mail.example\n"
                "MonitorBitmapFilename=mb\nMonitorDefaultFilename=md\nMonitorTitle=mt\nNewsServer=news.example\n"
                "PathCache=/c/\nPathDefaults=/d/\nPathLibrary=/l/\nPathMail=/m/\nPathRTRes=/r/\nPathTemp=/t/\n"
                "PathUsers=/u/\nPhoneTip=tip\nReturnAddressLabel=ral\nEmailAccountLabel=eal\nISPName=name\n"
                "ISPConfigNumber=555\n[Other]\nHomePage=wrong\n");
    EXPECT_EQ(oem.m_bFound, 1);
    EXPECT_EQ(oem.m_bBadKeyWarning, 0);
    for (LONG flag : {oem.m_bDisableBrowseProviders, oem.m_bDisableDeleteServerMail, oem.m_bNoAutoCheckMail,
                      oem.m_bNoBackupMail, oem.m_bEnableMailLoginAccount})
        EXPECT_EQ(flag, 1);
    const std::pair<const CString*, const char*> strings[] = {
        {&oem.m_strHomePage, "hp"},
        {&oem.m_strISPSelectPage, "isp"},
        {&oem.m_strMailServer, "mail.example"},
        {&oem.m_strMonitorBitmapFilename, "mb"},
        {&oem.m_strMonitorDefaultFilename, "md"},
        {&oem.m_strMonitorTitle, "mt"},
        {&oem.m_strNewsServer, "news.example"},
        {&oem.m_strPathCache, "/c/"},
        {&oem.m_strPathDefaults, "/d/"},
        {&oem.m_strPathLibrary, "/l/"},
        {&oem.m_strPathMail, "/m/"},
        {&oem.m_strPathRTRes, "/r/"},
        {&oem.m_strPathTemp, "/t/"},
        {&oem.m_strPathUsers, "/u/"},
        {&oem.m_strPhoneTip, "tip"},
        {&oem.m_strReturnAddressLabel, "ral"},
        {&oem.m_strEmailAccountLabel, "eal"},
        {&oem.m_strISPName, "name"},
        {&oem.m_strISPConfigNumber, "555"},
    };
    for (const auto& [member, expected] : strings)
        EXPECT_STREQ(static_cast<LPCTSTR>(*member), expected);
}

// A second load starts from the defaults again.
TEST_F(OemDefaultsTest, ReloadResets)
{
    // Moves a string, a flag and a number away from their defaults; the second file mentions none
    // of them.
    COemDefaults oem = LoadIni("[Defaults]\nHomePage=x\nNoBackupMail=1\nBrowserAnimationFrames=3\n");
    WriteBytes(Base() + "Velnaro.ini", "[Defaults]\nMailServer=m\n");
    oem.Load((Base() + "Velnaro.ini").c_str());
    EXPECT_TRUE(oem.m_strHomePage.IsEmpty());
    EXPECT_EQ(oem.m_bNoBackupMail, 0);
    EXPECT_EQ(oem.m_nBrowserAnimationFrames, 10);
    EXPECT_STREQ(static_cast<LPCTSTR>(oem.m_strMailServer), "m");
}

}  // namespace
