// The layout pass: places a page's elements line by line, breaks lines
// where a word allows it, aligns finished lines and reports what the window
// showing the page keeps of them (click regions, named anchors).
#pragma once
#include "html/flowcontext.h"
#include "html/htmlpage.h"

#include <vector>

class CClickAction;

// What the pass reports to the window that shows the page.
class ILayoutSite {
public:
    virtual ~ILayoutSite() = default;
    // A clickable region of a laid-out element; the site owns it.
    virtual void AddClickRegion(CClickAction* pAction) = 0;
    // An element with a NAME on a line at document y.
    virtual void AddAnchor(const CString& strName, LONG y) = 0;
};

// Page margins on every side.
constexpr LONG kPageMargin = 15;

// How much the pass may do before it stops and lets the program serve the
// user: at least nMinLayouts element layouts, then until the tick count
// reaches dwUntil. Calls that share a budget count down its layouts.
struct CLayoutBudget {
    long long nMinLayouts = 0;
    DWORD dwUntil = 0;
};

// What the drawing of a page skips: a stretch of elements none of which draws
// at scroll positions outside [nFirstY, nLastY], and the font and style the
// stretch leaves behind.
struct CDrawStretch {
    CFont* pFontAfter = nullptr;
    DWORD dwStyleAfter = 0;
    LONG nFirstY = 0;
    LONG nLastY = 0;
    bool bEverywhere = false;
};
// Elements per stretch.
constexpr int kDrawStretch = 256;

class CPageLayout {
public:
    // Starts a pass over a page nWidth pixels wide, in the page's colours
    // (text, link, active link, visited link).
    void Reset(CDC* pDC, LONG nWidth, COLORREF crText, COLORREF crLink, COLORREF crActive, COLORREF crVisited);
    // Lays out elements nFirst..nEnd-1 of the list, carrying on from where
    // the last call stopped. With bDraw, finished lines are drawn into the
    // DC (scrolled by nScrollX/nScrollY, clipped to rcClip). With a budget the
    // pass may stop before nEnd; the next call goes on from GetPosition().
    // TRUE when it reached nEnd.
    BOOL Run(CDC* pDC, const CElementList& elements, int nFirst, int nEnd, const CRect& rcClip, BOOL bDraw,
             int nScrollX, int nScrollY, ILayoutSite* pSite, CLayoutBudget* pBudget = nullptr);
    // The element the next call starts at.
    int GetPosition() const { return m_flow.m_nCurrentIndex; }
    // The elements that are drawn: those of lines finished by a call that
    // reached its end (a table half laid out is not shown).
    int GetDrawableCount() const { return m_nDrawable; }
    // The stretch k of the drawable elements, kept once it is known; null
    // when it is not known yet.
    const CDrawStretch* FindDrawStretch(int k) const
    {
        return size_t(k) < m_stretches.size() && (k + 1) * kDrawStretch <= m_nDrawable ? &m_stretches[size_t(k)]
                                                                                       : nullptr;
    }
    // Keeps stretch k (stretches are learnt in order, by the drawing).
    void KeepDrawStretch(int k, const CDrawStretch& stretch)
    {
        if (size_t(k) == m_stretches.size() && (k + 1) * kDrawStretch <= m_nDrawable)
            m_stretches.push_back(stretch);
    }

    // Below the last laid-out line.
    LONG GetTotalHeight() const { return m_flow.m_nOrigin + m_flow.m_nLineBottom; }

    CFlowContext m_flow;
    CFlowContext m_lineStart;  // the flow at the first element of the line
    LONG m_nWidestRight = 0;
    int m_nLaidOut = 0;  // elements whose lines are complete
    // Element layouts since Reset, those of tables laid out again included:
    // the work a pass did.
    long long m_nLayoutCalls = 0;
    // Printing: lines that would cross a page bottom move to the next page.
    LONG m_nPageHeight = 0;
    int m_nPage = 1;

private:
    LONG m_nAvail = 0;  // the line's width between its margins
    int m_nDrawable = 0;
    std::vector<CDrawStretch> m_stretches;
    // What a pass carries from one call to the next: the guards against an
    // element that makes no progress and a line that starts over twice, and
    // the nesting the page's blocks count (shared by every page's pass).
    int m_nLastIndex = -1;
    int m_nRepeats = 0;
    LONG m_nRetriedOrigin = -0x7FFFFFFF;
    int m_nRetriedStart = -1;
    int m_nDepths[4] = {0, 0, 0, 0};
    BOOL m_bPaused = FALSE;  // the last call stopped before its end
    void EndLine(CDC* pDC, const CElementList& elements, int i, const CRect& rcClip, BOOL bDraw, int nScrollX,
                 int nScrollY, ILayoutSite* pSite);
};
