// Web pages end to end against a real nginx: a page shown as it arrives, an
// image opened as a page, a missing page's error box, a moved page followed,
// and a protected page answered through the Authorization dialog.
#include "browser/diskcache.h"
#include "browser/htmldocument.h"
#include "browser/httpcatch.h"
#include "browser/navigate.h"
#include "core/filterfixture.h"
#include "html/elements.h"
#include "platform/ui/wnd.h"
#include "resources/resources.h"
#include "support/nginx.h"
#include "support/pageservices.h"
#include "support/paths.h"
#include "support/catchers.h"
#include "support/pump.h"
#include "support/diskcachesettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <utime.h>
#include <string>
#include <vector>

namespace {

// Records what the document asks of its view.
class RecordingView : public IHtmlPageView {
public:
    void ResetLayout(BOOL) override {}
    void LayoutRange(int nFrom, int nTo, BOOL, Element*) override { ranges.push_back({nFrom, nTo}); }
    void AfterLayout(Element*) override { ++afterLayouts; }
    CPoint GetScrollPosition() const override { return {}; }
    void SetScrollPosition(int, int) override {}
    void RedrawElement(Element*) override {}
    void InvalidateView() override {}
    void SetStatusText(LPCTSTR text) override { statuses.push_back(text); }

    std::vector<std::pair<int, int>> ranges;
    std::vector<std::string> statuses;
    int afterLayouts = 0;
};

class HttpNginx : public FilterTest {
protected:
    void SetUp() override
    {
        FilterTest::SetUp();
        RegisterVelnaroResources();
        ContentFilter().BuildLists(m_strBase);
        ASSERT_TRUE(m_web.isValid());
        const QString dir = m_web.path();
        QFile users(dir + "/htpasswd");
        ASSERT_TRUE(users.open(QIODevice::WriteOnly));
        users.write("joe:{PLAIN}open sesame\n");
        users.close();
        const std::string error =
            m_nginx.Start(dir, "    location = /old.html { return 301 /moved/new.html; }\n"
                               "    location = /img/old.gif { return 302 /img/c.gif; }\n"
                               "    location /private/ { auth_basic \"Velnaro staff\"; auth_basic_user_file " +
                                   dir.toStdString() + "/htpasswd; }\n");
        ASSERT_EQ(error, "");
        ClearPageCache();
        ForgetBasicCredentials();
        SetCurrentURL(nullptr);
        m_pDoc = new CHtmlDocument;
        SetBrowserDocument(m_pDoc);
        m_pDoc->SetPageView(&m_view);
        m_pages.imageLoading = true;
    }
    void TearDown() override
    {
        WaitForCatchers();
        delete GetCurrentBrowserDocument();
        ClearPageCache();
        ForgetBasicCredentials();
        SetCurrentURL(nullptr);
        m_nginx.Stop();
        FilterTest::TearDown();
    }

    void Write(const char* name, const QByteArray& bytes) { ASSERT_TRUE(m_nginx.Write(name, bytes)) << name; }
    void Go(const std::string& path) { EXPECT_TRUE(ShowPageAndWait(m_nginx.Url(path))) << path; }
    std::string Received()
    {
        std::string text;
        m_pDoc->GetText(1, text);
        return text;
    }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const ModalQuestion& q : m_responder.Asked())
            texts.push_back(q.caption + ": " + q.text);
        return texts;
    }

    QTemporaryDir m_web;
    CNginxServer m_nginx;
    CTestPageServices m_pages;
    CHtmlDocument* m_pDoc = nullptr;
    RecordingView m_view;
};

TEST_F(HttpNginx, PageIsShownAsItArrives)
{
    std::string page = "<HTML><HEAD><TITLE>Long page</TITLE></HEAD><BODY>\n";
    for (int i = 0; page.size() < 120000; ++i)
        page += "<P>Paragraph " + std::to_string(i) + " with <B>bold</B> and <I>italic</I> words in it.\n";
    page += "<P>The end.</BODY></HTML>\n";
    Write("long.html", QByteArray::fromStdString(page));
    Go("/long.html");
    EXPECT_EQ(m_pDoc->GetPageTitle(), CString("Long page"));
    // The source keeps every byte, with its line ends as CR LF.
    std::string source;
    for (char c : page)
        source += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string received = Received();
    EXPECT_EQ(received.size(), source.size());
    EXPECT_TRUE(received.compare(0, source.size(), source) == 0);
    // Laid out block by block, in order, up to the last element.
    ASSERT_GT(m_view.ranges.size(), 3u);
    int last = 0;
    for (const auto& [from, to] : m_view.ranges) {
        EXPECT_EQ(from, last);
        last = to;
    }
    EXPECT_EQ(last, m_pDoc->GetElementList().GetCount());
    EXPECT_EQ(m_view.afterLayouts, 1);
    EXPECT_EQ(m_pDoc->GetReceivedBytes(), int64_t(page.size()));
    EXPECT_EQ(m_pDoc->GetExpectedBytes(), int64_t(page.size()));
    // Progress with the address and the share received, then success.
    bool sawProgress = false;
    for (const std::string& s : m_view.statuses)
        sawProgress = sawProgress || s.find(m_nginx.Url("/long.html") + " (") == 0;
    EXPECT_TRUE(sawProgress);
    EXPECT_EQ(m_view.statuses.back(), "Retrieving Http document succeeded");
    EXPECT_TRUE(Boxes().empty());
}

QByteArray SmallGif()
{
    // A 16 x 12 GIF of the fuzz corpus (its first byte picks the fuzz body).
    QFile gif(QString::fromStdString(testpaths::SourceDir() + "/tests/fuzz/corpus/gif/plain-00.in"));
    return gif.open(QIODevice::ReadOnly) ? gif.readAll().mid(1) : QByteArray();
}

TEST_F(HttpNginx, ImageIsShownAsAPage)
{
    Write("pictures/plain.gif", SmallGif());
    Go("/pictures/plain.gif");
    ASSERT_EQ(m_pDoc->GetImageCount(), 1);
    Element_IMG* pImage = m_pDoc->GetImage(0);
    EXPECT_EQ(pImage->m_strSource.str(), m_nginx.Url("/pictures/plain.gif"));
    ASSERT_TRUE(pImage->HasImage());
    EXPECT_EQ(pImage->m_nWidth, 16);
    EXPECT_EQ(pImage->m_nHeight, 12);
    EXPECT_EQ(m_view.statuses.back(), "Retrieving Image succeeded");
    EXPECT_TRUE(Boxes().empty());
}

// The page's images are asked for by a task of the queue, a few at a time,
// after the page itself has arrived: the wait for a page ends only once
// every one of them is in.
TEST_F(HttpNginx, PageWaitEndsWithEveryImageIn)
{
    const QByteArray gif = SmallGif();
    ASSERT_FALSE(gif.isEmpty());
    std::string page = "<TITLE>Gallery</TITLE>";
    const int kImages = 7;
    for (int i = 0; i < kImages; ++i) {
        const std::string name = "gallery/p" + std::to_string(i) + ".gif";
        Write(name.c_str(), gif);
        page += "<IMG SRC=\"p" + std::to_string(i) + ".gif\">";
    }
    Write("gallery/index.html", QByteArray::fromStdString(page));
    ASSERT_TRUE(ShowPageAndWait(m_nginx.Url("/gallery/index.html")));
    ASSERT_EQ(m_pDoc->GetImageCount(), kImages);
    for (int i = 0; i < kImages; ++i)
        EXPECT_TRUE(m_pDoc->GetImage(i)->HasImage()) << i;
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(HttpNginx, MissingPageShowsTheReasonAndMovedPageIsFollowed)
{
    Write("index.html", "<TITLE>Home</TITLE><P>Welcome");
    Write("moved/new.html", "<TITLE>New place</TITLE><P>Here now");
    Go("/index.html");
    Go("/nowhere.html");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Document Retrieve Error: The server cannot return the requested "
                                                "page. The message returned was: Not Found"});
    EXPECT_EQ(m_pDoc->GetPageTitle(), CString("Home"));  // the page shown before is back
    Go("/old.html");
    EXPECT_EQ(m_pDoc->GetPageTitle(), CString("New place"));
    EXPECT_EQ(m_pDoc->GetURLText().str(), m_nginx.Url("/moved/new.html"));
    EXPECT_EQ(Boxes().size(), 1u);
}

// A page's images load after it, never more than two retrievals at a time;
// a moved image is followed, a missing one stays without a picture.
TEST_F(HttpNginx, InlineImagesLoadTwoAtATime)
{
    for (const char* name : {"img/a.gif", "img/b.gif", "img/c.gif"})
        Write(name, SmallGif());
    Write("gallery.html", "<TITLE>Gallery</TITLE><P><IMG SRC=\"img/a.gif\"> <IMG SRC=\"/img/b.gif\"> "
                          "<IMG SRC=\"img/old.gif\"> <IMG SRC=\"img/missing.gif\"><P>End");
    BrowserNavigator().RetrieveAndShowDocument(m_nginx.Url("/gallery.html").c_str(), 1, 1);
    int most = 0;
    EXPECT_TRUE(RunEventsUntil(
        [&] {
            PollNextTask();
            most = std::max(most, TBrowserCatch::GetLiveCount());
            return TBrowserCatch::GetLiveCount() == 0 && !(m_pDoc->GetPageFlags() & PAGE_IMAGETASK) &&
                   m_pDoc->GetImageCount() == 4;
        },
        15000));
    EXPECT_LE(most, 2);
    ASSERT_EQ(m_pDoc->GetImageCount(), 4);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(m_pDoc->GetImage(i)->HasImage());
        EXPECT_EQ(m_pDoc->GetImage(i)->m_nWidth, 16);
        EXPECT_EQ(m_pDoc->GetImage(i)->m_nHeight, 12);
    }
    EXPECT_EQ(m_pDoc->GetImage(2)->m_strSource.str(), m_nginx.Url("/img/c.gif"));
    EXPECT_FALSE(m_pDoc->GetImage(3)->HasImage());
    EXPECT_EQ(m_pDoc->GetPageTitle(), CString("Gallery"));
    EXPECT_TRUE(Boxes().empty());
}

// The name and password are asked once per realm and kept for the run; a
// refused retry is reported and makes the dialog ask again next time.
TEST_F(HttpNginx, ProtectedPageAsksForNameAndPassword)
{
    Write("private/staff.html", "<TITLE>Staff only</TITLE><P>Secret plans");
    Write("private/more.html", "<TITLE>More</TITLE><P>More plans");
    auto answer = [&](const char* name, const char* password) {
        m_responder.AnswerDialog([=](CWnd* w) {
            EXPECT_EQ(CString(w->GetWindowTextPtr()), "Authorization");
            w->SetDlgItemText(1002, name);
            w->SetDlgItemText(1350, password);
            w->SendMessage(WM_COMMAND, IDOK);
            return IDOK;
        });
    };
    answer("joe", "open sesame");
    Go("/private/staff.html");
    EXPECT_EQ(m_pDoc->GetPageTitle(), CString("Staff only"));
    Go("/private/more.html");  // same realm: no question
    EXPECT_EQ(m_pDoc->GetPageTitle(), CString("More"));
    EXPECT_EQ(m_responder.Asked().size(), 1u);

    // A new run: no names known, and no page held in memory (which would
    // come back without a request).
    ForgetBasicCredentials();
    ClearPageCache();
    answer("joe", "wrong");
    Go("/private/staff.html");
    ASSERT_EQ(m_responder.Asked().size(), 3u);
    EXPECT_EQ(Boxes()[2], "Document Retrieve Error: The server cannot return the requested page. The message "
                          "returned was: Unauthorized");
    EXPECT_EQ(m_pDoc->GetPageTitle(), CString("More"));
    answer("joe", "open sesame");
    Go("/private/staff.html");
    EXPECT_EQ(m_responder.Asked().size(), 4u);
    EXPECT_EQ(m_pDoc->GetPageTitle(), CString("Staff only"));

    // Cancel leaves the page shown before.
    ForgetBasicCredentials();
    ClearPageCache();
    Go("/private/more.html");
    EXPECT_EQ(m_responder.Asked().size(), 5u);
    EXPECT_EQ(m_pDoc->GetPageTitle(), CString("Staff only"));
}

// The same dialog running its own loop while the page's connection is
// served, answered through its fields and its OK button by a timer: the
// page comes.
TEST_F(HttpNginx, TheAuthorizationDialogRunsItsOwnLoop)
{
    Write("private/staff.html", "<TITLE>Staff only</TITLE><P>Secret plans");
    Write("open.html", "<TITLE>Open</TITLE><P>For all");
    m_responder.SetAnswerDelay(250);
    Go("/open.html");
    m_responder.AnswerDialog([](CWnd* w) {
        w->SetDlgItemText(1002, "joe");
        w->SetDlgItemText(1350, "open sesame");
        w->SendMessage(WM_COMMAND, IDOK);
        return IDOK;
    });
    Go("/private/staff.html");
    EXPECT_EQ(m_pDoc->GetPageTitle(), CString("Staff only"));
    ASSERT_EQ(m_responder.Asked().size(), 1u);
    EXPECT_EQ(m_responder.Asked()[0].text, "Authorization");
}

}  // namespace

namespace {
// The disk cache in a directory of the test, for one user.
class CacheInTest {
public:
    CacheInTest(const CString& strDirectory, CTestPageServices& pages) : m_pages(pages)
    {
        CloseDiskCache();
        SetCacheDirectoryOverride(strDirectory);
        const CString owner("U1");
        SetCacheOwnerOverride(&owner);
        RegisterDiskCache();
        m_pages.cacheLookup = true;
    }
    ~CacheInTest()
    {
        RegisterDiskCacheWriter(nullptr);
        m_pages.cacheLookup = false;
        CloseDiskCache();
        SetCacheDirectoryOverride(CString());
        SetCacheOwnerOverride(nullptr);
    }

private:
    CTestPageServices& m_pages;
};

void SetModified(const QString& path, long tWhen)
{
    const utimbuf times{tWhen, tWhen};
    ::utime(path.toLocal8Bit().constData(), &times);
}
}  // namespace

// A page fetched once is served from the disk cache next time, checked with
// a HEAD request; once the server's copy is newer (the file touched), the
// newer copy is fetched and the old entry discarded.
TEST_F(HttpNginx, CachedPageIsRevalidated)
{
    QTemporaryDir cacheDir;
    ASSERT_TRUE(cacheDir.isValid());
    CacheInTest cache((cacheDir.path() + "/").toUtf8().constData(), m_pages);
    const QString file = m_web.path() + "/www/news.html";
    const long tFirst = long(std::time(nullptr)) - 3600;
    Write("news.html", "<TITLE>News</TITLE><P>Old story");
    SetModified(file, tFirst);
    Go("/news.html");
    const CCacheEntry* pEntry = FindCacheEntry(m_nginx.Url("/news.html").c_str(), FALSE);
    ASSERT_NE(pEntry, nullptr);
    const uint64_t nFirst = pEntry->m_nSerial;
    CString strFirstFile;
    pEntry->GetPath(strFirstFile);
    EXPECT_NE(pEntry->m_tLastModified, 0);
    EXPECT_EQ(pEntry->m_strMimeType.str(), "text/html");

    // Changed on the server but with the same time: the cached copy shows.
    Write("news.html", "<TITLE>News</TITLE><P>New story");
    SetModified(file, tFirst);
    Go("/news.html");
    EXPECT_EQ(Received(), "<TITLE>News</TITLE><P>Old story");
    ASSERT_NE(FindCacheEntryBySerial(nFirst), nullptr);

    // Touched: newer on the server. The cached copy is shown, the HEAD
    // request finds it old, and the page comes again from the network.
    SetModified(file, tFirst + 60);
    Go("/news.html");
    EXPECT_TRUE(WaitForCatchers());
    EXPECT_EQ(Received(), "<TITLE>News</TITLE><P>New story");
    EXPECT_EQ(FindCacheEntryBySerial(nFirst), nullptr);
    EXPECT_FALSE(QFile::exists(QString::fromUtf8(strFirstFile.c_str())));
    const CCacheEntry* pNew = FindCacheEntry(m_nginx.Url("/news.html").c_str(), FALSE);
    ASSERT_NE(pNew, nullptr);
    EXPECT_GT(pNew->m_tLastModified, 0);
    EXPECT_TRUE(Boxes().empty());
}

// What a server sends only after a password is never written to the cache.
TEST_F(HttpNginx, ProtectedPagesAreNotCached)
{
    QTemporaryDir cacheDir;
    ASSERT_TRUE(cacheDir.isValid());
    CacheInTest cache((cacheDir.path() + "/").toUtf8().constData(), m_pages);
    Write("private/staff.html", "<TITLE>Staff only</TITLE><P>Secret plans");
    Write("open.html", "<TITLE>Open</TITLE>");
    m_responder.AnswerDialog([](CWnd* w) {
        w->SetDlgItemText(1002, "joe");
        w->SetDlgItemText(1350, "open sesame");
        w->SendMessage(WM_COMMAND, IDOK);
        return IDOK;
    });
    Go("/private/staff.html");
    EXPECT_EQ(m_pDoc->GetPageTitle(), CString("Staff only"));
    Go("/open.html");
    EXPECT_EQ(FindCacheEntry(m_nginx.Url("/private/staff.html").c_str(), TRUE), nullptr);
    EXPECT_NE(FindCacheEntry(m_nginx.Url("/open.html").c_str(), TRUE), nullptr);
    EXPECT_EQ(GetCacheEntryCount(), 1);
}
