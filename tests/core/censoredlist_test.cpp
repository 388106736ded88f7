#include <fstream>
#include <sstream>

#include "core/censoredlist.h"
#include "core/contentfilter.h"
#include "core/filteraddress.h"
#include "core/filtertexts.h"
#include "core/rating.h"
#include "core/ratinglines.h"
#include "common/url.h"
#include "core/userinfo.h"
#include "filterfixture.h"
#include "support/keptaside.h"

#include <unistd.h>

namespace {

void WriteFile(const CString& path, const std::string& bytes)
{
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ReadFile(const CString& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

DWORD Ip(const char* psz)
{
    DWORD dw = 0;
    EXPECT_TRUE(ParseDottedAddress(psz, dw));
    return dw;
}

int LookupText(const CCensoredList& list, const char* pszUrl, DWORD dwAddress, int nLevel)
{
    return list.Lookup(URL(pszUrl, GetEmptyURL()), dwAddress, nLevel);
}

std::vector<std::string> PathTexts(const CCensoredList& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.GetPathCount(); ++i) {
        CString str;
        list.GetPathText(str, i);
        out.push_back(str.str());
    }
    return out;
}

}  // namespace

TEST(RatingTest, NamesAndLongTexts)
{
    EXPECT_STREQ(CRating::GetName(0), "EC  (3+)");
    EXPECT_STREQ(CRating::GetName(1), "KA  (6+)");
    EXPECT_STREQ(CRating::GetName(2), "T  (13+)");
    EXPECT_STREQ(CRating::GetName(3), "M  (17+)");
    EXPECT_STREQ(CRating::GetName(4), "AO (21+)");
    EXPECT_STREQ(CRating::GetName(200), "AO (21+)");
    EXPECT_STREQ(CRating::GetName(-1), "AO (21+)");
    EXPECT_STREQ(CRating::GetLongText(2), "T - OK for 13+ (Teens)");
    EXPECT_EQ(CRating::GetLongText(5), nullptr);
}

// The lists hold addresses as the browser reads them: what a site and a
// path of the list are made of.
TEST(FilterAddressTest, ListsHoldTheBrowsersReading)
{
    URL a("HTTP://User:pw@WWW.Example.COM:8080/a/b%3Fc?q=1#frag", GetEmptyURL());
    EXPECT_EQ(a.m_nScheme, SCHEME_HTTP);
    EXPECT_STREQ(a.m_host.GetText(), "www.example.com");
    EXPECT_EQ(a.m_nPort, 8080);
    EXPECT_EQ(a.GetServerPath().str(), "/a/b?c");
    EXPECT_STREQ(a.m_query.GetText(), "q=1");
    EXPECT_STREQ(a.m_fragment.GetText(), "frag");

    URL m("mailto:Joe <joe@x.com>", GetEmptyURL());
    EXPECT_EQ(m.m_nScheme, SCHEME_MAILTO);
    EXPECT_EQ(NormalizeFilterHost(m.m_nScheme, m.m_host.GetText()).str(), "joe@x.com");
    EXPECT_EQ(NormalizeFilterHost(SCHEME_MAILTO, "joe@X.com (Joe)").str(), "joe@x.com");
    EXPECT_EQ(NormalizeFilterHost(SCHEME_MAILTO, "joe@X.com?subject=hi").str(), "joe@x.com");
    EXPECT_EQ(NormalizeFilterHost(SCHEME_HTTP, "Example.COM.").str(), "example.com");

    URL n("news:alt.test", GetEmptyURL());
    EXPECT_EQ(n.m_nScheme, SCHEME_NEWS);
    EXPECT_STREQ(n.m_host.GetText(), "alt.test");

    URL none("www.example.com/x", GetEmptyURL());
    EXPECT_EQ(none.m_nScheme, SCHEME_NONE);
    EXPECT_TRUE(none.m_host.IsEmpty());
}

// Where the browser and a separate reading used to disagree, the list now
// refuses what the browser would fetch.
TEST(CensoredListTest, JudgesTheAddressTheBrowserFetches)
{
    CCensoredList list;
    ASSERT_TRUE(list.Add(4, "ftp://files.example.com/", 0));
    ASSERT_TRUE(list.Add(4, "http://bad.example.com/", 0));
    ASSERT_TRUE(list.Add(4, "mailto:joe@example.com", 0));
    ASSERT_TRUE(list.Add(4, "http://site.example/adult/", 0));
    ASSERT_TRUE(list.Add(4, "telnet://bbs.example", 0));
    ASSERT_TRUE(list.Add(4, "telnet://old.example:2323", 0));
    const struct {
        const char* url;
        int expected;
    } cases[] = {
        {"FTP://Files.Example.COM/pub/x", 2},        // host case, any scheme
        {"http://good.com@bad.example.com/", 2},     // a user name is no host
        {"http://bad.example.com:80@good.com/", 0},  // the host is what follows the "@"
        {"mailto:joe@example.com?subject=hi", 2},    // header fields are no part of the address
        {"http://bad.example.com/a/../../b", 2},     // dot segments resolved before the lookup
        {"mailto:joe@example.com/x", 2},             // the address ends where the compose window's does
        // The path as a web server resolves it.
        {"http://site.example//adult/page.html", 2},
        {"http://site.example/kids/%2E%2E//adult/", 2},
        {"http://site.example/kids//page.html", 0},
        // A Telnet host by its name, on any port, with or without a user.
        {"telnet://bbs.example/", 2},
        {"telnet://bbs.example:23", 2},
        {"telnet://BBS.example:2323/", 2},
        {"telnet://guest@bbs.example", 2},
        {"telnet://other.example", 0},
        {"telnet://old.example:2323/", 2},
        {"telnet://old.example:23/", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(LookupText(list, c.url, 0, 0), c.expected);
    }
}

// The lookup cases, over one list holding every kind of entry.
TEST(CensoredListTest, LookupTable)
{
    CCensoredList list;
    ASSERT_TRUE(list.Add(2, "http://whole.com/", 0));
    ASSERT_TRUE(list.Add(4, "http://nest.com/a", 0));
    ASSERT_TRUE(list.Add(0, "http://nest.com/a/b/", 0));
    ASSERT_TRUE(list.Add(4, "http://abc.com/abc", 0));
    ASSERT_TRUE(list.Add(3, "http://port.com:8080/", 0));
    ASSERT_TRUE(list.Add(3, "http://anyport.com/", 0));
    ASSERT_TRUE(list.Add(4, "http://byip.com/", Ip("10.1.2.3")));
    ASSERT_TRUE(list.Add(4, "ftp://files.com/pub/", 0));
    ASSERT_TRUE(list.Add(1, "news:alt.kids", 0));

    struct Case {
        const char* url;
        const char* ip;
        int level;
        int expected;
    } cases[] = {
        {"http://unknown.com/", nullptr, 0, 0},
        {"http://whole.com/any/page.html", nullptr, 0, 2},
        {"http://whole.com/any/page.html", nullptr, 1, 2},
        {"http://whole.com/any/page.html", nullptr, 2, 1},
        {"http://whole.com/", nullptr, 4, 1},
        // The longer prefix decides.
        {"http://nest.com/a/b/c.html", nullptr, 0, 1},
        {"http://nest.com/a/x", nullptr, 3, 2},
        {"http://nest.com/a/x", nullptr, 4, 1},
        // Path boundaries.
        {"http://abc.com/abc", nullptr, 0, 2},
        {"http://abc.com/abc/", nullptr, 0, 2},
        {"http://abc.com/abc%3Fx", nullptr, 0, 2},
        {"http://abc.com/abc?x=1", nullptr, 0, 2},
        {"http://abc.com/abcd", nullptr, 0, 0},
        {"http://abc.com/abd/", nullptr, 0, 0},
        // Ports: a site port applies to it and to addresses naming none.
        {"http://port.com:8080/x", nullptr, 0, 2},
        {"http://port.com/x", nullptr, 0, 2},
        {"http://port.com:81/x", nullptr, 0, 0},
        {"http://anyport.com:9999/", nullptr, 0, 2},
        // Schemes must agree unless one is "any".
        {"ftp://whole.com/", nullptr, 0, 0},
        {"ftp://files.com/pub/x.zip", nullptr, 0, 2},
        {"news:alt.kids", nullptr, 0, 2},
        {"news:alt.kids", nullptr, 1, 1},
        // The resolved address finds the site whatever the host is called.
        {"http://alias.net/", "10.1.2.3", 0, 2},
        {"http://alias.net/", nullptr, 0, 0},
        {"http://alias.net/", "10.1.2.4", 0, 0},
        // Letter case and a trailing dot do not hide a host.
        {"http://WHOLE.com./x", nullptr, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(LookupText(list, c.url, c.ip ? Ip(c.ip) : 0, c.level), c.expected);
    }

    // A HEAD request (a cached copy's check) is refused as a GET is; a level
    // is raised to the refusing rating.
    URL head("http://whole.com/", GetEmptyURL());
    for (const char* method : {"HEAD", "GET", "POST"}) {
        SCOPED_TRACE(method);
        head.m_method = CSharedString(method);
        int nLevel = 0;
        EXPECT_EQ(list.Lookup(head, 0, nLevel), 2);
        EXPECT_EQ(nLevel, 2);
    }
    int nLevel = 0;

    // An address of no scheme matches a site of any scheme.
    URL any;
    any.m_host = CSharedString("files.com");
    any.m_path = CSharedString("/pub/");
    EXPECT_EQ(list.Lookup(any, 0, nLevel = 0), 2);
}

TEST(CensoredListTest, SchemeAnySiteFromFileAppliesToEverySchemeAndTheFileIsSorted)
{
    QTemporaryDir dir;
    const CString path = CString((dir.path() + "/Velns002.dat").toUtf8().constData());
    // Sites out of host order, one of scheme 9, one address site.
    ListBytes b;
    b.Long(-2).Long(3).Long(3);
    b.Long(0).Byte(0).Str("zeta.com").Word(0).Word(1).Byte(4).Str("/");
    b.Long(0).Byte(9).Str("any.com").Word(0).Word(1).Byte(3).Str("/x");
    b.Long(int32_t(Ip("192.168.0.9"))).Byte(0).Str("alpha.com").Word(0).Word(1).Byte(2).Str("");
    WriteFile(path, b.m_bytes);

    CCensoredList list(path);
    EXPECT_EQ(list.GetFormatWord(), -2);
    EXPECT_EQ(list.GetSiteCount(), 3);
    EXPECT_EQ(LookupText(list, "http://zeta.com/", 0, 0), 2);
    EXPECT_EQ(LookupText(list, "http://alpha.com/q", 0, 0), 2);
    EXPECT_EQ(LookupText(list, "http://other.com/q", Ip("192.168.0.9"), 0), 2);
    EXPECT_EQ(LookupText(list, "ftp://any.com/x/y", 0, 0), 2);
    EXPECT_EQ(LookupText(list, "gopher://any.com/x", 0, 3), 1);
    // Listed in the reverse of file order.
    EXPECT_EQ(PathTexts(list), (std::vector<std::string>{"http://alpha.com", "any.com/x", "http://zeta.com/"}));
}

// A list written when a Telnet address was one text keeps "user@host:port"
// as a site's host: it refuses the host and port it names.
TEST(CensoredListTest, TelnetSitesOfAnOlderListNameTheirHostAndPort)
{
    QTemporaryDir dir;
    const CString path = CString((dir.path() + "/Velns001.dat").toUtf8().constData());
    ListBytes b;
    b.Long(-2).Long(2).Long(2);
    b.Long(0).Byte(SCHEME_TELNET).Str("bbs.example:2323").Word(0).Word(1).Byte(4).Str("");
    b.Long(0).Byte(SCHEME_TELNET).Str("guest@shell.example").Word(0).Word(1).Byte(4).Str("");
    WriteFile(path, b.m_bytes);

    CCensoredList list(path);
    EXPECT_EQ(LookupText(list, "telnet://bbs.example:2323/", 0, 0), 2);
    EXPECT_EQ(LookupText(list, "telnet://bbs.example:23/", 0, 0), 0);
    EXPECT_EQ(LookupText(list, "telnet://shell.example:23/", 0, 0), 2);
}

TEST(CensoredListTest, AddRemoveAndRerate)
{
    CCensoredList list;
    ASSERT_TRUE(list.Add(1, "http://x.com/page", 0));
    ASSERT_TRUE(list.Add(3, "http://x.com/page", 0));
    ASSERT_EQ(list.GetPathCount(), 1);
    EXPECT_EQ(list.GetPath(0)->m_nRating, 3);

    // Fragment and query follow the path without their separators.
    ASSERT_TRUE(list.Add(2, "http://x.com:8000/d/e?q#f", Ip("1.2.3.4")));
    EXPECT_EQ(list.GetSiteCount(), 2);
    CString str;
    list.GetPathText(str, 1);
    EXPECT_EQ(str.str(), "http://x.com:8000/d/efq");

    // An ftp rating of a host already listed for http gets a site of its own.
    ASSERT_TRUE(list.Add(4, "ftp://x.com/", 0));
    EXPECT_EQ(LookupText(list, "ftp://x.com/a", 0, 0), 2);
    EXPECT_EQ(LookupText(list, "http://x.com/page", 0, 0), 2);

    // Paths of a site stay ordered by their number of slashes.
    ASSERT_TRUE(list.Add(0, "http://x.com/a/b/c", 0));
    ASSERT_TRUE(list.Add(0, "http://x.com/", 0));
    std::vector<int> slashes;
    list.ForEachSite([&](const CCensorSite& site) {
        if (site.m_nScheme == 0 && site.m_nPort == 0)
            for (const CCensorPath* p = site.m_pPaths; p; p = p->m_pNext)
                slashes.push_back(CountSlashes(p->m_strPath));
    });
    EXPECT_EQ(slashes, (std::vector<int>{1, 1, 3}));

    // Removing the last path of a site removes the site from both indexes.
    const int nBefore = list.GetSiteCount();
    list.RemovePath(1);
    EXPECT_EQ(list.GetSiteCount(), nBefore - 1);
    EXPECT_EQ(LookupText(list, "http://y.com/d/efq", Ip("1.2.3.4"), 0), 0);
    list.RemovePath(99);  // out of range: nothing
    list.RemovePath(-1);
    EXPECT_EQ(list.GetPathCount(), 4);
    EXPECT_FALSE(list.Add(1, "", 0));
}

TEST_F(FilterTest, RoundTripOfBothFiles)
{
    for (const char* name : {kPrivateListFile, kSuppliedListFile}) {
        SCOPED_TRACE(name);
        CCensoredList list;
        list.SetFilePath(PathOf(name));
        ASSERT_TRUE(list.Add(4, "http://b.com/x/", Ip("10.0.0.1")));
        ASSERT_TRUE(list.Add(0, "http://b.com/x/ok/", 0));
        ASSERT_TRUE(list.Add(2, "news:alt.test", 0));
        ASSERT_TRUE(list.Add(3, "mailto:Bad <bad@a.com>", 0));
        ASSERT_TRUE(list.Save());
        EXPECT_EQ(list.GetFormatWord(), -2);

        const std::string bytes = ReadFile(PathOf(name));
        ListBytes head;
        head.Long(-2).Long(3).Long(4);
        EXPECT_EQ(bytes.substr(0, 12), head.m_bytes);
        // Texts are not stored readable.
        EXPECT_EQ(bytes.find("b.com"), std::string::npos);
        // Sites in host order: "alt.test", "b.com", "bad@a.com".
        ListBytes first;
        first.Long(0).Byte(SCHEME_NEWS).Str("alt.test").Word(0).Word(1).Byte(2).Str("");
        EXPECT_EQ(bytes.substr(12, first.m_bytes.size()), first.m_bytes);

        CCensoredList again(PathOf(name));
        EXPECT_EQ(again.GetFormatWord(), -2);
        std::vector<std::string> expected = PathTexts(list);
        std::reverse(expected.begin(), expected.end());
        std::sort(expected.begin(), expected.end());
        std::vector<std::string> got = PathTexts(again);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected);
        EXPECT_EQ(LookupText(again, "http://c.com/x/y", Ip("10.0.0.1"), 3), 2);
        EXPECT_EQ(LookupText(again, "http://b.com/x/ok/z", 0, 0), 1);
        EXPECT_EQ(LookupText(again, "mailto:bad@a.com", 0, 2), 2);

        // Written again unchanged.
        again.SetFilePath(PathOf("copy.dat"));
        ASSERT_TRUE(again.Save());
        CCensoredList third(PathOf("copy.dat"));
        EXPECT_EQ(third.GetPathCount(), 4);
    }
}

TEST_F(FilterTest, OldFormIsConvertedOnce)
{
    // Texts in the users file's stored form and plain ones.
    ListBytes b;
    b.Long(2);
    b.Long(3).Str("http://old.com/x", false).Long(0);
    b.Long(1).Str(EncodeStoredForm("http://lake.com/kids/").str(), false).Long(int32_t(Ip("10.9.8.7")));
    WriteFile(PathOf(kSuppliedListFile), b.m_bytes);

    CCensoredList list(PathOf(kSuppliedListFile));
    EXPECT_EQ(list.GetPathCount(), 2);
    EXPECT_EQ(LookupText(list, "http://old.com/x/1", 0, 2), 2);
    EXPECT_EQ(LookupText(list, "http://other/kids/", Ip("10.9.8.7"), 0), 2);
    EXPECT_EQ(LookupText(list, "http://lake.com/kids/a", 0, 1), 1);

    // Rewritten in the new form at once; the next load reads that form.
    const std::string bytes = ReadFile(PathOf(kSuppliedListFile));
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 4), ListBytes().Long(-2).m_bytes);
    CCensoredList again(PathOf(kSuppliedListFile));
    EXPECT_EQ(again.GetFormatWord(), -2);
    EXPECT_EQ(again.GetPathCount(), 2);
}

TEST_F(FilterTest, OldFormNotRewrittenWhenIncomplete)
{
    ListBytes t;
    t.Long(5).Long(3).Str("http://old.com/x", false).Long(0).Long(2);
    WriteFile(PathOf("b.dat"), t.m_bytes);
    CCensoredList truncated(PathOf("b.dat"));
    EXPECT_EQ(truncated.GetPathCount(), 1);
    // Not rewritten: kept aside whole, the user told.
    EXPECT_EQ(KeptAsideBytes(PathOf("b.dat").c_str()), t.m_bytes);
}

TEST_F(FilterTest, DamagedFilesNeverCrashAndKeepWhatIsWhole)
{
    CCensoredList list;
    list.SetFilePath(PathOf("good.dat"));
    ASSERT_TRUE(list.Add(4, "http://a.com/", 0));
    ASSERT_TRUE(list.Add(3, "http://b.com/x/", Ip("10.0.0.2")));
    ASSERT_TRUE(list.Add(2, "http://b.com/y/", 0));
    ASSERT_TRUE(list.Save());
    const std::string good = ReadFile(PathOf("good.dat"));

    // Every truncation point: no crash, no entry from a broken record.
    for (size_t n = 0; n < good.size(); ++n) {
        WriteFile(PathOf("cut.dat"), good.substr(0, n));
        CCensoredList cut(PathOf("cut.dat"));
        EXPECT_LE(cut.GetPathCount(), 3);
        for (int i = 0; i < cut.GetPathCount(); ++i) {
            CString str;
            cut.GetPathText(str, i);
            EXPECT_TRUE(str == "http://a.com/" || str == "http://b.com/x/" || str == "http://b.com/y/") << str.str();
        }
        if (cut.GetPathCount() >= 1) {
            EXPECT_EQ(LookupText(cut, "http://a.com/", 0, 0), 2);
        }
        // A damaged file is not rewritten: it is kept aside whole.
        const std::string path = PathOf("cut.dat").c_str();
        EXPECT_TRUE(ReadFile(PathOf("cut.dat")) == good.substr(0, n) || KeptAsideBytes(path) == good.substr(0, n));
        for (const std::string& kept : KeptAside(path))
            ::unlink(kept.c_str());
    }

    // Counts far beyond the data.
    ListBytes huge;
    huge.Long(-2).Long(0x7FFFFFFF).Long(0x7FFFFFFF);
    huge.Long(0).Byte(0).Str("a.com").Word(0).Word(0xFFFF).Byte(4).Str("/");
    WriteFile(PathOf("huge.dat"), huge.m_bytes);
    CCensoredList big(PathOf("huge.dat"));
    EXPECT_EQ(big.GetPathCount(), 1);
    EXPECT_EQ(LookupText(big, "http://a.com/", 0, 0), 2);

    ListBytes oldHuge;
    oldHuge.Long(0x7FFFFFFF).Long(4).Str("http://o.com/", false).Long(0);
    WriteFile(PathOf("oldhuge.dat"), oldHuge.m_bytes);
    CCensoredList oldBig(PathOf("oldhuge.dat"));
    EXPECT_EQ(oldBig.GetPathCount(), 1);

    // A site count of 0 ends the list, whatever follows.
    ListBytes empty;
    empty.Long(-2).Long(0).Long(7);
    WriteFile(PathOf("empty.dat"), empty.m_bytes);
    CCensoredList none(PathOf("empty.dat"));
    EXPECT_EQ(none.GetPathCount(), 0);
    EXPECT_EQ(none.GetFormatWord(), -2);

    // Missing file: empty, format word untouched.
    CCensoredList missing(PathOf("nothere.dat"));
    EXPECT_EQ(missing.GetPathCount(), 0);
    EXPECT_EQ(missing.GetFormatWord(), -1);
}

TEST_F(FilterTest, SaveReportsAFileItCannotWrite)
{
    CCensoredList list;
    list.SetFilePath(PathOf("nodir/Velns001.dat"));
    ASSERT_TRUE(list.Add(4, "http://a.com/", 0));
    EXPECT_FALSE(list.Save());
}

TEST_F(FilterTest, IsURLCensoredPrivateFirstThenSupplied)
{
    {
        CCensoredList supplied;
        supplied.SetFilePath(PathOf(kSuppliedListFile));
        supplied.Add(4, "http://adult.com/", 0);
        supplied.Add(4, "http://both.com/", 0);
        ASSERT_TRUE(supplied.Save());
        CCensoredList priv;
        priv.SetFilePath(PathOf(kPrivateListFile));
        priv.Add(0, "http://both.com/", 0);
        priv.Add(3, "http://mine.com/", 0);
        ASSERT_TRUE(priv.Save());
    }
    m_user.m_user.m_nScreening = 0;
    m_user.m_user.m_bFilterOn = FALSE;
    CContentFilter& filter = ContentFilter();
    filter.BuildLists(m_strBase);

    EXPECT_EQ(filter.IsURLCensored(URL("http://adult.com/a", GetEmptyURL()), 0), 1);
    EXPECT_EQ(g_censorRating, 4);
    EXPECT_EQ(FormatDocumentRefusal("http://adult.com/a").str(),
              "This document (http://adult.com/a) has a rating of AO (21+).");
    EXPECT_EQ(filter.IsURLCensored(URL("http://both.com/", GetEmptyURL()), 0), 0);
    EXPECT_EQ(filter.IsURLCensored(URL("http://mine.com/", GetEmptyURL()), 0), 1);
    EXPECT_EQ(g_censorRating, 3);
    EXPECT_EQ(filter.IsURLCensored(URL("http://free.com/", GetEmptyURL()), 0), 0);
    EXPECT_EQ(g_censorRating, 0);

    // An unscreened adult without the filter switch does not read the supplied list.
    m_user.m_user.m_nScreening = 4;
    filter.BuildLists(m_strBase);
    EXPECT_EQ(filter.GetSuppliedList()->GetPathCount(), 0);
    EXPECT_TRUE(filter.GetSuppliedList()->GetFilePath().IsEmpty());
    m_user.m_user.m_nScreening = 1;
    filter.BuildLists(m_strBase);
    EXPECT_EQ(filter.GetSuppliedList()->GetPathCount(), 2);

    // A new supplied list is read again on request.
    {
        CCensoredList supplied;
        supplied.SetFilePath(PathOf(kSuppliedListFile));
        supplied.Add(2, "http://teen.com/", 0);
        ASSERT_TRUE(supplied.Save());
    }
    filter.LoadCensoredLists();
    EXPECT_EQ(filter.IsURLCensored(URL("http://teen.com/", GetEmptyURL()), 0), 1);
    EXPECT_EQ(filter.IsURLCensored(URL("http://adult.com/", GetEmptyURL()), 0), 0);

    // Nobody logged in: refused, nothing dereferenced.
    m_user.m_bLoggedIn = FALSE;
    EXPECT_EQ(filter.IsURLCensored(URL("http://free.com/", GetEmptyURL()), 0), 1);
    EXPECT_FALSE(IsContentFilterOn());
}

TEST_F(FilterTest, MailAddressesCountByTheirAddressPart)
{
    {
        CCensoredList priv;
        priv.SetFilePath(PathOf(kPrivateListFile));
        priv.Add(4, "mailto:spam@bad.com", 0);
        ASSERT_TRUE(priv.Save());
    }
    m_user.m_user.m_nScreening = 2;
    ContentFilter().BuildLists(m_strBase);

    // Every mailbox of the field as RFC 5322 reads it: a name, a comment or
    // a quoted word that looks like an address is no address, and one rated
    // mailbox of a list or group refuses the field. One warning each.
    size_t nAsked = 0;
    for (const char* from :
         {"spam@bad.com", "Nice Name <SPAM@bad.com>", "spam@bad.com (Nice Name)", "\"x\" <spam@bad.com.>",
          "\"friend@ok.example\" <spam@bad.com>", "friend@ok.example <spam@bad.com>",
          "(friend@ok.example) spam@bad.com", "other@ok.example, spam@bad.com", "Team: ok@ok.example, spam@bad.com;",
          "Friend spam@bad.com"}) {
        SCOPED_TRACE(from);
        EXPECT_EQ(IsMailAddressCensored(from), 1);
        ASSERT_EQ(m_responder.Asked().size(), ++nAsked);
        const ModalQuestion& q = m_responder.Asked().back();
        EXPECT_EQ(q.text, filtertexts::kMailCensored);
        EXPECT_EQ(q.caption, "Velnaro");
        EXPECT_EQ(q.type, UINT(MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL));
    }
    for (const char* from : {"friend@good.com", "\"spam@bad.com\" <friend@good.com>", "undisclosed-recipients:;", ""}) {
        SCOPED_TRACE(from);
        EXPECT_EQ(IsMailAddressCensored(from), 0);
    }
    EXPECT_EQ(m_responder.Asked().size(), nAsked);

    // A mail address's recipients as the compose window gets them: each is
    // judged, as cut where the window cuts it.
    for (const char* text : {"mailto:ok@ok.example,spam@bad.com", "mailto:spam@bad.com/x", "mailto:spam@bad.com:25",
                             "mailto:spam%40bad.com", "mailto:Spam <spam@bad.com>?subject=hi"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ContentFilter().IsURLCensored(URL(text, GetEmptyURL()), 0), 1);
    }
    EXPECT_EQ(ContentFilter().IsURLCensored(URL("mailto:ok@ok.example, other@ok.example", GetEmptyURL()), 0), 0);
}

TEST(RatingLinesTest, BuildsAListAndNamesBadLines)
{
    CCensoredList list;
    CString strError;
    ASSERT_TRUE(AddRatingLines(list,
                               "# supplied list\r\n"
                               "AO http://adult.com/\r\n"
                               "\n"
                               "2 http://teen.com/games/ 192.168.1.20\n"
                               "ka news:alt.kids\n",
                               strError))
        << strError.str();
    EXPECT_EQ(list.GetPathCount(), 3);
    EXPECT_EQ(LookupText(list, "http://x/games/", Ip("192.168.1.20"), 0), 2);

    struct Bad {
        const char* text;
        const char* message;
    } bad[] = {
        {"5 http://a.com/", "line 1: \"5\" is no rating (0..4, EC, KA, T, M, AO)"},
        {"# c\nAO", "line 2: the address is missing"},
        {"AO http://a.com/ 300.1.1.1", "line 1: \"300.1.1.1\" is no IPv4 address"},
        {"AO http://a.com/ 1.1.1.1 more", "line 1: unexpected \"more\""},
        {"AO www.a.com", "line 1: \"www.a.com\" has no known scheme (http://, ftp://, news:, mailto: ...)"},
    };
    for (const Bad& b : bad) {
        CCensoredList l;
        CString err;
        EXPECT_FALSE(AddRatingLines(l, b.text, err));
        EXPECT_EQ(err.str(), b.message);
    }
}
