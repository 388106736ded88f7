// The browser view in a real window: a page parsed into the document is laid
// out and painted by the view, which keeps click regions and anchors, jumps
// to the address's fragment, relayouts on width changes and scrolls by key.
#include "browser/htmlview.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QScrollBar>
#include <QWidget>
#include <cstring>
#include <string>
#include <vector>

#include "html/elements.h"
#include "html/htmlparser.h"
#include "platform/ui/app.h"
#include "platform/ui/frame.h"
#include "platform/ui/uimsg.h"
#include "platform/ui/wnd_p.h"
#include "viewfixture.h"
#include "support/pump.h"

namespace {

// A browser frame of its own with the view filling it.
struct ViewFixture : ShownView {
    explicit ViewFixture(int cx = 520, int cy = 400) : ShownView(cx, cy) {}
    QImage Shot()
    {
        RunEventsFor(50);
        return GetWidget(view)->grab().toImage();
    }
};

TEST(HtmlViewTest, PaintsThePageInItsColours)
{
    ViewFixture f;
    Feed(f.doc, "<TITLE>Colours</TITLE><BODY BGCOLOR=#ffffe0 TEXT=#800000 LINK=#008000>"
                "<H1>Heading</H1><P>plain text <A HREF=\"next.html\">a link</A><HR NOSHADE SIZE=4><P>after");
    const CElementList& list = f.doc.GetElementList();
    EXPECT_EQ(f.view->GetLayout().m_nLaidOut, list.GetCount()) << "every line complete";
    EXPECT_EQ(f.doc.GetBackgroundColor(), 0xE0FFFFu);
    ASSERT_EQ(f.view->GetClickRegions().size(), 1u);
    EXPECT_STREQ(f.view->GetClickRegions()[0]->GetStatusText(), "next.html");

    const QImage img = f.Shot();
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.pixel(3, 3) & 0xFFFFFF, 0xFFFFE0u) << "the page's background";
    // Pixels in the page's text colour inside the heading's box, in the
    // link colour inside the link's.
    auto count = [&](const CRect& rc, QRgb colour) {
        int n = 0;
        for (int y = std::max<LONG>(rc.top, 0); y < std::min<LONG>(rc.bottom, img.height()); ++y)
            for (int x = std::max<LONG>(rc.left, 0); x < std::min<LONG>(rc.right, img.width()); ++x)
                n += (img.pixel(x, y) & 0xFFFFFF) == colour ? 1 : 0;
        return n;
    };
    const Element* heading = nullptr;
    const Element* link = nullptr;
    const Element* rule = nullptr;
    for (Element* e : list) {
        if (e->GetType() == TAG_TEXT && e->GetText() == "Heading")
            heading = e;
        if (e->GetType() == TAG_TEXT && e->GetText() == "a link")
            link = e;
        if (e->GetType() == TAG_HR)
            rule = e;
    }
    ASSERT_TRUE(heading && link && rule);
    EXPECT_GT(count(heading->GetLineBoxRect(0), 0x800000), 20);
    EXPECT_GT(count(link->GetLineBoxRect(0), 0x008000), 5);
    EXPECT_EQ(count(link->GetLineBoxRect(0), 0x800000), 0);
    const CRect rcRule = rule->GetLineBoxRect(0);
    EXPECT_EQ(rcRule.Height(), 4);
    EXPECT_EQ(count(rcRule, 0x000000), rcRule.Width() * rcRule.Height());
    // The window's title is the page's.
    EXPECT_STREQ(f.frame->GetWindowTextPtr(), "Colours");
}

TEST(HtmlViewTest, FormCheckBoxesAndRadioButtonsStandOnLightGrey)
{
    ViewFixture f(400, 300);
    Feed(f.doc, "<BODY BGCOLOR=#ffffe0><FORM><INPUT TYPE=CHECKBOX NAME=c> <INPUT TYPE=RADIO NAME=r> "
                "<INPUT NAME=t VALUE=text></FORM>");
    std::vector<Element_INPUT*> controls;
    for (Element* e : f.doc.GetElementList())
        if (auto* p = dynamic_cast<Element_INPUT*>(e))
            controls.push_back(p);
    ASSERT_EQ(controls.size(), 3u);
    // The first paint places the controls, the second shows them.
    f.Shot();
    const QImage img = f.Shot();
    auto count = [&](const Element_INPUT* p, QRgb colour) {
        const QRect rc = GetWidget(p->m_pWindow)->geometry();
        int n = 0;
        for (int y = std::max(rc.top(), 0); y <= std::min(rc.bottom(), img.height() - 1); ++y)
            for (int x = std::max(rc.left(), 0); x <= std::min(rc.right(), img.width() - 1); ++x)
                n += (img.pixel(x, y) & 0xFFFFFF) == colour ? 1 : 0;
        return n;
    };
    // The check box's square covers its whole window; around the radio
    // button's circle the brush shows.
    for (const Element_INPUT* p : {controls[0], controls[1]}) {
        ASSERT_TRUE(p->m_pWindow && !GetWidget(p->m_pWindow)->isHidden());
        EXPECT_EQ(count(p, 0xFFFFE0), 0) << "kind " << p->m_nKind << " shows none of the page's background";
    }
    EXPECT_GT(count(controls[1], 0xC0C0C0), 0) << "the radio button's corners are light grey";
    EXPECT_EQ(count(controls[2], 0xC0C0C0), 0) << "an edit field keeps its own look";
    EXPECT_EQ(img.pixel(3, 3) & 0xFFFFFF, 0xFFFFE0u) << "the page keeps its background";
}

TEST(HtmlViewTest, FragmentJumpsToTheLastAnchorOfThatName)
{
    ViewFixture f(400, 300);
    std::string page = "<A NAME=top>top</A>";
    for (int i = 0; i < 60; ++i)
        page += "<P>line " + std::to_string(i) + (i == 30 ? " <A NAME=Here>here</A>" : "") +
                (i == 45 ? " <A NAME=here>again</A>" : "");
    // The address being shown is the program's current one.
    URL address("http://example.com/page.html#HERE", GetEmptyURL());
    SetCurrentURL(&address);
    Feed(f.doc, page);
    const auto& anchors = f.view->GetAnchors();
    ASSERT_EQ(anchors.size(), 3u);
    EXPECT_GT(anchors[2].m_nY, anchors[1].m_nY);
    EXPECT_EQ(f.view->GetScrollPosition().y, anchors[2].m_nY) << "the last one, names compared ignoring case";

    // No such anchor: the view stays where the layout left it.
    ViewFixture g(400, 300);
    URL other("http://example.com/page.html#nowhere", GetEmptyURL());
    SetCurrentURL(&other);
    Feed(g.doc, page);
    EXPECT_EQ(g.view->GetScrollPosition().y, 0);
    SetCurrentURL(nullptr);
}

TEST(HtmlViewTest, KeysScrollAndEscapeClosesOnlyTheBrowsersOwnWindow)
{
    ViewFixture f(400, 300);
    std::string page;
    for (int i = 0; i < 2000; ++i)
        page += "line " + std::to_string(i) + "<BR>";
    Feed(f.doc, page);
    EXPECT_TRUE(f.view->IsLargeDocument()) << "taller than 32767 pixels";
    const LONG nTotal = f.view->GetTotalSize().cy;
    EXPECT_GT(nTotal, 0x7FFF);
    CRect rc;
    f.view->GetClientRect(&rc);
    auto key = [&](UINT vk) { f.view->SendMessage(WM_KEYDOWN, vk, 0); };
    key(VK_DOWN);
    EXPECT_EQ(f.view->GetScrollPosition().y, 48);
    key(VK_NEXT);
    EXPECT_EQ(f.view->GetScrollPosition().y, 48 + rc.Height() - 16);
    key(VK_PRIOR);
    key(VK_UP);
    EXPECT_EQ(f.view->GetScrollPosition().y, 0);
    key(VK_END);
    EXPECT_EQ(f.view->GetScrollPosition().y, nTotal - rc.Height()) << "the end of a page past 32767 pixels";
    key(VK_HOME);
    EXPECT_EQ(f.view->GetScrollPosition(), CPoint(0, 0));

    // In the program's main window (which embeds a view) Escape does nothing.
    {
        CWinApp app("Tester");
        ViewFixture m(300, 200);
        app.m_pMainWnd = m.frame;
        m.view->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
        EXPECT_TRUE((CWnd::FromHandlePermanent(m.frame->GetSafeHwnd()) != nullptr));
        app.m_pMainWnd = nullptr;
    }
    // The browser's own window closes.
    const HWND hFrame = f.frame->GetSafeHwnd();
    f.doc.SetPageView(nullptr);
    key(VK_ESCAPE);
    EXPECT_FALSE((CWnd::FromHandlePermanent(hFrame)) != nullptr);
}

TEST(HtmlViewTest, APagePastSixteenBitsScrollsByItsBarToItsEnd)
{
    ViewFixture f(400, 300);
    std::string page;
    for (int i = 0; i < 5000; ++i)
        page += "line " + std::to_string(i) + "<BR>";
    Feed(f.doc, page);
    QScrollBar* bar = nullptr;
    for (QScrollBar* b : GetWidget(f.view)->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
        if (b->orientation() == Qt::Vertical)
            bar = b;
    ASSERT_NE(bar, nullptr);
    ASSERT_GT(bar->maximum(), 0xFFFF) << "a page taller than a scroll message's 16 bits";
    // The thumb dragged to the bottom, then the arrow above it clicked.
    bar->setSliderPosition(bar->maximum());
    EXPECT_EQ(f.view->GetScrollPosition().y, bar->maximum());
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(f.view->GetScrollPosition().y, bar->maximum() - 48);
    bar->setSliderPosition(0x12345);
    EXPECT_EQ(f.view->GetScrollPosition().y, 0x12345);
}

TEST(HtmlViewTest, OnlyAWidthChangeLaysThePageOutAgain)
{
    ViewFixture f(400, 300);
    Feed(f.doc, "<CENTER>centred words</CENTER><P>end");
    const Element* run = nullptr;
    for (Element* e : f.doc.GetElementList())
        if (e->GetType() == TAG_TEXT && e->GetText() == "centred words")
            run = e;
    ASSERT_NE(run, nullptr);
    // The window is hidden, so its size changes are told by hand.
    auto resize = [&](int cx, int cy) {
        GetWidget(f.view)->resize(cx, cy);
        f.view->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(cx, cy));
    };
    // Taller only: the boxes stay.
    const CRect before = run->GetLineBoxRect(0);
    resize(400, 350);
    EXPECT_EQ(run->GetLineBoxRect(0), before);
    // Wider: laid out again, centred in the new width.
    resize(600, 350);
    CRect rc;
    f.view->GetClientRect(&rc);
    EXPECT_EQ(rc.Width(), 600);
    const CRect now = run->GetLineBoxRect(0);
    EXPECT_EQ(now.left, 15 + (600 - 30 - now.Width()) / 2);
}

// Every kind of element on one page; with VELNARO_SCREENSHOT_DIR set the
// window is saved as browser-elements.png.
TEST(HtmlViewTest, PageOfEveryElementKind)
{
    ViewFixture f(640, 900);
    Feed(f.doc, "<HTML><HEAD><TITLE>Every element</TITLE></HEAD><BODY BGCOLOR=#f4f4ec TEXT=#202020 LINK=#0000c0>"
                "<H1>Heading one</H1><H2>Heading two</H2><H3>Heading three</H3>"
                "<P>A paragraph with <B>bold</B>, <I>italic</I>, <U>underlined</U>, <TT>teletype</TT>, "
                "<EM>emphasis</EM>, <STRONG>strong</STRONG>, <FONT SIZE=+2>a larger font</FONT> and "
                "<A HREF=\"next.html\">a link</A>. The text wraps at the window's right margin and goes on "
                "on the next line.<BR>After a line break."
                "<CENTER>Centred text</CENTER>"
                "<BLOCKQUOTE>A block quote is indented on both sides by twenty pixels when the window "
                "is wide enough.</BLOCKQUOTE>"
                "<ADDRESS>Velnaro, An Address 1</ADDRESS>"
                "<IMG SRC=left.gif ALIGN=LEFT WIDTH=90 HEIGHT=60 ALT=\"Left float\">"
                "Text beside a left-floating image runs down its right side until the image ends, then returns "
                "to the margin. <IMG SRC=inline.gif WIDTH=70 HEIGHT=24 ALT=Inline> inline image."
                "<BR CLEAR=ALL>"
                "<UL><LI>Bullet one<LI>Bullet two<UL><LI>Nested bullet</UL></UL>"
                "<OL START=5><LI>Five<LI>Six<LI VALUE=10>Ten</OL>"
                "<DL><DT>Term<DD>Its definition, indented.</DL>"
                "<PRE>Preformatted   text\n  keeps   its blanks</PRE>"
                "<HR><HR WIDTH=50% ALIGN=RIGHT SIZE=6 NOSHADE>"
                "<A HREF=\"map.cgi\"><IMG SRC=map.gif WIDTH=120 HEIGHT=30 ISMAP ALT=\"Linked map\"></A>"
                "<FORM><INPUT TYPE=CHECKBOX NAME=c CHECKED> A check box, <INPUT TYPE=RADIO NAME=r CHECKED> "
                "<INPUT TYPE=RADIO NAME=r> two radio buttons and <INPUT NAME=t VALUE=\"a text field\"></FORM>"
                "</BODY></HTML>");
    // The first paint places the form's controls, the second shows them.
    f.Shot();
    const QImage img = f.Shot();
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(f.view->GetLayout().m_nLaidOut, f.doc.GetElementList().GetCount());
    // Two links: the text and the map.
    EXPECT_EQ(f.view->GetClickRegions().size(), 2u);
    const QByteArray shots = qgetenv("VELNARO_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        EXPECT_TRUE(img.save(QString(shots) + "/browser-elements.png"));
    }
}

}  // namespace
