/*
 * Checks the table of standard addresses in memory and as the bytes of Urls.dat in the fixture's
 * base directory. The tests let Load meet that file missing, damaged, short or complete, then
 * compare the entries and the bytes with what BuiltInFile or the test itself lays out. Load writes
 * the file when it finds no usable one, which is why a test can read it straight after loading.
 */
#include "settingstest.h"

#include "core/oemdefaults.h"
#include "core/standardurls.h"
#include "support/keptaside.h"

#include <unistd.h>

using namespace settingstest;

namespace {

class StandardUrlsTest : public SettingsTest {
protected:
    std::string UrlsPath() const { return Base() + "Urls.dat"; }

    // Lays out a 16-bit count and sixteen strings; a given address replaces slot 1 or 13, and null
    // keeps the built-in one. The texts come from GetBuiltInUrl itself, so a comparison fixes the
    // layout and order of the file but not the wording of the addresses.
    static std::string BuiltInFile(const char* pszHome = nullptr, const char* pszIsp = nullptr)
    {
        Bytes b;
        b.u16(16);
        for (int i = 0; i < 16; ++i) {
            const char* url = CStandardUrls::GetBuiltInUrl(i);
            if (i == 1 && pszHome)
                url = pszHome;
            if (i == 13 && pszIsp)
                url = pszIsp;
            b.str(url);
        }
        return b.data();
    }
};

TEST_F(StandardUrlsTest, FreshTableGoldenBytesAndReadBack)
{
    CStandardUrls urls;
    urls.Load(BaseC(), nullptr);
    EXPECT_EQ(ReadBytes(UrlsPath()), BuiltInFile());
    ASSERT_EQ(urls.GetCount(), 16);
    EXPECT_TRUE(urls.GetStandardUrl(0).IsEmpty());
    // Entries that take a query end in "?".
    for (int i : {5, 13, 14, 15})
        EXPECT_EQ(urls.GetStandardUrl(i).Right(1), CString("?")) << i;

    // The second object finds the file that the first one wrote, so this compares a table read
    // back with one just made.
    CStandardUrls again;
    again.Load(BaseC(), nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(again.GetStandardUrl(i), urls.GetStandardUrl(i));
}

TEST_F(StandardUrlsTest, InstallationKeysOnlyWhenTableIsMade)
{
    WriteBytes(Base() + "Velnaro.ini",
               "[Defaults]\nHomePage=http://school.example/\nISPSelectPage=http://isp.example/?\n");
    COemDefaults oem((Base() + "Velnaro.ini").c_str());
    CStandardUrls urls;
    urls.Load(BaseC(), &oem);
    EXPECT_EQ(urls.GetStandardUrl(1), CString("http://school.example/"));
    EXPECT_EQ(urls.GetStandardUrl(13), CString("http://isp.example/?"));
    EXPECT_EQ(ReadBytes(UrlsPath()), BuiltInFile("http://school.example/", "http://isp.example/?"));

    // An existing table is not changed by later installation keys.
    WriteBytes(Base() + "Velnaro.ini", "[Defaults]\nHomePage=http://other.example/\n");
    // Entry 1 keeps the first address although this object offers another, because Urls.dat exists
    // by now.
    COemDefaults changed((Base() + "Velnaro.ini").c_str());
    CStandardUrls later;
    later.Load(BaseC(), &changed);
    EXPECT_EQ(later.GetStandardUrl(1), CString("http://school.example/"));
}

TEST_F(StandardUrlsTest, MissingEmptyOrDamagedFileGivesBuiltInTable)
{
    const std::string damaged[] = {
        std::string(),                           // empty
        Bytes().u16(3).str("a").data(),          // count larger than the data
        Bytes().u16(1).u8(200).raw("x").data(),  // string longer than the data
        Bytes().u16(0).data(),                   // no entry at all
    };
    for (const std::string& bytes : damaged) {
        WriteBytes(UrlsPath(), bytes);
        // Alerts left from the previous input would otherwise be counted again.
        ClearAlerts();
        CStandardUrls urls;
        urls.Load(BaseC(), nullptr);
        EXPECT_EQ(urls.GetCount(), 16);
        EXPECT_EQ(ReadBytes(UrlsPath()), BuiltInFile());
        // A file that could not be read whole was kept aside, the user told.
        const bool damagedFile = KeptAsideBytes(UrlsPath()) == bytes && !KeptAside(UrlsPath()).empty();
        // The test does not say which inputs count as damaged; it demands that a kept copy and an
        // alert go together. The check that a copy exists matters for the empty input, whose bytes
        // could match with nothing kept.
        EXPECT_EQ(Alerts().size(), damagedFile ? 1u : 0u);
        // The copies are removed so that the next input is judged by its own.
        for (const std::string& kept : KeptAside(UrlsPath()))
            ::unlink(kept.c_str());
    }
}

TEST_F(StandardUrlsTest, ShortTableKeptAndIndexPastEndIsEmpty)
{
    const std::string bytes = Bytes().u16(3).str("").str("http://home/").str("http://ng/").data();
    WriteBytes(UrlsPath(), bytes);
    CStandardUrls urls;
    urls.Load(BaseC(), nullptr);
    EXPECT_EQ(urls.GetCount(), 3);
    EXPECT_EQ(urls.GetStandardUrl(1), CString("http://home/"));
    // Index 5 exists in the built-in table but not in this one, so a short table is not filled up
    // from it. 16 lies past the end of both, and -1 before the start.
    EXPECT_TRUE(urls.GetStandardUrl(5).IsEmpty());
    EXPECT_TRUE(urls.GetStandardUrl(16).IsEmpty());
    EXPECT_TRUE(urls.GetStandardUrl(-1).IsEmpty());
    EXPECT_EQ(ReadBytes(UrlsPath()), bytes);  // untouched
}

TEST_F(StandardUrlsTest, ReturnedTextSurvivesChangeAndGrowth)
{
    CStandardUrls urls;
    urls.Load(BaseC(), nullptr);
    const CString home = urls.GetStandardUrl(1);
    const CString before = home;
    urls.SetStandardUrl(1, "http://changed/");
    // Setting index 17 in a table of 16 grows it to 18 entries, and the skipped index 16 reads as
    // empty.
    urls.SetStandardUrl(17, "http://seventeen/");
    EXPECT_EQ(home, before);
    EXPECT_EQ(urls.GetStandardUrl(1), CString("http://changed/"));
    EXPECT_EQ(urls.GetCount(), 18);
    EXPECT_TRUE(urls.GetStandardUrl(16).IsEmpty());
    ASSERT_TRUE(urls.Save(BaseC()));
    CStandardUrls reread;
    reread.Load(BaseC(), nullptr);
    EXPECT_EQ(reread.GetStandardUrl(17), CString("http://seventeen/"));
}

}  // namespace
