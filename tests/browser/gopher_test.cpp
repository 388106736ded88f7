#include "browser/gophercatch.h"

#include "browser/gophermenu.h"
#include "core/filtertexts.h"
#include "platform/ui/commdlg.h"
#include "support/gophernicus.h"
#include "support/loopbackserver.h"
#include "support/networksetting.h"
#include "support/stallmeter.h"
#include "support/testports.h"

#include "catchfixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The HTML a menu becomes, fed in the given blocks.
std::string MenuHtml(const std::vector<std::string>& blocks)
{
    CHtmlDocument doc;
    CGopherParser parser(&doc);
    parser.Begin();
    // As a socket feeds it: never more than the sink offers.
    for (const std::string& block : blocks)
        for (size_t at = 0; at < block.size();) {
            const size_t n = std::min(block.size() - at, size_t(parser.GetBufferSpace()));
            std::memcpy(parser.GetBuffer(), block.data() + at, n);
            parser.Process(int(n));
            at += n;
        }
    parser.End();
    std::string html;
    doc.GetText(1, html);
    return html;
}

const char* const kMenuHead = "<HTML><HEAD><TITLE>Gopher Menu</TITLE></HEAD><BODY><UL><H3>Gopher Menu </H3>";
const char* const kMenuTail = "</UL></BODY></HTML>";

TEST(GopherMenuTest, LinesBecomeLinksByType)
{
    const struct {
        const char* line;
        const char* html;  // what the line adds to the page
    } cases[] = {
        {"1Docs\t/docs\thost\t70", "<LI><A STYLE=GOPHER HREF=\"gopher://host:70/1/docs>Docs</A>"},
        {"0About\t/about.txt\thost\t70", "<LI><A STYLE=TEXT HREF=\"gopher://host:70/0/about.txt>About</A>"},
        {"hWeb\tURL:http://x/\thost\t70", "<LI><A STYLE=IMAGE HREF=\"gopher://host:70/hURL:http://x/>Web</A>"},
        {"IPicture\t/p.jpg\thost\t7070", "<LI><A STYLE=IMAGE HREF=\"gopher://host:7070/I/p.jpg>Picture</A>"},
        {"gGif\t/p.gif\thost\t70", "<LI><A STYLE=IMAGE HREF=\"gopher://host:70/g/p.gif>Gif</A>"},
        {"9Binary\t/f.bin\thost\t70", "<LI><A STYLE=FILE HREF=\"gopher://host:70/9/f.bin>Binary</A>"},
        {"sSound\t/s.au\thost\t70\t+", "<LI><A STYLE=FILE HREF=\"gopher://host:70/s/s.au>Sound</A>"},
        // No link: too few fields, or a type that is not served, which
        // the menu still names as text.
        {"1Docs\t/docs\thost", ""},
        {"7Search\t/find\thost\t70", "<LI>Search"},
        {"2Phone <book>\t/ph\thost\t70", "<LI>Phone &lt;book&gt;"},
        {"8Telnet\t\thost\t23", "<LI>Telnet"},
        {"7", "<LI>"},
        // Information lines are text between the links, outside their
        // list, however many fields they have; an empty one is an empty
        // line.
        {"iJust text\tfake\t(NULL)\t0", "</UL>Just text<BR>"},
        {"i<Welcome> & more", "</UL>&lt;Welcome&gt; &amp; more<BR>"},
        {"i\t\terror.host\t1", "</UL><BR>"},
        // Whatever the server sends stays text and one address.
        {"0<B>x</B> & \"y\"\t/a b?c#d\"><S>\tho\"st\t70",
         "<LI><A STYLE=TEXT HREF=\"gopher://ho%22st:70/0/a%20b%3Fc%23d%22%3E%3CS%3E>&lt;B&gt;x&lt;/B&gt; &amp; "
         "&quot;y&quot;</A>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(MenuHtml({std::string(c.line) + "\r\n"}), kMenuHead + std::string(c.html) + kMenuTail);
    }
}

// A menu split anywhere gives each link once; blank lines inside it are
// skipped; only a line that is exactly "." ends it.
TEST(GopherMenuTest, BlocksBlankLinesAndTheEnd)
{
    const std::string menu = "1One\t/1\th\t70\r\n"
                             "\r\n"
                             ".hidden\t/x\th\t70\r\n"
                             "0Two\t/2\th\t70\n"
                             ".\r\n"
                             "0After\t/3\th\t70\r\n";
    const std::string expected = kMenuHead +
                                 std::string("<LI><A STYLE=GOPHER HREF=\"gopher://h:70/1/1>One</A>"
                                             "<LI><A STYLE=TEXT HREF=\"gopher://h:70/0/2>Two</A>") +
                                 kMenuTail;
    for (size_t split = 0; split <= menu.size(); ++split) {
        SCOPED_TRACE(split);
        EXPECT_EQ(MenuHtml({menu.substr(0, split), menu.substr(split)}), expected);
    }
    // A line longer than the buffer is dropped; the menu goes on.
    const std::string longLine = "0" + std::string(CGopherParser::kLineLimit + 10, 'x') + "\r\n";
    std::vector<std::string> blocks;
    for (size_t i = 0; i < longLine.size(); i += 8000)
        blocks.push_back(longLine.substr(i, 8000));
    blocks.push_back("1Next\t/n\th\t70\r\n");
    EXPECT_EQ(MenuHtml(blocks),
              kMenuHead + std::string("<LI><A STYLE=GOPHER HREF=\"gopher://h:70/1/n>Next</A>") + kMenuTail);
}

// The menu as a server with a banner and a footer sends it: each
// information line is a line of its own at the menu's margin, never the
// end of the item before it nor indented under its bullet; the items after
// it stand in a list again.
TEST(GopherMenuTest, InformationLinesAreLinesOfTheirOwn)
{
    const std::string menu = "iWelcome to the hole\tfake\t(NULL)\t0\r\n"
                             "1Docs\t/docs\th\t70\r\n"
                             "0About\t/about\th\t70\r\n"
                             "i__________\tfake\t(NULL)\t0\r\n"
                             "iGophered by a test\tfake\t(NULL)\t0\r\n"
                             "1More\t/more\th\t70\r\n";
    EXPECT_EQ(MenuHtml({menu}), kMenuHead +
                                    std::string("</UL>Welcome to the hole<BR>"
                                                "<UL><LI><A STYLE=GOPHER HREF=\"gopher://h:70/1/docs>Docs</A>"
                                                "<LI><A STYLE=TEXT HREF=\"gopher://h:70/0/about>About</A>"
                                                "</UL>__________<BR>Gophered by a test<BR>"
                                                "<UL><LI><A STYLE=GOPHER HREF=\"gopher://h:70/1/more>More</A>") +
                                    kMenuTail);

    // Laid out in a view.
    ShownView shown(640, 400);
    CGopherParser parser(&shown.doc);
    parser.Begin();
    std::memcpy(parser.GetBuffer(), menu.data(), menu.size());
    parser.Process(int(menu.size()));
    parser.End();
    shown.doc.UpdateViews(TRUE, TRUE, nullptr);
    auto text = [&](const char* pszText) {
        for (Element* e : shown.doc.GetElementList())
            if (e->GetType() == TAG_TEXT && e->GetText() == pszText)
                return e->GetLineBoxRect(0);
        ADD_FAILURE() << "no text " << pszText;
        return CRect();
    };
    const CRect rcWelcome = text("Welcome to the hole"), rcDocs = text("Docs"), rcAbout = text("About");
    const CRect rcRule = text("__________"), rcFooter = text("Gophered by a test"), rcMore = text("More");
    EXPECT_LE(rcWelcome.bottom, rcDocs.top);
    EXPECT_LE(rcDocs.bottom, rcAbout.top);
    EXPECT_LE(rcAbout.bottom, rcRule.top);
    EXPECT_LE(rcRule.bottom, rcFooter.top);
    EXPECT_LE(rcFooter.bottom, rcMore.top);
    // The items are indented under their bullets; the information lines
    // stand at the margin, left of them.
    EXPECT_EQ(rcDocs.left, rcAbout.left);
    EXPECT_EQ(rcDocs.left, rcMore.left);
    for (const CRect& rc : {rcWelcome, rcRule, rcFooter}) {
        EXPECT_EQ(rc.left, rcWelcome.left);
        EXPECT_LT(rc.left, rcDocs.left);
    }
}

TEST(GopherMenuTest, RequestIsTheDecodedSelector)
{
    const struct {
        const char* address;
        const char* request;
    } cases[] = {
        {"gopher://host", "\r\n"},
        {"gopher://host/", "\r\n"},
        {"gopher://host/1", "\r\n"},
        {"gopher://host/1/docs", "/docs\r\n"},
        {"gopher://host:7070/0/a%20b%3Fc%23d.txt", "/a b?c#d.txt\r\n"},
        {"gopher://host/7/find%09word", "/find\tword\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TAsyncGopherSocket::BuildRequest(URL(c.address, GetEmptyURL())).str(), c.request) << c.address;
    EXPECT_EQ(TBrowserGopherCatch::GetItemType(URL("gopher://host", GetEmptyURL())), '1');
    EXPECT_EQ(TBrowserGopherCatch::GetItemType(URL("gopher://host/9/f.bin", GetEmptyURL())), '9');
}

// ---- against a real gophernicus

class GopherServerTest : public CatchTest {
protected:
    void SetUp() override
    {
        CatchTest::SetUp();
        ASSERT_TRUE(m_root.isValid());
        const QString root = m_root.path();
        QDir(root).mkpath("docs");
        // The server publishes only what everybody may read.
        ::chmod(root.toLocal8Bit().constData(), 0755);
        ::chmod((root + "/docs").toLocal8Bit().constData(), 0755);
        Write("gophermap", "1Documents\t/docs\t127.0.0.1\t70\n"
                           "0Hello text\t/docs/hello.txt\t127.0.0.1\t70\n"
                           "hA page\t/page.html\t127.0.0.1\t70\n"
                           "IA picture\t/pic.jpg\t127.0.0.1\t70\n"
                           "gA gif\t/pic.gif\t127.0.0.1\t70\n"
                           "9Some binary\t/file.bin\t127.0.0.1\t70\n"
                           "7Search\t/search\t127.0.0.1\t70\n");
        Write("docs/hello.txt", "Hello <b>gopher</b> & friends\nsecond line\n");
        Write("page.html", "<TITLE>Gopher page</TITLE><P>On gopher");
        Write("pic.gif", std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04\x01\x00"
                                     "\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;",
                                     43));
        Write("pic.jpg", "not really a jpeg");
        for (int i = 0; i < 70000; ++i)
            m_binary += char((i * 7919) >> 3);
        m_binary += "\r\n.\r\n";
        Write("file.bin", m_binary);
        const std::string error = m_server.Start(root.toStdString(), true);
        ASSERT_TRUE(error.empty()) << error;
    }
    void Write(const char* name, const std::string& bytes)
    {
        QFile f(m_root.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
    }

    QTemporaryDir m_root;
    std::string m_binary;
    CGophernicus m_server;
};

TEST_F(GopherServerTest, MenuTextAndPages)
{
    EXPECT_EQ(Go("gopher://127.0.0.1"), 1);
    EXPECT_EQ(Doc().GetPageTitle(), CString("Gopher Menu")) << Source();
    // The HTML engine reads each link whole, up to the end of its tag.
    EXPECT_EQ(Links(), (std::vector<std::string>{
                           "gopher://127.0.0.1:70/1/docs",
                           "gopher://127.0.0.1:70/0/docs/hello.txt",
                           "gopher://127.0.0.1:70/h/page.html",
                           "gopher://127.0.0.1:70/I/pic.jpg",
                           "gopher://127.0.0.1:70/g/pic.gif",
                           "gopher://127.0.0.1:70/9/file.bin",
                       }));
    const std::string menu = Source();
    for (const char* style : {"GOPHER", "TEXT", "IMAGE", "FILE"})
        EXPECT_NE(menu.find(std::string("<A STYLE=") + style + " "), std::string::npos) << style;
    // The search item is named, as text that leads nowhere.
    EXPECT_NE(menu.find("<LI>Search"), std::string::npos);
    EXPECT_EQ(menu.find("/search"), std::string::npos);

    // A text document is shown as preformatted text, its markup as text.
    Go("gopher://127.0.0.1:70/0/docs/hello.txt");
    EXPECT_EQ(Doc().GetPageTitle(), CString("TXT file"));
    EXPECT_EQ(Source(), "Hello <b>gopher</b> & friends\r\nsecond line\r\n</PRE></BODY></HTML>");
    EXPECT_TRUE(Links().empty());

    Go("gopher://127.0.0.1:70/h/page.html");
    EXPECT_EQ(Doc().GetPageTitle(), CString("Gopher page"));

    // A directory's menu as the server makes it.
    Go("gopher://127.0.0.1:70/1/docs");
    EXPECT_EQ(Doc().GetPageTitle(), CString("Gopher Menu"));
    const std::vector<std::string> links = Links();
    EXPECT_NE(std::find(links.begin(), links.end(), "gopher://127.0.0.1:70/0/docs/hello.txt"), links.end());

    // An image becomes a page holding it, which fetches it over gopher.
    const int nBefore = m_server.Connections();
    Go("gopher://127.0.0.1:70/g/pic.gif");
    EXPECT_EQ(Doc().GetPageTitle(), CString("Image file"));
    ASSERT_EQ(Doc().GetImageCount(), 1);
    EXPECT_EQ(Doc().GetImage(0)->m_strSource.str(), "gopher://127.0.0.1:70/g/pic.gif");
    // The page's image task fetches the picture itself, over gopher.
    EXPECT_TRUE(RunEventsUntil(
        [&] {
            PollNextTask();
            return m_server.Connections() == nBefore + 1 && GetTaskCount() == 0;
        },
        10000));
    EXPECT_TRUE(Doc().GetImage(0)->HasImage());
    EXPECT_TRUE(Boxes().empty());
}

// A page's own rating label is read over gopher as over HTTP: with the
// content filter on, a page labelled above the user's level is refused, a
// text as well as HTML, and a menu, which carries no rating, is refused as
// unrated; a page labelled within the level is shown. With the filter off
// every one of them is shown.
TEST_F(GopherServerTest, ThePagesOwnRatingLabelIsRead)
{
    TurnTheFilterOn();
    ASSERT_FALSE(HasFatalFailure());
    Write("rated.html", "<html><head><!-- ss~~0004 --><title>Rated</title></head><body><p>Rated words");
    Write("rated.txt", "Rated ss~~0004\nwords\n");
    Write("allowed.html", "<html><head><!-- ss~~0001 --><title>Allowed</title></head><body><p>Allowed words");
    const std::string menu = "gopher://127.0.0.1/";
    const std::string page = "gopher://127.0.0.1:70/h/rated.html";
    const std::string text = "gopher://127.0.0.1:70/0/rated.txt";
    const std::string allowed = "gopher://127.0.0.1:70/h/allowed.html";
    const std::string unreachable = "gopher://127.0.0.1:1/h/rated.html";
    const std::string refused = "not shown / box: SafeSurf caution level prohibits viewing this document.";
    const struct {
        bool filterOn;
        const std::string& address;
        std::string result;
    } cases[] = {
        {true, page, refused},
        {true, text, refused},
        {true, allowed, "shown: Allowed"},
        {true, menu, std::string("not shown / box: ") + filtertexts::kUnratedRefused},
        {false, page, "shown: Rated"},
        {false, text, "shown: TXT file"},
        {false, menu, "shown: Gopher Menu"},
        {true, page, refused},
        // A page that does not come is told as such, and only so.
        {true, unreachable,
         "not shown / box: The network is reporting a problem. The server refused the connection. "
         "Check your network and modem connections and try again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(VisitAs(c.filterOn, c.address), c.result);
    }
}

// A file type goes into a file the user names, byte for byte; the page
// shown stays. Cancelling the name fetches nothing.
TEST_F(GopherServerTest, FilesAreSavedWhereTheUserSays)
{
    Go("gopher://127.0.0.1/");
    const std::string target = (m_dir.path() + "/saved.bin").toStdString();
    m_responder.AnswerDialog([&](CWnd* pDlg) {
        static_cast<CFileDialog*>(pDlg)->Choose(target.c_str());
        return IDOK;
    });
    const int nBefore = m_server.Connections();
    EXPECT_EQ(Go("gopher://127.0.0.1:70/9/file.bin"), 1);
    QFile saved(QString::fromStdString(target));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_TRUE(bytes == QByteArray(m_binary.data(), qsizetype(m_binary.size())));
    EXPECT_EQ(Doc().GetPageTitle(), CString("Gopher Menu"));
    EXPECT_EQ(m_location.location, "gopher://127.0.0.1/");
    EXPECT_EQ(m_server.Connections(), nBefore + 1);

    m_responder.AnswerDialog([](CWnd*) { return IDCANCEL; });
    Go("gopher://127.0.0.1:70/9/file.bin");
    EXPECT_EQ(m_server.Connections(), nBefore + 1);
    EXPECT_EQ(Doc().GetPageTitle(), CString("Gopher Menu"));
    // The name asked twice, and the finished download's virus check (no
    // scanner is configured here).
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           ": Save As",
                           "Velnaro: " + target + " was not checked for viruses: no virus scanner could be started.",
                           ": Save As",
                       }));
}

// The menu in a real view: a link for each item the browser serves, and
// the server's footer (a rule and "Gophered by ...") in lines of their own
// below the items, at the margin.
TEST_F(GopherServerTest, MenuInAView)
{
    ShownPage page(640, 300);
    page.Load(new TBrowserGopherCatch, "gopher://127.0.0.1/");
    EXPECT_FALSE(page.Shot("browser-gopher.png").isNull());
    EXPECT_EQ(page.view->GetLayout().m_nLaidOut, page.doc.GetElementList().GetCount());
    EXPECT_EQ(page.view->GetClickRegions().size(), 6u);
    CRect rcLastItem, rcRule, rcFooter;
    for (Element* e : page.doc.GetElementList()) {
        if (e->GetType() != TAG_TEXT)
            continue;
        const CString strText = e->GetText();
        if (strText == "Search")
            rcLastItem = e->GetLineBoxRect(0);
        else if (strText.Left(10) == "__________")
            rcRule = e->GetLineBoxRect(0);
        else if (strText.Find("Gophered by") >= 0)
            rcFooter = e->GetLineBoxRect(0);
    }
    ASSERT_FALSE(rcLastItem.IsRectEmpty());
    ASSERT_FALSE(rcRule.IsRectEmpty());
    ASSERT_FALSE(rcFooter.IsRectEmpty());
    EXPECT_LE(rcLastItem.bottom, rcRule.top);
    EXPECT_LE(rcRule.bottom, rcFooter.top);
    EXPECT_LT(rcRule.left, rcLastItem.left);
    EXPECT_EQ(rcFooter.left, rcRule.left);
}

// ---- against a server whose menu never ends

// A gopher server on loopback, mapped to port 70, that answers a selector
// with menu lines one after another until the client hangs up, or it gives
// up after the bytes it is told.
class CEndlessMenuServer : public CLoopbackServer {
public:
    explicit CEndlessMenuServer(size_t nGiveUp) : CLoopbackServer(1), m_nGiveUp(nGiveUp)
    {
        SetTestPortMap(70, Port());
        Start();
    }
    ~CEndlessMenuServer() override
    {
        Stop();
        ClearTestPortMaps();
    }
    size_t Sent() const { return m_nSent; }
    bool Done() const { return m_bDone; }
    // Whether the client closed the connection before the server gave up.
    bool HungUp() const { return m_bHungUp; }

private:
    void ServeConnection(int c, int) override
    {
        char request[512];
        if (::recv(c, request, sizeof request, 0) <= 0)
            return;
        for (int nLine = 0; m_nSent < m_nGiveUp;) {
            std::string block;
            for (int i = 0; i < 100; ++i) {
                char line[96];
                std::snprintf(line, sizeof line, "0Item %07d\t/items/%07d.txt\t127.0.0.1\t70\r\n", nLine, nLine);
                ++nLine;
                block += line;
            }
            const ssize_t n = ::send(c, block.data(), block.size(), MSG_NOSIGNAL);
            if (n <= 0) {
                m_bHungUp = true;
                break;
            }
            m_nSent += size_t(n);
        }
        m_bDone = true;
    }

    size_t m_nGiveUp;
    std::atomic<size_t> m_nSent{0};
    std::atomic<bool> m_bDone{false};
    std::atomic<bool> m_bHungUp{false};
};

using GopherEndlessTest = CatchTest;

// A menu that never ends makes a page bounded as every page is: the
// retrieval ends by itself at MaxPageMB with a message that says why, the
// items that arrived stay shown, and the window keeps being served while
// they arrive. VELNARO_FIGURES_PAGE_MB runs it at another bound.
TEST_F(GopherEndlessTest, AMenuWithoutEndIsCutAtThePageBoundAndShown)
{
    const char* pszMB = std::getenv("VELNARO_FIGURES_PAGE_MB");
    const int nMB = pszMB ? std::atoi(pszMB) : 1;
    const size_t nBound = size_t(nMB) * 1024 * 1024;
    CNetworkSetting setting(m_strBase.str(), "MaxPageMB", std::to_string(nMB));
    // The server gives up past what loopback's socket buffers can hold
    // beyond what the client read (up to 32 MB received and 4 MB sent here).
    CEndlessMenuServer server(64 * nBound);
    const long nPeakBefore = PeakMemoryMB();
    CStallMeter stalls;
    CLoopTurns turns;
    Go("gopher://127.0.0.1/");
    std::printf("[ figures ] gopher menu without end, bound %d MB: peak memory +%ld MB, longest event-loop stall "
                "%lld ms\n",
                nMB, PeakMemoryMB() - nPeakBefore, static_cast<long long>(stalls.LongestMs()));
    ASSERT_TRUE(RunEventsUntil([&] { return server.Done(); }, 20000));
    // The client hung up at the bound: the server's sending ended before
    // it gave up.
    EXPECT_TRUE(server.HungUp()) << server.Sent();
    ASSERT_NO_FATAL_FAILURE(ExpectPageTooLarge(nMB));
    EXPECT_EQ(Doc().GetPageTitle(), CString("Gopher Menu"));
    EXPECT_EQ(Doc().GetURLText().str(), "gopher://127.0.0.1/");
    const std::vector<std::string> links = Links();
    ASSERT_FALSE(links.empty());
    EXPECT_EQ(links[0], "gopher://127.0.0.1:70/0/items/0000000.txt");
    const size_t nLineBytes = std::string("0Item 0000000\t/items/0000000.txt\t127.0.0.1\t70\r\n").size();
    EXPECT_LE(links.size(), nBound / nLineBytes);
    EXPECT_GT(links.size(), nBound / nLineBytes / 2);
    EXPECT_LT(PeakMemoryMB() - nPeakBefore, 400L * nMB);
    EXPECT_GT(turns.Turns(), 10);
    EXPECT_EQ(TBrowserCatch::GetLiveCount(), 0);
}

// A menu of more entries than a page takes ends at the bound of entries
// (the FTP window's) well inside the page bound: the box says why, the
// entries that arrived stay shown, and the page costs no more memory than
// an HTML page of the page bound.
TEST_F(GopherEndlessTest, AMenuOfMoreEntriesThanAPageTakesIsCutThere)
{
    CNetworkSetting setting(m_strBase.str(), "MaxPageMB", "64");
    CEndlessMenuServer server(size_t(64) * 1024 * 1024);
    const long nPeakBefore = PeakMemoryMB();
    CStallMeter stalls;
    Go("gopher://127.0.0.1/", 120000);
    std::printf("[ figures ] gopher menu of more entries than a page takes: peak memory +%ld MB, longest event-loop "
                "stall %lld ms\n",
                PeakMemoryMB() - nPeakBefore, static_cast<long long>(stalls.LongestMs()));
    ASSERT_TRUE(RunEventsUntil([&] { return server.Done(); }, 20000));
    EXPECT_TRUE(server.HungUp()) << server.Sent();
    ASSERT_NO_FATAL_FAILURE(ExpectListingCut(nPeakBefore));
    EXPECT_EQ(Doc().GetPageTitle(), CString("Gopher Menu"));
    const std::vector<std::string> links = Links();
    ASSERT_EQ(links.size(), 100000u);
    EXPECT_EQ(links.back(), "gopher://127.0.0.1:70/0/items/0099999.txt");
}

}  // namespace
