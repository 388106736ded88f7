#include "browser/filecatch.h"

#include "browser/diskcache.h"
#include "browser/history.h"
#include "browser/htmldocument.h"
#include "browser/httpcatch.h"
#include "browser/navigate.h"
#include "core/filterfixture.h"
#include "core/filtertexts.h"
#include "html/elements.h"
#include "resources/resources.h"
#include "support/bytes.h"
#include "support/statusview.h"
#include "support/paths.h"
#include "support/catchers.h"
#include "support/pageservices.h"
#include "support/pump.h"
#include "support/diskcachesettings.h"
#include "support/httpscript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class FileCatchTest : public FilterTest {
protected:
    void SetUp() override
    {
        FilterTest::SetUp();
        RegisterVelnaroResources();
        ContentFilter().BuildLists(m_strBase);
        SetCurrentURL(nullptr);
        ClearPageCache();
        CloseDiskCache();
        SetCacheDirectoryOverride(m_strBase);
        const CString owner("U1");
        SetCacheOwnerOverride(&owner);
        RegisterDiskCache();
        m_pages.cacheLookup = true;
        m_pDoc = new CHtmlDocument;
        SetBrowserDocument(m_pDoc);
        m_pDoc->SetPageView(&m_view);
    }
    void TearDown() override
    {
        WaitForCatchers();
        delete GetCurrentBrowserDocument();
        RegisterDiskCacheWriter(nullptr);
        CloseDiskCache();
        SetCacheDirectoryOverride(CString());
        SetCacheOwnerOverride(nullptr);
        ClearPageCache();
        SetCurrentURL(nullptr);
        FilterTest::TearDown();
    }
    void Go(const std::string& address) { EXPECT_TRUE(ShowPageAndWait(address)) << address; }
    std::string Received()
    {
        std::string text;
        m_pDoc->GetText(1, text);
        return text;
    }
    std::string FileURL(const char* name) const { return "file://" + std::string(PathOf(name)); }
    void Write(const char* name, const std::string& bytes) const { testbytes::WriteBytes(PathOf(name).str(), bytes); }
    int RefusalBoxes() const
    {
        int n = 0;
        for (const ModalQuestion& q : m_responder.Asked())
            n += q.text == "SafeSurf caution level prohibits viewing this document.";
        return n;
    }

    CHtmlDocument* m_pDoc = nullptr;
    CTestPageServices m_pages;
    CStatusView m_view;
};

// A local page, a one-byte file (no sink choice: the HTML sink takes it),
// and a missing file, which gives the previous page back.
TEST_F(FileCatchTest, LocalFiles)
{
    Write("page.html", "<TITLE>Local</TITLE><P>From the disk");
    Go(FileURL("page.html"));
    EXPECT_EQ(m_pDoc->GetPageTitle(), CString("Local"));
    EXPECT_EQ(Received(), "<TITLE>Local</TITLE><P>From the disk");
    EXPECT_EQ(m_view.statuses.back(), "Retrieving file succeeded");
    // Every byte read counts: the bar reaches its end, and so ends.
    EXPECT_EQ(m_view.progress.first, m_view.progress.second);

    Write("one", "x");
    Go(FileURL("one"));
    EXPECT_EQ(Received(), "x");

    Go(FileURL("page.html"));
    Go(FileURL("missing.html"));
    EXPECT_NE(std::find(m_view.statuses.begin(), m_view.statuses.end(), "Could not open file"), m_view.statuses.end());
    EXPECT_EQ(m_pDoc->GetURLText().str(), FileURL("page.html"));
    EXPECT_EQ(m_pDoc->GetPageTitle(), CString("Local"));
}

// A cached document that is still being received is read only once the
// receiving side has closed it.
TEST_F(FileCatchTest, CachedDocumentIsReadOnceWhole)
{
    // Port 1 on loopback refuses at once: the revalidation ends quickly.
    const std::string address = "http://127.0.0.1:1/cached.html";
    CCacheEntry* pEntry = CreateCacheEntry(URL(address.c_str(), GetEmptyURL()), "text/html", 0);
    ASSERT_NE(pEntry, nullptr);
    const std::string first = "<TITLE>Cached</TITLE><P>first half ";
    CacheWrite(pEntry, reinterpret_cast<const BYTE*>(first.data()), int(first.size()));
    BrowserNavigator().RetrieveAndShowDocument(address.c_str(), 1, 1);
    for (int i = 0; i < 20; ++i)
        PollNextTask();
    EXPECT_EQ(Received(), "");
    EXPECT_GE(TBrowserCatch::GetLiveCount(), 1);
    const std::string second = "second half";
    CacheWrite(pEntry, reinterpret_cast<const BYTE*>(second.data()), int(second.size()));
    CloseCacheFile(pEntry);
    EXPECT_TRUE(WaitForCatchers());
    EXPECT_EQ(Received(), first + second);
    EXPECT_EQ(m_pDoc->GetURLText().str(), address);
}

// A page asked for again while it is still arriving: its cached copy is
// the one the new request ends, so it comes from the server again instead
// of failing as a file that is gone.
TEST_F(FileCatchTest, APageAskedForAgainWhileArrivingComesFromTheServer)
{
    std::string page = "<TITLE>Arriving</TITLE>";
    while (page.size() < 4000)
        page += "<P>word";
    CScriptedHttpServer server([&page](int nIndex, const std::string&) {
        const std::string head =
            "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(page.size()) + "\r\n\r\n";
        // The first answer stops halfway and waits.
        return nIndex == 0 ? CScriptedHttpServer::Reply{head + page.substr(0, 1000), true}
                           : CScriptedHttpServer::Reply{head + page};
    });
    const std::string address = server.Url("/arriving.html");
    BrowserNavigator().RetrieveAndShowDocument(address.c_str(), 1, 1);
    const URL url(address.c_str(), GetEmptyURL());
    RunEventsUntil(
        [&] {
            PollNextTask();
            return IsCacheEntryBeingWritten(FindCacheEntryForURL(url, FALSE)) != FALSE;
        },
        5000);
    ASSERT_TRUE(IsCacheEntryBeingWritten(FindCacheEntryForURL(url, FALSE)));
    BrowserNavigator().RetrieveAndShowDocument(address.c_str(), 1, 1);
    EXPECT_TRUE(WaitForPage());
    EXPECT_EQ(Received(), page);
    EXPECT_EQ(m_pDoc->GetURLText().str(), address);
    EXPECT_TRUE(m_responder.Asked().empty()) << m_responder.Asked()[0].text;
    EXPECT_EQ(server.Requests().size(), 2u);
}

// The rating label is checked for pages from files and from the cache: a
// cached copy does not get past the content filter.
TEST_F(FileCatchTest, RatingCheckForFilesAndCachedPages)
{
    TurnTheFilterOn();
    ASSERT_FALSE(HasFatalFailure());
    std::string page = "<html><head><!-- ss~~0004 --></head><body>";
    while (page.size() < 700)
        page += "<p>word</p>";
    Write("rated.html", page);
    Go(FileURL("rated.html"));
    EXPECT_EQ(RefusalBoxes(), 1);

    const std::string address = "http://127.0.0.1:1/rated.html";
    CCacheEntry* pEntry = CreateCacheEntry(URL(address.c_str(), GetEmptyURL()), "text/html", 0);
    ASSERT_NE(pEntry, nullptr);
    CacheWrite(pEntry, reinterpret_cast<const BYTE*>(page.data()), int(page.size()));
    CloseCacheFile(pEntry);
    Go(address);
    EXPECT_EQ(RefusalBoxes(), 2);
}

// Inline images in the cache or in local files are read at once while the
// page is parsed; those from the cache carry the from-cache mark.
TEST_F(FileCatchTest, InlineImagesFromTheCacheAndFromFiles)
{
    const std::string gif =
        testbytes::ReadBytes(testpaths::SourceDir() + "/tests/fuzz/corpus/gif/plain-00.in").substr(1);
    ASSERT_FALSE(gif.empty());
    Write("local.gif", gif);
    const std::string cached = "http://127.0.0.1:1/cached.gif";
    CCacheEntry* pEntry = CreateCacheEntry(URL(cached.c_str(), GetEmptyURL()), "image/gif", 0);
    ASSERT_NE(pEntry, nullptr);
    CacheWrite(pEntry, reinterpret_cast<const BYTE*>(gif.data()), int(gif.size()));
    CloseCacheFile(pEntry);
    Write("pictures.html", "<P><IMG SRC=\"local.gif\"> <IMG SRC=\"" + cached + "\">");
    m_pages.imageLoading = true;
    Go(FileURL("pictures.html"));
    ASSERT_EQ(m_pDoc->GetImageCount(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        Element_IMG* p = m_pDoc->GetImage(i);
        ASSERT_TRUE(p->HasImage());
        EXPECT_EQ(p->m_nWidth, 16);
        EXPECT_EQ(p->m_nHeight, 12);
    }
    EXPECT_FALSE(m_pDoc->GetImage(0)->m_dwFlags & EF_FROMCACHE);
    EXPECT_TRUE(m_pDoc->GetImage(1)->m_dwFlags & EF_FROMCACHE);
    EXPECT_TRUE(RunEventsUntil(
        [] {
            PollNextTask();
            return GetTaskCount() == 0;
        },
        5000))
        << "the page's tasks never ended";
}

// Navigation records visits with the pages' titles; Previous and Next move
// along the chain without recording; a page that fails leaves the chain.
TEST_F(FileCatchTest, HistoryOfNavigation)
{
    Write("a.html", "<TITLE>Page A</TITLE><P>a");
    Write("b.html", "<TITLE>Page B</TITLE><P>b");
    ReplaceHistory(PathOf("History.cbh"));
    RegisterBrowserHistory();
    m_pages.history = true;
    CURLHistory& h = *GetHistory();
    Go(FileURL("a.html"));
    Go(FileURL("b.html"));
    Go(FileURL("a.html"));
    ASSERT_EQ(h.GetCount(), 2);
    EXPECT_EQ(h.GetAt(0)->m_strTitle.str(), "Page A");
    EXPECT_EQ(h.GetAt(1)->m_strTitle.str(), "Page B");
    EXPECT_EQ(h.GetAt(0)->m_nVisits, 2);
    EXPECT_EQ(h.GetAt(0)->m_nPrevious, 1);
    EXPECT_EQ(h.GetAt(1)->m_nNext, 0);
    EXPECT_EQ(h.GetCurrentPosition(), 0);

    EXPECT_EQ(ShowHistoryEntry(-1), 1);  // Previous
    EXPECT_TRUE(WaitForCatchers());
    EXPECT_EQ(m_pDoc->GetURLText().str(), FileURL("b.html"));
    EXPECT_EQ(h.GetCurrentPosition(), 1);
    EXPECT_EQ(ShowHistoryEntry(+1), 1);  // Next
    EXPECT_TRUE(WaitForCatchers());
    EXPECT_EQ(m_pDoc->GetURLText().str(), FileURL("a.html"));
    EXPECT_EQ(h.GetAt(0)->m_nVisits, 2) << "moves record no visit";
    EXPECT_EQ(ShowHistoryEntry(+1), 0) << "the end of the chain";

    Go(FileURL("missing.html"));
    ASSERT_EQ(h.GetCount(), 3);
    EXPECT_EQ(h.GetCurrentPosition(), 0);
    EXPECT_EQ(h.GetAt(0)->m_nNext, -1);
    SaveHistory(PathOf("History.cbh"));
    CURLHistory again;
    ASSERT_TRUE(again.Load(PathOf("History.cbh")));
    EXPECT_EQ(again.GetCount(), 3);
    EXPECT_EQ(again.GetCurrentPosition(), 0);

    RegisterRetrievalHistory(nullptr);
    ReplaceHistory(PathOf("none.cbh"));
}

}  // namespace
