#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/profile.h"
#include "tests/platform/tempdir.h"
#include "tests/support/freshhome.h"

using namespace std::string_literals;

namespace {
std::vector<std::string> SplitList(const char* buf, DWORD n)
{
    std::vector<std::string> r;
    for (DWORD i = 0; i < n;) {
        std::string s(buf + i);
        r.push_back(s);
        i += DWORD(s.size()) + 1;
    }
    return r;
}
}  // namespace

TEST(ProfileTest, ReadsWithWindowsRules)
{
    TempDir dir;
    WriteAll(
        dir / "Velnaro.ini",
        "; comment\r\n[defaults]\r\n  HomePage = http://a/ \r\nFrames=12x\r\nBad=abc\r\nEmpty=\r\n"
        "Quoted=\"  q  \"\r\nhomepage=second\r\nNoEquals\r\n[Other]\r\nHomePage=other\r\n[DEFAULTS]\r\nLate=1\r\n");
    std::string ini = dir / "velnaro.INI";  // found without regard to case
    char buf[64];
    EXPECT_EQ(GetPrivateProfileString("Defaults", "homePAGE", "d", buf, sizeof buf, ini.c_str()), 9u);
    EXPECT_STREQ(buf, "http://a/");
    GetPrivateProfileString("Defaults", "Quoted", "", buf, sizeof buf, ini.c_str());
    EXPECT_STREQ(buf, "  q  ");
    GetPrivateProfileString("Defaults", "Missing", "dflt  ", buf, sizeof buf, ini.c_str());
    EXPECT_STREQ(buf, "dflt");
    GetPrivateProfileString("Defaults", "Late", "none", buf, sizeof buf, ini.c_str());
    EXPECT_STREQ(buf, "none");  // only the first section of that name is read
    EXPECT_EQ(GetPrivateProfileString("Defaults", "HomePage", "", buf, 5, ini.c_str()), 4u);
    EXPECT_STREQ(buf, "http");

    EXPECT_EQ(GetPrivateProfileInt("Defaults", "Frames", 10, ini.c_str()), 12u);
    EXPECT_EQ(GetPrivateProfileInt("Defaults", "Bad", 10, ini.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileInt("Defaults", "Empty", 10, ini.c_str()), 10u);
    EXPECT_EQ(GetPrivateProfileInt("Defaults", "Missing", 10, ini.c_str()), 10u);
    std::string none = dir / "none.ini";
    EXPECT_EQ(GetPrivateProfileInt("Defaults", "Frames", 3, none.c_str()), 3u);

    char list[512];
    DWORD n = GetPrivateProfileSection("DEFAULTS", list, sizeof list, ini.c_str());
    EXPECT_EQ(SplitList(list, n), (std::vector<std::string>{"HomePage=http://a/", "Frames=12x", "Bad=abc", "Empty=",
                                                            "Quoted=\"  q  \"", "homepage=second", "NoEquals"}));
    EXPECT_EQ(list[n], '\0');
    // Cut at a whole entry when the buffer is short.
    n = GetPrivateProfileSection("Defaults", list, 25, ini.c_str());
    EXPECT_EQ(n, 23u);
    EXPECT_EQ(SplitList(list, 19), (std::vector<std::string>{"HomePage=http://a/"}));
    EXPECT_EQ(GetPrivateProfileSection("Nothing", list, sizeof list, ini.c_str()), 0u);

    n = GetPrivateProfileString(nullptr, nullptr, "", list, sizeof list, ini.c_str());
    EXPECT_EQ(SplitList(list, n), (std::vector<std::string>{"defaults", "Other", "DEFAULTS"}));
}

TEST(ProfileTest, WritesKeepTheRestOfTheFile)
{
    TempDir dir;
    std::string ini = dir / "core.ini";
    // A missing file is created.
    ASSERT_TRUE(WritePrivateProfileString("serial_0", "scriptfile", "a.scr", ini.c_str()));
    EXPECT_EQ(ReadAll(ini), "[serial_0]\r\nscriptfile=a.scr\r\n");
    ASSERT_TRUE(WritePrivateProfileString("wsaslip", "scriptfile", "a.scr", ini.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("SERIAL_0", "other", "1", ini.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("serial_0", "ScriptFile", "b.scr", ini.c_str()));
    EXPECT_EQ(ReadAll(ini), "[serial_0]\r\nScriptFile=b.scr\r\nother=1\r\n\r\n[wsaslip]\r\nscriptfile=a.scr\r\n");

    // Comments, blank lines and foreign lines survive; LF files stay LF.
    WriteAll(ini, "; keep me\n[a]\nx=1\n\n[b]\ny=2\n");
    ASSERT_TRUE(WritePrivateProfileString("a", "z", "3", ini.c_str()));
    EXPECT_EQ(ReadAll(ini), "; keep me\n[a]\nx=1\nz=3\n\n[b]\ny=2\n");
    ASSERT_TRUE(WritePrivateProfileString("a", "x", nullptr, ini.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("b", nullptr, nullptr, ini.c_str()));
    EXPECT_EQ(ReadAll(ini), "; keep me\n[a]\nz=3\n\n");
    // A value cannot smuggle in a line of its own.
    ASSERT_TRUE(WritePrivateProfileString("a", "z", "v\r\n[evil]\r\nk=1", ini.c_str()));
    char buf[32];
    GetPrivateProfileString("evil", "k", "none", buf, sizeof buf, ini.c_str());
    EXPECT_STREQ(buf, "none");
    GetPrivateProfileString("a", "z", "", buf, sizeof buf, ini.c_str());
    EXPECT_STREQ(buf, "v");

    std::string nowhere = dir / "no/dir.ini";
    EXPECT_FALSE(WritePrivateProfileString("a", "b", "c", nowhere.c_str()));
}

// The system profile lives in the base directory; a program handed a task
// reads it there, so what is written must keep the rest of the file, and a
// password written for it must not be readable by other users.
TEST(ProfileTest, SystemProfileIsWinIniInTheBaseDirectory)
{
    CFreshHome dir;
    const std::string ini = dir / "win.ini";
    WriteAll(ini, "[windows]\r\nload=\r\n[QMXNetSetup]\r\nSetupDir=/media/cdrom\r\n");
    ::chmod(ini.c_str(), 0644);
    char buf[16];
    EXPECT_EQ(GetProfileString("QMXNETSETUP", "SetupDir", "", buf, sizeof buf), 12u);
    EXPECT_STREQ(buf, "/media/cdrom");
    EXPECT_EQ(GetProfileString("QMXNETSETUP", "Missing", "none", buf, sizeof buf), 4u);
    EXPECT_EQ(GetProfileInt("windows", "Missing", 7), 7u);

    EXPECT_TRUE(WriteProfileString("QMXNETSETUP", "AppSetupName", "Velnaro"));
    EXPECT_TRUE(WriteProfileString("QMXNETSETUP", "AppSetupPassword", "s3cret"));
    EXPECT_TRUE(WriteProfileString(nullptr, nullptr, nullptr));
    EXPECT_EQ(ReadAll(ini), "[windows]\r\nload=\r\n[QMXNetSetup]\r\nSetupDir=/media/cdrom\r\nAppSetupName=Velnaro\r\n"
                            "AppSetupPassword=s3cret\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(ini.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A damaged system profile, met as the setup command meets it: it reads the
// disc folder, then writes the program's name and password. Nothing stops
// the reading (the reader takes what it can and passes over the rest), and
// the writes change nothing but their own lines: every other byte stays.
TEST(ProfileTest, DamagedSystemProfileKeepsEveryOtherLine)
{
    const std::string kWritten = "AppSetupName=Velnaro\r\nAppSetupPassword=s3cret\r\n";
    const std::string kLongPath = "/media/" + std::string(400, 'd');
    const std::string kLongValue(300000, 'x');
    // Bytes that are no text, NULs among them, outside and inside the section.
    const std::string kJunk = "\x00\xff\xfe\x01junk\x7f\r\n[windows]\r\nload=\r\n[QMXNetSetup]\r\n\x80\x00=\x01\r\n"s;
    struct Case {
        const char* what;
        bool exists;
        std::string before;
        std::string setupDir;  // as the setup command reads it
        std::string after;
    };
    const Case cases[] = {
        {"binary junk", true, kJunk + "SetupDir=/media/cdrom\r\n", "/media/cdrom",
         kJunk + "SetupDir=/media/cdrom\r\n" + kWritten},
        {"lines without =", true,
         "[windows]\r\nload\r\n[QMXNetSetup]\r\nno equals here\r\nSetupDir\r\nSetupDir=/media/cdrom\r\n",
         "/media/cdrom",
         "[windows]\r\nload\r\n[QMXNetSetup]\r\nno equals here\r\nSetupDir\r\nSetupDir=/media/cdrom\r\n" + kWritten},
        {"headers without ]", true,
         "[windows\r\nload=\r\n[QMXNetSetup\r\nSetupDir=/media/cdrom\r\n[Fonts\r\nArial=arial.ttf\r\n", "/media/cdrom",
         "[windows\r\nload=\r\n[QMXNetSetup\r\nSetupDir=/media/cdrom\r\n" + kWritten + "[Fonts\r\nArial=arial.ttf\r\n"},
        {"very long lines", true,
         "[windows]\r\nload=" + kLongValue + "\r\n[QMXNetSetup]\r\nSetupDir=" + kLongPath + "\r\n",
         kLongPath.substr(0, 260),
         "[windows]\r\nload=" + kLongValue + "\r\n[QMXNetSetup]\r\nSetupDir=" + kLongPath + "\r\n" + kWritten},
        {"cut off inside a line", true, "[windows]\r\nload=\r\n[QMXNetSetup]\r\nSetupDir=/media/cd", "/media/cd",
         "[windows]\r\nload=\r\n[QMXNetSetup]\r\nSetupDir=/media/cd\r\n" + kWritten},
        {"empty file", true, "", "", "[QMXNetSetup]\r\n" + kWritten},
        {"missing file", false, "", "", "[QMXNetSetup]\r\n" + kWritten},
    };
    CFreshHome dir;
    const std::string ini = dir / "win.ini";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(ini.c_str());
        if (c.exists)
            WriteAll(ini, c.before);
        char szSetupDir[261] = "unread";
        GetProfileString("QMXNetSetup", "SetupDir", "", szSetupDir, sizeof szSetupDir);
        EXPECT_EQ(szSetupDir, c.setupDir);
        EXPECT_TRUE(WriteProfileString("QMXNetSetup", "AppSetupName", "Velnaro"));
        EXPECT_TRUE(WriteProfileString("QMXNetSetup", "AppSetupPassword", "s3cret"));
        EXPECT_TRUE(WriteProfileString(nullptr, nullptr, nullptr));
        EXPECT_TRUE(ReadAll(ini) == c.after)
            << "the file holds " << ReadAll(ini).size() << " bytes, not " << c.after.size();
        char buf[16];
        GetProfileString("QMXNetSetup", "AppSetupPassword", "", buf, sizeof buf);
        EXPECT_STREQ(buf, "s3cret");
    }

    // Something other than a file in its place (here a folder) reads as a
    // missing profile; the write fails and leaves it alone.
    ::unlink(ini.c_str());
    ASSERT_EQ(::mkdir(ini.c_str(), 0700), 0);
    char szSetupDir[261] = "unread";
    EXPECT_EQ(GetProfileString("QMXNetSetup", "SetupDir", "none", szSetupDir, sizeof szSetupDir), 4u);
    EXPECT_STREQ(szSetupDir, "none");
    EXPECT_FALSE(WriteProfileString("QMXNetSetup", "AppSetupName", "Velnaro"));
    struct stat st {};
    ASSERT_EQ(::stat(ini.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}
