// The layout pass: places a page's elements line by line, breaks lines
// where a word allows it, aligns finished lines and reports what the window
// showing the page keeps of them (click regions, named anchors).
#pragma once
#include "html/flowcontext.h"
#include "html/htmlpage.h"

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

class CPageLayout {
public:
    // Starts a pass over a page nWidth pixels wide, in the page's colours
    // (text, link, active link, visited link).
    void Reset(CDC* pDC, LONG nWidth, COLORREF crText, COLORREF crLink, COLORREF crActive, COLORREF crVisited);
    // Lays out elements nFirst..nEnd-1 of the list, carrying on from where
    // the last call stopped. With bDraw, finished lines are drawn into the
    // DC (scrolled by nScrollX/nScrollY, clipped to rcClip).
    void Run(CDC* pDC, const CElementList& elements, int nFirst, int nEnd, const CRect& rcClip, BOOL bDraw,
             int nScrollX, int nScrollY, ILayoutSite* pSite);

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
    void EndLine(CDC* pDC, const CElementList& elements, int i, const CRect& rcClip, BOOL bDraw, int nScrollX,
                 int nScrollY, ILayoutSite* pSite);
};
