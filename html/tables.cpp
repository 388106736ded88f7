// Tables: attributes and cell placing at parse time, the layout passes
// (measure, widths, heights) that start over at the TABLE element from the
// flow it saved, the count of images that keep a table measuring, and the
// cell frames.
#include <algorithm>
#include <cstring>

#include "html/elements.h"
#include "html/flowcontext.h"
#include "platform/draw/dc.h"

namespace {

// A cell's content area in the measuring pass: wide enough for anything.
constexpr LONG kMeasureWidth = 16000;
// The most columns a table places cells in: spans beyond are cut, so that a
// short page cannot ask for a grid of millions of records.
constexpr int kMaxColumns = 2000;
// Restarts a table may ask for before its layout is taken as it is.
constexpr int kMaxRestarts = 4096;
// Restarts for a too narrow cell made at once, before the rest of the pass
// is laid out; later ones wait for the table's end.
constexpr int kPromptRestarts = 4;

// The position in the list is the value the layout uses: 1 moves a cell's content to the middle, 2
// to the bottom. BASELINE, 3, gets no shift of its own and so is placed like TOP.
const char* const kVAlignKeywords[] = {"TOP", "MIDDLE", "BOTTOM", "BASELINE"};
const char* const kUnitsKeywords[] = {"EN", "RELATIVE", "PIXELS"};

// Only the first character of the dp attribute counts; a missing or empty one gives a full stop.
char DecimalPoint(const Element& e)
{
    CString str;
    return e.GetAttributeValue("dp", str) && !str.IsEmpty() ? str.c_str()[0] : '.';
}

// Returns the index of the key that equals the value whatever its case, or nDefault when none
// does, so the order of each keyword list is part of its meaning.
int LookupIn(const char* const* ppszKeys, int nKeys, const CString& strValue, int nDefault)
{
    for (int i = 0; i < nKeys; ++i)
        if (CompareNoCase1252(strValue.str(), ppszKeys[i]) == 0)
            return i;
    return nDefault;
}

// Horizontal keywords a table and a row accept: all but BLEEDRIGHT.
constexpr DWORD kTableAlignMask = 0x5F;
// Cells take fewer keywords than tables and rows: the bits 0x10 and 0x40 of the mask above are
// left out here.
constexpr DWORD kCellAlignMask = 0x0F;

}  // namespace

int LookupVAlignKeyword(const CString& strValue, int nDefault)
{
    return LookupIn(kVAlignKeywords, int(std::size(kVAlignKeywords)), strValue, nDefault);
}

int LookupUnitsKeyword(const CString& strValue, int nDefault)
{
    return LookupIn(kUnitsKeywords, int(std::size(kUnitsKeywords)), strValue, nDefault);
}

// Counts an image of unknown size against a table. An image that already has a pending table is
// not counted again, so repeated passes over the same cell leave the counts right.
void RegisterPending(Element_TABLE* pTable, Element* pElement)
{
    auto* pImage = dynamic_cast<Element_IMG*>(pElement);
    if (!pTable || !pImage || pImage->m_pPendingTable)
        return;
    pImage->m_pPendingTable = pTable;
    // Every table around the image is counted too, since none of them can settle its widths before
    // the image has its size. For an image in table B inside table A, both counts go up by 1 and
    // both stay in phase 0.
    for (Element_TABLE* t = pTable; t; t = t->m_pParentTable)
        ++t->m_nPending;
}

// Undoes RegisterPending and must be given the same table, so that the same chain of tables is
// counted down. Clearing the image's pointer lets it be registered again.
void ReleasePending(Element_TABLE* pTable, Element* pElement)
{
    if (auto* pImage = dynamic_cast<Element_IMG*>(pElement))
        pImage->m_pPendingTable = nullptr;
    // The test keeps a count from going below 0; the end of the table measures on until the count
    // is exactly 0.
    for (Element_TABLE* t = pTable; t; t = t->m_pParentTable)
        if (t->m_nPending > 0)
            --t->m_nPending;
}

// ---------------------------------------------------------------------------
// Parsing

int Element_TABLE::ParseAttributes(const char*& pCursor)
{
    Element::ParseAttributes(pCursor);
    GetAttributeValue("id", m_strId);
    GetAttributeValue("lang", m_strLang);
    GetAttributeValue("class", m_strClass);
    GetAttributeValue("clear", m_strClear);
    m_bNoFlow = HasAttribute("noflow");
    CString str;
    // A table without this attribute keeps the value it had, and a negative one is replaced from
    // the surrounding style at the table's end. The default of 0 for an unknown keyword is not
    // negative and stays.
    if (GetAttribute("align", &str))
        m_nAlign = LookupAlignKeyword(str, kTableAlignMask, 0);
    if (GetAttribute("units", &str))
        m_nUnits = LookupUnitsKeyword(str, -1);
    m_cDecimal = DecimalPoint(*this);
    m_nWidth = GetNumberAttribute("width", 0);
    // The number alone does not show its unit, so the text is searched for a percent sign.
    m_bWidthPercent = m_nWidth > 0 && GetAttributeValue("width", str) && str.Find('%') >= 0;
    m_bNoWrap = HasAttribute("nowrap");
    if (HasAttribute("border")) {
        m_bBorder = TRUE;
        m_nBorder = GetNumberAttribute("border", 2, 0, 100);
        if (m_nBorder == 0)
            m_bBorder = FALSE;
    }
    m_nCellSpacing = GetNumberAttribute("cellspacing", 2, 0, 100);
    m_nCellPadding = GetNumberAttribute("cellpadding", 1, 0, 100);
    if (m_nBorder > 0)
        ++m_nCellPadding;
    // This is the distance from a cell's edge to its content. With a spacing of 2, a padding of 1
    // and a border it is 2 / 2 + 2 = 3; without the border, 2.
    const LONG nInset = m_nCellSpacing / 2 + m_nCellPadding;
    m_rcInset = CRect(nInset, nInset, nInset, nInset);
    return 1;
}

// Saves the style in force before the table, which ENDTABLE puts back. In phases 0 and 1 the
// content has no final place yet, so it is hidden; the end of phase 1 takes the flag off again.
void Element_TABLE::ApplyStyle(CFont*&, DWORD& dwStyle, const CHtmlFontTable&)
{
    m_dwSavedStyle = dwStyle;
    if (m_nPhase <= 1)
        dwStyle |= SW_HIDDEN;
}

void TableItemBase::ParseItemAttributes(const char*& pCursor)
{
    Element::ParseAttributes(pCursor);
    GetAttributeValue("id", m_strId);
    GetAttributeValue("lang", m_strLang);
    GetAttributeValue("class", m_strClass);
    m_cDecimal = DecimalPoint(*this);
    m_bNoWrap = HasAttribute("nowrap");
}

int Element_TR::ParseAttributes(const char*& pCursor)
{
    ParseItemAttributes(pCursor);
    CString str;
    m_nAlign = GetAttribute("align", &str) ? LookupAlignKeyword(str, kTableAlignMask, -1) : -1;
    m_nVAlign = GetAttribute("valign", &str) ? LookupVAlignKeyword(str, -1) : -1;
    if (Element_TABLE* t = m_pTable) {
        // A new row is begun only when the current one has had a cell, so a TR with no cells takes
        // up no grid row. EndRow has the matching test, which keeps the rows of parse and layout
        // in step.
        if (t->m_nParseColumn > 1)
            ++t->m_nParseRow;
        // Kept in the table for the cells that follow; PlaceCell falls back on them. Each TR
        // overwrites them, so -1 also clears what the row before had set.
        t->m_nRowAlign = m_nAlign;
        t->m_nRowVAlign = m_nVAlign;
        t->m_nParseColumn = 1;
    }
    return 1;
}

int Element_TD::ParseAttributes(const char*& pCursor)
{
    ParseItemAttributes(pCursor);
    // A span of 0 would put the next cell on top of this one: it counts
    // as 1.
    const int nColspan = std::max<LONG>(GetNumberAttribute("colspan", 1, 0, 100), 1);
    const int nRowspan = std::max<LONG>(GetNumberAttribute("rowspan", 1, 0, 100), 1);
    CString str;
    m_nAlign = GetAttribute("align", &str) ? LookupAlignKeyword(str, kCellAlignMask, -1) : -1;
    m_nVAlign = GetAttribute("valign", &str) ? LookupVAlignKeyword(str, -1) : -1;
    GetAttributeValue("axis", m_strAxis);
    GetAttributeValue("axes", m_strAxes);
    if (Element_TABLE* t = m_pTable) {
        t->PlaceCell(this, nColspan, nRowspan, m_nAlign, m_nVAlign);
        const LONG nWidth = GetNumberAttribute("width", 0);
        // Only a plain width on a cell of one column fixes that column: a percentage or a spanning
        // cell says nothing certain about a single column.
        if (nColspan == 1 && nWidth > 0 && GetAttributeValue("width", str) && str.Find('%') < 0) {
            TableGrid& g = t->m_grid;
            const int c = m_nGridColumn;
            // The first width in a column wins. After a cell with width 80, a later one with 120
            // finds COLFIXED set and leaves COLMAX alone.
            if (!g.Column(c, TableGrid::COLFIXED))
                g.Column(c, TableGrid::COLMAX) = std::max(g.Column(c, TableGrid::COLMAX), nWidth);
            g.Column(c, TableGrid::COLFIXED) = 1;
            // With minimum and maximum equal, ComputeColumnWidths gives the column the same width
            // whatever the target is.
            g.Column(c, TableGrid::COLMIN) = g.Column(c, TableGrid::COLWIDTH) = g.Column(c, TableGrid::COLMAX);
        }
    }
    return 1;
}

// Finds the cell's place in the grid and marks all positions it covers. A COLSPAN of 0 means
// covered by another cell; the layout, EndRow and Draw rely on that mark to skip such positions.
void Element_TABLE::PlaceCell(Element_TD* pCell, int nColspan, int nRowspan, int nAlign, int nVAlign)
{
    int c = std::max(m_nParseColumn, 1);
    const int r = std::max(m_nParseRow, 1);
    // Steps over positions taken by cells that reach down from rows above. If the first cell of
    // row 1 has a rowspan of 2, the first cell of row 2 finds column 1 taken and lands in column
    // 2.
    while (c < kMaxColumns && m_grid.Cell(c, r, TableGrid::COLSPAN) == 0)
        ++c;
    // The last column covered is at most kMaxColumns: a span of 10 that starts at column 1998 is
    // cut to 3 and ends at 2000.
    nColspan = std::min(nColspan, kMaxColumns + 1 - c);
    // A cell that starts past the limit gets 0 or less from the line above; it still needs one
    // position, as 0 would mark it as covered.
    nColspan = std::max(nColspan, 1);
    pCell->m_nGridColumn = c;
    pCell->m_nGridRow = r;
    // The cell's own value comes first, then the row's, then the default, which is 0 here and 1,
    // the middle, for the vertical alignment.
    pCell->m_nAlign = nAlign >= 0 ? nAlign : m_nRowAlign >= 0 ? m_nRowAlign : 0;
    pCell->m_nVAlign = nVAlign >= 0 ? nVAlign : m_nRowVAlign >= 0 ? m_nRowVAlign : 1;
    // Enlarges the grid once to the far corner of the span, instead of step by step in the loops.
    // The references taken below then stay valid.
    m_grid.Reserve(c + nColspan - 1, r + nRowspan - 1);
    for (int rr = r; rr < r + nRowspan; ++rr)
        for (int cc = c; cc < c + nColspan; ++cc) {
            TableRec& rec = m_grid.At(cc, rr);
            const BOOL bFirst = rr == r && cc == c;
            rec.n[TableGrid::COLSPAN] = bFirst ? nColspan : 0;
            rec.n[TableGrid::ROWSPAN] = bFirst ? nRowspan : 0;
        }
    TableRec& rec = m_grid.At(c, r);
    rec.n[TableGrid::ALIGN] = pCell->m_nAlign;
    rec.n[TableGrid::VALIGN] = pCell->m_nVAlign;
    m_nParseColumn = c + nColspan;
}

void Element_TD::ApplyStyle(CFont*&, DWORD& dwStyle, const CHtmlFontTable&)
{
    // A cell does not inherit alignment or boldness from the text around the table; its alignment
    // comes from m_nAlign alone.
    dwStyle &= ~(SW_CENTER | SW_RIGHT | SW_BOLD);
    if (m_nAlign == 1)
        dwStyle |= SW_CENTER;
    else if (m_nAlign == 2)
        dwStyle |= SW_RIGHT;
}

void Element_TH::ApplyStyle(CFont*& pFont, DWORD& dwStyle, const CHtmlFontTable& fonts)
{
    // The base call must come first: it clears SW_BOLD, which a heading cell then sets.
    Element_TD::ApplyStyle(pFont, dwStyle, fonts);
    dwStyle |= SW_BOLD;
}

void Element_ENDTABLE::ApplyStyle(CFont*&, DWORD& dwStyle, const CHtmlFontTable&)
{
    if (m_pTable)
        dwStyle = m_pTable->m_dwSavedStyle;
}

// ---------------------------------------------------------------------------
// Layout

LONG Element_TABLE::GetAttributeWidth(LONG nSpace) const
{
    // A result of 0 means that no width is given and the callers work from the columns or the free
    // space instead.
    if (m_nWidth <= 0)
        return 0;
    if (!m_bWidthPercent)
        return m_nWidth + 2 * m_nBorder;
    // A percentage in a nested table is not resolved, because the cell around it gets its own
    // width from what this table needs.
    if (m_pParentTable)
        return 0;
    // The product is formed in 64 bits so that a large width cannot overflow. A width of 50% in a
    // space of 600 with a border of 2 gives 300 + 4 = 304.
    return LONG((long long)m_nWidth * nSpace / 100) + 2 * m_nBorder;
}

// Shares nTarget among the columns in proportion to the room between each one's minimum and
// maximum. Columns of 20 to 100 and 30 to 50 with a target of 100 have 50 to spare out of 100, so
// they get 20 + 40 = 60 and 30 + 10 = 40.
void Element_TABLE::ComputeColumnWidths(LONG nTarget)
{
    const int nColumns = m_grid.GetColumnCount();
    if (nColumns < 2)
        return;
    const long long nMinSum = m_grid.SumColumns(1, nColumns - 1, TableGrid::COLMIN);
    const long long nMaxSum = m_grid.SumColumns(1, nColumns - 1, TableGrid::COLMAX);
    // With a width attribute the columns may grow past their maximum: the two columns above get
    // 180 and 70 for a target of 250. Without one they stop at the maximum.
    const BOOL bWidth = m_nWidth > 0;
    for (int c = 1; c < nColumns; ++c) {
        TableRec& col = m_grid.At(c, 0);
        const long long nMin = col.n[TableGrid::COLMIN], nMax = col.n[TableGrid::COLMAX];
        long long w;
        // Columns do not go below their minimum, so the table may come out wider than the target.
        // The later test for equal sums keeps the division from having a divisor of 0.
        if (nMinSum >= nTarget)
            w = nMin;
        else if (nTarget >= nMaxSum && !bWidth)
            w = nMax;
        else if (nMinSum == nMaxSum)
            w = nMax;
        else
            w = nMin + (nMax - nMin) * (nTarget - nMinSum) / (nMaxSum - nMinSum);
        col.n[TableGrid::COLWIDTH] = LONG(std::clamp<long long>(w, -0x7FFFFFFF, 0x7FFFFFFF));
    }
}

// Puts back the whole flow, with its margins and flags as they were at the TABLE element. Callers
// leave at once and must not pop the margins pushed since then, because the saved flow does not
// have them.
void Element_TABLE::RestartLayout(CFlowContext& flow) { flow = m_savedFlow; }

// Begins a pass over the table. Phase 0 measures the cells, phase 1 finds the row heights at the
// computed widths, phase 2 places the cells, and phase 3 means finished; ENDTABLE moves from one
// to the next.
void Element_TABLE::Layout(CDC*, CFlowContext& flow)
{
    flow.m_nContinuation = CONT_FINISHED;
    m_nLeft = AddPlaces(flow.m_left.GetX(), m_nBorder);
    m_nRight = AddPlaces(flow.m_right.GetX(), -m_nBorder);
    m_nColumn = m_nRow = 0;
    // Has to be reset here, since a restart drops the table's margins without popping them.
    m_bMarginsPushed = FALSE;
    m_bWidened = FALSE;
    // A finished table that is laid out again keeps its measured columns, so it need not go back
    // to phase 0. A nested one whose heights were found in this same pass and for the same space
    // can even go straight to placing.
    if (m_nPhase == 3) {
        const CLayoutCounters& c = LayoutCounters();
        const BOOL bSameHeights = m_pParentTable && !c.bPaging && m_nHeightsPass == c.nPass &&
                                  m_nHeightsSpace == AddPlaces(m_nRight, -m_nLeft);
        m_nPhase = bSameHeights ? 2 : 1;
    }
    // Phase 2 needs the heights of phase 1 for page breaks and vertical alignment, so they are
    // cleared only in the other phases.
    if (m_nPhase != 2)
        for (int r = 0; r < m_grid.GetRowCount(); ++r)
            m_grid.RowHeight(r) = 0;
    // The flow must be saved before the border and the provisional flag are added. A restart would
    // otherwise add the border twice, and IsInHeightsPass, which reads the saved flag, would see
    // this table's own flag instead of that of the table around it.
    m_savedFlow = flow;
    if (m_nPhase < 2)
        flow.m_dwFlags |= FLOW_PROVISIONAL;
    else
        m_rowGaps.clear();
    flow.m_nOrigin += m_nBorder;
    m_nOriginY = flow.m_nOrigin;
    // There are no column widths to work with until the measuring pass has ended, so no margins
    // are pushed in phase 0.
    if (m_nPhase == 0)
        return;

    const LONG nSpace = AddPlaces(m_nRight, -m_nLeft);
    const LONG nAttribute = GetAttributeWidth(nSpace);
    ComputeColumnWidths(nAttribute > 0 ? nAttribute : nSpace);
    LONG W = nAttribute;
    if (W <= 0)
        W = AddPlaces(m_grid.SumColumns(1, m_grid.GetColumnCount() - 1, TableGrid::COLWIDTH), 2 * m_nBorder);
    // Columns without any width leave nothing to lay out. The table's end sees that no margins
    // were pushed and pops none.
    if (W == 2 * m_nBorder)
        return;
    const LONG nFree = AddPlaces(nSpace, -W);
    // A table narrower than its space moves over: with 600 of space and a width of 400 it starts
    // 100 further right when centred and 200 when aligned right.
    if (nFree > 0) {
        if (m_nAlign == 1)
            m_nLeft += nFree / 2;
        else if (m_nAlign == 2)
            m_nLeft += nFree;
    }
    flow.m_left.Push(m_nLeft, kOpenEndedMargin);
    flow.m_right.Push(AddPlaces(m_nLeft, W), kOpenEndedMargin);
    m_bMarginsPushed = TRUE;
}

// The width a nested table asks of the cell around it. While measuring, that is its full natural
// width; later only the minimum, so that the outer column is widened only when the nested table
// really cannot fit.
LONG Element_TABLE::GetWidthInCell(BOOL bMeasuring)
{
    const int nColumns = m_grid.GetColumnCount();
    if (m_nWidth > 0 && !(m_bWidthPercent && m_pParentTable))
        return GetAttributeWidth(AddPlaces(m_nRight, -m_nLeft));
    return AddPlaces(m_grid.SumColumns(1, nColumns - 1, bMeasuring ? TableGrid::COLMAX : TableGrid::COLMIN),
                     2 * m_nBorder);
}

// The provisional flag goes back to what it was before the table, which leaves it set inside an
// outer table that is itself still provisional. The other flags stay as the content left them.
void Element_TABLE::LeaveFlow(CFlowContext& flow) const
{
    flow.m_dwFlags = (flow.m_dwFlags & ~DWORD(FLOW_PROVISIONAL)) | (m_savedFlow.m_dwFlags & FLOW_PROVISIONAL);
}

void Element_TABLE::StartRow(CFlowContext& flow)
{
    m_nColumn = 1;
    BOOL bFirst = FALSE;
    // Only the first row is numbered here; EndRow moves on to the later ones.
    if (m_nRow == 0) {
        m_nRow = 1;
        bFirst = TRUE;
    }
    m_nRowX = m_nLeft;
    // In print a row that would cross a page's bottom margin starts on the
    // next page, all its cells together, when it fits on a page at all.
    const CLayoutCounters& c = LayoutCounters();
    const LONG H = c.nPageHeight;
    // Row heights are known only in phase 2. A negative origin is left out because the division
    // below rounds towards 0 and would give the wrong page.
    if (m_nPhase == 2 && H > 0 && !(flow.m_dwFlags & FLOW_PROVISIONAL) && flow.m_nOrigin >= 0) {
        const LONG nRowHeight = m_grid.RowHeight(m_nRow);
        const LONG nPageBottom = (flow.m_nOrigin / H + 1) * H;
        // The row keeps 75 clear of the page's bottom and starts 75 below the next page's top,
        // hence the 150. With pages of 1000, a row of 200 at 850 would end at 1050, so the gap is
        // 1075 - 850 = 225.
        if (nRowHeight > 0 && nRowHeight <= H - 150 && flow.m_nOrigin + nRowHeight - nPageBottom + 75 > 0) {
            const LONG nGap = nPageBottom + 75 - flow.m_nOrigin;
            flow.m_nOrigin += nGap;
            // The gap before the first row is not recorded, because m_nOriginY is set after it and
            // already includes it. Recording it would move the frames down twice.
            if (!bFirst) {
                if (int(m_rowGaps.size()) <= m_nRow)
                    m_rowGaps.resize(size_t(m_nRow) + 1, 0);
                m_rowGaps[size_t(m_nRow)] = nGap;
            }
        }
    }
    if (bFirst)
        m_nOriginY = flow.m_nOrigin;
    m_nRowTop = flow.m_nOrigin;
}

void Element_TR::Layout(CDC*, CFlowContext& flow)
{
    flow.m_nContinuation = CONT_FINISHED;
    if (m_pTable)
        m_pTable->StartRow(flow);
}

void Element_TD::Layout(CDC*, CFlowContext& flow)
{
    flow.m_nContinuation = CONT_FINISHED;
    Element_TABLE* t = m_pTable;
    if (!t)
        return;
    if (t->m_nRow == 0 || t->m_nColumn == 0)
        t->StartRow(flow);
    TableGrid& g = t->m_grid;
    // Passes the columns covered by cells from rows above and adds their widths, so the cell
    // starts to the right of them.
    while (t->m_nColumn < kMaxColumns && g.Cell(t->m_nColumn, t->m_nRow, TableGrid::COLSPAN) == 0) {
        t->m_nRowX = AddPlaces(t->m_nRowX, g.Column(t->m_nColumn, TableGrid::COLWIDTH));
        ++t->m_nColumn;
    }
    t->m_pCurrentCell = this;
    const LONG nOffset = t->m_nRowX;
    const CRect& inset = t->m_rcInset;
    LONG x0, x1, dy = 0;
    if (t->m_nPhase == 0) {
        x0 = AddPlaces(nOffset, inset.left);
        x1 = AddPlaces(nOffset, kMeasureWidth);
    } else {
        const LONG nColspan = g.Cell(t->m_nColumn, t->m_nRow, TableGrid::COLSPAN);
        const LONG nSpan = g.SumColumns(t->m_nColumn, nColspan, TableGrid::COLWIDTH);
        // In a span without width the insets would put the right margin to the left of the left
        // one, so both margins fall together.
        if (nSpan == 0) {
            x0 = x1 = nOffset;
        } else {
            x0 = AddPlaces(nOffset, inset.left);
            x1 = AddPlaces(AddPlaces(nOffset, nSpan), -inset.right);
        }
        if (t->m_nPhase == 2) {
            // A cell of several rows is placed in all of them: measured
            // against its first row alone it would rise over its own top.
            const LONG nRows = std::max<LONG>(g.Cell(t->m_nColumn, t->m_nRow, TableGrid::ROWSPAN), 1);
            // The free height uses the cell height recorded in phase 1 and is never negative. In a
            // row of 100, a cell of 40 is moved down by 30 for the middle and by 60 for the
            // bottom.
            const LONG nFree = std::max<LONG>(
                g.SumRows(t->m_nRow, int(nRows)) - g.Cell(t->m_nColumn, t->m_nRow, TableGrid::HEIGHT), 0);
            const LONG nVAlign = g.Cell(t->m_nColumn, t->m_nRow, TableGrid::VALIGN);
            if (nVAlign == 1)
                dy = nFree / 2;
            else if (nVAlign == 2)
                dy = nFree;
        }
    }
    // The cells of a row all start at its top, wherever the cell before left the flow.
    flow.m_nOrigin = t->m_nRowTop;
    // EndCell pops these two margins, unless it restarts the table.
    flow.m_left.Push(x0, kOpenEndedMargin);
    flow.m_right.Push(x1, kOpenEndedMargin);
    flow.m_nItemX = flow.m_nPenX = flow.m_left.GetX();
    flow.m_nLineTop = flow.m_nLineBottom = dy + inset.top;
}

// Closes the cell that Element_TD::Layout opened. In phase 0 it records the widths the cell asks
// for; later it checks that the cell fits its columns, widens them if not, and in phase 1 records
// its height.
void Element_TABLE::EndCell(CFlowContext& flow, Element* pEnd)
{
    Element_TD* pCell = m_pCurrentCell;
    if (!pCell || m_nRow == 0 || m_nColumn == 0)
        return;
    const CRect& inset = m_rcInset;
    const LONG nOffset = m_nRowX;
    const BOOL bMeasuring = m_nPhase == 0;

    // What the cell holds, newest first, passing over nested tables: a
    // table nested here is stepped over whole, so a cell's end costs what
    // the cell holds directly, however deep the tables in it go.
    LONG nNarrowest = 0, nNatural = 0, nHeight = 0;
    int nDepth = 0;
    for (Element* e = pEnd->m_pPrev; e && e != pCell; e = e->m_pPrev) {
        const int nType = e->GetType();
        if (nType == TAG_ENDTABLE) {
            auto* pInner = static_cast<Element_ENDTABLE*>(e)->m_pTable;
            if (nDepth == 0 && pInner) {
                nNatural = std::max(nNatural, pInner->GetWidthInCell(bMeasuring));
                // The loop goes on from the element before the nested TABLE. An end without a
                // known table cannot jump like this, so nDepth counts until the matching TABLE is
                // passed.
                e = pInner;
                continue;
            }
            ++nDepth;
            continue;
        }
        if (nType == TAG_TABLE) {
            if (nDepth > 0)
                --nDepth;
            continue;
        }
        if (nDepth > 0 || !e->IsBox())
            continue;
        const CRect rc = e->GetLineRect(0);
        if (e->GetFlags() & EF_IMAGE) {
            auto* pImage = static_cast<Element_IMG*>(e);
            // An image with a size cannot be made narrower, so it sets a minimum, border on both
            // sides included. One without a size that is still being fetched holds the table in
            // phase 0 through RegisterPending.
            if (pImage->m_nWidth > 0 && pImage->m_nHeight > 0)
                nNarrowest = std::max<LONG>(nNarrowest, pImage->m_nWidth + 2 * pImage->m_nBorder);
            else if (!pImage->m_bRetrievalEnded)
                RegisterPending(this, pImage);
            else
                nNarrowest = std::max<LONG>(nNarrowest, rc.Width());  // shown as its placeholder
        } else if (e->GetFlags() & EF_FORMCONTROL) {
            nNarrowest = std::max<LONG>(nNarrowest, rc.Width());
            nHeight = std::max<LONG>(nHeight, rc.Height());
        } else {
            // Text can wrap, so it adds only to the natural width, counted from the start of the
            // cell's content. A word too wide for its column shows up in a later phase, when its
            // right edge lies past the column.
            nNatural = std::max<LONG>(nNatural, AddPlaces(rc.right, -AddPlaces(nOffset, inset.left)));
            nHeight = std::max<LONG>(nHeight, rc.bottom);
        }
    }
    const LONG nNeed = AddPlaces(inset.left + inset.right, std::max(nNatural, nNarrowest));

    TableGrid& g = m_grid;
    const int c = m_nColumn, r = m_nRow;
    const LONG nColspan = std::max<LONG>(g.Cell(c, r, TableGrid::COLSPAN), 1);
    if (bMeasuring) {
        const LONG nMin = inset.left + inset.right + nNarrowest;
        g.Reserve(c + int(nColspan) - 1, r);
        TableRec& cell = g.At(c, r);
        cell.n[TableGrid::MINWIDTH] = nMin;
        cell.n[TableGrid::MAXWIDTH] = nNeed;
        cell.n[TableGrid::HEIGHT] = nHeight + inset.bottom;
        // A spanning cell does not say which of its columns needs the room, so its widths are only
        // stored here and shared out at the table's end.
        if (nColspan == 1) {
            TableRec& col = g.At(c, 0);
            // A fixed width holds against wrapping text but not against the minimum: in a column
            // fixed at 80, an image of 100 with insets of 3 on each side raises both limits to
            // 106.
            if (!col.n[TableGrid::COLFIXED])
                col.n[TableGrid::COLMAX] = std::max(col.n[TableGrid::COLMAX], nNeed);
            col.n[TableGrid::COLMIN] = std::max(col.n[TableGrid::COLMIN], nMin);
            col.n[TableGrid::COLMAX] = std::max(col.n[TableGrid::COLMAX], nMin);
        }
        m_nRowX = flow.m_left.GetX();
        m_nColumn += nColspan;
    } else {
        flow.ClearFloats(3);
        const LONG nSpan = g.SumColumns(c, int(nColspan), TableGrid::COLWIDTH);
        // The limit on restarts ends a table that keeps asking for more room; past it the cell
        // stays too narrow and the pass goes on.
        if (nSpan < nNeed && m_nRestarts < kMaxRestarts) {
            // The column takes what the cell needs. The first few times the
            // table starts over at once; after that the pass goes on and
            // the table starts over at its end, with every column widened
            // that the pass found too narrow, so a row of many such cells
            // costs a few passes, not one a cell. Inside a table that only
            // finds its heights, that table starts over instead, once for
            // all the tables in it that widened (IsInHeightsPass).
            TableRec& col = g.At(c, 0);
            col.n[TableGrid::COLMIN] = std::max(col.n[TableGrid::COLMIN], nNeed);
            col.n[TableGrid::COLMAX] = std::max(col.n[TableGrid::COLMAX], nNeed);
            col.n[TableGrid::COLWIDTH] = nNeed;
            if (m_nRestarts < kPromptRestarts && !IsInHeightsPass()) {
                ++m_nRestarts;
                RestartLayout(flow);
                return;
            }
            m_bWidened = TRUE;
        }
        // Phase 2 must not record this: its lines already start lower by the alignment shift,
        // which would then count as part of the cell's height.
        if (m_nPhase == 1)
            g.Cell(c, r, TableGrid::HEIGHT) =
                flow.m_nOrigin + flow.m_nLineBottom + flow.m_nLineDescent - m_nRowTop + inset.bottom - 2;
        flow.m_nOrigin = m_nRowTop;
        m_nRowX = AddPlaces(m_nRowX, nSpan);
        m_nColumn += nColspan;
    }
    flow.m_left.Pop();
    flow.m_right.Pop();
}

void Element_TABLE::EndRow(CFlowContext& flow)
{
    // A row in which no cell has ended keeps its number, so the next row uses the same grid row.
    if (m_nColumn < 2 || m_nRow == 0)
        return;
    flow.m_nOrigin += flow.m_nLineTop;
    flow.m_nLineBottom -= flow.m_nLineTop;
    flow.m_nLineTop = 0;
    TableGrid& g = m_grid;
    const int r = m_nRow;
    g.Reserve(g.GetColumnCount() - 1, r);
    LONG nHeight = 0;
    // Cells span at most 100 rows: only that many rows above can end here.
    for (int r0 = std::max(1, r - 99); r0 <= r; ++r0) {
        for (int c = 1; c < g.GetColumnCount(); ++c) {
            const TableRec& rec = g.At(c, r0);
            const LONG nColspan = rec.n[TableGrid::COLSPAN], nRowspan = rec.n[TableGrid::ROWSPAN];
            // A cell counts in the last row it covers, because only there are all the rows above
            // it known.
            if (nColspan == 0 || r0 + nRowspan - 1 != r)
                continue;
            LONG h = rec.n[TableGrid::HEIGHT];
            if (nColspan == 1 && nRowspan == 1) {
                nHeight = std::max(nHeight, h);
                continue;
            }
            // A spanning cell adds to this row only what the rows above do not hold. At a height
            // of 90 over two rows, the first of them 60 high, it asks 30 of the second.
            h -= g.SumRows(r0, r - r0);
            if (h > 0)
                nHeight = std::max(nHeight, h);
        }
    }
    g.RowHeight(r) = nHeight;
    m_nRowTop = AddPlaces(m_nRowTop, nHeight);
    flow.m_nOrigin = m_nRowTop;
    ++m_nRow;
}

// Reads the flow as it was before this table set its own flag, so TRUE means that a table around
// this one is not yet placing its cells.
BOOL Element_TABLE::IsInHeightsPass() const { return (m_savedFlow.m_dwFlags & FLOW_PROVISIONAL) != 0; }

// A finished nested table still counts as measuring while any table around it is in phase 0.
BOOL Element_TABLE::IsMeasuringHere() const
{
    for (const Element_TABLE* t = this; t; t = t->m_pParentTable)
        if (t->m_nPhase == 0)
            return TRUE;
    return FALSE;
}

// Decides at the end of each pass whether the table starts over or is left. Each restart gives the
// flow back as saved and breaks off at once; leaving pops the table's margins, if pushed, and
// restores the provisional flag.
void Element_ENDTABLE::Layout(CDC*, CFlowContext& flow)
{
    flow.m_nContinuation = CONT_FINISHED;
    Element_TABLE* t = m_pTable;
    if (!t)
        return;
    TableGrid& g = t->m_grid;
    const CRect& inset = t->m_rcInset;
    switch (t->m_nPhase) {
    case 0: {
        // Rounds up so that the shares cover the whole deficit: 100 over 3 columns gives 34 each,
        // not 33.
        auto ceilDiv = [](long long x, long long n) { return (n + x - 1) / n; };
        for (int r = 1; r < t->m_nRow && r < g.GetRowCount(); ++r) {
            for (int c = 1; c < g.GetColumnCount(); ++c) {
                // This is a copy, so it stays valid even if a later access enlarges the grid and
                // moves the records.
                const TableRec rec = g.At(c, r);
                const LONG nColspan = rec.n[TableGrid::COLSPAN];
                if (nColspan < 2)
                    continue;
                const long long nMinDeficit = (long long)rec.n[TableGrid::MINWIDTH] + inset.left + inset.right -
                                              g.SumColumns(c, int(nColspan), TableGrid::COLMIN);
                const long long nMaxDeficit = (long long)rec.n[TableGrid::MAXWIDTH] + inset.left + inset.right -
                                              g.SumColumns(c, int(nColspan), TableGrid::COLMAX);
                for (int cc = c; cc < c + nColspan; ++cc) {
                    TableRec& col = g.At(cc, 0);
                    if (!col.n[TableGrid::COLFIXED] && nMaxDeficit > 0)
                        col.n[TableGrid::COLMAX] =
                            AddPlaces(col.n[TableGrid::COLMAX], LONG(ceilDiv(nMaxDeficit, nColspan)));
                    // The minimum is raised even in a fixed column, and the maximum follows it,
                    // since ComputeColumnWidths counts on a maximum that is not below the minimum.
                    if (nMinDeficit > 0) {
                        const LONG nMin = col.n[TableGrid::COLMIN] + LONG(ceilDiv(nMinDeficit, nColspan));
                        col.n[TableGrid::COLMIN] = std::max(col.n[TableGrid::COLMIN], nMin);
                        col.n[TableGrid::COLMAX] = std::max(col.n[TableGrid::COLMAX], nMin);
                    }
                }
            }
        }
        const LONG nSpace = AddPlaces(t->m_nRight, -t->m_nLeft);
        const LONG nAttribute = t->GetAttributeWidth(nSpace);
        t->ComputeColumnWidths(nAttribute > 0 ? nAttribute : nSpace);
        const int nLastRow = t->m_nRow - 1;
        for (int r = 1; r <= nLastRow && r < g.GetRowCount(); ++r)
            for (int c = 1; c < g.GetColumnCount(); ++c) {
                TableRec& rec = g.At(c, r);
                // A rowspan that runs past the last row is cut to end there: from row 2 of 3, a
                // span of 5 becomes 2. Otherwise the cell would end in no row and EndRow would not
                // count its height.
                if (rec.n[TableGrid::COLSPAN] > 0 && r + rec.n[TableGrid::ROWSPAN] - 1 > nLastRow)
                    rec.n[TableGrid::ROWSPAN] = nLastRow - r + 1;
            }
        // A table without an alignment of its own takes it from the style of its end element.
        if (t->m_nAlign < 0) {
            if (m_dwStyle & SW_CENTER)
                t->m_nAlign = 1;
            else if (m_dwStyle & SW_RIGHT)
                t->m_nAlign = 2;
        }
        // While images are pending the phase stays 0 and the flow is simply left, so the next
        // layout of the table measures it again.
        if (t->m_nPending == 0) {
            t->m_nPhase = 1;
            // A table measured inside a measuring one counts only for its
            // widths: it is laid out once its own cell has a width.
            if (t->m_pParentTable && t->m_pParentTable->IsMeasuringHere()) {
                flow.m_nLineBottom += t->m_nBorder;
                flow.EndBlock();
            } else {
                t->RestartLayout(flow);
                break;
            }
        }
        t->LeaveFlow(flow);
        break;
    }
    case 1:
    case 2:
        // This is the delayed restart for the cells that EndCell found too narrow; it lets one
        // more pass take in all the columns widened during this one.
        if (t->m_bWidened && !t->IsInHeightsPass() && t->m_nRestarts < kMaxRestarts) {
            t->m_bWidened = FALSE;
            ++t->m_nRestarts;
            t->RestartLayout(flow);
            break;
        }
        if (t->m_nPhase == 1) {
            // Element_TABLE::Layout compares these two values to decide whether the heights just
            // found can be used again.
            t->m_nHeightsPass = LayoutCounters().nPass;
            t->m_nHeightsSpace = AddPlaces(t->m_nRight, -t->m_nLeft);
            // Only the outermost table walks its elements. The walk covers the nested tables as
            // well, so each element is visited once and not once per level.
            if (!t->m_pParentTable)
                for (Element* e = this; e && e != t; e = e->m_pPrev)
                    e->m_dwStyle &= ~DWORD(SW_HIDDEN);
            t->m_dwStyle &= ~DWORD(SW_HIDDEN);
            // Inside a table that only finds its heights, the rows' heights
            // are all it takes of this one: its cells are placed in their
            // rows when that table places its own (this one then starts at
            // once with the heights it has). Placing them at every level
            // of a nesting would lay the inner tables out once per level.
            if (!t->IsInHeightsPass()) {
                t->m_nPhase = 2;
                t->RestartLayout(flow);
                break;
            }
        }
        if (t->m_bWidened) {
            // Widened inside a table that only finds its heights: the rows
            // found at the narrower widths are not this table's, and the
            // table around starts over and lays this one out anew.
            t->m_bWidened = FALSE;
            // Makes the heights count as found for no real space, so the next layout of this table
            // finds them anew.
            t->m_nHeightsSpace = -1;
            if (t->m_pParentTable)
                t->m_pParentTable->m_bWidened = TRUE;
        }
        if (t->m_bMarginsPushed) {
            flow.m_left.Pop();
            flow.m_right.Pop();
            t->m_bMarginsPushed = FALSE;
        }
        flow.m_nLineBottom += t->m_nBorder;
        flow.EndBlock();
        t->LeaveFlow(flow);
        t->m_nPhase = 3;
        // The next layout of the table starts with the full number of restarts.
        t->m_nRestarts = 0;
        break;
    default: break;
    }
}

// Gives the top and bottom of the rows as drawn, with the gaps left at page breaks. A missing
// table gives FALSE, and the outputs are then not set.
BOOL Element_ENDTABLE::GetDrawnRows(LONG& nTop, LONG& nBottom) const
{
    const Element_TABLE* t = m_pTable;
    if (!t)
        return FALSE;
    TableGrid& g = m_pTable->m_grid;
    nTop = nBottom = t->GetOriginY();
    for (int r = 1; r < g.GetRowCount(); ++r)
        nBottom += t->GetRowGap(r) + g.RowHeight(r);
    return TRUE;
}

BOOL Element_ENDTABLE::NeedsDraw(int, int nScrollY, CDC*)
{
    LONG nTop = 0, nBottom = 0;
    return GetDrawnRows(nTop, nBottom) && nBottom >= nScrollY - kViewReach && nTop <= nScrollY + kViewReach;
}

void Element_ENDTABLE::Draw(CDC* pDC, int nScrollX, int nScrollY, const CRect& rcClip)
{
    m_nLastScrollY = nScrollY;
    m_rcLastClip = rcClip;
    Element_TABLE* t = m_pTable;
    // While a table around it is measuring, its place is not final, so no frames are drawn.
    if (!t || !t->m_bBorder || t->IsMeasuringHere())
        return;
    TableGrid& g = t->m_grid;
    const LONG s = t->m_nCellSpacing / 2;
    // Worked out in 64 bits: only frames that reach the clip are drawn, and
    // their edges then lie near the view.
    const long long nTop = t->GetOriginY();
    long long y = 0;
    for (int r = 1; r < g.GetRowCount(); ++r) {
        y += t->GetRowGap(r);
        long long x = t->m_nLeft;
        for (int c = 1; c < g.GetColumnCount();) {
            const TableRec rec = g.At(c, r);
            const LONG nColspan = rec.n[TableGrid::COLSPAN];
            // Covered here by a cell from a row above, whose frame is already drawn; only x moves
            // on. The positions covered within the same row are passed by adding the span to c.
            if (nColspan == 0) {
                x += g.Column(c, TableGrid::COLWIDTH);
                ++c;
                continue;
            }
            const long long w = g.SumColumns(c, int(nColspan), TableGrid::COLWIDTH);
            const int nRows = int(std::max<LONG>(rec.n[TableGrid::ROWSPAN], 1));
            long long h = g.SumRows(r, nRows);
            // A cell over several rows also spans the page gaps between them. The gap before its
            // first row is already in y.
            for (int rr = r + 1; rr < r + nRows; ++rr)
                h += t->GetRowGap(rr);
            if (h == 0)
                return;
            const long long left = x - nScrollX, top = y + nTop - nScrollY;
            // Half the spacing stays free on each side. With a spacing of 2, a cell 100 wide at 0
            // has its lines at 1 and 98 and its neighbour starts at 101, which leaves 2 between
            // the frames.
            const long long l = left + s, tp = top + s, rt = left + w - (s + 1), b = top + h - s;
            if (rt > l && b > tp && left + w > rcClip.left && left < rcClip.right && top + h > rcClip.top &&
                top < rcClip.bottom) {
                // Edges far outside the clip are drawn at its border.
                const auto near = [](long long n, LONG lo, LONG hi) {
                    // Going 2 beyond the clip puts a moved edge outside the visible part, so it
                    // does not show up as a line that the cell does not have there.
                    return LONG(std::clamp<long long>(n, lo - 2, hi + 2));
                };
                const LONG nl = near(l, rcClip.left, rcClip.right), nt = near(tp, rcClip.top, rcClip.bottom);
                const LONG nr = near(rt, rcClip.left, rcClip.right), nb = near(b, rcClip.top, rcClip.bottom);
                pDC->FillSolidRect(nl, nt, nr - nl, 1, RGB(255, 255, 255));
                pDC->FillSolidRect(nl, nt, 1, nb - nt, RGB(255, 255, 255));
                pDC->FillSolidRect(nr, nt, 1, nb - nt, RGB(66, 66, 66));
                // The extra 1 fills the bottom right corner, which the right line leaves out
                // because it ends one above nb.
                pDC->FillSolidRect(nl, nb, nr - nl + 1, 1, RGB(66, 66, 66));
            }
            x += w;
            c += int(nColspan);
        }
        y += g.RowHeight(r);
    }
}
