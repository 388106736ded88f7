// A long page from nginx in the started program's browser window: the user's
// key presses, waiting in the event queue like any input, are served while
// the page is still being laid out (a long table included, which arrives
// whole and takes many turns to lay out), and the page laid out in turns is
// the page laid out at once. The same when the window's width changes or a
// picture's size arrives and the whole page is laid out again.
#include "browser/htmldocument.h"
#include "browser/htmlview.h"
#include "e2e/pageclicks.h"
#include "e2e/realprogram.h"
#include "html/elements.h"
#include "support/catchers.h"
#include "support/nginx.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Paragraphs, a table of many rows and paragraphs again.
std::string LongPage()
{
    std::string page = "<HTML><HEAD><TITLE>Long page</TITLE></HEAD><BODY>\n";
    for (int i = 0; i < 1500; ++i)
        page += "<P>Paragraph " + std::to_string(i) + " with <B>bold</B>, <I>italic</I> and <A HREF=\"l" +
                std::to_string(i) + ".html\">a link</A>, and more words to fill a line of the window.\n";
    page += "<TABLE BORDER=1>\n";
    for (int i = 0; i < 2500; ++i)
        page += "<TR><TD>Row " + std::to_string(i) + "</TD><TD>Some words in the second cell</TD></TR>\n";
    page += "</TABLE>\n";
    for (int i = 0; i < 500; ++i)
        page += "<P>Closing paragraph " + std::to_string(i) + " of the page.\n";
    page += "</BODY></HTML>\n";
    return page;
}

// Where every element of the page was put: its origin and its line boxes.
std::string Placement(CHtmlDocument* pDoc)
{
    std::string out;
    for (Element* e : pDoc->GetElementList()) {
        auto* pBox = dynamic_cast<BoxElement*>(e);
        if (!pBox)
            continue;
        out += std::to_string(e->GetType()) + "@" + std::to_string(pBox->m_nOriginY) + ":";
        for (const CLineBox* b = pBox->m_pLineBoxes; b; b = b->m_pNext)
            out += " " + std::to_string(b->m_nLeft) + "," + std::to_string(b->m_nTop) + "," +
                   std::to_string(b->m_nRight) + "," + std::to_string(b->m_nBottom) + "/" +
                   std::to_string(b->m_nTextStart) + "+" + std::to_string(b->m_nTextLength);
        out += "\n";
    }
    return out;
}

// The stretches of the page a paint knows: where each draws, and the font
// and style it leaves.
std::string DrawStretches(CHtmlView* pView)
{
    std::string out;
    for (int k = 0; const CDrawStretch* s = pView->GetLayout().FindDrawStretch(k); ++k)
        out += std::to_string(s->nFirstY) + "-" + std::to_string(s->nLastY) + (s->bEverywhere ? " everywhere " : " ") +
               std::to_string(reinterpret_cast<uintptr_t>(s->pFontAfter)) + "/" + std::to_string(s->dwStyleAfter) +
               "\n";
    return out;
}

// A Page Down key press waits in the queue behind what is there; when the
// view gets it, Served() notes how far the page had come, and the next is
// queued.
class QueuedPageDowns : public QObject {
public:
    explicit QueuedPageDowns(QWidget* pView) : m_pView(pView)
    {
        m_pView->installEventFilter(this);
        Queue();
    }
    ~QueuedPageDowns() override { m_pView->removeEventFilter(this); }

protected:
    virtual void Served() = 0;

    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_PageDown)
            return false;
        Served();
        // Served on its way to the view; the next one waits behind
        // whatever was queued meanwhile.
        QCoreApplication::postEvent(m_pView, new QKeyEvent(QEvent::KeyRelease, Qt::Key_PageDown, Qt::NoModifier));
        Queue();
        return false;
    }

private:
    void Queue()
    {
        QCoreApplication::postEvent(m_pView, new QKeyEvent(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier));
    }
    QWidget* m_pView;
};

// Counts the presses, and those served after the table had arrived whole and
// before it was laid out.
class KeyPresses : public QueuedPageDowns {
public:
    using QueuedPageDowns::QueuedPageDowns;

    int m_nDuringTable = 0;
    int m_nServed = 0;

protected:
    void Served() override
    {
        ++m_nServed;
        if (CHtmlDocument* pDoc = GetCurrentBrowserDocument()) {
            const CElementList& list = pDoc->GetElementList();
            for (int i = list.GetCount() - 1; i >= 0; --i)
                if (list.GetAt(i)->GetType() == TAG_ENDTABLE) {
                    m_nDuringTable += pDoc->GetLaidOutCount() <= i;
                    break;
                }
        }
    }
};

// A picture server on loopback that answers its one request only when told:
// the page is shown and scrolled before the picture's size arrives.
class HeldPictureServer {
public:
    HeldPictureServer()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (m_listen >= 0 && ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), n) == 0 && ::listen(m_listen, 4) == 0 &&
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            m_port = ntohs(a.sin_port);
    }
    ~HeldPictureServer()
    {
        if (m_client >= 0)
            ::close(m_client);
        if (m_listen >= 0)
            ::close(m_listen);
    }
    int Port() const { return m_port; }
    // Whether the request has come whole.
    bool HasRequest()
    {
        if (m_client < 0)
            m_client = ::accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK);
        char buffer[4096];
        for (ssize_t n; m_client >= 0 && (n = ::read(m_client, buffer, sizeof buffer)) > 0;)
            m_request.append(buffer, size_t(n));
        return m_request.find("\r\n\r\n") != std::string::npos;
    }
    // An X bitmap nWidth x nHeight, then the end of the connection.
    void Answer(int nWidth, int nHeight)
    {
        std::string body = "#define tall_width " + std::to_string(nWidth) + "\n#define tall_height " +
                           std::to_string(nHeight) + "\nstatic char tall_bits[] = {\n";
        for (int i = 0; i < (nWidth + 7) / 8 * nHeight; ++i)
            body += i ? ",0x55" : "0x55";
        body += "};\n";
        const std::string reply =
            "HTTP/1.0 200 OK\r\nContent-Type: image/x-xbitmap\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\n\r\n" + body;
        ::fcntl(m_client, F_SETFL, 0);
        for (size_t nDone = 0; nDone < reply.size();) {
            const ssize_t n = ::write(m_client, reply.data() + nDone, reply.size() - nDone);
            if (n <= 0)
                break;
            nDone += size_t(n);
        }
        ::close(m_client);
        m_client = -1;
    }

private:
    int m_listen = -1;
    int m_client = -1;
    int m_port = 0;
    std::string m_request;
};

int ViewWidth(CHtmlView* pView)
{
    CRect rc;
    pView->GetClientRect(&rc);
    return rc.Width();
}

// Counts the presses the view gets before the page is all laid out again;
// also whether the page ever counted as loading meanwhile.
class RelayoutKeys : public QueuedPageDowns {
public:
    RelayoutKeys(QWidget* pView, CHtmlDocument* pDoc) : QueuedPageDowns(pView), m_pDoc(pDoc) {}

    int m_nDuringLayout = 0;
    bool m_bLoading = false;

protected:
    void Served() override
    {
        m_nDuringLayout += m_pDoc->GetLaidOutCount() < m_pDoc->GetElementList().GetCount();
        m_bLoading = m_bLoading || !m_pDoc->HasFinishedLoading();
    }

private:
    CHtmlDocument* m_pDoc;
};

class PageTurns : public RealProgram {
protected:
    void SetUp() override
    {
        // Small turns of a fixed number of layouts and no time: a page takes
        // as many turns on a fast machine as on a slow one, and more than
        // the program runs between two looks at the user's input.
        m_turn = SetPageLayoutTurn({32, 0});
        RealProgram::SetUp();
        ASSERT_TRUE(m_web.isValid());
        ASSERT_EQ(m_nginx.Start(m_web.path(), ""), "");
        QFile f(m_web.path() + "/www/long.html");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const std::string page = LongPage();
        f.write(page.data(), qint64(page.size()));
    }
    void TearDown() override
    {
        WaitForCatchers();
        RealProgram::TearDown();
        m_nginx.Stop();
        SetPageLayoutTurn(m_turn);
    }

    CPageLayoutTurn m_turn;
    QTemporaryDir m_web;
    CNginxServer m_nginx;
    CModalResponder m_responder;
};

TEST_F(PageTurns, KeysAreServedWhileALongTableIsLaidOutAndThePageIsTheSameAsLaidOutAtOnce)
{
    theApp.OpenURL(m_nginx.Url("/long.html").c_str());
    CHtmlView* pView = BrowserWindowView();
    ASSERT_NE(pView, nullptr);
    // The window's size before the page comes, so it is laid out for one.
    GetWidget(pView->GetParentFrame())->resize(640, 480);
    int nDuringTable = 0, nServed = 0;
    std::string learntInTurns;
    {
        KeyPresses keys(GetWidget(pView));
        ASSERT_TRUE(WaitForPage(60000));
        nDuringTable = keys.m_nDuringTable;
        nServed = keys.m_nServed;
        learntInTurns = DrawStretches(pView);
    }
    RunEventsFor(20);
    CHtmlDocument* pDoc = GetCurrentBrowserDocument();
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(std::string(pDoc->GetPageTitle()), "Long page");
    EXPECT_GT(nServed, 0);
    EXPECT_GT(nDuringTable, 0) << "no key press was served between the table's arrival and its layout";
    // The key presses moved the page down.
    EXPECT_GT(pView->GetScrollPosition().y, 0);

    const int nCount = pDoc->GetElementList().GetCount();
    EXPECT_EQ(pDoc->GetLaidOutCount(), nCount);
    EXPECT_EQ(pView->GetLayout().m_nLaidOut, nCount);
    const std::string inTurns = Placement(pDoc);
    pDoc->UpdateViews(FALSE, FALSE, nullptr);
    EXPECT_EQ(pView->GetLayout().m_nLaidOut, nCount);
    EXPECT_EQ(Placement(pDoc), inTurns);
    // What a paint passes over was learnt turn by turn, every whole stretch
    // before the page was done, as a paint of the page laid out at once
    // learns it.
    EXPECT_EQ(std::count(learntInTurns.begin(), learntInTurns.end(), '\n'), nCount / kDrawStretch);
    GetWidget(pView)->repaint();
    EXPECT_EQ(DrawStretches(pView), learntInTurns);
}

TEST_F(PageTurns, ANewWidthLaysTheLoadedPageOutAgainWhileKeysAreServedAndAsAtOnce)
{
    theApp.OpenURL(m_nginx.Url("/long.html").c_str());
    CHtmlView* pView = BrowserWindowView();
    ASSERT_NE(pView, nullptr);
    QWidget* pFrame = GetWidget(pView->GetParentFrame());
    pFrame->resize(640, 480);
    ASSERT_TRUE(WaitForPage(60000));
    CHtmlDocument* pDoc = GetCurrentBrowserDocument();
    ASSERT_NE(pDoc, nullptr);
    ASSERT_TRUE(RunEventsUntil([&] { return pDoc->HasFinishedLoading(); }, 60000));
    const int nCount = pDoc->GetElementList().GetCount();
    ASSERT_EQ(pDoc->GetLaidOutCount(), nCount);
    const std::string narrow = Placement(pDoc);

    int nDuringLayout = 0;
    bool bLoading = false;
    {
        RelayoutKeys keys(GetWidget(pView), pDoc);
        // A new width, and another one before the first is laid out. The
        // view takes the frame's new size at the frame layout's turn.
        const int nWidth = ViewWidth(pView);
        pFrame->resize(560, 480);
        ASSERT_TRUE(RunEventsUntil([&] { return ViewWidth(pView) != nWidth; }, 10000));
        ASSERT_LT(pDoc->GetLaidOutCount(), nCount) << "the page was laid out again in one go";
        ASSERT_TRUE(RunEventsUntil([&] { return keys.m_nDuringLayout >= 2; }, 60000));
        ASSERT_LT(pDoc->GetLaidOutCount(), nCount);
        const int nFirstWidth = ViewWidth(pView);
        pFrame->resize(600, 480);
        ASSERT_TRUE(RunEventsUntil([&] { return ViewWidth(pView) != nFirstWidth; }, 10000));
        ASSERT_LT(pDoc->GetLaidOutCount(), nCount);
        ASSERT_TRUE(RunEventsUntil([&] { return pDoc->GetLaidOutCount() == nCount; }, 60000));
        nDuringLayout = keys.m_nDuringLayout;
        bLoading = keys.m_bLoading;
    }
    RunEventsFor(20);
    EXPECT_GE(nDuringLayout, 3) << "no key press was served while the page was laid out again";
    EXPECT_FALSE(bLoading) << "the loaded page counted as loading again";
    EXPECT_TRUE(pDoc->HasFinishedLoading());
    CString strTitle;
    pView->GetParentFrame()->GetWindowText(strTitle);
    EXPECT_EQ(std::string(strTitle), "Long page");

    // Placed for the last width, exactly as a layout in one go places it,
    // and scrolled over the page's own extent.
    const std::string inTurns = Placement(pDoc);
    EXPECT_NE(inTurns, narrow);
    EXPECT_EQ(pView->GetLayout().m_nLaidOut, nCount);
    CRect rc;
    pView->GetClientRect(&rc);
    EXPECT_EQ(pView->GetTotalSize().cy, std::max<LONG>(pView->GetLayout().GetTotalHeight(), rc.Height() + 1));
    pDoc->UpdateViews(FALSE, FALSE, nullptr);
    EXPECT_EQ(Placement(pDoc), inTurns);
}

TEST_F(PageTurns, APictureSizeArrivingUnderAScrolledPageKeepsTheReadersPlaceAndLaysOutInTurns)
{
    HeldPictureServer pictures;
    ASSERT_NE(pictures.Port(), 0);
    std::string page = "<HTML><HEAD><TITLE>Picture page</TITLE></HEAD><BODY>\n<IMG SRC=\"http://127.0.0.1:" +
                       std::to_string(pictures.Port()) + "/tall.xbm\">\n";
    for (int i = 0; i < 3000; ++i)
        page += "<P>Paragraph " + std::to_string(i) + " with <B>bold</B>, <I>italic</I> and more words in it.\n";
    page += "</BODY></HTML>\n";
    QFile f(m_web.path() + "/www/picture.html");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(page.data(), qint64(page.size()));
    f.close();

    theApp.OpenURL(m_nginx.Url("/picture.html").c_str());
    CHtmlView* pView = BrowserWindowView();
    ASSERT_NE(pView, nullptr);
    GetWidget(pView->GetParentFrame())->resize(640, 480);
    CHtmlDocument* pDoc = nullptr;
    ASSERT_TRUE(RunEventsUntil(
        [&] {
            pDoc = GetCurrentBrowserDocument();
            return pDoc && pDoc->GetElementList().GetCount() > 3000 &&
                   pDoc->GetLaidOutCount() == pDoc->GetElementList().GetCount() && pictures.HasRequest();
        },
        60000));
    const int nCount = pDoc->GetElementList().GetCount();
    // The reader is far down the page when the picture's size comes.
    pView->SetScrollPosition(0, 40000);
    const int nTop = pView->FindTopElement(40000);
    ASSERT_GT(nTop, 0);
    const Element* pTop = pDoc->GetElementList().GetAt(nTop);
    const LONG nOldTop = pTop->GetLineBoxRect(1).top;

    pictures.Answer(200, 600);
    // The picture comes through the task queue, which the program steps
    // when it is idle.
    ASSERT_TRUE(RunEventsUntil(
        [&] {
            PollNextTask();
            return pDoc->GetLaidOutCount() < nCount;
        },
        30000))
        << "the page was laid out again in one go";
    // The part in view is laid out again at once, the rest is not yet; the
    // element that was at the top is there again, moved down by the picture.
    EXPECT_GT(pTop->GetLineBoxRect(1).top, nOldTop);
    EXPECT_EQ(pView->GetScrollPosition().y, pTop->GetLineBoxRect(1).top);
    CRect rc;
    pView->GetClientRect(&rc);
    EXPECT_GE(pView->GetLayout().GetTotalHeight(), pView->GetScrollPosition().y + rc.Height());
    ASSERT_TRUE(RunEventsUntil([&] { return pDoc->GetLaidOutCount() == nCount; }, 60000));
    ASSERT_TRUE(WaitForPage(30000));
    RunEventsFor(20);
    EXPECT_EQ(pView->GetScrollPosition().y, pTop->GetLineBoxRect(1).top);
    const std::string inTurns = Placement(pDoc);
    pDoc->UpdateViews(FALSE, FALSE, nullptr);
    EXPECT_EQ(Placement(pDoc), inTurns);
}

}  // namespace
