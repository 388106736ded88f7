// Layout of the block, list and page elements: they draw little themselves
// but move the flow (new lines, indents, list markers, rules).
#include <algorithm>
#include <cstdlib>

#include "common/codec.h"
#include "html/decodetext.h"
#include "html/elements.h"
#include "html/flowcontext.h"
#include "platform/draw/dc.h"

namespace {

// Starts the element on a line of its own: laid out again after the line
// that holds something has ended.
BOOL RestartOnFreshLine(CFlowContext& flow)
{
    // A pen right of the left margin means the line already holds something. The caller must then
    // return at once, having laid out nothing: the element gets its Layout a second time, with the
    // pen at the margin, and goes on from there.
    if (flow.m_nPenX > flow.m_left.GetX()) {
        flow.m_nContinuation = CONT_RESTART;
        flow.NewLine(2);
        return TRUE;
    }
    flow.m_nContinuation = CONT_FINISHED;
    return FALSE;
}

// Leaving a definition: its indent goes when it belongs to the innermost
// definition list.
void LeaveDefinition(CFlowContext& flow)
{
    CLayoutCounters& c = LayoutCounters();
    // The indent is popped only when the innermost list made it. With two lists open and one
    // indent, the inner list has had no DD yet, so the indent is the outer definition's and stays.
    if (c.nDefIndentDepth > 0 && c.nDefIndentDepth == c.nDefListDepth) {
        --c.nDefIndentDepth;
        flow.ClearFloats(1);
        flow.m_left.Pop();
        flow.m_nItemX = flow.m_nPenX = flow.m_left.GetX();
    }
}

// Moves both margins inward for an address or quotation. Each call needs one LeaveBlock, which
// pops both sides again.
void IndentBlock(CFlowContext& flow)
{
    // The indent shrinks by 4 until at least 100 units stay between the margins. In a flow 120
    // wide, 20, 16 and 12 leave 80, 88 and 96, so 8 is taken and leaves 104. A flow already under
    // 100 gets no indent.
    LONG c = 20;
    // Narrow windows get less indent, but never a negative one.
    while (c > 0 && flow.m_right.GetX() - flow.m_left.GetX() - 2 * c < 100)
        c -= 4;
    c = std::max<LONG>(c, 0);
    flow.m_left.Indent(c);
    flow.m_right.Indent(-c);
    flow.m_nItemX = flow.m_nPenX = flow.m_left.GetX();
}

// Undoes IndentBlock for an end tag. nDepth is the caller's counter of open blocks of that kind:
// at zero the end tag is a stray one, and popping would take away a margin that belongs to
// something else.
void LeaveBlock(CFlowContext& flow, int& nDepth)
{
    if (nDepth <= 0)
        return;
    --nDepth;
    flow.ClearFloats(3);
    flow.m_left.Pop();
    flow.m_right.Pop();
    flow.m_nItemX = flow.m_nPenX = flow.m_left.GetX();
    flow.NewLine(2);
}

// Yields -1 for a missing or unreadable colour. No real colour can equal it, since ParseColor
// fills only the low 24 bits.
COLORREF ColorAttribute(const Element& e, const char* pszName)
{
    CString str;
    return e.GetAttributeValue(pszName, str) ? ParseColor(str) : COLORREF(-1);
}

}  // namespace

// Accepts exactly six hexadecimal digits after an optional '#'; a colour name, a shorter or a
// longer value gives -1. Red goes into the lowest byte as COLORREF wants it, so "#FF8000" becomes
// 0x0080FF.
COLORREF ParseColor(const CString& strValue)
{
    const char* p = strValue.c_str();
    if (*p == '#')
        ++p;
    int v[6];
    for (int i = 0; i < 6; ++i) {
        v[i] = HexDigitValue((unsigned char)p[i]);
        if (v[i] < 0)
            return COLORREF(-1);
    }
    if (p[6] != 0)
        return COLORREF(-1);
    return COLORREF((v[0] * 16 + v[1]) | ((v[2] * 16 + v[3]) << 8) | ((v[4] * 16 + v[5]) << 16));
}

int Element_BODY::ParseAttributes(const char*& pCursor)
{
    // The base call stores the tag's text, which the attribute lookups below search, so it has to
    // come first.
    Element::ParseAttributes(pCursor);
    GetAttributeValue("background", m_strBackground);
    m_strBackground.TrimLeft();
    m_strBackground.TrimRight();
    m_crText = ColorAttribute(*this, "text");
    m_crBackground = ColorAttribute(*this, "bgcolor");
    m_crLink = ColorAttribute(*this, "link");
    m_crVisited = ColorAttribute(*this, "vlink");
    m_crActive = ColorAttribute(*this, "alink");
    return 1;
}

void Element_BODY::Layout(CDC*, CFlowContext& flow)
{
    // Only colours the tag states replace the flow's; -1 leaves what the flow already has.
    if (m_crText != COLORREF(-1))
        flow.m_crText = m_crText;
    if (m_crLink != COLORREF(-1))
        flow.m_crLink = m_crLink;
    if (m_crActive != COLORREF(-1))
        flow.m_crActiveLink = m_crActive;
    if (m_crVisited != COLORREF(-1))
        flow.m_crVisitedLink = m_crVisited;
}

BOOL Element_TITLE::TakeContent(const char* pText, int nLength)
{
    // The first piece that isn't empty becomes the title, and later pieces are accepted but
    // dropped. An empty piece changes nothing and is answered TRUE only while no title has been
    // taken.
    if (nLength == 0)
        return !m_bTaken;
    if (!m_bTaken) {
        m_bTaken = TRUE;
        m_strTitle = DecodeText(pText, nLength, DECODE_COLLAPSE | DECODE_DROPLEADING | DECODE_DROPTRAILING);
    }
    return TRUE;
}

void Element_ADDRESS::Layout(CDC*, CFlowContext& flow)
{
    // The count is what lets the end tag undo this indent. The new line comes before IndentBlock,
    // so the text under way ends inside the old margins.
    ++LayoutCounters().nAddressDepth;
    ClearBreak(flow);
    flow.NewLine(2);
    IndentBlock(flow);
}

void Element_BLOCKQUOTE::Layout(CDC*, CFlowContext& flow)
{
    ++LayoutCounters().nBlockquoteDepth;
    ClearBreak(flow);
    flow.NewLine(2);
    IndentBlock(flow);
}

void Element_BR::Layout(CDC*, CFlowContext& flow)
{
    // With a "clear" attribute the break is left wholly to ClearBreak, and no text line is added.
    if (HasAttribute("clear")) {
        ClearBreak(flow);
        return;
    }
    if (flow.m_nLineBottom == flow.m_nLineTop) {
        // A break on an empty line still makes one line of text height.
        LOGFONT lf;
        MakeLogFont(lf);
        // The height is taken as an absolute value because a LOGFONT gives a character height as a
        // negative number.
        flow.m_nLineBottom += std::abs(lf.lfHeight);
    }
    flow.NewLine(2);
}

void Element_DD::Layout(CDC*, CFlowContext& flow)
{
    CLayoutCounters& c = LayoutCounters();
    ClearBreak(flow);
    // Only the first DD at a given list depth indents; the ones after it find the two counts equal
    // and share the margin. Outside any list both are zero, so nothing is indented.
    if (c.nDefIndentDepth < c.nDefListDepth) {
        ++c.nDefIndentDepth;
        flow.m_left.Indent(20);
        // The pen is only ever moved right here, up to the new margin, and never back over what
        // the line holds.
        if (flow.m_nPenX < flow.m_left.GetX())
            flow.m_nPenX = flow.m_left.GetX();
    }
    flow.NewLine(2);
}

void Element_DL::Layout(CDC*, CFlowContext& flow)
{
    ClearBreak(flow);
    // Opening a list merely counts it. The margin waits for the first DD, so terms stand at the
    // outer margin.
    ++LayoutCounters().nDefListDepth;
}

void Element_DT::Layout(CDC*, CFlowContext& flow)
{
    ClearBreak(flow);
    // Drops the indent of the definition before, so that the term starts at the list's own margin.
    LeaveDefinition(flow);
    flow.NewLine(2);
}

void CHeadingElement::Layout(CDC*, CFlowContext& flow)
{
    // Directly after a P or LI tag the heading stays on the line that tag has just begun; another
    // new line would add to the space or part the heading from its list marker.
    if (m_pPrev && (m_pPrev->GetType() == TAG_P || m_pPrev->GetType() == TAG_LI))
        return;
    ClearBreak(flow);
    flow.NewLine(2);
}

void Element_P::Layout(CDC*, CFlowContext& flow)
{
    // A "clear" is honoured even where the paragraph adds no gap of its own below.
    ClearBreak(flow);
    if (m_pPrev) {
        if (m_pPrev->GetType() == TAG_LI)
            return;
        if (m_pPrev->GetType() == TAG_END) {
            const int nEnded = static_cast<const Element_END*>(m_pPrev)->m_nEndedType;
            // A heading's end tag has already made a larger break, so the paragraph adds none. The
            // range test needs TAG_H1 to TAG_H6 to be consecutive numbers.
            if (nEnded >= TAG_H1 && nEnded <= TAG_H6)
                return;
        }
    }
    // The gap is the line's descent, plus the larger of its height and its ascent, plus 8: with
    // descent 4, height 16 and ascent 12 it is 4 + 16 + 8 = 28.
    const LONG nGap = flow.m_nLineDescent + std::max(flow.m_nLineBottom - flow.m_nLineTop, flow.m_nLineAscent) + 8;
    flow.m_left.Advance(nGap);
    flow.m_right.Advance(nGap);
    flow.m_nLineTop = flow.m_nLineBottom = nGap;
    flow.m_nItemX = flow.m_nPenX = flow.m_left.GetX();
}

void Element_PRE::Layout(CDC*, CFlowContext& flow) { flow.EndBlock(); }

void ListElement::Layout(CDC*, CFlowContext& flow)
{
    ClearBreak(flow);
    flow.NewLine(2);
    BYTE kind = LIST_UL;
    switch (m_nType) {
    case TAG_OL: kind = LIST_OL; break;
    case TAG_MENU: kind = LIST_MENU; break;
    case TAG_DIR: kind = LIST_DIR; break;
    default: break;
    }
    const int nDepth = flow.m_nListDepth;
    CListLevel& level = flow.OpenListLevel(kind, BYTE(m_nMarkerKind & 0xFF));
    // An unchanged depth means that no new level was opened, and writing the start value would
    // then renumber a list that is still running. The clamp fits the value into the SHORT counter.
    if (flow.m_nListDepth != nDepth)
        level.counter = SHORT(std::clamp<LONG>(m_nStart, -32768, 32767));
}

int Element_LI::ParseAttributes(const char*& pCursor)
{
    Element::ParseAttributes(pCursor);
    // -1 stands for "no value given", so an explicit value of -1 has no effect either.
    m_nValue = GetNumberAttribute("value", -1);
    return 1;
}

void Element_LI::Layout(CDC* pDC, CFlowContext& flow)
{
    if (RestartOnFreshLine(flow))
        return;
    ClearBreak(flow);
    m_nOriginY = flow.m_nOrigin;
    // Layout can run repeatedly for the same item, so the boxes of an earlier run go first.
    FreeLineBoxes();

    CLayoutCounters& c = LayoutCounters();
    // The marker sizes used below come from ResetLayoutState, which measures them once it is given
    // a device context.
    if (!c.bMarkersMeasured)
        ResetLayoutState(pDC);
    CListLevel& level = flow.GetListLevel();
    CSize size;
    if (level.kind & LIST_OL) {
        // An explicit value also moves the numbering on: with 5 the marker is "5." and the next
        // item becomes 6.
        if (m_nValue != -1)
            level.counter = SHORT(std::clamp<LONG>(m_nValue, -32768, 32767));
        m_strMarker.Format("%d.", int(level.counter));
        ++level.counter;
        size = c.sizeNumberMarker;
    } else {
        m_strMarker = CString("\x95", 1);
        size = c.sizeBulletMarker;
    }
    if (!(level.kind & LIST_INDENTED)) {
        // Only the first item of a list indents.
        flow.m_left.Indent(size.cx + 25);
        // The flag lives in the list level, not in the item, so later items see it, and the list's
        // end tag knows that there is a margin to pop.
        level.kind |= LIST_INDENTED;
    }
    m_nKind = level.kind;
    const LONG nLeft = flow.m_left.GetX();
    // The marker sits in the indent, 10 units left of the text. With a marker 30 wide and an old
    // margin at 0, the margin moves to 55, the marker's box runs from 15 to 45 and the text starts
    // at 55.
    flow.m_nPenX = nLeft - 10;
    flow.m_nItemX = nLeft - size.cx - 10;
    m_nDescent = c.nMarkerDescent;
    flow.m_nElemAscent = size.cy - m_nDescent;
    flow.m_nElemDescent = m_nDescent;
    flow.m_nLineTop = flow.m_nLineBottom;
    flow.m_nLineBottom = flow.m_nLineTop + size.cy;

    auto* pBox = new CLineBox;
    pBox->m_nLeft = flow.m_nItemX;
    pBox->m_nTop = flow.m_nLineTop;
    pBox->m_nRight = flow.m_nPenX;
    pBox->m_nBottom = flow.m_nLineBottom;
    // The element owns the box from here on, and FreeLineBoxes deletes it.
    AddLineBox(pBox);
    flow.m_nItemX = flow.m_nPenX = nLeft;
}

void Element_LI::Draw(CDC* pDC, int nScrollX, int nScrollY, const CRect& rcClip)
{
    if ((m_dwStyle & SW_CENTER) || !m_pLineBoxes || m_strMarker.IsEmpty())
        return;
    // The oldest box is the marker's. IntersectsView also moves rc into view coordinates, and the
    // drawing below relies on that.
    CRect rc = GetLineRect(1);
    if (!IntersectsView(nScrollX, nScrollY, rcClip, rc))
        return;
    // Right-aligned on the box's right edge, the cell's bottom on its bottom.
    const CSize size = pDC->GetTextExtent(m_strMarker);
    TEXTMETRIC tm{};
    pDC->GetTextMetrics(&tm);
    pDC->ExtTextOut(rc.right - size.cx, rc.bottom - tm.tmHeight, 0, nullptr, m_strMarker, UINT(m_strMarker.GetLength()),
                    nullptr);
}

void Element_HR::Layout(CDC*, CFlowContext& flow)
{
    if (RestartOnFreshLine(flow))
        return;
    ClearBreak(flow);
    m_nOriginY = flow.m_nOrigin;
    FreeLineBoxes();
    const LONG L = flow.m_left.GetX();
    const LONG R = flow.m_right.GetX();

    CString str;
    // A result of 2 sets the rule to the right and 1, the default, centres it; with anything else
    // it starts at the left margin.
    const int nAlign = GetAttributeValue("align", str) ? LookupAlignKeyword(str, 0x0F, 1) : 1;
    LONG nWidth = R - L;
    if (GetAttributeValue("width", str)) {
        const LONG n = GetNumberAttribute("width", 0);
        // The number is read up to the '%', so "50%" between margins 400 apart gives 200. From 100
        // percent on the rule takes the full width, and the wide multiplication can't overflow.
        if (str.Find('%') >= 0)
            nWidth = n >= 100 ? R - L : LONG((long long)(R - L) * std::max<LONG>(n, 0) / 100);
        else
            nWidth = n;
    }
    m_nThickness = 2;
    // Sizes are rounded down to an even number: 5 becomes 4. A size of 1 becomes 0, and the
    // default of 2 stays.
    if (const LONG n = GetNumberAttribute("size", 0, 0) & ~LONG(1); n != 0)
        m_nThickness = n;
    m_bShaded = !HasAttribute("noshade");

    LONG x = L;
    if (nWidth != 0 && nAlign == 2)
        x = R - nWidth;
    else if (nWidth != 0 && nAlign == 1)
        x = L + (R - L - nWidth) / 2;
    auto* pBox = new CLineBox;
    pBox->m_nLeft = x;
    pBox->m_nRight = x + nWidth;
    // Ten units stay free above and below: after a line ending at 20, a rule of thickness 2 covers
    // 30 to 32 and the flow goes on at 42.
    pBox->m_nTop = flow.m_nLineBottom + 10;
    pBox->m_nBottom = pBox->m_nTop + m_nThickness;
    AddLineBox(pBox);
    m_nDescent = 0;
    flow.m_nElemAscent = pBox->m_nBottom;
    flow.m_nItemX = flow.m_nPenX = L;
    flow.m_nLineTop = flow.m_nLineBottom = pBox->m_nBottom + 10;
    flow.m_left.Advance(flow.m_nLineTop);
    flow.m_right.Advance(flow.m_nLineTop);
}

void Element_HR::Draw(CDC* pDC, int nScrollX, int nScrollY, const CRect& rcClip)
{
    CRect rc = GetLineRect(2);
    if (rc.Width() <= 0 || !IntersectsView(nScrollX, nScrollY, rcClip, rc))
        return;
    if (!m_bShaded) {
        pDC->FillSolidRect(&rc, 0x000000);
        return;
    }
    // Sunk into the page: dark above and on the right, light below and on
    // the left.
    const int w = rc.Width(), h = rc.Height();
    // The top and right edges own their full length, and the light edges are one unit shorter so
    // they don't paint over the dark corners.
    pDC->FillSolidRect(rc.left, rc.top, w, 1, 0x000000);
    pDC->FillSolidRect(rc.right - 1, rc.top, 1, h, 0x000000);
    pDC->FillSolidRect(rc.left, rc.bottom - 1, w - 1, 1, 0xFFFFFF);
    pDC->FillSolidRect(rc.left, rc.top + 1, 1, h - 1, 0xFFFFFF);
}

void Element_END::Layout(CDC*, CFlowContext& flow)
{
    CLayoutCounters& c = LayoutCounters();
    switch (m_nEndedType) {
    case TAG_ADDRESS: LeaveBlock(flow, c.nAddressDepth); break;
    case TAG_BLOCKQUOTE: LeaveBlock(flow, c.nBlockquoteDepth); break;
    case TAG_CENTER:
    case TAG_P: flow.NewLine(2); break;
    case TAG_DIR:
    case TAG_MENU:
    case TAG_OL:
    case TAG_UL:
        // Levels beyond those the flow can hold are only counted, and the innermost lists are the
        // counted ones. They are closed first, without touching a margin, which belongs to a real
        // level.
        if (flow.m_nListOverflow > 0) {
            flow.CloseListLevel();
            flow.NewLine(2);
        } else if (flow.m_nListDepth > 0) {
            // A list without items never indented, so there is nothing to pop.
            if (flow.GetListLevel().kind & LIST_INDENTED) {
                flow.m_left.Pop();
                flow.m_nItemX = flow.m_nPenX = std::min(flow.m_nPenX, flow.m_left.GetX());
            }
            flow.CloseListLevel();
            flow.NewLine(2);
        }
        break;
    case TAG_DL:
        // This compares the indent count with the list count, so it has to run before the list
        // count goes down.
        LeaveDefinition(flow);
        if (c.nDefListDepth > 0)
            --c.nDefListDepth;
        flow.EndBlock();
        break;
    case TAG_FORM:
    case TAG_LISTING:
    case TAG_PLAINTEXT:
    case TAG_PRE:
    case TAG_XMP: flow.EndBlock(); break;
    case TAG_H1:
    case TAG_H2:
    case TAG_H3:
    case TAG_H4:
    case TAG_H5:
    case TAG_H6: flow.NewLine(8); break;
    case TAG_TD:
    case TAG_TH:
        // A cell or row end without a table is ignored.
        if (m_pTable)
            m_pTable->EndCell(flow, this);
        break;
    case TAG_TR:
        if (m_pTable)
            m_pTable->EndRow(flow);
        break;
    default: break;
    }
}
