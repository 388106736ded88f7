// Real pages parsed and laid out into an offscreen device context: the line
// boxes the layout pass gives blocks, lists, rules, images and links.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "html/layoutpass.h"
#include "htmltestdoc.h"
#include "platform/draw/dc_p.h"
#include "scene/clickaction.h"
#include "scene/dib.h"
#include "support/paths.h"

namespace {

class RecordingSite : public ILayoutSite {
public:
    void AddClickRegion(CClickAction* p) override { m_regions.emplace_back(p); }
    void AddAnchor(const CString& strName, LONG y) override { m_anchors.push_back({strName.str(), y}); }
    std::vector<std::unique_ptr<CClickAction>> m_regions;
    std::vector<std::pair<std::string, LONG>> m_anchors;
};

class HtmlLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_canvas = QImage(800, 600, QImage::Format_RGB32);
        m_canvas.fill(Qt::white);
        ASSERT_TRUE(AttachDevice(m_dc, &m_canvas));
    }
    void TearDown() override { m_dc.Detach(); }

    // Parses the page and lays it out in a window nWidth pixels wide.
    void Lay(const std::string& page, LONG nWidth)
    {
        m_doc = ParsePage(page, 100000);
        LayElements(m_doc->m_elements, nWidth);
    }
    void LayElements(const CElementList& list, LONG nWidth, BOOL bDraw = FALSE)
    {
        m_site = std::make_unique<RecordingSite>();
        m_layout.Reset(&m_dc, nWidth, 0x000000, 0xFF0000, 0x0000FF, 0xFF00FF);
        m_layout.Run(&m_dc, list, 0, list.GetCount(), CRect(0, 0, m_canvas.width(), m_canvas.height()), bDraw, 0, 0,
                     m_site.get());
    }

    // The n-th element (from 0) of a type.
    template <class T = Element> T* Nth(int nType, int n = 0) const
    {
        for (Element* e : m_doc->m_elements)
            if (e->GetType() == nType && n-- == 0)
                return static_cast<T*>(e);
        ADD_FAILURE() << "no element " << g_aszTagNames[nType];
        return nullptr;
    }
    // The text run whose text starts with the given words.
    Element_TEXT* Run(const char* pszStart) const
    {
        for (Element* e : m_doc->m_elements)
            if (e->GetType() == TAG_TEXT && std::strncmp(e->GetText(), pszStart, std::strlen(pszStart)) == 0)
                return static_cast<Element_TEXT*>(e);
        ADD_FAILURE() << "no run " << pszStart;
        return nullptr;
    }
    // Document rectangles of a box element's boxes, oldest first.
    static std::vector<CRect> Boxes(const Element* e)
    {
        std::vector<CRect> out;
        const auto* b = static_cast<const BoxElement*>(e);
        for (const CLineBox* p = b->m_pLineBoxes; p; p = p->m_pNext)
            out.insert(out.begin(),
                       CRect(p->m_nLeft, p->m_nTop + b->m_nOriginY, p->m_nRight, p->m_nBottom + b->m_nOriginY));
        return out;
    }
    LONG Width(const char* pszText, const Element* e)
    {
        CFont* pOld = m_dc.SelectObject(e->m_pFont);
        const LONG w = m_dc.GetTextExtent(pszText, int(std::strlen(pszText))).cx;
        m_dc.SelectObject(pOld);
        return w;
    }

    QImage m_canvas;
    CDC m_dc;
    CPageLayout m_layout;
    std::unique_ptr<TestHtmlDocument> m_doc;
    std::unique_ptr<RecordingSite> m_site;
};

TEST_F(HtmlLayoutTest, CentredAndRightAlignedLines)
{
    Lay("<CENTER>middle words</CENTER><P>left", 400);
    const CRect mid = Boxes(Run("middle"))[0];
    const LONG w = Width("middle words", Run("middle"));
    EXPECT_EQ(mid.Width(), w);
    EXPECT_EQ(mid.left, 15 + (370 - w) / 2);
    EXPECT_EQ(Boxes(Run("left"))[0].left, 15);

    // Right alignment comes from a cell's style word: two runs on one line
    // move right together, by all of the free width.
    CElementList list;
    TestHtmlDocument fonts;
    for (const char* psz : {"one ", "two"}) {
        auto* p = new Element_TEXT(psz, int(std::strlen(psz)), 1);
        p->m_pFont = fonts.m_fonts.Get(FONT_BASE);
        p->m_dwStyle = SW_RIGHT;
        p->m_pPrev = list.GetCount() ? list.GetAt(list.GetCount() - 1) : nullptr;
        list.Add(p);
    }
    auto* br = new Element_BR;
    br->m_pFont = fonts.m_fonts.Get(FONT_BASE);
    list.Add(br);
    LayElements(list, 300);
    const CRect a = Boxes(list.GetAt(0))[0], b = Boxes(list.GetAt(1))[0];
    EXPECT_EQ(a.right, b.left);
    EXPECT_EQ(b.right, 300 - 15);
}

TEST_F(HtmlLayoutTest, LineBreaksAtTheLastBlankBeforeTheOverflow)
{
    // "cccccccc" has no break of its own: the line is laid out again and
    // ends after "aaaa", so "bbbb" goes down with it.
    Lay("aaaa bbbb<B>cccccccc</B> dd", 15 + 30);
    Element_TEXT* first = Run("aaaa");
    Element_TEXT* bold = Run("cccccccc");
    const LONG wa = Width("aaaa", first);
    const LONG wb = Width("bbbb", first);
    const LONG wc = Width("cccccccc", first);
    Lay("aaaa bbbb<B>cccccccc</B> dd", 15 + wa + Width(" ", first) + wb + wc / 2 + 15);
    first = Run("aaaa");
    bold = Run("cccccccc");
    const std::vector<CRect> boxes = Boxes(first);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].left, 15);
    EXPECT_EQ(boxes[1].left, 15);
    EXPECT_GT(boxes[1].top, boxes[0].top);
    const CRect c = Boxes(bold)[0];
    EXPECT_EQ(c.top, boxes[1].top) << "the bold word on the second line";
    EXPECT_EQ(c.left, boxes[1].right);

    // Without any break position the word is not broken where it crosses a
    // tag: it overflows its line whole, and the next word goes below it.
    Lay("xxxxxxxx<B>yyyyyyyy</B> zz", 60);
    ASSERT_EQ(Boxes(Run("xxxxxxxx")).size(), 1u);
    const CRect x = Boxes(Run("xxxxxxxx"))[0];
    EXPECT_EQ(x, CRect(15, 15, 15 + Width("xxxxxxxx", Run("xxxxxxxx")), 15 + x.Height()));
    ASSERT_EQ(Boxes(Run("yyyyyyyy")).size(), 1u);
    EXPECT_EQ(Boxes(Run("yyyyyyyy"))[0].left, x.right);
    EXPECT_EQ(Boxes(Run("yyyyyyyy"))[0].bottom, x.bottom);
    EXPECT_EQ(Boxes(Run(" zz")).back().left, 15);
    EXPECT_GT(Boxes(Run(" zz")).back().top, x.top);
    // The same on a later line.
    const LONG nNarrow = 15 + Width("aa fo", Run("xxxxxxxx")) + 15;
    Lay("aa foo<B>bar</B> c", nNarrow);
    EXPECT_EQ(Boxes(Run("bar"))[0].left, Boxes(Run("aa")).back().right);
    EXPECT_EQ(Boxes(Run("bar"))[0].top, Boxes(Run("aa")).back().top);
    EXPECT_GT(Boxes(Run("aa")).back().top, Boxes(Run("aa")).front().top);
}

TEST_F(HtmlLayoutTest, PreformattedLinesRunPastTheMarginUnlessAskedToWrap)
{
    const std::string line = "int main(int argc, char** argv) { return run(argc, argv); }";
    Lay("<PRE>" + line + "\nnext</PRE>", 200);
    const std::vector<CRect> boxes = Boxes(Run("int main"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Width(), Width(line.c_str(), Run("int main")));
    EXPECT_GT(m_layout.m_nWidestRight, 200);
    EXPECT_GT(Boxes(Run("next"))[0].top, boxes[0].top);

    Lay("<PRE wrap>" + line + "</PRE>", 200);
    for (const CRect& rc : Boxes(Run("int main")))
        EXPECT_LE(rc.right, 200 - 15);
    EXPECT_GT(Boxes(Run("int main")).size(), 1u);
}

// A block written as most pages write it, "<PRE>", a line end, the lines,
// starts as close below the paragraph as one whose text follows the tag
// directly (less than a line below it), instead of an empty line further
// down. Line ends after the first still give empty lines.
TEST_F(HtmlLayoutTest, PreformattedBlockStartsBelowTheParagraphWithoutAnEmptyLine)
{
    Lay("<P>Command line usage is</P>\n<PRE>int x;</PRE>", 400);
    const LONG nLine = Boxes(Run("Command"))[0].Height();
    const LONG nTight = Boxes(Run("int x"))[0].top - Boxes(Run("Command"))[0].bottom;
    EXPECT_LT(nTight, nLine);
    for (const char* pszEnd : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(pszEnd));
        for (unsigned nSeed = 1; nSeed <= 5; ++nSeed) {
            m_doc = ParsePage("<P>Command line usage is</P>\n<PRE>" + std::string(pszEnd) + "int x;" + pszEnd +
                                  "int y;" + pszEnd + pszEnd + "int z;" + pszEnd + "</PRE><P>After",
                              0, nSeed);
            LayElements(m_doc->m_elements, 400);
            const CRect rcFirst = Boxes(Run("int x"))[0];
            EXPECT_EQ(rcFirst.top - Boxes(Run("Command"))[0].bottom, nTight);
            // The next line follows at once; the empty line stays.
            const CRect rcSecond = Boxes(Run("int y"))[0];
            EXPECT_LT(rcSecond.top - rcFirst.bottom, nLine / 2);
            EXPECT_GE(Boxes(Run("int z"))[0].top - rcSecond.bottom, rcFirst.Height());
        }
    }
}

TEST_F(HtmlLayoutTest, LeftFloatAndTheTextBesideIt)
{
    Lay("<IMG SRC=a.gif ALIGN=LEFT WIDTH=50 HEIGHT=60>one two three four five six seven eight nine ten eleven "
        "twelve thirteen fourteen fifteen sixteen<BR>",
        200);
    Element_IMG* img = Nth<Element_IMG>(TAG_IMG);
    const CRect rcImg = Boxes(img)[0];
    // 50 wide, 3 pixels of space either side; 60 high and 3 above and below.
    EXPECT_EQ(rcImg, CRect(15, 15, 15 + 56, 15 + 66));
    EXPECT_TRUE(img->GetFlags() & EF_FLOATLEFT);
    const std::vector<CRect> lines = Boxes(Run("one"));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0].left, 71) << "beside the image";
    EXPECT_EQ(lines[0].top, 15);
    bool bReturned = false;
    for (const CRect& rc : lines) {
        if (rc.top < rcImg.bottom)
            EXPECT_EQ(rc.left, 71) << rc.top;
        else
            bReturned = bReturned || rc.left == 15;
    }
    EXPECT_TRUE(bReturned) << "the text returns to the margin below the image";
    EXPECT_EQ(lines.back().left, 15);
}

TEST_F(HtmlLayoutTest, OrderedListNumbersFromStartAndValue)
{
    Lay("<OL START=5><LI>a<LI>b<LI VALUE=10>c<LI>d</OL><UL><LI>e<UL><LI>f</UL><LI>g</UL>after", 400);
    std::vector<std::string> markers;
    std::vector<LONG> textLeft;
    for (Element* e : m_doc->m_elements)
        if (e->GetType() == TAG_LI)
            markers.push_back(static_cast<Element_LI*>(e)->m_strMarker.str());
    const std::vector<std::string> want = {"5.", "6.", "10.", "11.", "\x95", "\x95", "\x95"};
    EXPECT_EQ(markers, want);

    // A level indents once, by the marker's width and 25; the inner list
    // indents again and its end returns the margin.
    const CLayoutCounters& c = LayoutCounters();
    const LONG ol = 15 + c.sizeNumberMarker.cx + 25;
    const LONG ul = 15 + c.sizeBulletMarker.cx + 25;
    EXPECT_EQ(Boxes(Run("a"))[0].left, ol);
    EXPECT_EQ(Boxes(Run("d"))[0].left, ol);
    EXPECT_EQ(Boxes(Run("e"))[0].left, ul);
    EXPECT_EQ(Boxes(Run("f"))[0].left, ul + c.sizeBulletMarker.cx + 25);
    EXPECT_EQ(Boxes(Run("g"))[0].left, ul);
    EXPECT_EQ(Boxes(Run("after"))[0].left, 15);
    // The marker's box ends 10 pixels before the item's text.
    const CRect mk = Boxes(Nth(TAG_LI, 0))[0];
    EXPECT_EQ(mk.right, ol - 10);
    EXPECT_EQ(mk.left, ol - 10 - c.sizeNumberMarker.cx);
    // Items go down the page.
    EXPECT_LT(Boxes(Run("a"))[0].top, Boxes(Run("b"))[0].top);
}

TEST_F(HtmlLayoutTest, RulesTakeTheirWidthAlignmentAndSize)
{
    Lay("<HR><HR WIDTH=50% ALIGN=RIGHT SIZE=7><HR WIDTH=100 ALIGN=LEFT SIZE=1><HR WIDTH=80 NOSHADE>", 430);
    // Between the margins: 400 pixels.
    const CRect a = Boxes(Nth(TAG_HR, 0))[0];
    const CRect b = Boxes(Nth(TAG_HR, 1))[0];
    const CRect c = Boxes(Nth(TAG_HR, 2))[0];
    const CRect d = Boxes(Nth(TAG_HR, 3))[0];
    EXPECT_EQ(a.left, 15);
    EXPECT_EQ(a.Width(), 400);
    EXPECT_EQ(a.Height(), 2);
    EXPECT_EQ(b.left, 215);
    EXPECT_EQ(b.right, 415);
    EXPECT_EQ(b.Height(), 6) << "size 7 rounds down to an even thickness";
    EXPECT_EQ(b.top, a.bottom + 10 + 10);
    EXPECT_EQ(c, CRect(15, c.top, 115, c.top + 2)) << "size 1 keeps the default";
    EXPECT_EQ(d.left, 15 + 160);
    EXPECT_TRUE(Nth<Element_HR>(TAG_HR, 0)->m_bShaded);
    EXPECT_FALSE(Nth<Element_HR>(TAG_HR, 3)->m_bShaded);

    // Drawn: the valueless noshade rule solid black, a shaded one dark
    // above and light below.
    m_canvas.fill(QColor(0xC0, 0xC0, 0xC0));
    for (int i = 0; i < 4; ++i)
        Nth(TAG_HR, i)->Draw(&m_dc, 0, 0, CRect(0, 0, 800, 600));
    for (int x = d.left; x < d.right; x += 7)
        for (int y = d.top; y < d.bottom; ++y)
            EXPECT_EQ(m_canvas.pixel(x, y) & 0xFFFFFF, 0x000000u) << x << "," << y;
    EXPECT_EQ(m_canvas.pixel(a.left + 50, a.top) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(m_canvas.pixel(a.left + 50, a.bottom - 1) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(m_canvas.pixel(a.left + 50, a.bottom + 1) & 0xFFFFFF, 0xC0C0C0u);
}

TEST_F(HtmlLayoutTest, BlockquoteIndentShrinksWithTheWindowButNeverBelowZero)
{
    struct Case {
        LONG nWidth;  // window; the margins are 30 less apart
        LONG nIndent;
    };
    // 150 apart: 20; 130 apart: 12 (130 - 24 = 106 is the first of at
    // least 100); too narrow for any: 0, never negative.
    for (const Case& c : {Case{180, 20}, Case{160, 12}, Case{130, 0}, Case{40, 0}}) {
        Lay("<BLOCKQUOTE>q</BLOCKQUOTE>out<ADDRESS>a</ADDRESS>", c.nWidth);
        EXPECT_EQ(Boxes(Run("q"))[0].left, 15 + c.nIndent) << c.nWidth;
        EXPECT_EQ(Boxes(Run("out"))[0].left, 15) << c.nWidth;
        EXPECT_EQ(Boxes(Run("a"))[0].left, 15 + c.nIndent) << c.nWidth;
        EXPECT_EQ(m_layout.m_flow.m_right.GetX(), c.nWidth - 15) << "both margins return";
    }
    // A stray end tag pops nothing.
    Lay("</BLOCKQUOTE>x", 300);
    EXPECT_EQ(Boxes(Run("x"))[0].left, 15);
    EXPECT_EQ(m_layout.m_flow.m_right.GetX(), 285);
}

TEST_F(HtmlLayoutTest, PlaceholderTakesTheDeclaredSize)
{
    Lay("<IMG SRC=pic.gif WIDTH=100 HEIGHT=50 ALT=\"a long alternative text for the picture\">"
        "<IMG SRC=nosize.gif WIDTH=100>"
        "<IMG SRC=huge.gif WIDTH=100000 HEIGHT=100000 ALT=big>"
        "<IMG SRC=a-very-long-picture-name.gif WIDTH=40 HEIGHT=20 ALT=\"too long as well\"><BR>",
        800);
    Element_IMG* a = Nth<Element_IMG>(TAG_IMG, 0);
    EXPECT_EQ(Boxes(a)[0].Size(), CSize(100, 50));
    // The label is cut until it fits, but the alternative text stays when
    // it is too wide: it is drawn cut at the box's edge.
    EXPECT_EQ(a->m_strLabel, "a long alternative text for the picture");
    EXPECT_EQ(Nth<Element_IMG>(TAG_IMG, 3)->m_strLabel, "too long as well");
    EXPECT_EQ(Boxes(Nth(TAG_IMG, 3))[0].Size(), CSize(40, 20));
    // Only a width: no declared size, the label's own.
    Element_IMG* b = Nth<Element_IMG>(TAG_IMG, 1);
    EXPECT_FALSE(b->HasSize());
    EXPECT_EQ(b->m_strLabel, "Image: nosize.gif");
    const CRect rb = Boxes(b)[0];
    EXPECT_GT(rb.Width(), 12);
    EXPECT_EQ(rb.left, Boxes(a)[0].right);
    // A huge declared size lays out at that size and paints without
    // making a picture of it.
    Element_IMG* c = Nth<Element_IMG>(TAG_IMG, 2);
    EXPECT_EQ(Boxes(c)[0].Size(), CSize(100000, 100000));
    EXPECT_EQ(c->m_pImage, nullptr);
    m_canvas.fill(Qt::white);
    c->Draw(&m_dc, 0, c->m_nOriginY, CRect(0, 0, 800, 600));
    a->Draw(&m_dc, 0, 0, CRect(0, 0, 800, 600));
    const CRect ra = Boxes(a)[0];
    EXPECT_EQ(m_canvas.pixel(ra.left + 20, ra.top + 40) & 0xFFFFFF, 0xC0C0C0u) << "light grey";
    EXPECT_EQ(m_canvas.pixel(ra.left + 2, ra.top + 20) & 0xFFFFFF, 0xFFFFFFu) << "white left edge";
    EXPECT_EQ(m_canvas.pixel(ra.right - 3, ra.top + 20) & 0xFFFFFF, 0x424242u) << "dark right edge";
    // The cut alternative text is drawn inside the frame and nowhere past it.
    auto black = [&](int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += (m_canvas.pixel(x, y) & 0xFFFFFF) == 0;
        return n;
    };
    EXPECT_GT(black(ra.left + 6, ra.right - 3, ra.top + 6, ra.top + 20), 0);
    EXPECT_EQ(black(ra.right, ra.right + 60, ra.top, ra.bottom), 0);

    // Without an alternative text: the source, then (neither fits 40
    // pixels) "Img".
    Lay("<IMG SRC=pic.gif WIDTH=55 HEIGHT=50><IMG SRC=a-very-long-picture-name.gif WIDTH=40 HEIGHT=20>", 800);
    EXPECT_EQ(Nth<Element_IMG>(TAG_IMG, 0)->m_strLabel, "pic.gif");
    EXPECT_EQ(Nth<Element_IMG>(TAG_IMG, 1)->m_strLabel, "Img");

    // Sizes and spaces near the integer limit are cut before they are added.
    Lay("x<IMG SRC=w.gif WIDTH=2147483647 HEIGHT=99999999999 HSPACE=2147483647 VSPACE=-2147483648 "
        "BORDER=2147483647 ALIGN=MIDDLE>y<BR>",
        300);
    const CRect rw = Boxes(Nth(TAG_IMG))[0];
    EXPECT_EQ(rw.Width(), 1000000 + 2 * 1000000 + 2 * 1000000);
    EXPECT_EQ(rw.Height(), 1000000 + 2 * 1000000);
}

TEST_F(HtmlLayoutTest, LinkedImagesAndTextGiveClickRegions)
{
    Lay("<BODY LINK=#00ff00><A HREF=\"go.html\">go <IMG SRC=a.gif WIDTH=20 HEIGHT=10></A> "
        "<A HREF=map.cgi><IMG SRC=m.gif WIDTH=30 HEIGHT=10 ISMAP BORDER=0></A> <A NAME=here>x</A><P>",
        400);
    Element_IMG* linked = Nth<Element_IMG>(TAG_IMG, 0);
    Element_IMG* map = Nth<Element_IMG>(TAG_IMG, 1);
    EXPECT_EQ(linked->m_nBorder, 1) << "a linked image gets a frame";
    EXPECT_EQ(map->m_nBorder, 0) << "unless it says border 0";
    EXPECT_EQ(Boxes(linked)[0].Size(), CSize(22, 12));
    ASSERT_EQ(m_site->m_regions.size(), 3u);
    // Last line first: the regions come in the order the line's elements
    // were finished, from its end.
    int nMaps = 0;
    for (const auto& r : m_site->m_regions) {
        EXPECT_STREQ(r->GetStatusText(), (r->m_dwFlags & CClickAction::ServerSideMap) ? "map.cgi" : "go.html");
        nMaps += (r->m_dwFlags & CClickAction::ServerSideMap) ? 1 : 0;
    }
    EXPECT_EQ(nMaps, 1);
    ASSERT_EQ(m_site->m_anchors.size(), 1u);
    EXPECT_EQ(m_site->m_anchors[0].first, "here");
    EXPECT_EQ(m_site->m_anchors[0].second, 15);
    // The links take the page's link colour.
    EXPECT_EQ(Nth<Element_A>(TAG_A, 0)->m_crLink, 0x00FF00u);

    // Once its picture has arrived, the frame is drawn in that colour.
    auto* dib = new CDIB;
    ASSERT_TRUE(dib->Create(20, 10));
    linked->SetImage(dib, nullptr);
    linked->m_nLoadState = 2;
    LayElements(m_doc->m_elements, 400);
    m_canvas.fill(Qt::white);
    linked->Draw(&m_dc, 0, 0, CRect(0, 0, 800, 600));
    const CRect rc = Boxes(linked)[0];
    EXPECT_EQ(m_canvas.pixel(rc.left, rc.top + 5) & 0xFFFFFF, 0x00FF00u);

    // Copied as rich text, the picture goes in whole; a placeholder is
    // named.
    std::string rtf, named;
    linked->WriteRtf(RTF_RICH, rtf);
    EXPECT_EQ(rtf.rfind("{\\pict\\picw20\\pich10\\dibitmap0\\wbmbitspixel8\\wbmplanes1\\wbmwidthbytes20\r\n", 0), 0u)
        << rtf.substr(0, 80);
    EXPECT_EQ(rtf.back(), '}');
    EXPECT_GT(rtf.size(), 200u + 40u * 2);
    map->WriteRtf(RTF_RICH, named);
    EXPECT_EQ(named, "[embedded image m.gif]");
}

TEST(HtmlPageElementsTest, BodyColoursAndTitle)
{
    struct Case {
        const char* value;
        COLORREF colour;
    };
    for (const Case& c : {Case{"#102030", 0x302010}, Case{"102030", 0x302010}, Case{"#ABCdef", 0xEFCDAB},
                          Case{"#10203", COLORREF(-1)}, Case{"#1020304", COLORREF(-1)}, Case{"##102030", COLORREF(-1)},
                          Case{"#10g030", COLORREF(-1)}, Case{"", COLORREF(-1)}})
        EXPECT_EQ(ParseColor(c.value), c.colour) << c.value;

    auto doc = ParsePage("<HTML><HEAD><TITLE>  Two\r\n   lines  &amp; more </TITLE></HEAD>"
                         "<BODY BGCOLOR=#ffffff TEXT=000080 LINK=#12345 BACKGROUND=\" tile.gif \">body",
                         7);
    const Element_TITLE* title = nullptr;
    const Element_BODY* body = nullptr;
    std::string runs;
    for (Element* e : doc->m_elements) {
        if (e->GetType() == TAG_TITLE && !title)
            title = static_cast<Element_TITLE*>(e);
        if (e->GetType() == TAG_BODY)
            body = static_cast<Element_BODY*>(e);
        if (e->GetType() == TAG_TEXT)
            runs += "[" + e->GetText().str() + "]";
    }
    ASSERT_TRUE(title && body);
    EXPECT_EQ(title->m_strTitle, "Two lines & more");
    EXPECT_EQ(runs, "[body]") << "the title is not on the page";
    EXPECT_EQ(body->m_crBackground, 0xFFFFFFu);
    EXPECT_EQ(body->m_crText, 0x800000u);
    EXPECT_EQ(body->m_crLink, COLORREF(-1));
    EXPECT_EQ(body->m_strBackground, "tile.gif");

    // An empty title takes nothing that follows it.
    doc = ParsePage("<TITLE></TITLE>shown", 3);
    runs.clear();
    for (Element* e : doc->m_elements)
        if (e->GetType() == TAG_TEXT)
            runs += "[" + e->GetText().str() + "]";
    EXPECT_EQ(runs, "[shown]");
}

TEST_F(HtmlLayoutTest, BreaksParagraphsHeadingsAndDefinitions)
{
    Lay("<H1>Head</H1><P>para<BR><BR>after<DL><DT>term<DD>def<DT>term2</DL>end", 400);
    Element_TEXT* head = Run("Head");
    Element_TEXT* para = Run("para");
    Element_TEXT* after = Run("after");
    EXPECT_EQ(Boxes(head)[0].top, 15);
    // A P right after a heading's end adds no gap of its own.
    const LONG nParaTop = Boxes(para)[0].top;
    EXPECT_GT(nParaTop, Boxes(head)[0].bottom);
    // Two BR: the second makes an empty line of the font's height.
    const LONG nLine = Boxes(para)[0].Height();
    EXPECT_GE(Boxes(after)[0].top - nParaTop, 2 * nLine);
    EXPECT_EQ(Boxes(Run("term"))[0].left, 15);
    EXPECT_EQ(Boxes(Run("def"))[0].left, 35);
    EXPECT_EQ(Boxes(Run("term2"))[0].left, 15);
    EXPECT_EQ(Boxes(Run("end"))[0].left, 15);
    EXPECT_GT(Boxes(Run("end"))[0].top, Boxes(Run("term2"))[0].bottom);
}

// A word that crosses tags ("foo<B>bar</B>") is one word for breaking, as
// in a run of plain text: at every width each line ends at a blank or after
// a hyphen, no line starts with a blank, and nothing but blanks is lost
// between lines.
TEST_F(HtmlLayoutTest, LinesBreakOnlyBetweenWordsWhereWordsCrossTags)
{
    const std::string page =
        "<P>Lorem ip<B>sum</B> dolor s<I>it</I> amet, con<B>sec</B>tetur adi<I>pis</I>cing elit, sed <B>do</B> "
        "eius<I>mod</I> tem<B>por</B> in<I>ci</I>di<B>dunt</B> ut la<I>bore</I> et do<B>lo</B>re mag<I>na</I> "
        "ali<B>qua</B>. Ut e<I>nim</I> ad <B>mi</B>nim ven<I>iam</I>, well-<B>known</B> quis no<B>str</B>ud "
        "<B>ex</B><I>er</I>ci<B>ta</B>tion.";
    Lay(page, 400);
    const LONG nWidest = Width("consectetur", Run("Lorem")) * 2;
    int nChecked = 0;
    for (LONG nWidth = 30 + nWidest; nWidth <= 700; nWidth += 7) {
        SCOPED_TRACE(nWidth);
        Lay(page, nWidth);
        // The page's text as one string, and each line box as a span of it.
        std::string text;
        struct Span {
            size_t start, end;
            CRect rc;
        };
        std::vector<Span> spans;
        for (Element* e : m_doc->m_elements) {
            if (e->GetType() != TAG_TEXT)
                continue;
            const auto* run = static_cast<const Element_TEXT*>(e);
            std::vector<const CLineBox*> boxes;
            for (const CLineBox* b = run->m_pLineBoxes; b; b = b->m_pNext)
                boxes.insert(boxes.begin(), b);
            for (const CLineBox* b : boxes)
                spans.push_back(
                    {text.size() + size_t(b->m_nTextStart), text.size() + size_t(b->m_nTextStart + b->m_nTextLength),
                     CRect(b->m_nLeft, b->m_nTop + run->m_nOriginY, b->m_nRight, b->m_nBottom + run->m_nOriginY)});
            text += run->GetText().str();
        }
        ASSERT_FALSE(spans.empty());
        EXPECT_EQ(spans.front().start, 0u);
        EXPECT_EQ(spans.back().end, text.size());
        for (size_t i = 1; i < spans.size(); ++i) {
            const Span& a = spans[i - 1];
            const Span& b = spans[i];
            const std::string gap = text.substr(a.end, b.start - a.end);
            ASSERT_LE(a.end, b.start);
            EXPECT_EQ(gap.find_first_not_of(' '), std::string::npos) << "lost: \"" << gap << "\"";
            if (b.rc.top <= a.rc.top) {
                EXPECT_EQ(a.end, b.start) << "boxes on one line follow each other";
                continue;
            }
            // A new line.
            ++nChecked;
            EXPECT_EQ(b.rc.left, 15);
            EXPECT_NE(text[b.start], ' ') << "a line starts with a blank: \"" << text.substr(b.start, 20) << "\"";
            const bool bAtBlank = !gap.empty() || text[a.end - 1] == ' ' || text[b.start] == ' ';
            EXPECT_TRUE(bAtBlank || text[a.end - 1] == '-')
                << "broken inside \"" << text.substr(a.end - std::min<size_t>(a.end, 10), std::min<size_t>(a.end, 10))
                << "|" << text.substr(b.start, 10) << "\"";
        }
    }
    EXPECT_GT(nChecked, 100);
}

// Runs in more styles than are kept at once (sizes, bold, italic, underline,
// strike-out): each is as wide as its text in a font made afresh for its
// style, laid out once and again after the other styles came in between.
TEST_F(HtmlLayoutTest, StyledRunsAreMeasuredInTheirOwnFonts)
{
    std::string page = "<HTML><BODY>";
    int nRuns = 0;
    for (int nSize = 1; nSize <= 7; ++nSize)
        for (int nStyle = 0; nStyle < 16; ++nStyle) {
            std::string open = "<FONT SIZE=" + std::to_string(nSize) + ">", close = "</FONT>";
            for (const auto& [bit, tag] : {std::pair(1, "B"), std::pair(2, "I"), std::pair(4, "U"), std::pair(8, "S")})
                if (nStyle & bit) {
                    open += std::string("<") + tag + ">";
                    close = std::string("</") + tag + ">" + close;
                }
            page += open + "AVA Wy run " + std::to_string(nRuns++) + close + "<BR>\n";
        }
    page += "</BODY></HTML>";
    m_doc = ParsePage(page, 100000);
    for (int pass = 0; pass < 2; ++pass) {
        LayElements(m_doc->m_elements, 800);
        int nChecked = 0;
        for (Element* e : m_doc->m_elements) {
            if (e->GetType() != TAG_TEXT || std::strncmp(e->GetText(), "AVA", 3) != 0)
                continue;
            LOGFONT lf;
            e->MakeLogFont(lf);
            CFont fresh;
            fresh.CreateFontIndirect(&lf);
            const QFontMetrics own(GetQFont(fresh));
            const std::vector<CRect> boxes = Boxes(e);
            ASSERT_EQ(boxes.size(), 1u) << e->GetText().str();
            EXPECT_EQ(boxes[0].Width(), own.horizontalAdvance(QString::fromLatin1(e->GetText().str().c_str())))
                << e->GetText().str() << " pass " << pass;
            ++nChecked;
        }
        EXPECT_EQ(nChecked, nRuns);
    }
}

// A run that finds no room where the pen stands (one pixel past the margin,
// say) goes to the next line, and there at the left margin it takes its
// word: what it kept of the first try is never taken for the run's whole
// rest on one line. The pages the fuzzer found with such runs were laid out
// a line lower each time until the pass gave up, millions of layouts later;
// now each element of them is laid out a few times.
TEST_F(HtmlLayoutTest, ARunWithNoRoomLeftTakesItsWordOnTheNextLine)
{
    m_doc = ParsePage("<P>word", 100000);
    Element_TEXT* run = Run("word");
    ASSERT_NE(run, nullptr);
    m_layout.Reset(&m_dc, 230, 0x000000, 0xFF0000, 0x0000FF, 0xFF00FF);
    const auto flowAt = [](LONG nPenX, int nContinuation) {
        CFlowContext flow;
        flow.m_left.Reset(15);
        flow.m_right.Reset(215);
        flow.m_nPenX = flow.m_nItemX = nPenX;
        flow.m_dwFlags = FLOW_BREAKOK;
        flow.m_nContinuation = nContinuation;
        return flow;
    };
    for (LONG nPastMargin : {0, 1, 2}) {
        SCOPED_TRACE(nPastMargin);
        CFlowContext full = flowAt(215 + nPastMargin, CONT_FINISHED);
        run->Layout(&m_dc, full);
        EXPECT_EQ(full.m_nContinuation, CONT_RESTART);
        CFlowContext next = flowAt(15, CONT_RESTART);
        run->Layout(&m_dc, next);
        EXPECT_EQ(next.m_nContinuation, CONT_FINISHED);
        const std::vector<CRect> boxes = Boxes(run);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].left, 15);
        EXPECT_EQ(boxes[0].Width(), Width("word", run));
    }

    for (int n = 1; n <= 3; ++n) {
        const std::string name = "tests/html/golden/17-slow-table-" + std::to_string(n) + ".html";
        SCOPED_TRACE(name);
        std::ifstream in(testpaths::SourceDir() + "/" + name, std::ios::binary);
        std::ostringstream page;
        page << in.rdbuf();
        ASSERT_FALSE(page.str().empty());
        m_doc = ParsePage(page.str(), 100000);
        const int nCount = m_doc->m_elements.GetCount();
        // The widths the fuzzer laid them out at, and two more.
        const LONG nFuzzWidth = 20 + LONG(static_cast<unsigned char>(page.str()[0])) * 4;
        for (LONG nWidth : {nFuzzWidth, nFuzzWidth / 3, 60, 280}) {
            LayElements(m_doc->m_elements, nWidth);
            EXPECT_LT(m_layout.m_nLayoutCalls, 20LL * nCount) << "width " << nWidth;
            EXPECT_LT(m_layout.GetTotalHeight(), 1000) << "width " << nWidth;
        }
    }
}

}  // namespace
