#include "browser/httpcatch.h"

#include "browser/diskcache.h"
#include "browser/htmldocument.h"
#include "browser/navigate.h"
#include "core/censoredlist.h"
#include "core/filterfixture.h"
#include "core/helperdata.h"
#include "core/settingsources.h"
#include "core/standardurls.h"
#include "platform/base/file.h"
#include "platform/base/profile.h"
#include "resources/resources.h"
#include "support/catchers.h"
#include "support/diskcachesettings.h"
#include "support/pageservices.h"
#include "support/httpscript.h"
#include "support/pump.h"
#include "support/networksetting.h"
#include "support/stallmeter.h"
#include "support/statusview.h"

#include <QTemporaryDir>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// ---- the response header, base64, signatures

struct HeaderCase {
    const char* bytes;  // the header and the first body bytes
    const char* body;   // what is left after the header
    std::vector<std::pair<std::string, std::string>> fields;
};

TEST(HttpHeaderTest, ParsesTheSameAtEverySplit)
{
    const HeaderCase cases[] = {
        {"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nX-Empty:\r\n  Spaced  :  a: b  \r\nNoColon\r\n\r\n<P>",
         "<P>",
         {{"HTTP/1.0 200 OK", ""},
          {"Content-Type", "text/html"},
          {"X-Empty", ""},
          {"Spaced", "a: b"},
          {"NoColon", ""}}},
        // Bare LF, LF CR pairs, a blank line of spaces, leading blanks.
        {"  HTTP/1.1 404 Not Found\nServer: x\n\r  \n\nbody",
         "\nbody",
         {{"HTTP/1.1 404 Not Found", ""}, {"Server", "x"}}},
        {"http/1.0 204 No Content\n\rA:1\n\r\n\r", "", {{"http/1.0 204 No Content", ""}, {"A", "1"}}},
        // No header at all: every byte is the body.
        {"<HTML><P>Old server", "<HTML><P>Old server", {}},
    };
    for (const HeaderCase& c : cases) {
        const std::string bytes = c.bytes;
        for (size_t split = 0; split <= bytes.size(); ++split) {
            SCOPED_TRACE(std::string(c.bytes) + " split at " + std::to_string(split));
            CHeader header;
            // As the catcher does: unconsumed bytes move to the front; the
            // server's close ends the header.
            std::string held = bytes.substr(0, split);
            held.erase(0, size_t(header.Parse(held.data(), int(held.size()))));
            held += bytes.substr(split);
            if (header.GetState() != CHeader::StateComplete)
                held.erase(0, size_t(header.Parse(held.data(), int(held.size()))));
            if (header.GetState() != CHeader::StateComplete)
                held.erase(0, size_t(header.Parse(held.data(), int(held.size()), TRUE)));
            ASSERT_EQ(header.GetState(), CHeader::StateComplete);
            EXPECT_EQ(held, c.body);
            ASSERT_EQ(header.GetCount(), int(c.fields.size()));
            for (size_t i = 0; i < c.fields.size(); ++i) {
                EXPECT_EQ(header.GetName(int(i)).str(), c.fields[i].first);
                EXPECT_EQ(header.GetValue(int(i)).str(), c.fields[i].second);
            }
        }
    }
    // Too few bytes to tell: nothing consumed, nothing decided until the end.
    CHeader header;
    EXPECT_EQ(header.Parse("  HT", 4), 0);
    EXPECT_EQ(header.GetState(), CHeader::StateNone);
    EXPECT_EQ(header.Parse("  HT", 4, TRUE), 0);
    EXPECT_EQ(header.GetState(), CHeader::StateComplete);
    EXPECT_EQ(header.GetCount(), 0);
    // A header cut off by the close keeps its last line.
    CHeader cut;
    EXPECT_EQ(cut.Parse("HTTP/1.0 302 Found\r\nLocation: /x", 32, TRUE), 32);
    EXPECT_STREQ(cut.Find("Location"), "/x");
}

TEST(HttpHeaderTest, FindIgnoresCaseAndTakesTheFirst)
{
    CHeader header;
    header.Add("Location", "/one");
    header.Add("LOCATION", "/two");
    EXPECT_STREQ(header.Find("location"), "/one");
    EXPECT_EQ(header.Find("Content-type"), nullptr);
}

TEST(HttpHeaderTest, LastModifiedInTheRfc1123AndRfc850Forms)
{
    std::tm t{};
    t.tm_year = 94;
    t.tm_mon = 10;
    t.tm_mday = 6;
    t.tm_hour = 8;
    t.tm_min = 49;
    t.tm_sec = 37;
    t.tm_isdst = -1;
    const long expected = long(std::mktime(&t));
    const struct {
        const char* value;
        long result;
    } cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", expected},
        {"Sunday, 06-Nov-94 08:49:37 GMT", expected},
        {"sun, 06 nov 1994 08:49:37 GMT", expected},
        {"Sun Nov  6 08:49:37 1994", 0},  // the C library's form: not read
        {"Sun, 06 Foo 1994 08:49:37 GMT", 0},
        {"Sun, 06 Nov 1994", 0},
        {nullptr, 0},
    };
    for (const auto& c : cases) {
        CHeader header;
        if (c.value)
            header.Add("last-modified", c.value);
        EXPECT_EQ(header.GetLastModified(), c.result) << (c.value ? c.value : "(none)");
    }
}

TEST(HttpHeaderTest, Base64OfRfc4648Vectors)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"Aladdin:open sesame", "QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
        {"\xff\xfe\x01", "//4B"},
    };
    for (const auto& [in, out] : cases) {
        CString text = "Basic ";
        Base64Append(text, in);
        EXPECT_EQ(text.str(), std::string("Basic ") + out) << in;
    }
}

TEST(RetrievalTest, SignaturesNameTheirTypes)
{
    CHelperData types;
    types.SetDefaults();
    const struct {
        const char* bytes;
        const char* type;
    } cases[] = {
        {"GIF89a", "image/gif"},  {"\xff\xd8\xff", "image/jpeg"},
        {"BM6", "image/x - bmp"}, {"#define w 8", "image/x-xbitmap"},
        {"RIFF", "audio/x-wav"},  {"<HTML>", nullptr},
        {"G", nullptr},
    };
    for (const auto& c : cases) {
        CMimeTypeInfo* p =
            FindMimeTypeBySignature(reinterpret_cast<const BYTE*>(c.bytes), int(std::strlen(c.bytes)), types);
        if (c.type) {
            ASSERT_NE(p, nullptr) << c.bytes;
            EXPECT_EQ(p->GetTypeText().str(), c.type);
        } else {
            EXPECT_EQ(p, nullptr) << c.bytes;
        }
    }
}

// ---- retrievals against the scripted server

class RecordingLocation : public IBrowserLocation {
public:
    void SetLocationText(LPCTSTR text) override { location = text; }
    std::string location;
};

class RecordingHistory : public IRetrievalHistory {
public:
    void UnlinkAddress(LPCTSTR address, BOOL) override { calls.push_back(std::string("unlink ") + address); }
    void RemoveNavigationEntry(LPCTSTR address) override { calls.push_back(std::string("remove ") + address); }
    void ForgetVisit(LPCTSTR address) override { calls.push_back(std::string("forget ") + address); }
    std::vector<std::string> calls;
};

std::string Page(const std::string& title, const std::string& body)
{
    const std::string html = "<TITLE>" + title + "</TITLE><P>" + body;
    return "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(html.size()) + "\r\n\r\n" +
           html;
}

// The disk cache in a folder of the test's own, kept for user "U1" and looked
// in for the pages, for as long as it lives.
class CTestDiskCache {
public:
    explicit CTestDiskCache(CTestPageServices& pages) : m_pages(pages)
    {
        CloseDiskCache();
        SetCacheDirectoryOverride((m_dir.path() + "/").toUtf8().constData());
        SetCacheOwnerOverride(&m_owner);
        RegisterDiskCache();
        m_pages.cacheLookup = true;
    }
    ~CTestDiskCache()
    {
        m_pages.cacheLookup = false;
        RegisterDiskCacheWriter(nullptr);
        CloseDiskCache();
        SetCacheDirectoryOverride(CString());
        SetCacheOwnerOverride(nullptr);
    }
    bool IsValid() const { return m_dir.isValid(); }

private:
    CTestPageServices& m_pages;
    QTemporaryDir m_dir;
    const CString m_owner{"U1"};
};

class HttpCatchTest : public FilterTest {
protected:
    void SetUp() override
    {
        FilterTest::SetUp();
        RegisterVelnaroResources();
        ContentFilter().BuildLists(m_strBase);
        RegisterBrowserLocation(&m_location);
        RegisterRetrievalHistory(&m_history);
        SetCurrentURL(nullptr);
        ClearPageCache();
        ForgetBasicCredentials();
    }
    void TearDown() override
    {
        WaitForCatchers();
        delete GetCurrentBrowserDocument();
        ClearPageCache();
        RegisterBrowserLocation(nullptr);
        RegisterRetrievalHistory(nullptr);
        SetSettingsSources(nullptr, nullptr);
        SetCurrentURL(nullptr);
        FilterTest::TearDown();
    }

    int Go(const std::string& address)
    {
        const int n = BrowserNavigator().RetrieveAndShowDocument(address.c_str(), 1, 1);
        EXPECT_TRUE(WaitForPage()) << address;
        return n;
    }

    CHtmlDocument& Doc() { return *GetCurrentBrowserDocument(); }
    std::string Received()
    {
        std::string text;
        Doc().GetText(1, text);
        return text;
    }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const ModalQuestion& q : m_responder.Asked())
            texts.push_back(q.caption + ": " + q.text);
        return texts;
    }

    CTestPageServices m_pages;
    RecordingLocation m_location;
    RecordingHistory m_history;
};

// The request goes out exactly as the server must see it: the Host line
// for servers that keep several sites on one address, the page a link or
// form was followed from as the Referer (a typed address names none), the rating age only to the installation's own
// servers, the form content type only with a form body.
TEST_F(HttpCatchTest, RequestBytesAreExact)
{
    CScriptedHttpServer server([](int, const std::string&) { return CScriptedHttpServer::Reply{Page("T", "x")}; });
    const std::string base = server.Url("");
    const std::string host = base.substr(std::string("http://").size());
    EXPECT_EQ(Go(base + "/dir/page.html?q=a+b#top"), 1);
    // The link on it, as a click follows it.
    EXPECT_EQ(BrowserNavigator().RetrieveAndShowDocument("../next.html", 3, 1), 1);
    EXPECT_TRUE(WaitForPage());

    URL post(server.Url("/cgi/form").c_str(), GetEmptyURL());
    post.m_method = CSharedString("POST");
    post.m_formData = CSharedString("name=Joe&x=%0D%0A");
    EXPECT_EQ(BrowserNavigator().DispatchURL(post, kNavFromPage, 1), 1);
    EXPECT_TRUE(WaitForCatchers());

    // The same address on a host of the installation's standard table.
    CStandardUrls urls;
    urls.SetStandardUrl(0, (base + "/home/").c_str());
    SetSettingsSources(nullptr, &urls);
    m_user.m_user.m_nScreening = 2;
    EXPECT_EQ(Go(base + "/rated.html"), 1);

    const std::string agent = "User-Agent: Velnaro/1.5\r\nAccept: */*\r\n";
    const std::vector<std::string> expected = {
        "GET /dir/page.html?q=a+b HTTP/1.0\r\nHost: " + host + "\r\n" + agent + "\r\n",
        "GET /next.html HTTP/1.0\r\nHost: " + host + "\r\nReferer: " + base + "/dir/page.html\r\n" + agent + "\r\n",
        "POST /cgi/form HTTP/1.0\r\nHost: " + host + "\r\nReferer: " + base + "/next.html\r\n" + agent +
            "Content-type: application/x-www-form-urlencoded\r\n"
            "Content-length: 17\r\n\r\nname=Joe&x=%0D%0A",
        "GET /rated.html HTTP/1.0\r\nHost: " + host + "\r\n" + agent + "QV_AGE: 2\r\n\r\n",
    };
    EXPECT_EQ(server.Requests(), expected);
    EXPECT_TRUE(Boxes().empty());
}

// A page shown from the disk cache is checked with a HEAD request that names
// the page its link was followed from, as its own request did; never the
// page itself.
TEST_F(HttpCatchTest, TheCacheCheckNamesThePageTheLinkWasOn)
{
    CTestDiskCache cache(m_pages);
    ASSERT_TRUE(cache.IsValid());
    CScriptedHttpServer server([](int, const std::string&) { return CScriptedHttpServer::Reply{Page("T", "x")}; });
    const std::string base = server.Url("");
    for (int i = 0; i < 2; ++i) {
        Go(base + "/from.html");
        // Not from the pages kept in memory: from the disk.
        ClearPageCache();
        EXPECT_EQ(BrowserNavigator().RetrieveAndShowDocument("page.html", 3, 1), 1);
        EXPECT_TRUE(WaitForPage());
        EXPECT_TRUE(WaitForCatchers());
    }
    std::vector<std::string> checks;
    for (const std::string& request : server.Requests())
        if (request.rfind("HEAD /page.html ", 0) == 0)
            checks.push_back(request);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_NE(checks[0].find("\r\nReferer: " + base + "/from.html\r\n"), std::string::npos) << checks[0];
    EXPECT_EQ(checks[0].find("page.html\r\n"), std::string::npos) << checks[0];
}

// The address box names the page shown: an address handed to another tool
// (a mailto link to the mail window) leaves it as it was.
TEST_F(HttpCatchTest, AMailtoLinkLeavesTheAddressOfThePageShown)
{
    CScriptedHttpServer server([](int, const std::string&) { return CScriptedHttpServer::Reply{Page("T", "x")}; });
    Go(server.Url("/page.html"));
    EXPECT_EQ(m_location.location, server.Url("/page.html"));
    EXPECT_EQ(BrowserNavigator().RetrieveAndShowDocument("mailto:ann@example.com", 3, 1), 0);
    EXPECT_EQ(m_location.location, server.Url("/page.html"));
}

// Crafted links never add a header line: line breaks in a link stay escaped
// on the request line.
TEST_F(HttpCatchTest, NoLineBreakReachesTheRequest)
{
    CScriptedHttpServer server([](int, const std::string&) { return CScriptedHttpServer::Reply{Page("T", "x")}; });
    const char* const links[] = {
        "/a%0D%0AX-Injected:%20yes.html", "/b\r\nX-Injected: yes.html",   "/c.html?q=%0d%0aX-Injected:%20yes",
        "/d.html?q=1\r\nX-Injected: yes", "/e.html?q=1\nX-Injected: yes",
    };
    for (const char* link : links)
        Go(server.Url(link));
    const std::vector<std::string> requests = server.Requests();
    const char* const lines[] = {
        "GET /a%0D%0AX-Injected:%20yes.html HTTP/1.0",    "GET /b%0D%0AX-Injected:%20yes.html HTTP/1.0",
        "GET /c.html?q=%0d%0aX-Injected:%20yes HTTP/1.0",
        "GET /d.html?q=1X-Injected:yes HTTP/1.0",  // line breaks and blanks in a link's query are dropped
        "GET /e.html?q=1X-Injected:yes HTTP/1.0",
    };
    ASSERT_EQ(requests.size(), std::size(lines));
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].substr(0, requests[i].find("\r\n")), lines[i]);
        EXPECT_EQ(requests[i].find("\nX-Injected"), std::string::npos) << requests[i];
        EXPECT_EQ(requests[i].find("\rX-Injected"), std::string::npos) << requests[i];
    }
    // An address whose host holds a line break is refused before any connection.
    URL crafted(server.Url("/f.html").c_str(), GetEmptyURL());
    crafted.m_host = CSharedString("127.0.0.1\r\nX-Injected: yes");
    EXPECT_EQ(BrowserNavigator().DispatchURL(crafted, 1, 1), 0);
    EXPECT_EQ(server.Connections(), int(std::size(lines)));
}

// A server that sends no header (HTTP/0.9) is shown whole, even when its
// reply is too short to tell.
TEST_F(HttpCatchTest, ReplyWithoutHeaderIsAllBody)
{
    CScriptedHttpServer server([](int index, const std::string&) {
        return CScriptedHttpServer::Reply{index == 0 ? "<TITLE>Old</TITLE><P>Plain old page" : "Hi"};
    });
    Go(server.Url("/old.html"));
    EXPECT_EQ(Doc().GetPageTitle(), CString("Old"));
    // (the parser closes the page with a paragraph of its own)
    EXPECT_EQ(Received(), "<TITLE>Old</TITLE><P>Plain old page");
    Go(server.Url("/short.html"));
    EXPECT_EQ(Received(), "Hi");
    EXPECT_TRUE(Boxes().empty());
}

// Redirects: followed on 3xx only, at most ten in a row, only to web pages;
// each redirected navigation gives up its own history entry.
TEST_F(HttpCatchTest, RedirectsAreLimitedToTenAndToTheWeb)
{
    CScriptedHttpServer loop([](int index, const std::string&) {
        return CScriptedHttpServer::Reply{"HTTP/1.0 302 Found\r\nLocation: /loop" + std::to_string(index + 1) +
                                          ".html\r\n\r\n"};
    });
    Go(loop.Url("/loop0.html"));
    EXPECT_EQ(loop.Connections(), 11);  // the page and ten redirects
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0],
              "Document Retrieve Error: The server cannot return the requested page. The message returned was: Found");
    EXPECT_NE(std::find(m_history.calls.begin(), m_history.calls.end(), "remove " + loop.Url("/loop0.html")),
              m_history.calls.end());

    CScriptedHttpServer elsewhere([](int index, const std::string&) {
        const char* const replies[] = {
            "HTTP/1.0 301 Moved Permanently\r\nLocation: sub/next.html\r\n\r\n",           // relative: to the request
            "HTTP/1.0 201 Created\r\nLocation: /ignored.html\r\n\r\n<TITLE>Made</TITLE>",  // not a redirect
            "HTTP/1.0 302 Found\r\nLocation: file:///etc/passwd\r\n\r\n",
        };
        return CScriptedHttpServer::Reply{replies[index < 3 ? index : 2]};
    });
    Go(elsewhere.Url("/dir/start.html"));
    ASSERT_EQ(elsewhere.Requests().size(), 2u);
    EXPECT_EQ(elsewhere.Requests()[1].substr(0, 32), "GET /dir/sub/next.html HTTP/1.0\r");
    EXPECT_EQ(Doc().GetPageTitle(), CString("Made"));
    EXPECT_EQ(Doc().GetURLText().str(), elsewhere.Url("/dir/sub/next.html"));
    Go(elsewhere.Url("/to-file.html"));
    EXPECT_EQ(elsewhere.Connections(), 3);
    EXPECT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Doc().GetPageTitle(), CString("Made"));  // the page shown before stays
}

// A header that never fits the buffer fails the retrieval instead of
// waiting for ever, and says why.
TEST_F(HttpCatchTest, OverlongHeaderFails)
{
    CScriptedHttpServer server([](int, const std::string&) {
        return CScriptedHttpServer::Reply{"HTTP/1.0 200 OK\r\nX-Long: " + std::string(70000, 'a'), true};
    });
    Go(server.Url("/long.html"));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Host server problem: The server's reply header is longer than any web page has (more than "
                          "1000 lines or 256 KB), so the document was not retrieved.");
}

// A page that fails gives the previous page back, with its address in the
// address box; the failed address leaves the navigation chain.
TEST_F(HttpCatchTest, FailedPageGivesThePreviousPageBack)
{
    CScriptedHttpServer server([](int index, const std::string&) {
        return CScriptedHttpServer::Reply{index == 0 ? Page("First", "one")
                                                     : "HTTP/1.0 500 Internal Trouble\r\n\r\n<P>oops"};
    });
    Go(server.Url("/first.html"));
    EXPECT_EQ(Doc().GetPageTitle(), CString("First"));
    Go(server.Url("/broken.html"));
    EXPECT_EQ(Doc().GetPageTitle(), CString("First"));
    EXPECT_EQ(Doc().GetURLText().str(), server.Url("/first.html"));
    EXPECT_EQ(m_location.location, server.Url("/first.html"));
    EXPECT_EQ(m_history.calls, std::vector<std::string>{"unlink " + server.Url("/broken.html")});
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Document Retrieve Error: The server cannot return the requested "
                                                "page. The message returned was: Internal Trouble"});
}

// A page refused after its look-up (its host rated by its address) takes
// back the visit its navigation recorded; reached without recording one (a
// reload, a move through the history) it leaves the chain as a failed page
// does. Neither asks the server.
TEST_F(HttpCatchTest, ARefusedPageTakesBackOnlyTheVisitItsNavigationRecorded)
{
    CScriptedHttpServer server(
        [](int, const std::string&) { return CScriptedHttpServer::Reply{Page("First", "one")}; });
    Go(server.Url("/first.html"));
    ASSERT_EQ(Doc().GetPageTitle(), CString("First"));
    m_user.m_user.m_nScreening = 1;
    ContentFilter().GetPrivateList()->Add(4, "http://rated.example/rated.html", htonl(INADDR_LOOPBACK));
    const struct {
        int bAddToHistory;
        const char* call;
    } cases[] = {{1, "forget "}, {0, "unlink "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bAddToHistory);
        m_history.calls.clear();
        BrowserNavigator().RetrieveAndShowDocument(server.Url("/rated.html").c_str(), c.bAddToHistory, c.bAddToHistory);
        ASSERT_TRUE(WaitForPage());
        EXPECT_EQ(Doc().GetPageTitle(), CString("First"));
        EXPECT_EQ(m_location.location, server.Url("/first.html"));
        EXPECT_EQ(m_history.calls, std::vector<std::string>{c.call + server.Url("/rated.html")});
    }
    EXPECT_EQ(server.Requests().size(), 1u);
}

// A page that fails with no page to go back to (the home page of a new
// window) leaves its address in the box, for the user to correct or retry.
TEST_F(HttpCatchTest, AFailedFirstPageLeavesItsAddress)
{
    CScriptedHttpServer server(
        [](int, const std::string&) { return CScriptedHttpServer::Reply{"HTTP/1.0 500 Internal Trouble\r\n\r\n"}; });
    Go(server.Url("/home.html"));
    EXPECT_EQ(m_location.location, server.Url("/home.html"));
    EXPECT_EQ(Boxes().size(), 1u);
}

// The Authorization dialog runs a message loop: a retrieval stopped while it
// is open asks nothing more of the server and keeps no password, and one
// deleted meanwhile is not touched when the dialog returns.
TEST_F(HttpCatchTest, RetrievalEndedWhileAskingForAPassword)
{
    CScriptedHttpServer server([](int, const std::string&) {
        return CScriptedHttpServer::Reply{
            "HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"staff\"\r\n\r\n"};
    });
    auto answer = [&](std::function<void()> meanwhile) {
        m_responder.AnswerDialog([meanwhile](CWnd* w) {
            w->SetDlgItemText(1002, "joe");
            w->SetDlgItemText(1350, "open sesame");
            meanwhile();
            w->SendMessage(WM_COMMAND, IDOK);
            return IDOK;
        });
    };
    answer([] { GetCurrentBrowserDocument()->StopLoading(); });
    Go(server.Url("/private/a.html"));
    EXPECT_EQ(server.Connections(), 1);
    // Nothing was kept: the next page of the realm asks again.
    answer([] { GetCurrentBrowserDocument()->StopLoading(); });
    Go(server.Url("/private/b.html"));
    EXPECT_EQ(server.Connections(), 2);
    EXPECT_EQ(m_responder.Asked().size(), 2u);

    // Every task of the queue let go at once, the catcher with them.
    answer([] {
        SetTaskDrainLimit(0);
        CancelAllTasks();
        SetTaskDrainLimit(10000);
    });
    BrowserNavigator().RetrieveAndShowDocument(server.Url("/private/c.html").c_str(), 1, 1);
    ASSERT_TRUE(RunEventsUntil([&] { return m_responder.Asked().size() == 3u; }, 5000))
        << "the third page's question never came";
    EXPECT_TRUE(WaitForCatchers());
    EXPECT_EQ(server.Connections(), 3);
    for (const std::string& request : server.Requests())
        EXPECT_EQ(request.find("Authorization"), std::string::npos) << request;
}

}  // namespace

// ---- servers that misbehave

// A header that never ends (lines without end, or one line without end) is
// refused once it passes its bounds, with a message that says so, and what
// was received of it is not kept.
TEST_F(HttpCatchTest, AHeaderWithoutEndIsRefused)
{
    const struct {
        const char* name;
        std::string start;
        std::string repeat;
    } cases[] = {
        {"header lines without end", "HTTP/1.0 200 OK\r\n", "X-Filler: " + std::string(100, 'f') + "\r\n"},
        {"header lines without end, one byte each", "HTTP/1.0 200 OK\r\n", "X:\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CScriptedHttpServer server([&](int, const std::string&) {
            CScriptedHttpServer::Reply reply{c.start};
            reply.repeat = c.repeat;
            return reply;
        });
        const size_t nBoxesBefore = Boxes().size();
        const long nPeakBefore = PeakMemoryMB();
        CStallMeter stalls;
        Go(server.Url("/endless.html"));
        // Figures for the notes: memory taken and the longest stall.
        std::printf("[ figures ] %s: peak memory +%ld MB, longest event-loop stall %lld ms\n", c.name,
                    PeakMemoryMB() - nPeakBefore, static_cast<long long>(stalls.LongestMs()));
        const std::vector<std::string> boxes = Boxes();
        ASSERT_EQ(boxes.size(), nBoxesBefore + 1);
        EXPECT_NE(boxes.back().find("reply header is longer than any web page has"), std::string::npos) << boxes.back();
        EXPECT_EQ(Received().find("Filler"), std::string::npos);
    }
}

// A server that announces a long page, sends a little and holds the
// connection ends the retrieval after the idle time of the settings, with a
// message; what arrived stays shown, as at the page bound, and a page of
// which nothing came gives the page before back. Stop ends one at once
// whatever the setting.
TEST_F(HttpCatchTest, AServerThatSendsNothingMoreIsLeftAndStopAlwaysWorks)
{
    // The settings file of a base directory of the test's own.
    const char* pszHome = std::getenv("VELNARO_HOME");
    const std::string strHome = pszHome ? pszHome : "";
    ::setenv("VELNARO_HOME", m_strBase.c_str(), 1);
    const std::string strIni = GetDataBaseDirectory().str() + "Velnaro.ini";
    WritePrivateProfileString("Network", "IdleTimeout", "1", strIni.c_str());
    CScriptedHttpServer server([](int, const std::string& request) {
        if (request.rfind("GET /before.html ", 0) == 0)
            return CScriptedHttpServer::Reply{Page("Before", "The page before")};
        const std::string header = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 3000000000\r\n\r\n";
        if (request.rfind("GET /nothing.html ", 0) == 0)
            return CScriptedHttpServer::Reply{header, true};
        return CScriptedHttpServer::Reply{header + "<TITLE>Held</TITLE><P>A little", true};
    });
    Go(server.Url("/before.html"));
    ASSERT_EQ(Doc().GetPageTitle(), CString("Before"));
    CStallMeter stalls;
    Go(server.Url("/held.html"));
    std::printf("[ figures ] held connection: longest event-loop stall %lld ms\n",
                static_cast<long long>(stalls.LongestMs()));
    std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("sent nothing for 1 seconds, so the retrieval was stopped; what arrived is shown."),
              std::string::npos)
        << boxes[0];
    EXPECT_EQ(Doc().GetPageTitle(), CString("Held"));
    EXPECT_NE(Received().find("A little"), std::string::npos) << Received();
    EXPECT_EQ(Doc().GetURLText().str(), server.Url("/held.html"));
    EXPECT_EQ(m_location.location, server.Url("/held.html"));

    // Nothing of the page came: the page before is back, and so is its
    // address.
    Go(server.Url("/nothing.html"));
    boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[1].find("sent nothing for 1 seconds, so the retrieval was stopped. Try again later."),
              std::string::npos)
        << boxes[1];
    EXPECT_EQ(Doc().GetPageTitle(), CString("Held"));
    EXPECT_EQ(m_location.location, server.Url("/held.html"));

    // Without an idle time the page waits until the user stops it.
    WritePrivateProfileString("Network", "IdleTimeout", "0", strIni.c_str());
    BrowserNavigator().RetrieveAndShowDocument(server.Url("/held2.html").c_str(), 1, 1);
    ASSERT_TRUE(RunEventsUntil([&] {
        PollNextTask();
        return server.Requests().size() == 4;
    }));
    QElapsedTimer held;
    held.start();
    RunEventsUntil([&] {
        PollNextTask();
        return held.elapsed() >= 2000;
    });
    EXPECT_GT(TBrowserCatch::GetLiveCount(), 0);
    Doc().StopLoading();
    EXPECT_TRUE(WaitForCatchers(5000));
    EXPECT_EQ(Boxes().size(), 2u);
    if (pszHome)
        ::setenv("VELNARO_HOME", strHome.c_str(), 1);
    else
        ::unsetenv("VELNARO_HOME");
}

// A page that did not come whole (its server went silent, the user stopped
// it, the server closed before the length it announced, or the page went on
// beyond its bound) is shown as what
// arrived, but never again as whole: the next visit by its address, typed
// again over it or from another page, asks the server, and so does one after
// a restart, when only the disk cache could have it.
TEST_F(HttpCatchTest, APageThatDidNotComeWholeIsAskedForAgain)
{
    CNetworkSetting idle(m_strBase.str(), "IdleTimeout", "1");
    CNetworkSetting bound(m_strBase.str(), "MaxPageMB", "1");
    CTestDiskCache cache(m_pages);
    ASSERT_TRUE(cache.IsValid());
    const std::string half = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 2000\r\n\r\n"
                             "<TITLE>Half</TITLE><P>The first half of the page";
    CScriptedHttpServer server([&half](int, const std::string& request) {
        if (request.rfind("GET /other.html ", 0) == 0)
            return CScriptedHttpServer::Reply{Page("Other", "Another page")};
        if (request.rfind("GET /endless.html ", 0) == 0) {
            CScriptedHttpServer::Reply reply{"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n"
                                             "<TITLE>Half</TITLE><P>The first half of the page"};
            reply.repeat = "<P>" + std::string(1000, 'w');
            return reply;
        }
        // Silent and stopped pages are held open; a closed one ends there.
        return CScriptedHttpServer::Reply{half, request.rfind("GET /closed.html ", 0) != 0};
    });
    auto asked = [&server](const std::string& path) {
        int n = 0;
        for (const std::string& request : server.Requests())
            n += request.rfind("GET " + path + " ", 0) == 0;
        return n;
    };
    auto visit = [&](const std::string& path) {
        if (path != "/stopped.html") {
            Go(server.Url(path));
            return;
        }
        // Stopped by the user once part of the page is shown.
        const int nBefore = asked(path);
        BrowserNavigator().RetrieveAndShowDocument(server.Url(path).c_str(), 1, 1);
        ASSERT_TRUE(RunEventsUntil([&] {
            PollNextTask();
            return asked(path) > nBefore && Received().find("first half") != std::string::npos;
        }));
        Doc().StopLoading();
        EXPECT_TRUE(WaitForPage());
    };
    for (const char* path : {"/silent.html", "/stopped.html", "/closed.html", "/endless.html"}) {
        SCOPED_TRACE(path);
        visit(path);
        ASSERT_EQ(asked(path), 1);
        EXPECT_EQ(Doc().GetPageTitle(), CString("Half"));
        // Typed again over itself.
        visit(path);
        EXPECT_EQ(asked(path), 2);
        // From another page, the cut page kept in memory.
        Go(server.Url("/other.html"));
        visit(path);
        EXPECT_EQ(asked(path), 3);
        EXPECT_EQ(Doc().GetPageTitle(), CString("Half"));
        // After a restart: from the disk, if from anywhere.
        Go(server.Url("/other.html"));
        SaveCacheIndex();
        CloseDiskCache();
        ClearPageCache();
        LoadCacheIndex();
        visit(path);
        EXPECT_EQ(asked(path), 4);
    }
    // A page that came whole is still served from memory and from the disk.
    const int nOther = asked("/other.html");
    Go(server.Url("/silent.html"));
    Go(server.Url("/other.html"));
    EXPECT_EQ(asked("/other.html"), nOther);
}

// A page that never ends (no length, a body without end) is cut at the
// bound of the settings: the retrieval ends by itself with a message that
// says why, what arrived stays shown, nothing more is kept, and the window
// keeps being served while it arrives. VELNARO_FIGURES_PAGE_MB runs it at
// another bound (the default's 64 for the notes' figures).
TEST_F(HttpCatchTest, APageWithoutEndIsCutAtItsBoundAndShown)
{
    const char* pszMB = std::getenv("VELNARO_FIGURES_PAGE_MB");
    const int nMB = pszMB ? std::atoi(pszMB) : 4;
    CNetworkSetting setting(m_strBase.str(), "MaxPageMB", std::to_string(nMB));
    CScriptedHttpServer server([](int, const std::string&) {
        CScriptedHttpServer::Reply reply{"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n"
                                         "<TITLE>Endless</TITLE><P>The first words of the page."};
        reply.repeat = "<P>More and more text of a page that never ends, " + std::string(200, 'w') + "\r\n";
        return reply;
    });
    const long nPeakBefore = PeakMemoryMB();
    CStallMeter stalls;
    CLoopTurns turns;
    Go(server.Url("/endless.html"));
    std::printf("[ figures ] page without end, bound %d MB: peak memory +%ld MB, longest event-loop stall %lld ms\n",
                nMB, PeakMemoryMB() - nPeakBefore, static_cast<long long>(stalls.LongestMs()));
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("more than " + std::to_string(nMB) + " MB for one page"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("MaxPageMB"), std::string::npos) << boxes[0];
    // What arrived is the page shown, and no more than the bound of it.
    EXPECT_NE(Received().find("The first words of the page."), std::string::npos);
    EXPECT_EQ(Doc().GetURL().GetText().str(), server.Url("/endless.html"));
    EXPECT_LE(Doc().GetSourceText().size(), size_t(nMB) * 1024 * 1024);
    EXPECT_GT(Doc().GetSourceText().size(), size_t(nMB) * 1024 * 1024 / 2);
    EXPECT_LE(Doc().GetReceivedBytes(), int64_t(nMB) * 1024 * 1024);
    // Memory is bounded by the page, not by what the server would send.
    EXPECT_LT(PeakMemoryMB() - nPeakBefore, 120L * nMB);
    // The loop came round again and again while the page arrived.
    EXPECT_GT(turns.Turns(), 10);
    EXPECT_EQ(TBrowserCatch::GetLiveCount(), 0);
}

// Byte counts past 2 GB are counted as they are: a page and two images each
// announcing 2 GB give an expected total of 6 GB, not a count that wraps.
TEST_F(HttpCatchTest, ByteCountsPastTwoGigabytesAreCountedAsTheyAre)
{
    m_pages.imageLoading = true;
    // The classic 1x1 GIF: a two-colour table and one pixel.
    static const unsigned char kGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                         0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04,
                                         0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01,
                                         0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    const std::string gif(reinterpret_cast<const char*>(kGif), sizeof kGif);
    CScriptedHttpServer server([&](int, const std::string& request) {
        const bool bImage = request.find(".gif") != std::string::npos;
        const std::string body =
            bImage ? gif : "<TITLE>Big</TITLE><P>Two images: <IMG SRC=\"a.gif\"><IMG SRC=\"b.gif\">";
        return CScriptedHttpServer::Reply{std::string("HTTP/1.0 200 OK\r\nContent-Type: ") +
                                          (bImage ? "image/gif" : "text/html") +
                                          "\r\nContent-Length: 2147483648\r\n\r\n" + body};
    });
    Go(server.Url("/big.html"));
    EXPECT_TRUE(WaitForPage());
    EXPECT_EQ(server.Requests().size(), 3u);
    EXPECT_EQ(Doc().GetExpectedBytes(), 3 * int64_t(2147483648));
    EXPECT_NE(Received().find("Two images"), std::string::npos);
}

// What the page's progress text says: a page whose body came whole with
// its header has all of it, not none.
TEST_F(HttpCatchTest, TheProgressTextCountsTheBodyThatCameWithTheHeader)
{
    CStatusView view;
    auto* pDocument = new CHtmlDocument;
    SetBrowserDocument(pDocument);
    pDocument->SetPageView(&view);
    std::string body = "<TITLE>Whole</TITLE>";
    while (body.size() < 1536)
        body += "<P>word";
    body.resize(1536);
    CScriptedHttpServer server([&body](int, const std::string&) {
        return CScriptedHttpServer::Reply{"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 1536\r\n\r\n" +
                                          body};
    });
    Go(server.Url("/whole.html"));
    std::vector<std::string> progress;
    for (const std::string& s : view.statuses)
        if (s.find("% of") != std::string::npos)
            progress.push_back(s);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), server.Url("/whole.html") + " (100.0% of 1.5k)");
    for (const std::string& s : progress)
        EXPECT_EQ(s.find("(0.0%"), std::string::npos) << s;
    pDocument->SetPageView(nullptr);
}
