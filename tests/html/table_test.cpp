// Tables: the repair of incomplete markup, cell placing in the grid, the
// attribute clamps, the column widths and the layout passes, laid out into
// an offscreen device context.
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "html/layoutpass.h"
#include "html/tablerepair.h"
#include "htmltestdoc.h"
#include "platform/draw/dc_p.h"
#include "scene/clickaction.h"

namespace {

// The element types, end elements as "/TYPE".
std::string Types(const TestHtmlDocument& doc)
{
    std::string out;
    for (Element* e : doc.m_elements) {
        if (!out.empty())
            out += ' ';
        if (e->GetType() == TAG_END)
            out += std::string("/") + g_aszTagNames[static_cast<Element_END*>(e)->m_nEndedType];
        else if (e->GetType() == TAG_TEXT)
            out += e->GetText().str();
        else
            out += g_aszTagNames[e->GetType()];
    }
    return out;
}

template <class T = Element> T* Nth(const TestHtmlDocument& doc, int nType, int n = 0)
{
    for (Element* e : doc.m_elements)
        if (e->GetType() == nType && n-- == 0)
            return static_cast<T*>(e);
    return nullptr;
}

Element_TEXT* TextRun(const TestHtmlDocument& doc, const char* pszText)
{
    for (Element* e : doc.m_elements)
        if (e->GetType() == TAG_TEXT && e->GetText() == pszText)
            return static_cast<Element_TEXT*>(e);
    return nullptr;
}

class NullSite : public ILayoutSite {
public:
    void AddClickRegion(CClickAction* p) override { delete p; }
    void AddAnchor(const CString&, LONG) override {}
};

}  // namespace

TEST(TableRepairTest, SequencesOfRepairedMarkup)
{
    struct Case {
        const char* page;
        const char* types;
    } cases[] = {
        // A cell straight after TABLE gets its row; every open thing is
        // closed before the end of the table, inserted before what caused it.
        {"<TABLE><TD>word</TABLE>", "/P TABLE /P TR TD word /P /TD /TR ENDTABLE P"},
        // Stray table tags outside a table are dropped.
        {"<TD>a</TD></TR></TABLE>b", "a b P"},
        // Text right after a row gets a cell.
        {"<TABLE><TR>x</TABLE>", "/P TABLE /P TR TD x /P /TD /TR ENDTABLE P"},
        // A new row or cell closes the one before.
        {"<TABLE><TR><TD>a<TD>b<TR><TD>c</TABLE>",
         "/P TABLE /P TR TD a /P /TD TD b /P /TD /TR TR TD c /P /TD /TR ENDTABLE P"},
        // Explicit ends: the cell end closes the paragraph, a second cell end
        // and a second row end are dropped.
        {"<TABLE><TR><TD>a</TD></TD></TR></TR></TABLE>", "/P TABLE /P TR TD a /P /TD /TR ENDTABLE P"},
        // A row without cells is closed by the next row.
        {"<TABLE><TR><TR><TD>a</TABLE>", "/P TABLE /P TR /TR TR TD a /P /TD /TR ENDTABLE P"},
        // A table in a table with no row gets a row and a cell; the inner end
        // leaves the outer cell open.
        {"<TABLE><TABLE><TD>i</TABLE>o</TABLE>",
         "/P TABLE /P TR TD TABLE /P TR TD i /P /TD /TR ENDTABLE o /P /TD /TR ENDTABLE P"},
        // A table right after a row gets a cell first.
        {"<TABLE><TR><TABLE></TABLE></TABLE>", "/P TABLE /P TR TD TABLE /P ENDTABLE /P /TD /TR ENDTABLE P"},
        // After a row, text opens a new row and cell.
        {"<TABLE><TR><TD>a</TR>b</TABLE>", "/P TABLE /P TR TD a /P /TD /TR TR TD b /P /TD /TR ENDTABLE P"},
        // A page that ends inside a table is closed.
        {"<TABLE><TR><TD>open", "/P TABLE /P TR TD open /P /TD /TR ENDTABLE P"},
    };
    for (const Case& c : cases) {
        auto doc = ParsePage(c.page, 100000);
        EXPECT_EQ(Types(*doc), c.types) << c.page;
        // The same whatever the block sizes.
        EXPECT_EQ(Types(*ParsePage(c.page, 0, 7)), c.types) << c.page;
    }
}

TEST(TableGridTest, CellsTakeTheirSpans)
{
    auto doc = ParsePage("<TABLE><TR><TD colspan=3>a<TD>b<TD rowspan=2>c<TR><TD>d<TD>e<TD>f<TD>g</TABLE>", 100000);
    auto* t = Nth<Element_TABLE>(*doc, TAG_TABLE);
    ASSERT_TRUE(t);
    auto cell = [&](int n) { return Nth<Element_TD>(*doc, TAG_TD, n); };
    // colspan 3 covers columns 1..3; b lands in 4, c in 5.
    EXPECT_EQ(cell(0)->m_nGridColumn, 1);
    EXPECT_EQ(cell(1)->m_nGridColumn, 4);
    EXPECT_EQ(cell(2)->m_nGridColumn, 5);
    EXPECT_EQ(t->m_grid.Cell(1, 1, TableGrid::COLSPAN), 3);
    EXPECT_EQ(t->m_grid.Cell(2, 1, TableGrid::COLSPAN), 0);
    EXPECT_EQ(t->m_grid.Cell(3, 1, TableGrid::ROWSPAN), 0);
    // The second row skips column 5, which c covers.
    EXPECT_EQ(t->m_grid.Cell(5, 2, TableGrid::COLSPAN), 0);
    const int kColumns[] = {1, 2, 3, 4, 6};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(cell(3 + i)->m_nGridColumn, kColumns[i]) << i;
        EXPECT_EQ(cell(3 + i)->m_nGridRow, 2);
    }
    // Align: the cell's own, else the row's, else LEFT; valign else MIDDLE.
    auto doc2 =
        ParsePage("<TABLE><TR align=right valign=top><TD>a<TD align=center valign=bottom>b<TR><TD>c</TABLE>", 100000);
    auto* t2 = Nth<Element_TABLE>(*doc2, TAG_TABLE);
    EXPECT_EQ(t2->m_grid.Cell(1, 1, TableGrid::ALIGN), 2);
    EXPECT_EQ(t2->m_grid.Cell(1, 1, TableGrid::VALIGN), 0);
    EXPECT_EQ(t2->m_grid.Cell(2, 1, TableGrid::ALIGN), 1);
    EXPECT_EQ(t2->m_grid.Cell(2, 1, TableGrid::VALIGN), 2);
    EXPECT_EQ(t2->m_grid.Cell(1, 2, TableGrid::ALIGN), 0);
    EXPECT_EQ(t2->m_grid.Cell(1, 2, TableGrid::VALIGN), 1);
    // The right-aligned row's cell is right-aligned text.
    EXPECT_TRUE(TextRun(*doc2, "a")->m_dwStyle & SW_RIGHT);
    EXPECT_TRUE(TextRun(*doc2, "b")->m_dwStyle & SW_CENTER);
}

TEST(TableGridTest, NewRecordsAndGrowth)
{
    TableGrid g;
    g.Cell(3, 2, TableGrid::HEIGHT) = 7;
    EXPECT_EQ(g.GetColumnCount(), 4);
    EXPECT_EQ(g.GetRowCount(), 3);
    // Growing keeps what was written; new records take their defaults.
    g.Reserve(40, 30);
    EXPECT_EQ(g.Cell(3, 2, TableGrid::HEIGHT), 7);
    const TableRec cell = g.At(40, 30), column = g.At(40, 0), row = g.At(0, 30);
    const LONG kCell[7] = {1, 1, 0, -1, -1, 0, 0};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(cell.n[i], kCell[i]) << i;
        EXPECT_EQ(column.n[i], 0) << i;
        EXPECT_EQ(row.n[i], 0) << i;
    }
    // Spans of 0 count as 1, so the next cell never lands on this one; a
    // span beyond 100 is cut to 100.
    auto doc = ParsePage("<TABLE><TR><TD colspan=0>a<TD rowspan=0>b<TD colspan=500>c</TABLE>", 100000);
    auto* t = Nth<Element_TABLE>(*doc, TAG_TABLE);
    EXPECT_EQ(Nth<Element_TD>(*doc, TAG_TD, 1)->m_nGridColumn, 2);
    EXPECT_EQ(t->m_grid.Cell(3, 1, TableGrid::COLSPAN), 100);
    EXPECT_EQ(t->m_grid.GetColumnCount(), 103);
}

TEST(TableAttributeTest, Clamps)
{
    struct Case {
        const char* tag;
        BOOL border;
        LONG borderWidth, spacing, padding, inset;
    } cases[] = {
        {"<TABLE>", FALSE, 2, 2, 2, 3},
        {"<TABLE border>", TRUE, 2, 2, 2, 3},
        {"<TABLE border=0>", FALSE, 0, 2, 1, 2},
        {"<TABLE border=5>", TRUE, 5, 2, 2, 3},
        {"<TABLE border=500 cellspacing=-3>", TRUE, 100, 0, 2, 2},
        {"<TABLE border cellpadding=5>", TRUE, 2, 2, 6, 7},
        {"<TABLE border=x cellspacing=9 cellpadding=300>", TRUE, 2, 9, 101, 105},
        {"<TABLE border=0 cellpadding=0 cellspacing=0>", FALSE, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto doc = ParsePage(c.tag, 100000);
        auto* t = Nth<Element_TABLE>(*doc, TAG_TABLE);
        ASSERT_TRUE(t) << c.tag;
        EXPECT_EQ(t->m_bBorder, c.border) << c.tag;
        EXPECT_EQ(t->m_nBorder, c.borderWidth) << c.tag;
        EXPECT_EQ(t->m_nCellSpacing, c.spacing) << c.tag;
        EXPECT_EQ(t->m_nCellPadding, c.padding) << c.tag;
        EXPECT_EQ(t->m_rcInset, CRect(c.inset, c.inset, c.inset, c.inset)) << c.tag;
    }
    struct AlignCase {
        const char* tag;
        int align;
        LONG width;
        BOOL percent;
    } aligns[] = {
        {"<TABLE>", -1, 0, FALSE},
        {"<TABLE align=center width=50%>", 1, 50, TRUE},
        {"<TABLE align=bleedright width=300>", 0, 300, FALSE},
        {"<TABLE align=Decimal width=-4%>", 6, -4, FALSE},
        {"<TABLE align width=abc>", 0, 0, FALSE},
    };
    for (const AlignCase& c : aligns) {
        auto doc = ParsePage(c.tag, 100000);
        auto* t = Nth<Element_TABLE>(*doc, TAG_TABLE);
        EXPECT_EQ(t->m_nAlign, c.align) << c.tag;
        EXPECT_EQ(t->m_nWidth, c.width) << c.tag;
        EXPECT_EQ(t->m_bWidthPercent, c.percent) << c.tag;
    }
    // A cell's pixel width fixes its column.
    auto doc = ParsePage("<TABLE><TR><TD width=120>a<TD width=40%>b<TD colspan=2 width=90>c</TABLE>", 100000);
    auto* t = Nth<Element_TABLE>(*doc, TAG_TABLE);
    EXPECT_EQ(t->m_grid.Column(1, TableGrid::COLFIXED), 1);
    EXPECT_EQ(t->m_grid.Column(1, TableGrid::COLMIN), 120);
    EXPECT_EQ(t->m_grid.Column(1, TableGrid::COLWIDTH), 120);
    EXPECT_EQ(t->m_grid.Column(2, TableGrid::COLFIXED), 0);
    EXPECT_EQ(t->m_grid.Column(3, TableGrid::COLFIXED), 0);
}

TEST(TableWidthTest, ColumnWidthsForATarget)
{
    struct Case {
        LONG mins[3], maxes[3];
        LONG target;
        LONG widthAttribute;
        LONG widths[3];
    } cases[] = {
        // Room for every natural width: the max widths.
        {{10, 20, 30}, {50, 60, 70}, 500, 0, {50, 60, 70}},
        // Less room than the narrowest: the min widths.
        {{10, 20, 30}, {50, 60, 70}, 40, 0, {10, 20, 30}},
        {{10, 20, 30}, {50, 60, 70}, 60, 0, {10, 20, 30}},
        // In between: min + (max - min) * (T - minsum) / (maxsum - minsum).
        {{10, 20, 30}, {50, 60, 70}, 120, 0, {30, 40, 50}},
        {{10, 20, 30}, {50, 60, 70}, 100, 0, {23, 33, 43}},
        // A width attribute spreads the columns even past their max widths.
        {{10, 20, 30}, {50, 60, 70}, 360, 300, {110, 120, 130}},
        // Min and max sums equal: the max widths.
        {{20, 20, 20}, {20, 20, 20}, 100, 100, {20, 20, 20}},
    };
    for (const Case& c : cases) {
        Element_TABLE t;
        t.m_nWidth = c.widthAttribute;
        for (int i = 0; i < 3; ++i) {
            t.m_grid.Column(i + 1, TableGrid::COLMIN) = c.mins[i];
            t.m_grid.Column(i + 1, TableGrid::COLMAX) = c.maxes[i];
        }
        t.ComputeColumnWidths(c.target);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(t.m_grid.Column(i + 1, TableGrid::COLWIDTH), c.widths[i])
                << "target " << c.target << " col " << i;
    }
}

class TableLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_canvas = QImage(800, 600, QImage::Format_RGB32);
        m_canvas.fill(Qt::white);
        ASSERT_TRUE(AttachDevice(m_dc, &m_canvas));
    }
    void TearDown() override { m_dc.Detach(); }

    void Lay(const std::string& page, LONG nWidth, BOOL bDraw = FALSE)
    {
        m_doc = ParsePage(page, 100000);
        Relay(nWidth, bDraw);
    }
    void Relay(LONG nWidth, BOOL bDraw = FALSE)
    {
        m_layout.Reset(&m_dc, nWidth, 0, 0xFF0000, 0xFF, 0xFF00FF);
        m_layout.Run(&m_dc, m_doc->m_elements, 0, m_doc->m_elements.GetCount(),
                     CRect(0, 0, m_canvas.width(), m_canvas.height()), bDraw, 0, 0, &m_site);
    }
    CRect Box(const char* pszText) const
    {
        const Element_TEXT* e = TextRun(*m_doc, pszText);
        if (!e || !e->m_pLineBoxes) {
            ADD_FAILURE() << "no box for " << pszText;
            return CRect();
        }
        return e->GetLineBoxRect(0);
    }
    LONG TextWidth(const char* pszText)
    {
        CFont* pOld = m_dc.SelectObject(m_doc->m_fonts.Get(FONT_BASE));
        const LONG w = m_dc.GetTextExtent(pszText, int(std::strlen(pszText))).cx;
        m_dc.SelectObject(pOld);
        return w;
    }
    Element_TABLE* Table(int n = 0) const { return Nth<Element_TABLE>(*m_doc, TAG_TABLE, n); }

    QImage m_canvas;
    CDC m_dc;
    CPageLayout m_layout;
    NullSite m_site;
    std::unique_ptr<TestHtmlDocument> m_doc;
};

TEST_F(TableLayoutTest, CellsSideBySideAndRowsBelow)
{
    Lay("<TABLE border><TR><TD>alpha<TD>beta<TR><TD>gamma<TD>delta</TABLE>after", 600);
    Element_TABLE* t = Table();
    EXPECT_EQ(t->m_nPhase, 3);
    const CRect a = Box("alpha"), b = Box("beta"), g = Box("gamma"), d = Box("delta");
    // Columns line up; rows stack; the text after the table comes below it.
    EXPECT_EQ(a.left, g.left);
    EXPECT_EQ(b.left, d.left);
    EXPECT_GT(b.left, a.right);
    EXPECT_GE(g.top, a.bottom);
    EXPECT_GE(Box("after").top, g.bottom);
    // The first column is as wide as its widest text plus both insets.
    const LONG w1 = t->m_grid.Column(1, TableGrid::COLWIDTH);
    EXPECT_EQ(w1, 3 + 3 + std::max(TextWidth("alpha"), TextWidth("gamma")));
    EXPECT_EQ(a.left, 15 + 2 + 3);
    EXPECT_EQ(b.left, 15 + 2 + w1 + 3);
    // Laid out and shown: nothing in it is hidden any more.
    EXPECT_FALSE(TextRun(*m_doc, "alpha")->m_dwStyle & SW_HIDDEN);
    EXPECT_FALSE(TextRun(*m_doc, "after")->m_dwStyle & SW_HIDDEN);
    // A second layout (a resize) gives the same places.
    Relay(600);
    EXPECT_EQ(Box("delta"), d);
    EXPECT_EQ(t->m_nPhase, 3);
}

TEST_F(TableLayoutTest, PercentWidthOnlyOnOuterTables)
{
    Lay("<TABLE width=50% border=4><TR><TD>x<TABLE width=10%><TR><TD>inner</TABLE></TABLE>", 415);
    Element_TABLE* outer = Table(0);
    Element_TABLE* inner = Table(1);
    // 50% of the space between the margins (less the borders), plus both
    // borders.
    const LONG nSpace = (415 - 15 - 4) - (15 + 4);
    EXPECT_EQ(outer->GetAttributeWidth(nSpace), nSpace / 2 + 8);
    // On a nested table a percentage counts as no width.
    EXPECT_EQ(inner->GetAttributeWidth(nSpace), 0);
    // The columns share that width.
    EXPECT_EQ(outer->m_grid.Column(1, TableGrid::COLWIDTH), nSpace / 2 + 8);
    EXPECT_EQ(outer->m_nPhase, 3);
}

TEST_F(TableLayoutTest, CentredAndRightTables)
{
    Lay("<TABLE align=right><TR><TD>r</TABLE><CENTER><TABLE><TR><TD>c</TABLE></CENTER>", 400);
    Element_TABLE* right = Table(0);
    Element_TABLE* centred = Table(1);
    const LONG w = right->m_grid.Column(1, TableGrid::COLWIDTH);
    // The table's right edge (its columns and both borders) meets the
    // right margin less the border.
    EXPECT_EQ(right->m_nLeft + w + 4, 400 - 15 - 2);
    // No align attribute: a centred running style centres the table.
    EXPECT_EQ(centred->m_nAlign, 1);
    const LONG wc = centred->m_grid.Column(1, TableGrid::COLWIDTH) + 4;
    EXPECT_EQ(centred->m_nLeft, 15 + 2 + ((400 - 15 - 2) - (15 + 2) - wc) / 2);
}

TEST_F(TableLayoutTest, SpanningCellsWidenTheirColumns)
{
    // A spanning cell wider than its columns spreads the deficit over them;
    // a rowspan past the last row is cut.
    Lay("<TABLE><TR><TD>a<TD>b<TR><TD colspan=2>a much longer spanning text<TD rowspan=9>r</TABLE>", 700);
    Element_TABLE* t = Table();
    const CRect wide = Box("a much longer spanning text");
    const LONG nSpan = t->m_grid.SumColumns(1, 2, TableGrid::COLWIDTH);
    EXPECT_GE(nSpan, wide.Width() + 6);
    EXPECT_EQ(t->m_grid.Cell(3, 2, TableGrid::ROWSPAN), 1);
    EXPECT_EQ(t->m_nPhase, 3);
    EXPECT_EQ(Box("b").left, Box("a").left + t->m_grid.Column(1, TableGrid::COLWIDTH));
}

TEST_F(TableLayoutTest, NarrowWindowWrapsCellsAndWideWordsWidenColumns)
{
    // Two long cells in a window narrower than both: the words wrap inside
    // their columns; a word longer than its column widens it and restarts
    // the table.
    Lay("<TABLE><TR><TD>one two three four five six seven<TD>eight nine ten eleven twelve</TABLE>", 200);
    Element_TABLE* t = Table();
    EXPECT_EQ(t->m_nPhase, 3);
    const CRect first = Box("one two three four five six seven");
    const CRect second = Box("eight nine ten eleven twelve");
    EXPECT_LE(first.right, second.left);
    EXPECT_GT(first.Height(), TextWidth("x") / 10);  // several lines
    EXPECT_LE(second.right, 200 - 15);
    Lay("<TABLE width=60><TR><TD>supercalifragilistic<TD>b</TABLE>", 400);
    t = Table();
    EXPECT_GE(t->m_grid.Column(1, TableGrid::COLWIDTH), TextWidth("supercalifragilistic") + 6);
    EXPECT_GE(Box("b").left, Box("supercalifragilistic").right);
}

TEST_F(TableLayoutTest, VerticalAlignmentInARow)
{
    Lay("<TABLE><TR><TD>one<BR>two<BR>three<TD valign=top>t<TD>m<TD valign=bottom>b</TABLE>", 600);
    const CRect one = Box("one"), three = Box("three");
    const CRect top = Box("t"), mid = Box("m"), bottom = Box("b");
    EXPECT_EQ(top.top, one.top);
    EXPECT_GT(mid.top, top.top);
    EXPECT_LT(mid.bottom, bottom.bottom);
    EXPECT_NEAR(bottom.bottom, three.bottom, 2);
}

// A cell of several rows is aligned within all of them: in the middle by
// default, never above its own top.
TEST_F(TableLayoutTest, CellOfSeveralRowsIsAlignedInThemAll)
{
    struct Case {
        const char* pszVAlign;
        int nPlace;  // 0 top, 1 middle, 2 bottom of the rows' free height
    };
    for (const Case& c : {Case{"", 1}, Case{" valign=top", 0}, Case{" valign=middle", 1}, Case{" valign=bottom", 2}}) {
        SCOPED_TRACE(c.pszVAlign);
        Lay(std::string("<TABLE border><TR><TD rowspan=2") + c.pszVAlign +
                ">span<BR>two<TD>a<BR>b<BR>c<BR>d<TR><TD>e<BR>f<BR>g<BR>h</TABLE>",
            600);
        const CRect first = Box("span"), a = Box("a"), h = Box("h");
        const LONG nFree = (h.bottom - a.top) - (Box("two").bottom - first.top);
        EXPECT_NEAR(first.top - a.top, nFree * c.nPlace / 2, 2);
    }
}

TEST_F(TableLayoutTest, ImageWithoutSizeKeepsTheTableMeasuring)
{
    Lay("<TABLE><TR><TD><IMG src=a.gif>x</TABLE>below", 600);
    Element_TABLE* t = Table();
    auto* img = Nth<Element_IMG>(*m_doc, TAG_IMG);
    ASSERT_TRUE(img);
    // Measured, not placed: its elements stay hidden and the text after it
    // is laid out below the measured table.
    EXPECT_EQ(t->m_nPhase, 0);
    EXPECT_EQ(t->m_nPending, 1);
    EXPECT_EQ(img->m_pPendingTable, t);
    EXPECT_TRUE(TextRun(*m_doc, "x")->m_dwStyle & SW_HIDDEN);
    EXPECT_FALSE(TextRun(*m_doc, "below")->m_dwStyle & SW_HIDDEN);
    EXPECT_GE(Box("below").top, Box("x").top);
    // Laid out again, the image is counted once.
    Relay(600);
    EXPECT_EQ(t->m_nPending, 1);
    // The size arrives: the next layout finishes the table.
    img->m_nWidth = 40;
    img->m_nHeight = 30;
    ReleasePending(img->m_pPendingTable, img);
    EXPECT_EQ(t->m_nPending, 0);
    Relay(600);
    EXPECT_EQ(t->m_nPhase, 3);
    EXPECT_FALSE(TextRun(*m_doc, "x")->m_dwStyle & SW_HIDDEN);
    EXPECT_GE(t->m_grid.Column(1, TableGrid::COLMIN), 40 + 6);
}

TEST_F(TableLayoutTest, FailedImageDoesNotHoldTheTable)
{
    // Nested: the image is counted in the inner table and the outer one.
    Lay("<TABLE><TR><TD><TABLE><TR><TD><IMG src=broken.gif>x</TABLE></TABLE>", 600);
    Element_TABLE* outer = Table(0);
    Element_TABLE* inner = Table(1);
    auto* img = Nth<Element_IMG>(*m_doc, TAG_IMG);
    EXPECT_EQ(inner->m_nPending, 1);
    EXPECT_EQ(outer->m_nPending, 1);
    // The retrieval ends without a size: released, and shown as its
    // placeholder from then on.
    img->m_bRetrievalEnded = TRUE;
    ReleasePending(img->m_pPendingTable, img);
    EXPECT_EQ(outer->m_nPending, 0);
    Relay(600);
    EXPECT_EQ(outer->m_nPhase, 3);
    EXPECT_EQ(inner->m_nPhase, 3);
    EXPECT_EQ(outer->m_nPending, 0);
    EXPECT_FALSE(TextRun(*m_doc, "x")->m_dwStyle & SW_HIDDEN);
}

TEST_F(TableLayoutTest, FramesAreDrawnOnlyWithABorder)
{
    const std::string page = "<TABLE border cellspacing=0><TR><TD>cell<TD>two</TABLE>";
    for (const char* border : {"border", "border=0"}) {
        std::string p = page;
        p.replace(p.find("border"), 6, border);
        m_canvas.fill(Qt::black);
        Lay(p, 600, TRUE);
        Element_TABLE* t = Table();
        ASSERT_EQ(t->m_nPhase, 3);
        auto* end = Nth<Element_ENDTABLE>(*m_doc, TAG_ENDTABLE);
        end->Draw(&m_dc, 0, 0, CRect(0, 0, 800, 600));
        // The first cell's top-left corner: white; its right edge grey.
        const int x = t->m_nLeft, y = t->GetOriginY();
        const LONG w = t->m_grid.Column(1, TableGrid::COLWIDTH);
        if (std::strcmp(border, "border") == 0) {
            EXPECT_EQ(m_canvas.pixel(x + 3, y), qRgb(255, 255, 255));
            EXPECT_EQ(m_canvas.pixel(x + int(w) - 1, y + 3), qRgb(66, 66, 66));
        } else {
            EXPECT_EQ(m_canvas.pixel(x + 3, y), qRgb(0, 0, 0));
        }
    }
}

// A table's borders are drawn by its end while any row of the table is
// within reach of the view, a table taller than the reach included, and not
// from far away (a paint passes long stretches of a page over only then).
TEST_F(TableLayoutTest, TheBordersAreDrawnWhileTheTableIsNearTheView)
{
    std::string page = "<TABLE border><TR><TD>small</TABLE>";
    page += "<TABLE border>";
    for (int i = 0; i < 400; ++i)
        page += "<TR><TD>row " + std::to_string(i) + "<TD>cell";
    page += "</TABLE>";
    for (int i = 0; i < 600; ++i)
        page += "<P>after " + std::to_string(i);
    page += "<TABLE border><TR><TD>last</TABLE>";
    Lay(page, 600);
    auto* small = Nth<Element_ENDTABLE>(*m_doc, TAG_ENDTABLE, 0);
    auto* tall = Nth<Element_ENDTABLE>(*m_doc, TAG_ENDTABLE, 1);
    auto* last = Nth<Element_ENDTABLE>(*m_doc, TAG_ENDTABLE, 2);
    ASSERT_TRUE(small && tall && last);
    LONG nTop = 0, nBottom = 0;
    ASSERT_TRUE(tall->GetDrawnRows(nTop, nBottom));
    EXPECT_EQ(nTop, Table(1)->GetOriginY());
    ASSERT_GT(nBottom - nTop, 2 * Element::kViewReach);
    LONG nLastTop = 0, nLastBottom = 0;
    ASSERT_TRUE(last->GetDrawnRows(nLastTop, nLastBottom));
    ASSERT_GT(nLastTop, nBottom + 2 * Element::kViewReach);
    const LONG nMiddle = (nTop + nBottom) / 2;
    const struct {
        LONG nScrollY;
        bool small, tall, last;
    } cases[] = {
        {0, true, true, false},
        {nMiddle, false, true, false},
        {nBottom + Element::kViewReach - 1, false, true, false},
        {nLastBottom, false, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bool(small->NeedsDraw(0, int(c.nScrollY), &m_dc)), c.small) << c.nScrollY;
        EXPECT_EQ(bool(tall->NeedsDraw(0, int(c.nScrollY), &m_dc)), c.tall) << c.nScrollY;
        EXPECT_EQ(bool(last->NeedsDraw(0, int(c.nScrollY), &m_dc)), c.last) << c.nScrollY;
    }
    // Scrolled to the middle of the tall table, its frames are on the screen.
    m_canvas.fill(Qt::black);
    tall->Draw(&m_dc, 0, int(nMiddle), CRect(0, 0, 800, 600));
    int nWhite = 0;
    for (int y = 0; y < 600; ++y)
        nWhite += m_canvas.pixel(Table(1)->m_nLeft + 4, y) == qRgb(255, 255, 255);
    EXPECT_GT(nWhite, 0);
}

TEST_F(TableLayoutTest, HeadingCellsAndCaptions)
{
    Lay("<TABLE><CAPTION>cap</CAPTION><TR><TH>head<TD align=center>mid<TD>plain</TABLE>", 600);
    EXPECT_TRUE(TextRun(*m_doc, "head")->m_dwStyle & SW_BOLD);
    EXPECT_TRUE(TextRun(*m_doc, "mid")->m_dwStyle & SW_CENTER);
    EXPECT_FALSE(TextRun(*m_doc, "plain")->m_dwStyle & (SW_CENTER | SW_BOLD));
    EXPECT_TRUE(TextRun(*m_doc, "cap")->m_dwStyle & SW_CENTER);
    // The centred cell's text sits in the middle of its column.
    Element_TABLE* t = Table();
    const LONG x = t->m_nLeft + t->m_grid.Column(1, TableGrid::COLWIDTH);
    const LONG w = t->m_grid.Column(2, TableGrid::COLWIDTH);
    const CRect mid = Box("mid");
    EXPECT_NEAR((mid.left + mid.right) / 2, x + w / 2, 2);
}

// Tables in tables: each level costs one more pass over what it holds, not
// twice the one inside it, and text laid out again at widths it had before
// is not measured again.
TEST_F(TableLayoutTest, NestedTablesCostGrowsWithTheirDepth)
{
    std::string text;
    for (int i = 0; text.size() < 4000; ++i)
        text += "word" + std::to_string(i % 97) + (i % 13 == 0 ? " <B>bold</B> " : " ") + (i % 50 == 0 ? "<P>" : "");
    auto nested = [&](int nDepth) {
        std::string page;
        for (int i = 0; i < nDepth; ++i)
            page += "<TABLE border><TR><TD>cell<TD>";
        page += text;
        for (int i = 0; i < nDepth; ++i)
            page += "</TABLE>";
        return page;
    };
    struct Work {
        long long nCalls, nMeasures;
    };
    auto lay = [&](int nDepth) {
        const long long nBefore = Element_TEXT::GetMeasureCount();
        Lay(nested(nDepth), 700);
        return Work{m_layout.m_nLayoutCalls, Element_TEXT::GetMeasureCount() - nBefore};
    };
    const Work two = lay(2), eight = lay(8);
    // Doubling per level would be 64 times the work of two levels.
    EXPECT_LT(eight.nCalls, 12 * two.nCalls);
    EXPECT_LT(eight.nMeasures, 2 * two.nMeasures);

    // The work grows as the page does: tables nested deeper than the window
    // has room for their insets (whose columns all widen), a row of more
    // cells than fit, and the same in a narrow window.
    auto deep = [](int nDepth) {
        std::string page;
        for (int i = 0; i < nDepth; ++i)
            page += "<TABLE BORDER><TR><TD>x<TD>";
        return page + "word";
    };
    auto wide = [](int nCells) {
        std::string page = "<TABLE BORDER><TR>";
        for (int i = 0; i < nCells; ++i)
            page += "<TD>cell" + std::to_string(i);
        return page + "</TABLE>";
    };
    for (LONG nWidth : {700L, 150L}) {
        for (const auto& make : {std::function<std::string(int)>(deep), std::function<std::string(int)>(wide)}) {
            Lay(make(100), nWidth);
            const long long nSmall = m_layout.m_nLayoutCalls;
            Lay(make(400), nWidth);
            SCOPED_TRACE(nWidth);
            EXPECT_LT(m_layout.m_nLayoutCalls, 6 * nSmall) << make(1);
        }
    }

    // Laid out again at the same width: the same places, nothing measured,
    // with cells of two rows and cells in the middle of theirs too.
    std::string page;
    for (int i = 0; i < 4; ++i)
        page += "<TABLE border><TR><TD valign=top>cell<TD rowspan=2>";
    page += text;
    for (int i = 0; i < 4; ++i)
        page += "<TR><TD>below a cell</TABLE>";
    Lay(page, 700);
    std::vector<CRect> boxes;
    for (Element* e : m_doc->m_elements)
        if (e->GetType() == TAG_TEXT)
            boxes.push_back(e->GetLineBoxRect(0));
    const long long nBefore = Element_TEXT::GetMeasureCount();
    Relay(700);
    EXPECT_EQ(Element_TEXT::GetMeasureCount(), nBefore);
    size_t n = 0;
    for (Element* e : m_doc->m_elements)
        if (e->GetType() == TAG_TEXT) {
            EXPECT_EQ(e->GetLineBoxRect(0), boxes[n++]) << e->GetText().str();
        }
    EXPECT_EQ(Table(3)->m_nPhase, 3);
}

// Every number a page gives is limited before the layout computes with it:
// sizes, spans, spaces and counts at and past the integers' end, in tables
// side by side, nested and of many columns, are laid out and drawn at a
// narrow and a wide window without an overflow (the checked build stops at
// one), and read as the nearest value in bounds.
TEST_F(TableLayoutTest, NumbersBeyondAnyScreenAreLimitedBeforeLayout)
{
    const struct {
        const char* value;
        LONG read;
    } cases[] = {
        {"2147483647", kMaxPageNumber},     {"-2147483648", -kMaxPageNumber}, {"99999999999999999999", kMaxPageNumber},
        {" +4294967296px", kMaxPageNumber}, {"1000001", kMaxPageNumber},      {"-999999", -999999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string v = std::string("\"") + c.value + "\"";
        const std::string p = std::string("\"") + c.value + "%\"";
        std::string page = "<TABLE WIDTH=" + v + " BORDER=" + v + " CELLSPACING=" + v + " CELLPADDING=" + v +
                           "><TR><TD WIDTH=" + v + " COLSPAN=" + v + " ROWSPAN=" + v + ">a<TD WIDTH=" + p +
                           ">b<TABLE WIDTH=" + p + " BORDER=" + v + "><TR><TD WIDTH=" + v + ">c<TD WIDTH=" + v +
                           ">d</TABLE><TR><TD>e</TABLE>" + "<TABLE WIDTH=" + p + " BORDER><TR><TD>f</TABLE>" +
                           "<TABLE BORDER=100 CELLPADDING=100><TR>";
        for (int i = 0; i < 300; ++i)
            page += "<TD WIDTH=" + v + " COLSPAN=" + v + ">x";
        page += "</TABLE><HR WIDTH=" + v + " SIZE=" + v + "><HR WIDTH=" + p + "><IMG SRC=x.gif WIDTH=" + v +
                " HEIGHT=" + v + " BORDER=" + v + " HSPACE=" + v + " VSPACE=" + v + "><OL START=" + v +
                "><LI VALUE=" + v + ">item<LI>next</OL><FONT SIZE=" + v + ">big</FONT><FONT SIZE=+" +
                std::string(c.value) + ">bigger</FONT> after";
        for (LONG nWidth : {120L, 700L, 30000L}) {
            Lay(page, nWidth, TRUE);
            EXPECT_GT(m_layout.GetTotalHeight(), 0);
        }
        const Element_TABLE* t = Table();
        ASSERT_TRUE(t);
        EXPECT_EQ(t->m_nWidth, c.read);
        EXPECT_EQ(t->m_nBorder, c.read > 0 ? 100 : 0);
        EXPECT_EQ(t->m_nCellSpacing, c.read > 0 ? 100 : 0);
        const auto* pImage = Nth<Element_IMG>(*m_doc, TAG_IMG);
        ASSERT_TRUE(pImage);
        EXPECT_EQ(pImage->m_nWidth, c.read > 0 ? c.read : 0);
        EXPECT_EQ(pImage->m_nHSpace, c.read > 0 ? c.read : 0);
        const auto* pItem = Nth<Element_LI>(*m_doc, TAG_LI);
        ASSERT_TRUE(pItem);
        EXPECT_EQ(pItem->m_nValue, c.read);
    }
    // The largest sizes, many of them: places along a row of the most
    // columns, with the same row nested in its last cell, down a tall table
    // and along a line of wide pictures stay within the page's bounds.
    std::string row;
    for (int i = 0; i < 1999; ++i)
        row += "<TD WIDTH=1000000>x";
    const std::string big = "BORDER=100 CELLSPACING=100 CELLPADDING=100";
    std::string tall = "<TABLE " + big + ">";
    for (int i = 0; i < 300; ++i)
        tall += "<TR><TD ROWSPAN=100><IMG WIDTH=1000000 HEIGHT=1000000 VSPACE=1000000 BORDER=100 SRC=y><TD>a";
    std::string images = "<P>";
    for (int i = 0; i < 300; ++i)
        images += "<IMG WIDTH=1000000 HEIGHT=10 HSPACE=1000000 BORDER=1000000 SRC=w>&nbsp;";
    const std::string page = "<TABLE " + big + "><TR>" + row + "<TD><TABLE " + big + "><TR>" + row + "<TD>" + images +
                             "</TABLE></TABLE>" + tall + "</TABLE>" + images;
    for (LONG nWidth : {LONG(700), kMaxPageNumber}) {
        Lay(page, nWidth, TRUE);
        EXPECT_GT(Table(1)->m_nLeft, 1000 * kMaxPageNumber);
        EXPECT_LE(Table(1)->m_nRight, kMaxPagePlace);
    }
}

// What was measured in one font is not taken for another.
TEST_F(TableLayoutTest, LinesAreMeasuredAgainInANewFont)
{
    Lay("<P>alpha beta gamma", 600);
    const CRect before = Box("alpha beta gamma");
    EXPECT_EQ(before.Width(), TextWidth("alpha beta gamma"));
    LOGFONT lf;
    m_doc->m_realFonts[FONT_BASE].GetLogFont(&lf);
    lf.lfHeight *= 2;
    m_doc->m_realFonts[FONT_BASE].DeleteObject();
    m_doc->m_realFonts[FONT_BASE].CreateFontIndirect(&lf);
    Relay(600);
    EXPECT_EQ(Box("alpha beta gamma").Width(), TextWidth("alpha beta gamma"));
    EXPECT_GT(Box("alpha beta gamma").Width(), before.Width() * 3 / 2);
}
