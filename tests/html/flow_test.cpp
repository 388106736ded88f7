#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "html/elements.h"
#include "html/flowcontext.h"
#include "platform/draw/dc.h"
#include "platform/draw/dc_p.h"

#include <QImage>

namespace {

TEST(HtmlMarginStackTest, LimitedMarginsReturn)
{
    CMarginStack m;
    m.Reset(15);
    EXPECT_EQ(m.GetX(), 15);
    EXPECT_EQ(m.GetCount(), 1);
    m.PushFor(100, 50);  // a float of height 50
    EXPECT_EQ(m.GetX(), 115);
    m.Advance(20);
    EXPECT_EQ(m.GetRemaining(), 30);
    m.Indent(10);  // an indented block beside the float
    EXPECT_EQ(m.GetX(), 125);
    m.Advance(40);            // consumed under the indent counts for the float too
    m.Pop();                  // the indent ends
    EXPECT_EQ(m.GetX(), 15);  // the float ran out below it
    EXPECT_EQ(m.GetRemaining(), kOpenEndedMargin - 60);

    // An overshoot carries down through several margins.
    CMarginStack n;
    n.Reset(0);
    n.PushFor(10, 100);
    n.PushFor(10, 30);
    n.Advance(50);
    EXPECT_EQ(n.GetX(), 10);
    EXPECT_EQ(n.GetRemaining(), 50);
    n.Advance(60);
    EXPECT_EQ(n.GetX(), 0);

    CMarginStack copy;
    copy = m;
    EXPECT_EQ(copy.GetX(), m.GetX());
    EXPECT_EQ(copy.GetCount(), m.GetCount());

    // The bottom margin never runs out, however far the flow goes.
    CMarginStack bottom;
    bottom.Advance(kOpenEndedMargin + 5);
    EXPECT_EQ(bottom.GetX(), 0);
    EXPECT_EQ(bottom.GetRemaining(), kOpenEndedMargin);
}

CFlowContext MakeFlow(LONG nLeft, LONG nRight)
{
    CFlowContext flow;
    flow.m_left.Reset(nLeft);
    flow.m_right.Reset(nRight);
    flow.m_nItemX = flow.m_nPenX = nLeft;
    flow.m_dwFlags = FLOW_BREAKOK;
    return flow;
}

TEST(HtmlFlowTest, NewLineFloatsAndBlocks)
{
    CFlowContext flow = MakeFlow(15, 500);
    flow.NewLine(2);  // an empty line stays
    EXPECT_EQ(flow.m_nLineTop, 0);

    flow.m_nPenX = 100;
    flow.m_nElemAscent = 12;
    flow.m_nElemDescent = 3;
    flow.m_nLineAscent = 20;
    flow.NewLine(2);
    EXPECT_EQ(flow.m_nLineTop, 25);  // 20 + 3 + 2
    EXPECT_EQ(flow.m_nLineBottom, 25);
    EXPECT_EQ(flow.m_nPenX, 15);

    // Without descents the line bottom counts.
    CFlowContext img = MakeFlow(15, 500);
    img.m_nPenX = 60;
    img.m_nLineBottom = 40;
    img.m_nElemAscent = 30;
    img.NewLine(0);
    EXPECT_EQ(img.m_nLineTop, 40);

    // A left float of 100 pixels: lines beside it start right of it, and
    // clearing moves below it at once.
    CFlowContext f = MakeFlow(15, 500);
    f.m_left.PushFor(80, 100);
    f.m_nPenX = f.m_left.GetX();
    EXPECT_EQ(f.m_nPenX, 95);
    f.m_nPenX = 200;
    f.m_nElemAscent = 14;
    f.m_nElemDescent = 4;
    f.NewLine(2);  // 20 of the float used
    EXPECT_EQ(f.m_nPenX, 95);
    f.m_nLineTop = f.m_nLineBottom = 0;  // the view rebases the line
    f.ClearFloats(1);
    EXPECT_EQ(f.m_left.GetX(), 15);
    EXPECT_EQ(f.m_nLineTop, 82);  // the float's last 80 pixels, then 2
    EXPECT_EQ(f.m_nPenX, 15);

    // After 100 pixels of lines the margin returns by itself.
    CFlowContext g = MakeFlow(15, 500);
    g.m_left.PushFor(80, 100);
    for (int i = 0; i < 5; ++i) {
        g.m_nPenX = 200;
        g.m_nElemAscent = 16;
        g.m_nElemDescent = 4;
        g.NewLine(0);
        g.m_nLineTop = g.m_nLineBottom = 0;
    }
    EXPECT_EQ(g.m_left.GetX(), 15);

    CFlowContext b = MakeFlow(15, 500);
    b.m_nPenX = 40;
    b.m_nElemAscent = 10;
    b.m_nElemDescent = 2;
    b.EndBlock();
    EXPECT_EQ(b.m_nLineTop, 14 + 2 + 6);
}

TEST(HtmlFlowTest, ListNestingStopsAtTheLastLevel)
{
    CFlowContext flow;
    flow.m_nBreakIndex = -7;
    for (int i = 0; i < 20; ++i)
        flow.OpenListLevel(LIST_UL, 0).counter += 1;
    EXPECT_EQ(flow.m_nListDepth, kListLevels - 1);
    EXPECT_EQ(flow.m_nBreakIndex, -7);  // nothing after the records written
    // The five levels that were not opened close nothing.
    for (int i = 0; i < 5; ++i)
        flow.CloseListLevel();
    EXPECT_EQ(flow.m_nListDepth, kListLevels - 1);
    EXPECT_EQ(flow.m_aListLevels[kListLevels - 1].counter, 1 + 1 + 5);
    for (int i = 0; i < 20; ++i)
        flow.CloseListLevel();
    EXPECT_EQ(flow.m_nListDepth, 0);
}

// Text runs in a fixed font, laid out the way the view does: every element
// starts on a rebased line and is laid out until it is finished.
class HtmlTextRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LOGFONT lf;
        lf.lfHeight = -20;
        lf.lfWeight = 400;
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Liberation Mono");
        m_font.CreateFontIndirect(&lf);
        m_dc.CreateCompatibleDC(nullptr);
        m_dc.SelectObject(&m_font);
        m_nChar = m_dc.GetTextExtent("x", 1).cx;
        m_nHeight = m_dc.GetTextExtent("x", 1).cy;
        ASSERT_EQ(m_dc.GetTextExtent("xxxxxxxxxx", 10).cx, 10 * m_nChar) << "a fixed-pitch font is needed";
    }

    Element_TEXT* AddRun(const char* pszText, DWORD dwStyle = 0, int nCollapse = 1)
    {
        auto* p = new Element_TEXT(pszText, int(std::strlen(pszText)), nCollapse);
        p->m_pFont = &m_font;
        p->m_dwStyle = dwStyle;
        m_runs.emplace_back(p);
        return p;
    }

    // Lays out all runs into a flow from x 0 to nWidth characters.
    void Layout(int nWidth)
    {
        m_flow = MakeFlow(0, nWidth * m_nChar);
        for (size_t i = 0; i < m_runs.size(); ++i) {
            m_flow.m_nCurrentIndex = int(i);
            m_flow.m_nContinuation = CONT_FINISHED;
            int nGuard = 0;
            do {
                Rebase();
                m_runs[i]->Layout(&m_dc, m_flow);
                if (m_flow.m_nContinuation != CONT_RESTART) {
                    m_flow.m_nLineAscent = std::max(m_flow.m_nLineAscent, m_flow.m_nElemAscent);
                    m_flow.m_nLineDescent = std::max(m_flow.m_nLineDescent, m_flow.m_nElemDescent);
                }
                if (m_flow.m_nLineTop != 0)
                    m_flow.m_nLineAscent = m_flow.m_nLineDescent = 0;
            } while (m_flow.m_nContinuation != CONT_FINISHED && ++nGuard < 100);
            ASSERT_LT(nGuard, 100);
        }
    }
    void Rebase()
    {
        m_flow.m_nOrigin += m_flow.m_nLineTop;
        m_flow.m_nLineBottom -= m_flow.m_nLineTop;
        m_flow.m_nLineTop = 0;
    }

    // "text@column,line" for each box of a run, oldest first; lines counted
    // from the top of the page.
    std::string Boxes(const Element_TEXT* p) const
    {
        std::vector<std::string> parts;
        for (const CLineBox* b = p->m_pLineBoxes; b; b = b->m_pNext) {
            EXPECT_EQ((b->m_nRight - b->m_nLeft) % m_nChar, 0);
            EXPECT_EQ(b->m_nBottom - b->m_nTop, m_nHeight);
            const LONG top = b->m_nTop + p->m_nOriginY;
            EXPECT_EQ(top % (m_nHeight + 2), 0);
            parts.insert(parts.begin(), std::string(p->GetText().Mid(b->m_nTextStart, b->m_nTextLength)) + "@" +
                                            std::to_string(b->m_nLeft / m_nChar) + "," +
                                            std::to_string(top / (m_nHeight + 2)) + "+" +
                                            std::to_string((b->m_nRight - b->m_nLeft) / m_nChar));
        }
        std::string out;
        for (const std::string& s : parts)
            out += (out.empty() ? "" : " ") + s;
        return out;
    }

    CFont m_font;
    CDC m_dc;
    LONG m_nChar = 0;
    LONG m_nHeight = 0;
    CFlowContext m_flow;
    std::vector<std::unique_ptr<Element_TEXT>> m_runs;
};

TEST_F(HtmlTextRunTest, WrapHyphenAndNonBreakingSpace)
{
    struct Case {
        const char* text;
        int width;
        const char* boxes;
    };
    const Case cases[] = {
        // Words wrap between blanks; the blank at a break is not drawn.
        {"the quick brown fox", 10, "the quick@0,0+9 brown fox@0,1+9"},
        {"the quick brown fox", 9, "the quick@0,0+9 brown fox@0,1+9"},
        {"the quick brown fox", 8, "the@0,0+3 quick@0,1+5 brown@0,2+5 fox@0,3+3"},
        // After a hyphen, never inside a word.
        {"well-known words", 8, "well-@0,0+5 known@0,1+5 words@0,2+5"},
        {"a well-known", 9, "a well-@0,0+7 known@0,1+5"},
        // A non-breaking space holds its words together.
        {"aa bb&nbsp;cc dd", 7, "aa@0,0+2 bb cc@0,1+5 dd@0,2+2"},
        // An over-long word is placed alone and overflows.
        {"ab abcdefghijkl cd", 6, "ab@0,0+2 abcdefghijkl@0,1+12 cd@0,2+2"},
        // Trailing blanks stay with the last line.
        {"fits ", 5, "fits @0,0+5"},
        {"fits  ", 4, "fits @0,0+5"},
    };
    for (const Case& c : cases) {
        m_runs.clear();
        Element_TEXT* p = AddRun(c.text);
        Layout(c.width);
        EXPECT_EQ(Boxes(p), c.boxes) << c.text << " in " << c.width;
    }
}

TEST_F(HtmlTextRunTest, RunsShareLinesAndBlanks)
{
    // The first run ends with a blank, so the next loses its own.
    Element_TEXT* a = AddRun("one ");
    Element_TEXT* b = AddRun(" two three");
    Element_TEXT* c = AddRun("\n", 0, 0);  // takes no space
    Element_TEXT* d = AddRun(" ");         // takes one
    Element_TEXT* e = AddRun("x");
    Layout(12);
    EXPECT_EQ(Boxes(a), "one @0,0+4");
    EXPECT_EQ(Boxes(b), "two@4,0+3 three@0,1+5");
    EXPECT_EQ(Boxes(c), "");
    EXPECT_EQ(Boxes(d), " @5,1+1");
    EXPECT_EQ(Boxes(e), "x@6,1+1");

    // A word that does not fit after another run moves to the next line.
    m_runs.clear();
    Element_TEXT* f = AddRun("abcdef");
    Element_TEXT* g = AddRun("ghijkl");
    Layout(8);
    EXPECT_EQ(Boxes(f), "abcdef@0,0+6");
    EXPECT_EQ(Boxes(g), "ghijkl@0,1+6");

    // Preformatted text keeps its blanks and is never wrapped.
    m_runs.clear();
    Element_TEXT* h = AddRun("a b");
    Element_TEXT* i = AddRun("  keep   these  blanks", SW_PRE, 0);
    Layout(6);
    EXPECT_EQ(Boxes(h), "a b@0,0+3");
    EXPECT_EQ(Boxes(i), "  keep   these  blanks@3,0+22");
}

TEST_F(HtmlTextRunTest, SelectionAcrossTwoLines)
{
    Element_TEXT* p = AddRun("hello world again");
    Layout(12);
    ASSERT_EQ(Boxes(p), "hello world@0,0+11 again@0,1+5");
    const LONG yLine1 = m_nHeight / 2;
    const LONG yLine2 = m_nHeight + 2 + m_nHeight / 2;
    CString text;
    // From the middle of "world" to the middle of "again".
    p->SelectText(&m_dc, CPoint(8 * m_nChar + 1, yLine1), CPoint(2 * m_nChar + 1, yLine2), text, 0, 0);
    EXPECT_EQ(text, CString("rld ag"));
    // The points in either order give the same.
    p->SelectText(&m_dc, CPoint(2 * m_nChar + 1, yLine2), CPoint(8 * m_nChar + 1, yLine1), text, 0, 0);
    EXPECT_EQ(text, CString("rld ag"));
    // Within one line; with the page scrolled.
    p->SelectText(&m_dc, CPoint(1 * m_nChar + 1, yLine1 - 100), CPoint(4 * m_nChar + 1, yLine1 - 100), text, 0, 100);
    EXPECT_EQ(text, CString("ell"));
    // Both lines wholly, from above to below.
    p->SelectText(&m_dc, CPoint(0, -5), CPoint(0, 200), text, 0, 0);
    EXPECT_EQ(text, CString(" hello world again"));
    // Elsewhere: nothing, and the boxes lose their selection.
    p->SelectText(&m_dc, CPoint(0, 300), CPoint(50, 300), text, 0, 0);
    EXPECT_EQ(text, CString(""));
    for (const CLineBox* b = p->m_pLineBoxes; b; b = b->m_pNext)
        EXPECT_EQ(b->m_nSelLength, 0);
}

TEST_F(HtmlTextRunTest, LineBoxesAgainstTheView)
{
    Element_TEXT* p = AddRun("hello world again");
    Layout(12);
    const LONG nLine = m_nHeight + 2;
    EXPECT_EQ(p->GetLineRect(1), CRect(0, 0, 11 * m_nChar, m_nHeight));
    EXPECT_EQ(p->GetLineRect(2), CRect(0, nLine, 5 * m_nChar, nLine + m_nHeight));
    EXPECT_EQ(p->GetLineRect(0), CRect(0, 0, 11 * m_nChar, nLine + m_nHeight));
    EXPECT_EQ(p->GetLineBoxRect(2).top, p->m_nOriginY + nLine);
    Element_TEXT empty("", 0, 1);
    EXPECT_EQ(empty.GetLineRect(0), CRect(0, 0, 0, 0));

    const CRect view(0, 0, 400, 300);
    EXPECT_EQ(p->ClassifyAgainstRect(0, view), 1);
    EXPECT_EQ(p->ClassifyAgainstRect(nLine + m_nHeight, view), 0);  // scrolled past its last line
    EXPECT_EQ(p->ClassifyAgainstRect(-300, view), 2);               // its first line starts at the bottom
    EXPECT_EQ(p->ClassifyAgainstRect(-5000, view), 2);              // far away: by origin alone
    EXPECT_EQ(p->ClassifyAgainstRect(5000, view), 0);
    EXPECT_EQ(empty.ClassifyAgainstRect(0, view), 2);

    CRect rc = p->GetLineRect(2);
    EXPECT_TRUE(p->IntersectsView(0, 0, view, rc));
    rc = p->GetLineRect(2);
    EXPECT_FALSE(p->IntersectsView(0, nLine + m_nHeight, view, rc));  // touching is not overlapping

    p->ShiftNewestLineBox(7);
    EXPECT_EQ(p->GetLineRect(2).left, 7);
    // Aligned on a line whose ascent is 30: the box's bottom goes to the
    // baseline plus the run's descent.
    CFlowContext line = MakeFlow(0, 400);
    line.m_nOrigin = p->m_nOriginY + nLine;
    line.m_nLineAscent = 30;
    p->AlignToLine(line);
    EXPECT_EQ(p->GetLineRect(2).bottom, nLine + 30 + p->m_nDescent);
    EXPECT_EQ(p->GetLineRect(2).Height(), m_nHeight);
}

// Painted for real: the selected part white on blue, the rest in the run's
// colour on the page; a link run in its link's colour.
TEST_F(HtmlTextRunTest, DrawsTheSelectionInItsColours)
{
    Element_TEXT* p = AddRun("hello world");
    Layout(20);
    CString text;
    const LONG y = m_nHeight / 2;
    p->SelectText(&m_dc, CPoint(6 * m_nChar + 1, y), CPoint(9 * m_nChar + 1, y), text, 0, 0);
    ASSERT_EQ(text, CString("wor"));
    p->m_crText = 0x0000C0;  // dark red

    auto paint = [&](Element_TEXT* pRun) {
        QImage canvas(12 * m_nChar, m_nHeight, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        CDC dc;
        EXPECT_TRUE(AttachDevice(dc, &canvas));
        dc.SelectObject(&m_font);
        dc.SetBkMode(TRANSPARENT);
        pRun->Draw(&dc, 0, pRun->m_nOriginY, CRect(0, 0, canvas.width(), canvas.height()));
        dc.Detach();
        return canvas;
    };
    // Which colours occur in columns [c0, c1) of characters.
    auto colours = [&](const QImage& img, int c0, int c1) {
        std::set<QRgb> seen;
        for (int x = c0 * m_nChar; x < c1 * m_nChar; ++x)
            for (int yy = 0; yy < img.height(); ++yy)
                seen.insert(img.pixel(x, yy) & 0xFFFFFF);
        return seen;
    };
    const QImage img = paint(p);
    const auto hello = colours(img, 0, 5);
    const auto wor = colours(img, 6, 9);
    EXPECT_EQ(hello.count(0x0000FF), 0u);  // no blue outside the selection
    EXPECT_TRUE(hello.count(0xC00000)) << "text in the run's colour";
    EXPECT_TRUE(wor.count(0x0000FF)) << "blue background";
    EXPECT_TRUE(wor.count(0xFFFFFF)) << "white text";
    EXPECT_EQ(wor.count(0xC00000), 0u);

    // A link run takes the colour of the link before it.
    Element_A link;
    const char* pszTag = "<A HREF=\"x.html\">";
    link.ParseAttributes(pszTag);
    link.m_crLink = 0x008000;
    m_runs.clear();
    Element_TEXT* q = AddRun("link", SW_LINK);
    q->m_pPrev = &link;
    Layout(20);
    const auto linkColours = colours(paint(q), 0, 4);
    EXPECT_TRUE(linkColours.count(0x008000));
    EXPECT_EQ(linkColours.count(0x000000), 0u);
}

TEST(HtmlFlowTest, ClearAttributeOfALineBreak)
{
    struct Case {
        const char* tag;
        LONG left;
        LONG right;
    };
    // Floats of 50 on the left and 80 on the right.
    const Case cases[] = {{"<BR clear=left>", 15, 400},
                          {"<BR CLEAR=RIGHT>", 15, 500} /* passing the taller right float passes both */,
                          {"<BR clear=all>", 15, 500},
                          {"<BR clear=none>", 115, 400},
                          {"<BR>", 115, 400}};
    for (const Case& c : cases) {
        CFlowContext flow = MakeFlow(15, 500);
        flow.m_left.PushFor(100, 50);
        flow.m_right.PushFor(-100, 80);
        std::unique_ptr<Element> br(CreateElement(TAG_BR));
        const char* p = c.tag;
        br->ParseAttributes(p);
        br->ClearBreak(flow);
        EXPECT_EQ(flow.m_left.GetX(), c.left) << c.tag;
        EXPECT_EQ(flow.m_right.GetX(), c.right) << c.tag;
    }
}

}  // namespace
