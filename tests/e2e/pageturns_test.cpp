// A long page from nginx in the started program's browser window: the user's
// key presses, waiting in the event queue like any input, are served while
// the page is still being laid out (a long table included, which arrives
// whole and takes many turns to lay out), and the page laid out in turns is
// the page laid out at once.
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

// A Page Down key press waits in the queue behind what is there; when the
// view gets it, how far the page had come is noted, and the next is queued.
class KeyPresses : public QObject {
public:
    explicit KeyPresses(QWidget* pView) : m_pView(pView)
    {
        m_pView->installEventFilter(this);
        Queue();
    }
    ~KeyPresses() override { m_pView->removeEventFilter(this); }

    // Presses served after the table had arrived whole and before it was
    // laid out.
    int m_nDuringTable = 0;
    int m_nServed = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_PageDown)
            return false;
        ++m_nServed;
        if (CHtmlDocument* pDoc = GetCurrentBrowserDocument()) {
            const CElementList& list = pDoc->GetElementList();
            for (int i = list.GetCount() - 1; i >= 0; --i)
                if (list.GetAt(i)->GetType() == TAG_ENDTABLE) {
                    m_nDuringTable += pDoc->GetLaidOutCount() <= i;
                    break;
                }
        }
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

class PageTurns : public RealProgram {
protected:
    void SetUp() override
    {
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
    }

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
    {
        KeyPresses keys(GetWidget(pView));
        ASSERT_TRUE(WaitForPage(60000));
        nDuringTable = keys.m_nDuringTable;
        nServed = keys.m_nServed;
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
}

}  // namespace
