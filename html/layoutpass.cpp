#include "html/layoutpass.h"

#include <algorithm>

#include "html/elements.h"
#include "platform/draw/dc.h"
#include "platform/ui/messages.h"

namespace {

bool IsBlankByte(char c) { return c == ' '; }

// The text of a run's newest line box, or all of it without boxes.
void NewestBoxText(const Element_TEXT& run, int& nStart, int& nEnd)
{
    const int nLength = run.GetText().GetLength();
    nStart = 0;
    nEnd = nLength;
    if (const CLineBox* p = run.m_pLineBoxes) {
        nStart = std::clamp(p->m_nTextStart, 0, nLength);
        nEnd = std::clamp(p->m_nTextStart + p->m_nTextLength, nStart, nLength);
    }
}

Element_A* FindEnclosingLink(const Element* p)
{
    for (const Element* q = p->m_pPrev; q; q = q->m_pPrev)
        if (q->GetType() == TAG_A)
            return const_cast<Element_A*>(static_cast<const Element_A*>(q));
    return nullptr;
}

// A text run, an element that floats: what the line treats differently.
bool IsFloating(const Element* p) { return (p->GetFlags() & (EF_FLOATLEFT | EF_FLOATRIGHT)) != 0; }

// An element laid out this often at one place cannot make progress; the
// pass moves on rather than hang.
constexpr int kMaxRepeats = 1 << 22;

// No page is this tall: a pass whose lines reach it is one of elements that
// each took their most repeats, and the rest of the page is left unlaid
// rather than have its lines' places wrap.
constexpr long long kTallestPage = 1LL << 30;

}  // namespace

void CPageLayout::Reset(CDC* pDC, LONG nWidth, COLORREF crText, COLORREF crLink, COLORREF crActive, COLORREF crVisited)
{
    m_flow = CFlowContext();
    CFlowContext& f = m_flow;
    f.m_left.Reset(kPageMargin);
    f.m_right.Reset(std::max<LONG>(nWidth - kPageMargin, kPageMargin));
    f.m_nItemX = f.m_nPenX = kPageMargin;
    f.m_nLineTop = f.m_nLineBottom = 0;
    f.m_nOrigin = kPageMargin;
    f.m_dwFlags = FLOW_BREAKOK;
    f.m_nContinuation = CONT_FINISHED;
    f.m_nBreakIndex = -1;
    f.m_crText = crText;
    f.m_crLink = crLink;
    f.m_crActiveLink = crActive;
    f.m_crVisitedLink = crVisited;
    m_lineStart = m_flow;
    m_nWidestRight = 0;
    m_nLaidOut = 0;
    m_nLayoutCalls = 0;
    m_nPageHeight = 0;
    m_nPage = 1;
    m_nDrawable = 0;
    m_stretches.clear();
    m_bPaused = FALSE;
    Element::ResetLayoutState(pDC);
    const CLayoutCounters& c = LayoutCounters();
    m_nDepths[0] = c.nBlockquoteDepth;
    m_nDepths[1] = c.nAddressDepth;
    m_nDepths[2] = c.nDefListDepth;
    m_nDepths[3] = c.nDefIndentDepth;
}

BOOL CPageLayout::Run(CDC* pDC, const CElementList& elements, int nFirst, int nEnd, const CRect& rcClip, BOOL bDraw,
                      int nScrollX, int nScrollY, ILayoutSite* pSite, CLayoutBudget* pBudget)
{
    CFlowContext& f = m_flow;
    nEnd = std::min(nEnd, elements.GetCount());
    pDC->SetBkColor(0xC0C0C0);
    pDC->SetBkMode(TRANSPARENT);
    // The nesting counts are this page's, whatever another page's pass did
    // in between.
    CLayoutCounters& counters = LayoutCounters();
    counters.nBlockquoteDepth = m_nDepths[0];
    counters.nAddressDepth = m_nDepths[1];
    counters.nDefListDepth = m_nDepths[2];
    counters.nDefIndentDepth = m_nDepths[3];
    counters.bPaging = m_nPageHeight > 0;
    counters.nPageHeight = m_nPageHeight;
    f.m_nCurrentIndex = std::max(nFirst, 0);
    // A call that goes on after a stop is the same pass as the call stopped.
    int& nLastIndex = m_nLastIndex;
    int& nRepeats = m_nRepeats;
    LONG& nRetriedOrigin = m_nRetriedOrigin;
    int& nRetriedStart = m_nRetriedStart;
    if (!m_bPaused) {
        nLastIndex = -1;
        nRepeats = 0;
        nRetriedOrigin = -0x7FFFFFFF;
        nRetriedStart = -1;
    }
    m_bPaused = FALSE;
    const long long nCallsBefore = m_nLayoutCalls;
    const long long nStopCalls = pBudget ? m_nLayoutCalls + std::max(pBudget->nMinLayouts, 1LL) : 0;
    while (f.m_nCurrentIndex < nEnd) {
        // The clock is read now and then, once the least work is done.
        if (pBudget && m_nLayoutCalls >= nStopCalls && (m_nLayoutCalls & 31) == 0 &&
            LONG(GetTickCount() - pBudget->dwUntil) >= 0) {
            m_bPaused = TRUE;
            break;
        }
        const int i = f.m_nCurrentIndex;
        Element* e = elements.GetAt(i);
        if (i == nLastIndex) {
            if (++nRepeats > kMaxRepeats) {
                f.m_nContinuation = CONT_FINISHED;
                f.m_bRepeat = FALSE;
                f.m_nCurrentIndex = i + 1;
                continue;
            }
        } else {
            nLastIndex = i;
            nRepeats = 0;
        }

        if (f.m_nOrigin + (long long)f.m_nLineTop > kTallestPage) {
            f.m_nCurrentIndex = nEnd;
            break;
        }
        // A new line starts at the flow's origin.
        f.m_nOrigin += f.m_nLineTop;
        f.m_nLineBottom -= f.m_nLineTop;
        f.m_nLineTop = 0;
        f.m_bRepeat = FALSE;
        f.m_nElemAscent = f.m_nElemDescent = 0;
        const LONG nAvail = f.m_right.GetX() - f.m_left.GetX();
        if (i == f.m_nLineStartIndex)
            m_lineStart = f;
        const LONG nPenBefore = f.m_nPenX;

        e->Layout(pDC, f);
        ++m_nLayoutCalls;
        if (f.m_nCurrentIndex != i)
            continue;

        // Where the line may break, and whether it must be laid out again.
        if (!(f.m_dwFlags & FLOW_RETRY)) {
            BOOL bBreakOk;
            if (e->GetType() == TAG_TEXT) {
                const auto* pRun = static_cast<const Element_TEXT*>(e);
                int nStart, nStop;
                NewestBoxText(*pRun, nStart, nStop);
                const char* pText = pRun->GetText();
                const BOOL bEndsBlank = nStop > nStart && IsBlankByte(pText[nStop - 1]);
                bBreakOk = bEndsBlank;
                if (f.m_nContinuation != CONT_RESTART &&
                    (bEndsBlank || (nStop > nStart && IsBlankByte(pText[nStart])) || pRun->FindWordEnd(nStart) < nStop))
                    f.m_nBreakIndex = i;
            } else {
                bBreakOk = f.m_nLineTop != 0 || f.m_nPenX != nPenBefore;
                if (bBreakOk)
                    f.m_dwFlags |= FLOW_BREAKOK;
                if (f.m_dwFlags & FLOW_BREAKOK)
                    bBreakOk = TRUE;
            }
            if (f.m_nContinuation == CONT_RESTART && !(f.m_dwFlags & FLOW_BREAKOK)) {
                // Once per line: the line starts over and ends at the break.
                if (f.m_nBreakIndex >= 0 &&
                    !(nRetriedStart == m_lineStart.m_nLineStartIndex && nRetriedOrigin == m_lineStart.m_nOrigin)) {
                    const int nBreak = f.m_nBreakIndex;
                    nRetriedStart = m_lineStart.m_nLineStartIndex;
                    nRetriedOrigin = m_lineStart.m_nOrigin;
                    f = m_lineStart;
                    f.m_nBreakIndex = nBreak;
                    f.m_dwFlags |= FLOW_RETRY;
                    f.m_nCurrentIndex = f.m_nLineStartIndex;
                    continue;
                }
            } else if (bBreakOk && !(f.m_dwFlags & FLOW_BREAKOK) && f.m_nContinuation != CONT_RESTART) {
                f.m_dwFlags |= FLOW_BREAKOK;
            } else if (!bBreakOk && (f.m_dwFlags & FLOW_BREAKOK) && f.m_nContinuation == CONT_FINISHED) {
                f.m_dwFlags &= ~DWORD(FLOW_BREAKOK);
            }
        }

        if (e->IsBox()) {
            if (f.m_nContinuation != CONT_RESTART) {
                if (f.m_nElemAscent == 0 && f.m_nElemDescent == 0)
                    f.m_nElemAscent = e->GetLineRect(1).Height();
                f.m_nLineAscent = std::max(f.m_nLineAscent, f.m_nElemAscent);
                f.m_nLineDescent = std::max(f.m_nLineDescent, f.m_nElemDescent);
            }
            f.m_dwLineStyle |= e->m_dwStyle;
        }

        if (f.m_nLineTop != 0 || ((f.m_dwFlags & FLOW_RETRY) && i == f.m_nBreakIndex)) {
            m_nAvail = nAvail;
            EndLine(pDC, elements, i, rcClip, bDraw, nScrollX, nScrollY, pSite);
        }

        if (pSite && m_nPageHeight == 0 && e->HasName() && !(f.m_dwLineStyle & SW_HIDDEN) &&
            !(e->m_dwStyle & SW_HIDDEN))
            pSite->AddAnchor(e->GetName(), f.m_nOrigin);

        if (!f.m_bRepeat)
            f.m_nCurrentIndex = i + 1;
    }
    m_nDepths[0] = counters.nBlockquoteDepth;
    m_nDepths[1] = counters.nAddressDepth;
    m_nDepths[2] = counters.nDefListDepth;
    m_nDepths[3] = counters.nDefIndentDepth;
    if (pBudget)
        pBudget->nMinLayouts -= m_nLayoutCalls - nCallsBefore;
    if (m_bPaused)
        return FALSE;
    m_nDrawable = m_nLaidOut;
    if (m_stretches.size() > size_t(m_nDrawable / kDrawStretch))
        m_stretches.resize(size_t(m_nDrawable / kDrawStretch));
    return TRUE;
}

void CPageLayout::EndLine(CDC* pDC, const CElementList& elements, int i, const CRect& rcClip, BOOL bDraw, int nScrollX,
                          int nScrollY, ILayoutSite* pSite)
{
    CFlowContext& f = m_flow;
    const int nLast = f.m_nContinuation == CONT_RESTART ? i - 1 : i;
    const int nStart = std::max(f.m_nLineStartIndex, 0);

    // Centred and right-aligned lines share out the free width.
    LONG nShift = 0;
    if (f.m_dwLineStyle & (SW_RIGHT | SW_CENTER)) {
        LONG nUsed = 0;
        for (int j = nStart; j <= nLast; ++j) {
            const Element* p = elements.GetAt(j);
            if (p->IsBox() && !IsFloating(p))
                nUsed += p->GetLineRect(2).Width();
        }
        nShift = std::max<LONG>(m_nAvail - nUsed, 0);
        if (f.m_dwLineStyle & SW_CENTER)
            nShift /= 2;
    }

    BOOL bMoved = FALSE;
    // Lines of a table pass that only finds heights stay where they are; the
    // table puts its rows on the pages when it places them.
    if (m_nPageHeight > 0 && !(f.m_dwFlags & FLOW_PROVISIONAL)) {
        // A table row may have moved to a later page on its own.
        m_nPage = std::max<int>(m_nPage, int(f.m_nOrigin / m_nPageHeight) + 1);
        const LONG nPageBottom = LONG(m_nPage) * m_nPageHeight;
        if (f.m_nLineAscent + f.m_nLineDescent + f.m_nOrigin - nPageBottom + 75 > 0) {
            f.m_nOrigin = nPageBottom + 75;
            ++m_nPage;
            bMoved = TRUE;
        }
    }

    for (int j = nLast; j >= nStart; --j) {
        Element* p = elements.GetAt(j);
        if (!p->IsBox())
            continue;
        auto* pBox = static_cast<BoxElement*>(p);
        if (bMoved) {
            if (p->GetType() == TAG_TEXT)
                pBox->AlignToLine(f);
            else
                pBox->m_nOriginY = f.m_nOrigin;
        }
        pBox->AlignToLine(f);
        if (f.m_dwLineStyle & SW_HIDDEN)
            continue;
        if (!IsFloating(p))
            pBox->ShiftNewestLineBox(nShift);
        if (m_nPageHeight > 0)
            continue;
        if (pBox->m_pLineBoxes)
            m_nWidestRight = std::max(m_nWidestRight, pBox->m_pLineBoxes->m_nRight);
        // A run that goes on to the next line is drawn once it is finished.
        if (j == i && f.m_nContinuation >= 0)
            continue;
        if (bDraw && ((p->GetFlags() & EF_ALWAYSDRAWN) || p->ClassifyAgainstRect(nScrollY, rcClip) == 1)) {
            CFont* pOld = p->m_pFont ? pDC->SelectObject(p->m_pFont) : nullptr;
            p->Draw(pDC, nScrollX, nScrollY, rcClip);
            if (pOld)
                pDC->SelectObject(pOld);
        }
        const BOOL bImageButton = p->GetType() == TAG_IMGINPUT;
        if (pSite && ((p->m_dwStyle & SW_LINK) || bImageButton)) {
            Element_A* pLink = bImageButton ? nullptr : FindEnclosingLink(p);
            for (const CLineBox* b = pBox->m_pLineBoxes; (pLink || bImageButton) && b; b = b->m_pNext) {
                const CRect rc(b->m_nLeft, b->m_nTop + pBox->m_nOriginY, b->m_nRight, b->m_nBottom + pBox->m_nOriginY);
                CClickAction* pAction = pBox->CreateClickAction(pLink, rc);
                if (!pAction)
                    break;
                pSite->AddClickRegion(pAction);
            }
        }
    }

    f.m_nLineAscent = f.m_nLineDescent = 0;
    f.m_dwLineStyle = 0;
    f.m_nBreakIndex = -1;
    f.m_dwFlags = (f.m_dwFlags & ~DWORD(FLOW_RETRY)) | FLOW_BREAKOK;
    if (f.m_nContinuation == CONT_FINISHED) {
        f.m_nLineStartIndex = i + 1;
    } else {
        f.m_nLineStartIndex = i;
        f.m_bRepeat = TRUE;
    }
    m_nLaidOut = f.m_nLineStartIndex;
}
