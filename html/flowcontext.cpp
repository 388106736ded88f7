/*
 * Tracks where page layout stands: left and right margins that last for a limited height, the
 * current line and the nesting of lists. Vertical moves are charged to both margin stacks, and a
 * margin whose height is used up gives way to the one saved beneath it. ClearFloats first ends the
 * line through NewLine, then moves below limited margins; EndBlock builds on it.
 */
#include "html/flowcontext.h"

#include <algorithm>

void CMarginStack::Reset(LONG x)
{
    m_saved.clear();
    Push(x, kOpenEndedMargin);
}

void CMarginStack::Push(LONG x, LONG height)
{
    m_saved.push_back({m_nX, m_nHeight, m_nRemaining});
    m_nX = std::clamp(x, -kMaxPagePlace, kMaxPagePlace);
    m_nHeight = height;
    m_nRemaining = height;
}

void CMarginStack::Advance(LONG dy)
{
    m_nRemaining -= dy;
    if (m_nRemaining <= 0)
        Pop();
}

void CMarginStack::Pop()
{
    if (m_saved.empty()) {
        // The bottom margin never ends.
        m_nHeight = kOpenEndedMargin;
        m_nRemaining = kOpenEndedMargin;
        return;
    }
    // The outer margin also pays for the height used while it was covered, overshoot included:
    // advancing 60 through a margin of 50 takes 60 from the one beneath, which may end in turn.
    const LONG nConsumed = m_nHeight - m_nRemaining;
    const Entry e = m_saved.back();
    m_saved.pop_back();
    m_nX = e.x;
    m_nHeight = e.height;
    m_nRemaining = e.remaining;
    Advance(nConsumed);
}

void CFlowContext::NewLine(LONG nExtra)
{
    // With the pen at the margin and no line height there is nothing to end, so a second call in a
    // row changes nothing.
    if (m_nPenX <= m_left.GetX() && m_nLineBottom == m_nLineTop)
        return;
    const LONG nAscent = std::max(m_nElemAscent, m_nLineAscent);
    const LONG nDescent = std::max(m_nElemDescent, m_nLineDescent);
    LONG nHeight = nAscent + nDescent;
    if (m_nElemDescent == 0 && m_nLineDescent == 0)
        nHeight = std::max(m_nLineBottom, nAscent);
    const LONG nTop = nHeight + nExtra;
    m_left.Advance(nTop);
    m_right.Advance(nTop);
    m_nLineTop = nTop;
    m_nLineBottom = nTop;
    m_nItemX = m_nPenX = m_left.GetX();
}

void CFlowContext::ClearFloats(int nSides)
{
    NewLine(2);
    LONG nSum = 0;
    // Each round pops one margin, so the loops end.
    if (nSides & 1) {
        while (m_left.GetRemaining() < kLimitedMarginBound) {
            const LONG n = std::max<LONG>(m_left.GetRemaining(), 0);
            // Advancing by 0 would not pop a margin with nothing remaining, hence the 1, which
            // nSum leaves out.
            m_left.Advance(n ? n : 1);
            m_right.Advance(n);
            nSum += n;
        }
    }
    if (nSides & 2) {
        while (m_right.GetRemaining() < kLimitedMarginBound) {
            const LONG n = std::max<LONG>(m_right.GetRemaining(), 0);
            m_left.Advance(n);
            m_right.Advance(n ? n : 1);
            nSum += n;
        }
    }
    m_nLineTop = m_nLineBottom = m_nLineBottom + nSum + 2;
    m_nItemX = m_nPenX = m_left.GetX();
}

void CFlowContext::EndBlock()
{
    ClearFloats(3);
    m_nLineTop += 6;
    m_nLineBottom += 6;
}

CListLevel& CFlowContext::OpenListLevel(BYTE kind, BYTE marker)
{
    // Lists nested too deep share the last level, counter included; the overflow count lets
    // CloseListLevel match their ends before it clears a real level.
    if (m_nListDepth >= kListLevels - 1) {
        ++m_nListOverflow;
    } else {
        CListLevel& level = m_aListLevels[++m_nListDepth];
        level.counter = 1;
        level.kind = kind;
        level.marker = marker;
    }
    return m_aListLevels[m_nListDepth];
}

void CFlowContext::CloseListLevel()
{
    if (m_nListOverflow > 0)
        --m_nListOverflow;
    else if (m_nListDepth > 0)
        m_aListLevels[m_nListDepth--] = CListLevel();
}

CLayoutCounters& LayoutCounters()
{
    static CLayoutCounters counters;
    return counters;
}
