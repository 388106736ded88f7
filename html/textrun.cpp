// Layout, drawing and selection of text runs.
#include <algorithm>

#include "html/elements.h"
#include "html/flowcontext.h"
#include "platform/draw/dc.h"

namespace {

Element_A::VisitedCheck g_pfnVisited = nullptr;

bool IsBlank(char c) { return c == ' '; }

// Selects the run's font for measuring and drawing; a style word other than
// 0 makes its own font. Restores on destruction.
class CRunFont {
public:
    CRunFont(CDC* pDC, const Element& run, BOOL bAlwaysSelect) : m_pDC(pDC)
    {
        if (run.m_dwStyle) {
            LOGFONT lf;
            run.MakeLogFont(lf);
            m_made.CreateFontIndirect(&lf);
            m_pOld = pDC->SelectObject(&m_made);
            m_bSelected = TRUE;
        } else if (bAlwaysSelect && run.m_pFont) {
            m_pOld = pDC->SelectObject(run.m_pFont);
            m_bSelected = TRUE;
        }
    }
    ~CRunFont()
    {
        if (m_bSelected && m_pOld)
            m_pDC->SelectObject(m_pOld);
    }
    CRunFont(const CRunFont&) = delete;
    CRunFont& operator=(const CRunFont&) = delete;

private:
    CDC* m_pDC;
    CFont m_made;
    CFont* m_pOld = nullptr;
    BOOL m_bSelected = FALSE;
};

LONG TextWidth(CDC* pDC, const char* p, int n) { return n > 0 ? pDC->GetTextExtent(p, n).cx : 0; }

}  // namespace

void Element_A::SetVisitedCheck(VisitedCheck pfn) { g_pfnVisited = pfn; }

COLORREF Element_A::GetTextColor() const
{
    if (m_bHasHref && g_pfnVisited && g_pfnVisited(m_strResolved.IsEmpty() ? m_strHref : m_strResolved))
        return m_crVisited;
    return m_crLink;
}

int Element_TEXT::FindWordEnd(int nPos) const
{
    const CString& str = m_strBreakText.IsEmpty() ? m_strText : m_strBreakText;
    const char* p = str;
    const int n = str.GetLength();
    int i = std::max(nPos, 0);
    while (i < n && IsBlank(p[i]))
        ++i;
    while (i < n && !IsBlank(p[i])) {
        if (p[i++] == '-')
            break;
    }
    return std::min(i, n);
}

int Element_TEXT::GetMinWidth(CDC* pDC)
{
    CRunFont font(pDC, *this, TRUE);
    return int(TextWidth(pDC, m_strText, m_strText.GetLength()));
}

void Element_TEXT::Layout(CDC* pDC, CFlowContext& flow)
{
    const BOOL bRetry = (flow.m_dwFlags & FLOW_RETRY) != 0;
    const BOOL bBreakEarlier = bRetry && flow.m_nBreakIndex == flow.m_nCurrentIndex;
    if (flow.m_nContinuation < 0) {
        m_nOriginY = flow.m_nOrigin;
        FreeLineBoxes();
    } else if (bRetry && m_pLineBoxes && m_pLineBoxes->m_nTop + m_nOriginY == flow.m_nOrigin + flow.m_nLineTop) {
        // The line is laid out again: its box goes.
        DropNewestLineBox();
    }
    m_crText = flow.m_crText;

    const char* pText = m_strText;
    const int nLength = m_strText.GetLength();
    if (nLength == 1 && (pText[0] == '\t' || pText[0] == '\n' || pText[0] == '\r')) {
        flow.m_nContinuation = CONT_FINISHED;
        return;
    }

    CRunFont font(pDC, *this, TRUE);
    TEXTMETRIC tm{};
    pDC->GetTextMetrics(&tm);
    m_nDescent = tm.tmDescent;

    int nStart = flow.m_nContinuation >= 0 ? std::min(flow.m_nContinuation, nLength) : 0;
    if ((flow.m_dwFlags & FLOW_ENDEDBLANK) && !(m_dwStyle & (SW_KEEPBLANKS | SW_PRE)))
        while (nStart < nLength && IsBlank(pText[nStart]))
            ++nStart;

    const BOOL bUnlimited = (m_dwStyle & SW_PRE) && !(m_dwStyle & SW_KEEPBLANKS);
    const LONG nAvail = flow.m_right.GetX() - flow.m_nPenX;

    // Word by word; each word is measured once, so a long unbroken run costs
    // no more than its length.
    int nFitEnd = nStart, nPrevEnd = nStart;
    LONG nFitWidth = 0, nPrevWidth = 0;
    LONG nLastHeight = tm.tmHeight;
    int nWords = 0;
    for (int nPos = nStart; nPos < nLength;) {
        const int nEnd = FindWordEnd(nPos);
        if (nEnd <= nPos)
            break;
        const CSize size = pDC->GetTextExtent(pText + nPos, nEnd - nPos);
        nLastHeight = size.cy;
        const LONG nWidth = nFitWidth + size.cx;
        if (!bUnlimited && nWidth > nAvail) {
            if (nWords == 0 && flow.m_nPenX <= flow.m_left.GetX()) {
                nFitEnd = nEnd;
                nFitWidth = nWidth;
                nWords = 1;
            }
            break;
        }
        nPrevEnd = nFitEnd;
        nPrevWidth = nFitWidth;
        nFitEnd = nEnd;
        nFitWidth = nWidth;
        ++nWords;
        nPos = nEnd;
    }
    if (nWords > 0 && nFitEnd < nLength) {
        int i = nFitEnd;
        while (i < nLength && IsBlank(pText[i]))
            ++i;
        if (i == nLength) {
            nFitWidth += TextWidth(pDC, pText + nFitEnd, nLength - nFitEnd);
            nFitEnd = nLength;
        }
    }
    if (bBreakEarlier && nWords > 1) {
        nFitEnd = nPrevEnd;
        nFitWidth = nPrevWidth;
    }

    if (nWords == 0) {
        if (nStart < nLength) {
            flow.m_nContinuation = CONT_RESTART;
            flow.m_nLineBottom = std::max(nLastHeight, flow.m_nLineAscent);
            flow.NewLine(2);
        } else {
            flow.m_nContinuation = CONT_FINISHED;
        }
    } else {
        const CSize size = pDC->GetTextExtent(pText + nStart, nFitEnd - nStart);
        const LONG nHeight = size.cy;
        // Measured whole, so the box matches what is drawn.
        nFitWidth = size.cx;
        const LONG nTop = flow.m_nLineTop;
        const LONG nBottom = std::max(nTop + nHeight, flow.m_nLineAscent);
        // Boxes are kept relative to the run's own origin.
        const LONG nShift = flow.m_nOrigin - m_nOriginY;
        auto* pBox = new CLineBox;
        pBox->m_nLeft = flow.m_nPenX;
        pBox->m_nRight = flow.m_nPenX + nFitWidth;
        pBox->m_nTop = nTop + nShift;
        pBox->m_nBottom = nBottom + nShift;
        pBox->m_nTextStart = nStart;
        pBox->m_nTextLength = nFitEnd - nStart;
        AddLineBox(pBox);
        flow.m_nItemX = pBox->m_nLeft;
        flow.m_nPenX = pBox->m_nRight;
        flow.m_nLineTop = nTop;
        flow.m_nLineBottom = nBottom;
        flow.m_nElemAscent = nHeight - m_nDescent;
        flow.m_nElemDescent = m_nDescent;
        int nNext = nFitEnd;
        while (nNext < nLength && IsBlank(pText[nNext]))
            ++nNext;
        if (nNext < nLength) {
            flow.m_nContinuation = nNext;
            flow.NewLine(2);
        } else {
            flow.m_nContinuation = CONT_FINISHED;
            if (bRetry)
                flow.NewLine(2);
        }
    }
    if (nLength > 0 && IsBlank(pText[nLength - 1]))
        flow.m_dwFlags |= FLOW_ENDEDBLANK;
    else
        flow.m_dwFlags &= ~DWORD(FLOW_ENDEDBLANK);
}

void Element_TEXT::DrawLineBox(CDC* pDC, int nScrollX, int nScrollY, const CRect& rcClip, CLineBox* pBox)
{
    CRect rc(pBox->m_nLeft, pBox->m_nTop, pBox->m_nRight, pBox->m_nBottom);
    if (!IntersectsView(nScrollX, nScrollY, rcClip, rc))
        return;
    const char* pText = m_strText;
    const int nLength = m_strText.GetLength();
    const int nStart = std::clamp(pBox->m_nTextStart, 0, nLength);
    const int nCount = std::clamp(pBox->m_nTextLength, 0, nLength - nStart);
    // The box's bottom is the bottom of the text cell.
    TEXTMETRIC tm{};
    pDC->GetTextMetrics(&tm);
    const LONG y = rc.bottom - tm.tmHeight;
    pDC->ExtTextOut(rc.left, y, 0, nullptr, pText + nStart, UINT(nCount), nullptr);
    const int nSelStart = std::clamp(pBox->m_nSelStart, nStart, nStart + nCount);
    const int nSelCount = std::clamp(pBox->m_nSelLength, 0, nStart + nCount - nSelStart);
    if (nSelCount > 0) {
        const LONG x = rc.left + TextWidth(pDC, pText + nStart, nSelStart - nStart);
        const COLORREF crOldText = pDC->SetTextColor(0xFFFFFF);
        const COLORREF crOldBk = pDC->SetBkColor(0xFF0000);
        const int nOldMode = pDC->SetBkMode(OPAQUE);
        pDC->ExtTextOut(x, y, 0, nullptr, pText + nSelStart, UINT(nSelCount), nullptr);
        pDC->SetBkMode(nOldMode);
        pDC->SetBkColor(crOldBk);
        pDC->SetTextColor(crOldText);
    }
}

void Element_TEXT::Draw(CDC* pDC, int nScrollX, int nScrollY, const CRect& rcClip)
{
    if (m_strText.IsEmpty())
        return;
    COLORREF cr = m_crText;
    if (m_dwStyle & SW_LINK) {
        for (const Element* p = m_pPrev; p; p = p->m_pPrev)
            if (p->GetType() == TAG_A) {
                cr = static_cast<const Element_A*>(p)->GetTextColor();
                break;
            }
    }
    // Without a style of its own the run draws in the view's running font.
    CRunFont font(pDC, *this, FALSE);
    const COLORREF crOldText = pDC->SetTextColor(cr);
    const COLORREF crOldBk = pDC->GetBkColor();
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    for (CLineBox* p = m_pLineBoxes; p; p = p->m_pNext)
        DrawLineBox(pDC, nScrollX, nScrollY, rcClip, p);
    pDC->SetBkMode(nOldMode);
    pDC->SetBkColor(crOldBk);
    pDC->SetTextColor(crOldText);
}

void Element_TEXT::InvertLinkRects(CDC* pDC, int nScrollX, int nScrollY, const CRect& rcClip)
{
    for (CLineBox* p = m_pLineBoxes; p; p = p->m_pNext) {
        CRect rc(p->m_nLeft, p->m_nTop, p->m_nRight, p->m_nBottom);
        if (IntersectsView(nScrollX, nScrollY, rcClip, rc))
            pDC->InvertRect(&rc);
    }
}

void Element_TEXT::SelectText(CDC* pDC, CPoint pt1, CPoint pt2, CString& strText, int nScrollX, int nScrollY,
                              ISelectionView* pView)
{
    // The earlier point in reading order first.
    if (pt2.y < pt1.y || (pt2.y == pt1.y && pt2.x < pt1.x))
        std::swap(pt1, pt2);
    strText.Empty();
    std::string out;
    CRunFont font(pDC, *this, TRUE);
    const char* pText = m_strText;
    const int nLength = m_strText.GetLength();
    for (CLineBox* p = m_pLineBoxes; p; p = p->m_pNext) {
        const CRect rc(p->m_nLeft - nScrollX, p->m_nTop + m_nOriginY - nScrollY, p->m_nRight - nScrollX,
                       p->m_nBottom + m_nOriginY - nScrollY);
        const int nStart = std::clamp(p->m_nTextStart, 0, nLength);
        const int nCount = std::clamp(p->m_nTextLength, 0, nLength - nStart);
        const int nOldStart = p->m_nSelStart, nOldLength = p->m_nSelLength;
        auto inBox = [&](CPoint pt) { return pt.y >= rc.top && pt.y < rc.bottom; };
        const BOOL bIn1 = inBox(pt1), bIn2 = inBox(pt2);
        const BOOL bBetween = rc.top > pt1.y && rc.bottom <= pt2.y;
        const BOOL bBothInside = bIn1 && bIn2 && rc.left >= pt1.x && rc.right <= pt2.x;
        if (bBetween || bBothInside) {
            out.insert(0, std::string(" ") + std::string(pText + nStart, size_t(nCount)));
            p->m_nSelStart = nStart;
            p->m_nSelLength = nCount;
        } else if (bIn1 || bIn2) {
            const LONG xFrom = bIn1 ? pt1.x : rc.left;
            const LONG xTo = bIn2 ? pt2.x : rc.right;
            // The character under the start x is included.
            int nFirst = 0;
            while (nFirst < nCount && rc.left + TextWidth(pDC, pText + nStart, nFirst + 1) <= xFrom)
                ++nFirst;
            const LONG xFirst = rc.left + TextWidth(pDC, pText + nStart, nFirst);
            int nSel = 0;
            // A character ending exactly at the end x is in: a selection
            // to the box's right edge takes its last character.
            while (nFirst + nSel < nCount && TextWidth(pDC, pText + nStart + nFirst, nSel + 1) <= xTo - xFirst)
                ++nSel;
            if (nSel == 0) {
                p->m_nSelStart = p->m_nSelLength = 0;
            } else {
                // A box the selection enters from an earlier line is a new
                // line of the copied text, as a wholly selected one is.
                out.insert(0, (bIn1 ? std::string() : std::string(" ")) +
                                  std::string(pText + nStart + nFirst, size_t(nSel)));
                p->m_nSelStart = nStart + nFirst;
                p->m_nSelLength = nSel;
            }
        } else {
            p->m_nSelStart = p->m_nSelLength = 0;
        }
        if (pView && (p->m_nSelStart != nOldStart || p->m_nSelLength != nOldLength)) {
            const CRect rcDoc(p->m_nLeft, p->m_nTop + m_nOriginY, p->m_nRight, p->m_nBottom + m_nOriginY);
            pView->EraseElementRect(pDC, rcDoc);
            DrawLineBox(pDC, nScrollX, nScrollY, CRect(-0x3FFFFFFF, -0x3FFFFFFF, 0x3FFFFFFF, 0x3FFFFFFF), p);
        }
    }
    strText = CString(out.data(), int(out.size()));
}
