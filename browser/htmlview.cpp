/*
 * Lays out a document's element list in a scrolling window and paints, scrolls and sizes it.
 * ResetLayout drops the old layout, LayoutRange or LayoutSome fills the new one through
 * LayoutPass, and AfterLayout then settles scroll position and title. For a page laid out in
 * turns, RequestLayoutTurn posts a message and OnLayoutTurn hands control back to the document.
 * OnDraw walks the same list up to the drawable count, passing over stretches whose rows, font and
 * style were learnt before. Screen and printout share m_layout: a page height above 0 means the
 * printout has it, and the turn-wise layout then holds back. Several methods also work without a
 * window, measuring on a memory DC.
 */
#include "browser/htmlview.h"

#include <algorithm>

#include "common/url.h"
#include "html/formcontrols.h"
#include "platform/ui/afxres.h"
#include "platform/ui/ctlcolor.h"
#include "resources/commands.h"
#include "platform/ui/frame.h"
#include "platform/ui/uimsg.h"
#include "platform/ui/windowdc.h"
#include "resources/messages.h"
#include "scene/dib.h"

namespace {

// One line of the keyboard and the scroll bar's arrows.
constexpr LONG kLineHeight = 48;
// What Page Up and Page Down keep of the old page in view.
constexpr LONG kPageOverlap = 16;
// Pages taller than this need care with 16-bit scroll positions.
constexpr LONG kLargeDocumentHeight = 0x7FFF;

// A paint inside a paint does nothing.
bool g_bInDraw = false;

// The next turn of laying out the page as it arrives.

// A stretch being learnt takes in one more element: where it draws.
void LearnElement(CDrawStretch& stretch, const Element* p)
{
    // Elements that are not boxes add no rows; what they do to the running font and style is kept
    // by the caller, which applies each element's style itself.
    const auto* pBox = dynamic_cast<const BoxElement*>(p);
    if (!pBox)
        return;
    LONG nTop = pBox->GetOriginY(), nLast = nTop;
    // An always-drawn element that cannot name its rows marks the whole stretch, so OnDraw walks
    // it at any scroll position.
    if (!pBox->GetDrawnRows(nTop, nLast) && (pBox->m_dwFlags & EF_ALWAYSDRAWN))
        stretch.bEverywhere = true;
    // The range only widens, so the order in which elements are learnt does not matter for the
    // rows.
    stretch.nFirstY = std::min<LONG>(stretch.nFirstY, nTop);
    stretch.nLastY = std::max<LONG>(stretch.nLastY, nLast);
}

// The range starts inside out, so the first box learnt sets both ends. A stretch without boxes
// keeps nLastY at -0x7FFFFFFF, which lies above any view, and OnDraw passes over it while still
// taking its font and style.
CDrawStretch NewStretch()
{
    CDrawStretch stretch;
    stretch.nFirstY = 0x7FFFFFFF;
    stretch.nLastY = -0x7FFFFFFF;
    return stretch;
}

}  // namespace

IMPLEMENT_DYNCREATE(CHtmlView, CScrollView)

BEGIN_MESSAGE_MAP(CHtmlView, CScrollView)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
    ON_WM_KEYDOWN()
    ON_WM_VSCROLL()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_RBUTTONDOWN()
    ON_WM_SETCURSOR()
    ON_WM_TIMER()
    ON_MESSAGE(WM_LAYOUT_TURN, OnLayoutTurn)
    ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
    ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
    ON_COMMAND(ID_EDIT_CUT, OnEditCut)
    ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
    ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
    ON_COMMAND(ID_HTML_COPY, OnCopySelection)
    ON_COMMAND(ID_EDIT_SELECT_ALL, OnSelectAll)
    ON_COMMAND(ID_HTML_IMAGE_COPY, OnCopyImage)
    ON_COMMAND(ID_HTML_IMAGE_SAVE_AS, OnSaveImageAs)
    ON_COMMAND(ID_HTML_RATE_LINK, OnRateContext)
    ON_COMMAND(ID_HTML_RATE_IMAGE, OnRateContext)
    ON_COMMAND(ID_RATE_SITE, OnRatePage)
    ON_COMMAND(ID_HTML_LINK_TO_LIBRARY, OnIgnoredCommand)
    ON_COMMAND(ID_HTML_BROWSE_LINK, OnIgnoredCommand)
    ON_COMMAND(ID_HTML_UNUSED_1, OnIgnoredCommand)
    ON_COMMAND(ID_HTML_UNUSED_2, OnIgnoredCommand)
    ON_UPDATE_COMMAND_UI(ID_HTML_RATE_LINK, OnUpdateRating)
    ON_UPDATE_COMMAND_UI(ID_HTML_RATE_IMAGE, OnUpdateRating)
    ON_UPDATE_COMMAND_UI(ID_RATE_SITE, OnUpdateRating)
    ON_UPDATE_COMMAND_UI(ID_HTML_IMAGE_SAVE_AS, OnUpdateSaveImageAs)
END_MESSAGE_MAP()

CHtmlView::CHtmlView() : CTiledBackground(nullptr, 0) { CTiledBackground::SetOwner(this); }

// The document holds a plain pointer back to its view. It is cleared only if it still names this
// view, since another view may have taken over the page meanwhile.
CHtmlView::~CHtmlView()
{
    if (m_pDoc && m_pDoc->GetPageView() == this)
        m_pDoc->SetPageView(nullptr);
}

CHtmlDocument* CHtmlView::GetHtmlDocument() const { return dynamic_cast<CHtmlDocument*>(GetDocument()); }

// Without a window the area is empty, so a layout made then runs with a width of 0.
CRect CHtmlView::GetClientArea() const
{
    CRect rc(0, 0, 0, 0);
    if (GetSafeHwnd())
        GetClientRect(&rc);
    return rc;
}

int CHtmlView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CScrollView::OnCreate(lpcs) == -1)
        return -1;
    // The view shows its document's pages from the start: the application
    // opens the browser window without an initial update.
    m_pDoc = GetHtmlDocument();
    // Takes the page only while no other view shows it; OnInitialUpdate, by contrast, takes it
    // over unconditionally.
    if (m_pDoc && !m_pDoc->GetPageView())
        m_pDoc->SetPageView(this);
    UpdateScrollSizes();
    return 0;
}

void CHtmlView::OnDestroy()
{
    // Lets go of the document before the base class handles the destruction, so the document no
    // longer drives a window that is going away. Clearing m_pDoc also leaves the destructor
    // nothing to undo.
    if (m_pDoc && m_pDoc->GetPageView() == this)
        m_pDoc->SetPageView(nullptr);
    m_pDoc = nullptr;
    CScrollView::OnDestroy();
}

void CHtmlView::OnInitialUpdate()
{
    m_pDoc = GetHtmlDocument();
    if (m_pDoc)
        m_pDoc->SetPageView(this);
    CScrollView::OnInitialUpdate();
    UpdateScrollSizes();
}

void CHtmlView::OnUpdate(CView*, LPARAM, CObject*)
{
    // The document drives its view directly.
}

void CHtmlView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
    // An embedded view passes its activation to the parent window as WM_ACTIVATE in place of the
    // base class's handling.
    if (m_bEmbedded) {
        if (CWnd* pParent = GetParent())
            pParent->SendMessage(WM_ACTIVATE, bActivate ? WA_ACTIVE : WA_INACTIVE, 0);
        return;
    }
    CScrollView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

BOOL CHtmlView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The page's form buttons get the command first; the base class sees it only if none of them
    // took it.
    return HandleFormButtonCommand(wParam, lParam) || CScrollView::OnCommand(wParam, lParam);
}

void CHtmlView::HideControl(Element* pControl)
{
    if (auto* p = dynamic_cast<Element_INPUT*>(pControl))
        p->HideWindow();
}

// Starts the layout afresh. With bErase the background is painted, the view goes to the top and
// the selected text is forgotten; without it the scroll position stays, so the same page can be
// laid out again under the reader.
void CHtmlView::ResetLayout(BOOL bErase)
{
    UpdateScrollSizes();
    if (bErase) {
        if (GetSafeHwnd()) {
            CClientDC dc(this);
            PaintBackground(&dc, GetClientArea());
        }
        SetScrollPosition(0, 0);
        m_strSelected.Empty();
    }
    // Click regions and anchors hold positions of the layout being dropped, so they go with it,
    // and so does the hover and press state. m_nFragmentY at -1 and m_nAnchorsSeen at 0 make
    // IsViewLaidOut search the new anchors from the start.
    m_clickRegions.clear();
    m_nHovered = -1;
    m_pPressed = nullptr;
    m_anchors.clear();
    m_nAnchorsSeen = 0;
    m_nFragmentY = -1;

    m_pDoc = GetHtmlDocument();
    const CRect rc = GetClientArea();
    CClientDC* pDC = nullptr;
    CDC memDC;
    std::unique_ptr<CClientDC> clientDC;
    if (GetSafeHwnd()) {
        clientDC = std::make_unique<CClientDC>(this);
        pDC = clientDC.get();
    } else {
        memDC.CreateCompatibleDC(nullptr);
    }
    // The layout needs a DC to measure with: the window's own, or a memory DC when there is no
    // window.
    CDC* pMeasure = pDC ? static_cast<CDC*>(pDC) : &memDC;
    if (m_pDoc)
        m_layout.Reset(pMeasure, rc.Width(), m_pDoc->GetTextColor(), m_pDoc->GetLinkColor(),
                       m_pDoc->GetActiveLinkColor(), m_pDoc->GetVisitedLinkColor());
    else
        m_layout.Reset(pMeasure, rc.Width(), 0x000000, GetDefaultLinkColor(), 0xFF0000, GetDefaultVisitedLinkColor());
    // Remembers the element at the scroll position, by index and not by row, because rows change
    // with the new layout. IsViewLaidOut waits for this element and AfterLayout scrolls back to
    // it.
    m_nTopElement = FindTopElement(CScrollView::GetScrollPosition().y);
    m_nScrollY = 0;
}

// Lays out the range in one go, without a budget. Without a window bDraw and pElement are ignored,
// since there is nothing to draw on.
void CHtmlView::LayoutRange(int nFirst, int nEnd, BOOL bDraw, Element* pElement)
{
    const CRect rc = GetClientArea();
    if (GetSafeHwnd()) {
        CClientDC dc(this);
        LayoutPass(&dc, nFirst, nEnd, rc, bDraw, pElement);
    } else {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        LayoutPass(&dc, nFirst, nEnd, rc, FALSE, nullptr);
    }
    UpdateScrollSizes();
}

// Lays out from nFirst until nEnd or until the budget ends the pass, and returns the index to go
// on from. A result equal to nFirst means no progress, as while a printout has the layout; nEnd
// means the range is done.
int CHtmlView::LayoutSome(int nFirst, int nEnd, CLayoutBudget& budget)
{
    // While a printout has the layout the screen's waits.
    if (m_layout.m_nPageHeight > 0)
        return nFirst;
    // Without a window there is no user to serve in between.
    if (!GetSafeHwnd()) {
        LayoutRange(nFirst, nEnd, TRUE, nullptr);
        return nEnd;
    }
    // Drawn into no surface (form controls take their places): the window
    // paints what became drawable with its next paint, and only when some
    // of it can be near the view.
    const int nDrawableBefore = m_layout.GetDrawableCount();
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    LayoutPass(&dc, nFirst, nEnd, GetClientArea(), TRUE, nullptr, &budget);
    UpdateScrollSizes();
    LearnDrawStretches();
    const int nDrawable = m_layout.GetDrawableCount();
    if (nDrawable != nDrawableBefore) {
        const CRect rc = GetClientArea();
        const LONG nBottom = CScrollView::GetScrollPosition().y + rc.Height();
        const CElementList& list = m_pDoc->GetElementList();
        // A drawable count that has fallen means elements already painted may have gone, so the
        // window is repainted without looking at positions.
        bool bInView = nDrawable < nDrawableBefore;
        for (int i = nDrawableBefore; !bInView && i < nDrawable && i < list.GetCount(); ++i) {
            const Element* p = list.GetAt(i);
            LONG nTop = p->GetOriginY(), nLast = nTop;
            if (!p->IsBox())
                continue;
            // An always-drawn element without known rows counts as starting at row 0, which passes
            // the test below unless the view is above the page.
            if (!static_cast<const BoxElement*>(p)->GetDrawnRows(nTop, nLast) && (p->GetFlags() & EF_ALWAYSDRAWN))
                nTop = 0;
            // Only the lower edge is tested: at scroll position 1000 in a window 600 high, an
            // element starting beyond 1600 plus kViewReach causes no repaint.
            bInView = nTop <= nBottom + Element::kViewReach;
        }
        if (bInView)
            Invalidate(FALSE);
    }
    return m_layout.GetPosition() < nEnd ? m_layout.GetPosition() : nEnd;
}

// Learns, ahead of painting, the stretches that have become wholly drawable, so that OnDraw can
// pass over them without having walked them once.
void CHtmlView::LearnDrawStretches()
{
    if (!m_pDoc)
        return;
    const CElementList& list = m_pDoc->GetElementList();
    const int nCount = std::min(m_layout.GetDrawableCount(), list.GetCount());
    // The stretches known are the first ones: the first unknown is found by halves.
    int nKnown = 0;
    // nKnown counts stretches known, nUnknown is a count too high. With 5 whole stretches of which
    // 2 are known, nUnknown starts at 6 and k runs 3, 1, 2, ending with nKnown at 2. This holds
    // only while stretches are kept without gaps.
    for (int nUnknown = nCount / kDrawStretch + 1; nKnown + 1 < nUnknown;) {
        const int k = (nKnown + nUnknown) / 2;
        (m_layout.FindDrawStretch(k - 1) ? nKnown : nUnknown) = k;
    }
    const CHtmlFontTable& fonts = m_pDoc->GetFontTable();
    // Stops at the last whole stretch: a partly drawable one would be kept without the rows of its
    // later elements. The stretches must be learnt in order, as each starts from the font and
    // style the one before left behind.
    for (int k = nKnown; (k + 1) * kDrawStretch <= nCount; ++k) {
        const CDrawStretch* pBefore = k > 0 ? m_layout.FindDrawStretch(k - 1) : nullptr;
        CFont* pRunning = pBefore ? pBefore->pFontAfter : fonts.Get(FONT_BASE);
        DWORD dwStyle = pBefore ? pBefore->dwStyleAfter : 0;
        CDrawStretch stretch = NewStretch();
        for (int i = k * kDrawStretch; i < (k + 1) * kDrawStretch; ++i) {
            Element* p = list.GetAt(i);
            p->ApplyStyle(pRunning, dwStyle, fonts);
            LearnElement(stretch, p);
        }
        stretch.pFontAfter = pRunning;
        stretch.dwStyleAfter = dwStyle;
        m_layout.KeepDrawStretch(k, stretch);
    }
}

void CHtmlView::RequestLayoutTurn()
{
    // One turn waits at a time, behind what is queued already.
    if (!m_bTurnPosted && GetSafeHwnd() && PostMessage(WM_LAYOUT_TURN))
        m_bTurnPosted = TRUE;
}

// Turns need a window to receive the posted message, and a layout that no printout is using.
BOOL CHtmlView::CanLayOutInTurns() const { return GetSafeHwnd() && m_layout.m_nPageHeight == 0; }

// While a page is laid out again its height starts small, and a shrinking scroll range would lose
// the reader's position. If the page was 5000 high and 300 rows are done so far, UpdateScrollSizes
// still reports 5000. Repeated calls with TRUE keep the largest height; FALSE drops it and
// recomputes the range.
void CHtmlView::KeepScrollExtent(BOOL bKeep)
{
    m_nKeptHeight = bKeep ? std::max<LONG>(m_nKeptHeight, GetTotalSize().cy) : 0;
    if (!bKeep)
        UpdateScrollSizes();
}

// Tells whether the rows the window is going to show are laid out, so that they can be shown
// before the rest of the page is done. Without a document, or during a printout, there is nothing
// to wait for.
BOOL CHtmlView::IsViewLaidOut()
{
    CHtmlDocument* pDoc = GetHtmlDocument();
    if (!pDoc || m_layout.m_nPageHeight > 0)
        return TRUE;
    LONG nTop = CScrollView::GetScrollPosition().y;
    const CElementList& list = pDoc->GetElementList();
    if (const CSharedString& fragment = CurrentURL().m_fragment; fragment.GetLength() != 0) {
        // The window goes to the fragment's anchor once it is laid out.
        const CString strName(fragment.GetText(), fragment.GetLength());
        // Goes on from the anchors seen by the last call, so repeated calls during one layout look
        // at each anchor once. A negative row is raised to 0 because -1 stands for not found.
        for (; m_nFragmentY < 0 && m_nAnchorsSeen < m_anchors.size(); ++m_nAnchorsSeen)
            if (m_anchors[m_nAnchorsSeen].m_strName.CompareNoCase(strName) == 0)
                m_nFragmentY = std::max<LONG>(m_anchors[m_nAnchorsSeen].m_nY, 0);
        if (m_nFragmentY < 0)
            return FALSE;
        nTop = m_nFragmentY;
    } else if (m_nTopElement >= 0 && m_nTopElement < list.GetCount()) {
        // The reader's place: the element that was at the top.
        if (m_layout.m_nLaidOut <= m_nTopElement)
            return FALSE;
        nTop = list.GetAt(m_nTopElement)->GetLineBoxRect(1).top;
    }
    // With the view's top at 2000 and a window 600 high, 2600 rows are needed. A finished page
    // that ends sooner still gives FALSE, so this does not tell whether the layout is complete.
    return m_layout.GetTotalHeight() >= nTop + GetClientArea().Height();
}

LRESULT CHtmlView::OnLayoutTurn(WPARAM, LPARAM)
{
    // Cleared before the document goes on, so that a further turn requested from within
    // ContinueLayout is posted and not taken for one still waiting.
    m_bTurnPosted = FALSE;
    if (CHtmlDocument* pDoc = GetHtmlDocument(); pDoc && pDoc->GetPageView() == this)
        pDoc->ContinueLayout();
    return 0;
}

// The one way into m_layout.Run for LayoutRange and LayoutSome; a null pBudget sets no limit. It
// fetches the document and scroll position anew, as either may have changed since the last pass.
void CHtmlView::LayoutPass(CDC* pDC, int nFirst, int nEnd, const CRect& rcClip, BOOL bDraw, Element* pElement,
                           CLayoutBudget* pBudget)
{
    m_pDoc = GetHtmlDocument();
    if (!m_pDoc)
        return;
    // Drawn where the window shows the page now.
    const CPoint pos = CScrollView::GetScrollPosition();
    m_nScrollX = pos.x;
    m_nScrollY = pos.y;
    CFont* pOld = pDC->SelectObject(m_pDoc->GetFontTable().Get(FONT_BASE));
    m_layout.Run(pDC, m_pDoc->GetElementList(), nFirst, nEnd, rcClip, bDraw, m_nScrollX, m_nScrollY, this, pBudget);
    if (pOld)
        pDC->SelectObject(pOld);
    // Repaints the given element at once, by invalidating its rectangle and updating the window,
    // but only when it lies in view and the DC is not a printer's.
    if (pElement && !pDC->IsPrinting() && GetSafeHwnd() && pElement->ClassifyAgainstRect(m_nScrollY, rcClip) != 0) {
        CRect rc = pElement->GetLineRect(0);
        if (pElement->IntersectsView(m_nScrollX, m_nScrollY, rcClip, rc)) {
            InvalidateRect(&rc, TRUE);
            UpdateWindow();
        }
    }
}

void CHtmlView::AddClickRegion(CClickAction* pAction) { m_clickRegions.emplace_back(pAction); }

void CHtmlView::AddAnchor(const CString& strName, LONG y) { m_anchors.push_back({strName, y}); }

// The total is at least one row more than the window, so a vertical range is there even for a
// short page: 200 rows in a window 600 high give 601. Without that the scroll bar could come and
// go, changing the client width and with it the layout. The width stays 0 unless something reaches
// past the right edge.
void CHtmlView::UpdateScrollSizes()
{
    const CRect rc = GetClientArea();
    CSize total(0, std::max<LONG>({m_layout.GetTotalHeight(), rc.Height() + 1, m_nKeptHeight}));
    if (m_layout.m_nWidestRight > rc.Width())
        total.cx = m_layout.m_nWidestRight;
    SetScrollSizesEx(MM_TEXT, total, CSize(rc.Width(), rc.Height()), CSize(0, kLineHeight));
}

// Signs are dropped and zero steps filled in: a page step becomes a tenth of the total, a line
// step a tenth of the page. UpdateScrollSizes gives no horizontal line step, so a window 800 wide
// gets 80.
void CHtmlView::SetScrollSizesEx(int nMapMode, SIZE sizeTotal, SIZE sizePage, SIZE sizeLine)
{
    auto positive = [](SIZE s) { return CSize(std::abs(s.cx), std::abs(s.cy)); };
    CSize total = positive(sizeTotal), page = positive(sizePage), line = positive(sizeLine);
    if (page.cx == 0)
        page.cx = total.cx / 10;
    if (page.cy == 0)
        page.cy = total.cy / 10;
    if (line.cx == 0)
        line.cx = page.cx / 10;
    if (line.cy == 0)
        line.cy = page.cy / 10;
    m_bLargeDocument = total.cy > kLargeDocumentHeight;
    if (GetSafeHwnd()) {
        SetScrollSizes(nMapMode, total, page, line);
    } else {
        // Without a window the sizes go straight into the base class's fields, where later layout
        // code can still read them.
        m_total = total;
        m_page = page;
        m_line = line;
    }
}

void CHtmlView::AfterLayout(Element* pElement)
{
    UpdateScrollSizes();
    // A fragment in the address takes precedence over the reader's place, which is restored only
    // when an element was passed in.
    const BOOL bJumped = JumpToFragment();
    if (!bJumped && pElement && m_pDoc && m_nTopElement >= 0 && m_nTopElement < m_pDoc->GetElementList().GetCount()) {
        // Keeps the reader's place while images arrive.
        const Element* pTop = m_pDoc->GetElementList().GetAt(m_nTopElement);
        SetScrollPosition(CScrollView::GetScrollPosition().x, pTop->GetLineBoxRect(1).top);
    }
    if (m_pDoc && !m_bEmbedded) {
        CString strTitle = m_pDoc->GetPageTitle();
        if (strTitle.IsEmpty())
            strTitle = m_pDoc->GetURLText();
        // Only the browser's own frame takes the page's title, or its address if it has none; the
        // main window keeps its caption.
        if (CFrameWnd* pFrame = GetParentFrame(); pFrame && pFrame != AfxGetMainWnd())
            pFrame->SetWindowText(strTitle);
    }
    // OnSize compares with this width, so a size message that leaves the width alone does not lay
    // out the page again.
    m_nLayoutWidth = GetClientArea().Width();
}

BOOL CHtmlView::JumpToFragment()
{
    const CSharedString& fragment = CurrentURL().m_fragment;
    if (fragment.GetLength() == 0)
        return FALSE;
    const CString strName(fragment.GetText(), fragment.GetLength());
    // Searched from the back and without regard to case: of two anchors with the same name, the
    // one added last is used.
    for (auto it = m_anchors.rbegin(); it != m_anchors.rend(); ++it) {
        if (it->m_strName.CompareNoCase(strName) == 0) {
            SetScrollPosition(0, it->m_nY);
            return TRUE;
        }
    }
    return FALSE;
}

// Returns the first box whose top is at or below row y, or -1. Boxes without line boxes have not
// been given a place and are passed over before their rectangle is asked for.
int CHtmlView::FindTopElement(int y) const
{
    CHtmlDocument* pDoc = GetHtmlDocument();
    if (!pDoc)
        return -1;
    const CElementList& list = pDoc->GetElementList();
    for (int i = 0; i < list.GetCount(); ++i) {
        const Element* p = list.GetAt(i);
        if (p->IsBox() && static_cast<const BoxElement*>(p)->m_pLineBoxes && p->GetLineBoxRect(1).top >= y)
            return i;
    }
    return -1;
}

// Sets the view's own copy of the position together with the scroll view's; LayoutPass and
// OnVScroll read the copy back from there.
void CHtmlView::SetScrollPosition(int x, int y)
{
    m_nScrollX = x;
    m_nScrollY = y;
    if (GetSafeHwnd())
        ScrollToPosition(CPoint(x, y));
    else
        m_pos = CPoint(x, y);
}

void CHtmlView::SetStatusText(LPCTSTR pszText)
{
    if (m_bEmbedded)
        return;
    if (CFrameWnd* pFrame = GetParentFrame(); pFrame && pFrame != AfxGetMainWnd())
        pFrame->SetMessageText(pszText);
}

void CHtmlView::SetProgress(int64_t nExpected, int64_t nReceived)
{
    if (m_bEmbedded)
        return;
    // A frame that does not implement IPageProgress simply gets no progress.
    if (auto* pFrame = dynamic_cast<IPageProgress*>(GetParentFrame()))
        pFrame->SetProgress(nExpected, nReceived);
}

void CHtmlView::InvalidateView()
{
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

void CHtmlView::PaintBackground(CDC* pDC, const CRect& rc)
{
    CHtmlDocument* pDoc = GetHtmlDocument();
    if (CDIB* pTile = pDoc ? pDoc->GetBackgroundImage() : nullptr) {
        // The tile is handed over only when it changes, and its offset then starts from 0 again.
        if (pTile != m_pShownTile) {
            SetBitmap(pTile, FALSE);
            m_pShownTile = pTile;
            m_ptTileOffset = POINT{0, 0};
        }
        // The tiles move with the page.
        const CPoint pos = CScrollView::GetScrollPosition();
        // SetScrollOffset is given the movement since the last paint, not the position: painted at
        // row 100 and now at 150, it gets -150 + 100 = -50. m_ptTileOffset must therefore be
        // updated with each call. If the tile cannot be painted, the plain colour below is used.
        SetScrollOffset(-pos.x - m_ptTileOffset.x, -pos.y - m_ptTileOffset.y);
        m_ptTileOffset = POINT{-pos.x, -pos.y};
        if (Paint(pDC, &rc))
            return;
    }
    pDC->FillSolidRect(&rc, pDoc ? pDoc->GetBackgroundColor() : COLORREF(0xC0C0C0));
}

BOOL CHtmlView::OnEraseBkgnd(CDC* pDC)
{
    PaintBackground(pDC, GetClientArea());
    return TRUE;
}

CBrush* CHtmlView::OnCtlColor(CDC*, CWnd*, UINT nCtlColor)
{
    // The check boxes and radio buttons of a page's forms stand on light
    // grey, whatever the page's background.
    if (nCtlColor == CTLCOLOR_BTN)
        return GetStockBrush(LTGRAY_BRUSH);
    return reinterpret_cast<CBrush*>(Default());
}

// rc is in page rows: a top of 1200 at scroll position 1000 becomes 200 in the window, then 199
// with the margin of one pixel.
void CHtmlView::EraseElementRect(CDC* pDC, const CRect& rc)
{
    CRect r = rc;
    r.OffsetRect(0, -CScrollView::GetScrollPosition().y);
    r.InflateRect(1, 1);
    PaintBackground(pDC, r);
}

// Draws one element outside the walk of OnDraw, so it relies on the font and style stored in the
// element itself; without a stored font the DC's current one is used.
void CHtmlView::DrawElement(CDC* pDC, Element* pElement)
{
    if (!pElement || (pElement->m_dwStyle & SW_HIDDEN))
        return;
    const CPoint pos = CScrollView::GetScrollPosition();
    CFont* pOld = pElement->m_pFont ? pDC->SelectObject(pElement->m_pFont) : nullptr;
    pElement->Draw(pDC, pos.x, pos.y, GetClientArea());
    if (pOld)
        pDC->SelectObject(pOld);
}

void CHtmlView::RedrawElement(Element* pElement)
{
    if (!pElement || (pElement->m_dwStyle & SW_HIDDEN) || !GetSafeHwnd())
        return;
    CClientDC dc(this);
    // The same background colour and mode as in OnDraw, so an element redrawn alone looks as it
    // does in a full paint.
    dc.SetBkColor(0xC0C0C0);
    dc.SetBkMode(TRANSPARENT);
    CRect rc = pElement->GetLineRect(0);
    rc.OffsetRect(0, pElement->GetOriginY());
    // The new rows go over the page's background.
    EraseElementRect(&dc, rc);
    DrawElement(&dc, pElement);
}

void CHtmlView::OnDraw(CDC* pDC)
{
    if (g_bInDraw)
        return;
    // The flag is shared by all views, and a way out of this method that missed the reset at the
    // end would stop all later painting.
    g_bInDraw = true;
    CHtmlDocument* pDoc = GetHtmlDocument();
    if (pDoc && pDoc->GetElementList().GetCount() > 0) {
        // A printed page shows its own stretch of the paper layout.
        const BOOL bPrinting = pDC->IsPrinting() && m_layout.m_nPageHeight > 0;
        // With pages 1000 rows high, printed page 3 starts at row 2000. The clip area is then one
        // page high and practically unlimited in width.
        const CPoint pos =
            bPrinting ? CPoint(0, (m_nCurrentPage - 1) * m_layout.m_nPageHeight) : CScrollView::GetScrollPosition();
        const CRect rcClip = bPrinting ? CRect(0, 0, 0x3FFFFFFF, m_layout.m_nPageHeight) : GetClientArea();
        const CHtmlFontTable& fonts = pDoc->GetFontTable();
        pDC->SetBkColor(0xC0C0C0);
        pDC->SetBkMode(TRANSPARENT);
        CFont* pRunning = fonts.Get(FONT_BASE);
        CFont* pSelected = pRunning;
        CFont* pOld = pDC->SelectObject(pRunning);
        DWORD dwStyle = 0;
        const CElementList& list = pDoc->GetElementList();
        const int nCount = std::min(m_layout.GetDrawableCount(), list.GetCount());
        // Stretches of elements none of which is near the scroll position
        // are passed over whole, so a paint costs what it shows, not the
        // length of the page. A stretch is learnt the first time it is
        // walked.
        CDrawStretch learning;
        int nLearning = -1;
        for (int i = 0; i < nCount; ++i) {
            if (i % kDrawStretch == 0) {
                const int k = i / kDrawStretch;
                nLearning = -1;
                if (const CDrawStretch* s = m_layout.FindDrawStretch(k)) {
                    // Passed over only if the whole stretch lies above or below the reach of the
                    // view. Its stored font and style stand in for the elements not walked, and
                    // the loop's own increment lands on the next stretch's first element.
                    if (!s->bEverywhere &&
                        (s->nLastY < pos.y - Element::kViewReach || s->nFirstY > pos.y + Element::kViewReach)) {
                        pRunning = s->pFontAfter;
                        dwStyle = s->dwStyleAfter;
                        i += kDrawStretch - 1;
                        continue;
                    }
                } else if ((k + 1) * kDrawStretch <= nCount) {
                    // Only a whole stretch is learnt; the incomplete one at the end is walked with
                    // each paint until more elements become drawable.
                    nLearning = k;
                    learning = NewStretch();
                }
            }
            Element* p = list.GetAt(i);
            // Applied even to elements that are not drawn, because font and style carry over to
            // those that follow.
            p->ApplyStyle(pRunning, dwStyle, fonts);
            if (nLearning >= 0) {
                LearnElement(learning, p);
                if ((i + 1) % kDrawStretch == 0) {
                    learning.pFontAfter = pRunning;
                    learning.dwStyleAfter = dwStyle;
                    m_layout.KeepDrawStretch(nLearning, learning);
                    nLearning = -1;
                }
            }
            // Comes after the learning above, so hidden elements still count towards their
            // stretch.
            if (dwStyle & SW_HIDDEN)
                continue;
            if (!p->NeedsDraw(pos.x, pos.y, pDC))
                continue;
            if (pRunning && pRunning != pSelected) {
                pDC->SelectObject(pRunning);
                pSelected = pRunning;
            }
            p->Draw(pDC, pos.x, pos.y, rcClip);
        }
        if (pOld)
            pDC->SelectObject(pOld);
    }
    g_bInDraw = false;
}

void CHtmlView::OnSize(UINT nType, int cx, int cy)
{
    if (!IsWindowEnabled())
        return;
    ClearSelection();
    CScrollView::OnSize(nType, cx, cy);
    // A change of height alone leaves the line breaks as they are, so new scroll sizes are enough.
    if (cx == m_nLayoutWidth) {
        UpdateScrollSizes();
        return;
    }
    // Stored before the new layout starts, so a size message arriving during it with the same
    // width ends at the check above.
    m_nLayoutWidth = cx;
    if (CHtmlDocument* pDoc = GetHtmlDocument(); pDoc && pDoc->GetPageView() == this)
        pDoc->RelayoutInTurns(TRUE, nullptr);
}

// Limits the target at 0 only; the far end is not checked here.
void CHtmlView::ScrollBy(LONG dx, LONG dy)
{
    const CPoint pos = CScrollView::GetScrollPosition();
    SetScrollPosition(std::max<LONG>(pos.x + dx, 0), std::max<LONG>(pos.y + dy, 0));
}

void CHtmlView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    const CSize page = m_page;
    // In a window 600 high a page step is 584 rows. A window no higher than the overlap moves by
    // its full height, as the step would otherwise be zero or negative.
    const LONG nPageStep = page.cy > kPageOverlap ? page.cy - kPageOverlap : page.cy;
    switch (nChar) {
    case VK_ESCAPE: {
        // Closes the browser's own window as its close box does; a window
        // that embeds the view (the main window, mail and news) stays.
        CFrameWnd* pFrame = GetParentFrame();
        // The close can destroy the frame and this view before SendMessage returns, so no member
        // may be used after it.
        if (!m_bEmbedded && pFrame && pFrame != AfxGetMainWnd())
            pFrame->SendMessage(WM_CLOSE);
        break;
    }
    case VK_PRIOR: ScrollBy(-page.cx, -nPageStep); break;
    case VK_NEXT: ScrollBy(page.cx, nPageStep); break;
    case VK_END: {
        const CRect rc = GetClientArea();
        // The last row goes to the window's bottom edge: 5000 rows in a window 600 high scroll to
        // 4400.
        if (m_total.cy > rc.Height())
            SetScrollPosition(CScrollView::GetScrollPosition().x, m_total.cy - rc.Height());
        break;
    }
    case VK_HOME: SetScrollPosition(0, 0); break;
    case VK_UP: ScrollBy(-m_line.cx, -kLineHeight); break;
    case VK_DOWN: ScrollBy(m_line.cx, kLineHeight); break;
    default: CScrollView::OnKeyDown(nChar, nRepCnt, nFlags); break;
    }
}

void CHtmlView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    ClearSelection();
    CScrollView::OnVScroll(nSBCode, nPos, pScrollBar);
    // The base class has moved the view by now, so the copy is read back from it.
    m_nScrollY = CScrollView::GetScrollPosition().y;
}
