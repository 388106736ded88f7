// The browser view's mouse: links and their hand cursor, drag selection
// with scrolling past the edges, the context menus, and copying the
// selection as rich text, plain text and picture.
#include <algorithm>
#include <cctype>
#include <string>

#include "browser/htmlview.h"
#include "browser/askdownload.h"
#include "browser/diskcache.h"
#include "common/url.h"
#include "core/popupmenu.h"
#include "core/ratedlgs.h"
#include "core/rights.h"
#include "core/timertable.h"
#include "core/velnaroapp.h"
#include "platform/base/file.h"
#include "platform/base/lasterror.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/cursor.h"
#include "platform/ui/frame.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/uimsg.h"
#include "platform/ui/windowdc.h"
#include "resources/commands.h"
#include "resources/messages.h"
#include "resources/templates.h"
#include "scene/dib.h"

namespace {

// What the last context menu was opened on.
CPoint g_ptContext;
// Set by OnRButtonDown to the picture's source, the link's status text or the picked word, and
// read later by the menu's commands. It is one value for every view, and a menu opened on an empty
// place leaves the former text in it.
CString g_strContext;

// The auto-scroll's direction, and its timer handler's re-entry switch.
BOOL g_bScrollDown = TRUE;
bool g_bInAutoScroll = false;

// The frame's timer table takes this count as it is. The window's own timer multiplies it by 50,
// so 2 ticks become 100 ms there.
constexpr int kAutoScrollTicks = 2;
constexpr LONG kAutoScrollStep = 48;
// Hit tests look at regions this near the scroll position only.
constexpr LONG kRegionReach = 4000;

// The first lines of every copied rich text: the font and colour tables the
// elements' rich text refers to.
const char kRtfHeader[] =
    "{\\rtf1\\ansi \\deff7\\deflang1033{\\fonttbl{\\f4\\froman\\fcharset0\\fprq2 Times New Roman;}"
    "{\\f7\\fswiss\\fcharset0\\fprq2 MS Sans Serif;}{\\f11\\fmodern\\fcharset0\\fprq1 Courier New;}}"
    "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green255\\blue255;\\red0\\green255\\blue0;"
    "\\red255\\green0\\blue255;\\red255\\green0\\blue0;\\red255\\green255\\blue0;\\red255\\green255\\blue255;"
    "\\red0\\green0\\blue128;\\red0\\green128\\blue128;\\red0\\green128\\blue0;\\red128\\green0\\blue128;"
    "\\red128\\green0\\blue0;\\red128\\green128\\blue0;\\red128\\green128\\blue128;\\red192\\green192\\blue192;}";

// The point is in client coordinates and the region in document coordinates, so the scroll
// position is taken off the region before the two are compared.
BOOL RegionHit(CClickAction& region, int nScrollX, int nScrollY, CPoint pt)
{
    const LONG nBase = region.m_nOwner - nScrollY;
    // A cheap test on one number spares the rectangle work for far regions: scrolled to 10000, a
    // region whose m_nOwner is 5000 gives -5000 and is dropped here.
    if (nBase < -kRegionReach || nBase > kRegionReach)
        return FALSE;
    // A copy is moved, because the region's own rectangle must stay in document coordinates for
    // the next test.
    CRect rc(region.m_rect);
    rc.OffsetRect(-nScrollX, -nScrollY);
    return rc.PtInRect(pt);
}

// Closes every group the text leaves open and opens one in front for each
// group it closes without opening: the text is one well-formed group
// sequence whatever the element pieces held.
std::string BalanceGroups(const std::string& rtf)
{
    // For "a}b{c" the first brace finds depth 0 and counts as a missing opening, and the second
    // leaves depth 1, so the result is "{a}b{c}".
    int nDepth = 0, nMissingOpen = 0;
    for (size_t i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '\\') {
            ++i;  // an escaped brace or backslash is text
        } else if (c == '{') {
            ++nDepth;
        } else if (c == '}') {
            if (nDepth == 0)
                ++nMissingOpen;
            else
                --nDepth;
        }
    }
    return std::string(size_t(nMissingOpen), '{') + rtf + std::string(size_t(nDepth), '}');
}

// Empty text counts as a line start, which also keeps back() from being called on an empty string
// here and in RunPiece.
bool EndsLine(const std::string& s) { return s.empty() || s.back() == '\n'; }

// The oldest and the newest line box of a run, in document coordinates.
CRect RunBox(const Element_TEXT& run, bool bOldest)
{
    // The list begins with the newest box and m_pNext leads to older ones, so the first box of the
    // run is at the list's end. A run without boxes gives an empty rectangle, which ContinuesWord
    // refuses.
    const CLineBox* p = run.m_pLineBoxes;
    while (bOldest && p && p->m_pNext)
        p = p->m_pNext;
    if (!p)
        return CRect();
    return CRect(p->m_nLeft, p->m_nTop + run.m_nOriginY, p->m_nRight, p->m_nBottom + run.m_nOriginY);
}

// Whether a run's first box goes on from the last box of an earlier run on
// the same line with nothing between them: a word with a tag inside it, as
// "foo<B>bar</B>", "btree_<WBR>map" or "foo<!-- -->bar".
bool ContinuesWord(const Element_TEXT& before, const Element_TEXT& run)
{
    // The edges must meet exactly, so a gap of one pixel already makes two words. The vertical
    // test asks only for some overlap, since a tag may change the font's height within one line.
    const CRect a = RunBox(before, false), b = RunBox(run, true);
    return !a.IsRectEmpty() && !b.IsRectEmpty() && a.right == b.left && a.top < b.bottom && b.top < a.bottom;
}

// A run's selected text for the copied line. The selection puts a blank
// before each line box it takes from the start: it joins wrapped lines, and
// goes where a line starts anyway or a blank is there already.
// Preformatted text keeps its own blanks.
std::string RunPiece(const std::string& sofar, const CString& strText, BOOL bKeepBlanks)
{
    const char* p = strText;
    int n = strText.GetLength();
    const bool bLineStart = EndsLine(sofar);
    // After "foo" the piece " bar" keeps its blank and gives "foo bar"; after "foo " it loses it.
    // At a line start preformatted text loses this one blank alone, so its indentation survives.
    if (n > 0 && *p == ' ' && (bLineStart || sofar.back() == ' ' || (n > 1 && p[1] == ' '))) {
        ++p;
        --n;
    }
    if (bLineStart && !bKeepBlanks)
        while (n > 0 && *p == ' ') {
            ++p;
            --n;
        }
    return std::string(p, size_t(n));
}

// A line break ends the line without the blanks a run left at its end.
void AppendPlain(std::string& out, const std::string& piece)
{
    // The rfind from position 0 is a test for a leading line break: "foo  " followed by "\r\nbar"
    // becomes "foo\r\nbar". Other pieces are added without touching the blanks before them.
    if (piece.rfind("\r\n", 0) == 0)
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
    out += piece;
}

// The end of a link or a character style: the copied text goes on on the
// same line, as the page shows it.
bool EndsInlineStyle(const Element& e)
{
    // The cast below is valid only for an end element, so the type is settled first.
    if (e.GetType() != TAG_END)
        return false;
    switch (static_cast<const Element_END&>(e).m_nEndedType) {
    case TAG_A:
    case TAG_B:
    case TAG_CITE:
    case TAG_EM:
    case TAG_I:
    case TAG_STRONG:
    case TAG_U: return true;
    default: return false;
    }
}

CString Trimmed(const std::string& s)
{
    // The text kept is the range from a up to but not including b. When all of it is blank the two
    // meet and the result is empty. The casts matter because isspace is undefined for negative
    // char values.
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return CString(s.data() + a, int(b - a));
}

bool IsWordDelimiter(char c)
{
    // Bytes from 0x80 up belong to words, so accented and multi-byte letters are not split. The
    // underscore is punctuation: a click on "foo_bar" picks only one half.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x80 && (std::isspace(u) || std::ispunct(u));
}

}  // namespace

const CString& CHtmlView::GetContextText() { return g_strContext; }
// The search runs from the back, so where regions overlap the one added last wins. The result is
// an index into m_clickRegions, or -1 for none.
int CHtmlView::FindRegionAt(CPoint ptClient) const
{
    const CPoint pos = CScrollView::GetScrollPosition();
    for (int i = int(m_clickRegions.size()) - 1; i >= 0; --i)
        if (RegionHit(*m_clickRegions[size_t(i)], pos.x, pos.y, ptClient))
            return i;
    return -1;
}

// Takes document coordinates and returns the first match in list order. Elements that were given
// no line boxes cannot be hit.
Element* CHtmlView::ElementAt(CPoint ptDoc) const
{
    CHtmlDocument* pDoc = GetHtmlDocument();
    if (!pDoc)
        return nullptr;
    for (Element* p : pDoc->GetElementList()) {
        if (!p->IsBox() || !static_cast<BoxElement*>(p)->m_pLineBoxes)
            continue;
        if (p->GetLineBoxRect(0).PtInRect(ptDoc))
            return p;
    }
    return nullptr;
}

// Clears only the marks and repaints nothing; a caller that wants the highlight gone from the
// screen must invalidate the view afterwards.
void CHtmlView::ResetSelectionMarks()
{
    CHtmlDocument* pDoc = GetHtmlDocument();
    if (!pDoc)
        return;
    for (Element* p : pDoc->GetElementList()) {
        if (!(p->GetFlags() & EF_TEXT) || p->GetType() != TAG_TEXT)
            continue;
        for (CLineBox* b = static_cast<BoxElement*>(p)->m_pLineBoxes; b; b = b->m_pNext)
            b->m_nSelStart = b->m_nSelLength = 0;
    }
}

void CHtmlView::ClearSelection()
{
    // A rectangle with neither width nor height holds no drag selection, and m_strSelected is left
    // alone then. A word picked by the right button therefore survives this call, and
    // OnRButtonDown has to remove it by itself. A drag along a straight line has one dimension and
    // still counts as a selection.
    if (m_rcSelection.Width() <= 0 && m_rcSelection.Height() <= 0) {
        m_rcSelection = CRect(0, 0, 0, 0);
        return;
    }
    m_strSelected.Empty();
    m_strRtf.Empty();
    m_strPlain.Empty();
    // The marks must go before the repaint below, since UpdateWindow paints at once.
    ResetSelectionMarks();
    if (GetSafeHwnd()) {
        Invalidate(TRUE);
        UpdateWindow();
    }
    m_rcSelection = CRect(0, 0, 0, 0);
}

// The callback is a plain function pointer, so the lambdas passed here cannot capture anything and
// reach all their data through the view.
void CHtmlView::WithSelectionDC(void (*pfn)(CHtmlView&, CDC&))
{
    // During a drag the context made by OnLButtonDown is used again, which spares making one for
    // each mouse move.
    if (m_pDragDC) {
        pfn(*this, *m_pDragDC);
        return;
    }
    if (GetSafeHwnd()) {
        CClientDC dc(this);
        dc.SetBkMode(TRANSPARENT);
        m_rcDragClient = GetClientArea();
        pfn(*this, dc);
        return;
    }
    // Without a window a memory context still lets the text be measured, so a selection can be
    // built with nothing on screen.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    pfn(*this, dc);
}

void CHtmlView::DrawSelection()
{
    CHtmlDocument* pDoc = GetHtmlDocument();
    if (!pDoc || pDoc->GetElementList().GetCount() == 0)
        return;
    if (m_rcSelection.Width() <= 0 && m_rcSelection.Height() <= 0)
        return;
    WithSelectionDC([](CHtmlView& view, CDC& dc) {
        const CPoint pos = view.CScrollView::GetScrollPosition();
        const CPoint pt1(view.m_rcSelection.left - pos.x, view.m_rcSelection.top - pos.y);
        const CPoint pt2(view.m_rcSelection.right - pos.x, view.m_rcSelection.bottom - pos.y);
        // The text is collected anew on each call; otherwise every mouse move of a drag would add
        // the same words again.
        view.m_strSelected.Empty();
        ISelectionView* pShow = view.GetSafeHwnd() ? &view : nullptr;
        for (Element* p : view.GetHtmlDocument()->GetElementList()) {
            if (!(p->GetFlags() & EF_TEXT) || p->GetType() != TAG_TEXT)
                continue;
            CString strText;
            static_cast<Element_TEXT*>(p)->SelectText(&dc, pt1, pt2, strText, pos.x, pos.y, pShow);
            if (!strText.IsEmpty())
                view.m_strSelected += strText;
        }
    });
}

void CHtmlView::SelectAll()
{
    // Everything laid out, however long the page.
    const CRect rc = GetClientArea();
    // The larger of page and window is taken, plus one so that the edge lies beyond the last
    // pixel. A page 3000 high in a window of 600 gives a bottom of 3001, and a page 200 high gives
    // 601.
    const LONG nRight = std::max<LONG>(m_layout.m_nWidestRight, rc.Width()) + 1;
    const LONG nBottom = std::max<LONG>(m_layout.GetTotalHeight(), rc.Height()) + 1;
    m_rcSelection = CRect(0, 0, nRight, nBottom);
    DrawSelection();
}

// Works in two passes: the first finds which boxes are selected and what text they hold, the
// second writes rich and plain text from that. The results are emptied first, so each early return
// leaves nothing of an earlier copy behind.
void CHtmlView::BuildSelectionText()
{
    m_strRtf.Empty();
    m_strPlain.Empty();
    m_pCopiedImage = nullptr;
    CHtmlDocument* pDoc = GetHtmlDocument();
    if (!pDoc || pDoc->GetElementList().GetCount() == 0)
        return;
    if (m_rcSelection.Width() <= 0 && m_rcSelection.Height() <= 0)
        return;
    WithSelectionDC([](CHtmlView& view, CDC& dc) {
        const CElementList& list = view.GetHtmlDocument()->GetElementList();
        const CPoint pos = view.CScrollView::GetScrollPosition();
        const CRect& sel = view.m_rcSelection;
        const CPoint pt1(sel.left - pos.x, sel.top - pos.y), pt2(sel.right - pos.x, sel.bottom - pos.y);

        // What each box holds of the selection; the copy runs from the first
        // selected box to the last.
        std::vector<CString> texts(size_t(list.GetCount()));
        std::vector<char> selected(size_t(list.GetCount()), 0);
        int nFirst = -1, nLast = -1;
        for (int i = 0; i < list.GetCount(); ++i) {
            Element* p = list.GetAt(i);
            // A hidden box keeps its 0 in selected, so the second pass leaves it out too.
            if (!p->IsBox() || (p->m_dwStyle & SW_HIDDEN))
                continue;
            if ((p->GetFlags() & EF_TEXT) && p->GetType() == TAG_TEXT) {
                static_cast<Element_TEXT*>(p)->SelectText(&dc, pt1, pt2, texts[size_t(i)], pos.x, pos.y);
                selected[size_t(i)] = !texts[size_t(i)].IsEmpty();
            } else if (static_cast<BoxElement*>(p)->m_pLineBoxes) {
                // Boxes other than text are compared in document coordinates, as the selection is
                // kept, while SelectText above gets its points with the scroll position taken off.
                CRect rc = p->GetLineBoxRect(0);
                CRect overlap;
                selected[size_t(i)] = overlap.IntersectRect(&rc, &sel) ? 1 : 0;
            }
            if (selected[size_t(i)]) {
                if (nFirst < 0)
                    nFirst = i;
                nLast = i;
            }
        }
        if (nFirst < 0)
            return;

        std::string rtf, plain;
        const Element_TEXT* pLastRun = nullptr;  // the text run copied last, while nothing else came after it
        // Starts at 0 and not at nFirst, because the elements before the selection may set the
        // styles it is shown in.
        for (int i = 0; i <= nLast; ++i) {
            Element* p = list.GetAt(i);
            if (i < nFirst) {
                // Styles begun before the selection carry into it; breaks and
                // headings before it are not part of it.
                if (!p->IsBox()) {
                    std::string piece;
                    p->WriteRtf(RTF_RICH, piece);
                    // The search also matches longer words that begin the same way, such as
                    // "\\pard". A group opened in a piece dropped here may still be closed later;
                    // BalanceGroups puts the missing brace in front.
                    if (piece.find("\\par") == std::string::npos)
                        rtf += piece;
                }
                continue;
            }
            if (p->IsBox()) {
                if (!selected[size_t(i)])
                    continue;
                if ((p->GetFlags() & EF_TEXT) && p->GetType() == TAG_TEXT) {
                    const auto* pRun = static_cast<const Element_TEXT*>(p);
                    CString strText = texts[size_t(i)];
                    const CLineBox* pFirst = pRun->m_pLineBoxes;
                    while (pFirst && pFirst->m_pNext)
                        pFirst = pFirst->m_pNext;
                    // Takes back the blank the selection put before the run's first box when that
                    // box touches the previous run: "foo" and " bar" become "foobar". The box must
                    // hold selected text and begin at the run's start; otherwise the blank comes
                    // from a later, wrapped line and has to stay.
                    if (pLastRun && strText.GetLength() > 0 && strText.str()[0] == ' ' && pFirst &&
                        pFirst->m_nSelLength > 0 && pFirst->m_nTextStart == 0 && ContinuesWord(*pLastRun, *pRun))
                        strText = CString(strText.str().c_str() + 1);
                    pLastRun = pRun;
                    // The end of the plain text decides about the blanks for both forms, and the
                    // same piece goes into both, so the two copies agree on spacing.
                    const std::string piece = RunPiece(plain, strText, (p->m_dwStyle & SW_PRE) != 0);
                    plain += piece;
                    AppendRtfText(rtf, piece.c_str(), int(piece.size()));
                    continue;
                }
                if (p->GetFlags() & EF_IMAGE) {
                    auto* pImage = static_cast<Element_IMG*>(p);
                    // Only the first selected picture that has its image is kept for the
                    // clipboard.
                    if (!view.m_pCopiedImage && pImage->m_pImage)
                        view.m_pCopiedImage = pImage;
                }
                p->WriteRtf(RTF_RICH, rtf);
                std::string piece;
                p->WriteRtf(RTF_PLAIN, piece);
                AppendPlain(plain, piece);
                pLastRun = nullptr;
                continue;
            }
            p->WriteRtf(RTF_RICH, rtf);
            // The rich text needs the end of the style, so that is written before this test.
            // Skipping the rest keeps both the plain line and pLastRun, so "foo<B>bar</B>baz" can
            // still be joined.
            if (EndsInlineStyle(*p))
                continue;
            std::string piece;
            p->WriteRtf(RTF_PLAIN, piece);
            // An element that writes nothing in plain text, such as a comment, does not part two
            // runs. One that writes something does, and the next run then keeps its blank.
            if (!piece.empty())
                pLastRun = nullptr;
            AppendPlain(plain, piece);
        }
        view.m_strRtf = CString(rtf.data(), int(rtf.size()));
        view.m_strPlain = CString(plain.data(), int(plain.size()));
    });
}

void CHtmlView::CopySelectionAsRtf()
{
    // The text is built before the clipboard is opened, so other programs are not kept waiting for
    // it. If opening fails, the clipboard keeps what it had.
    BuildSelectionText();
    if (!OpenClipboard())
        return;
    EmptyClipboard();
    if (m_pCopiedImage && m_pCopiedImage->m_pImage)
        m_pCopiedImage->m_pImage->CopyToClipboard(this);
    if (!m_strRtf.IsEmpty()) {
        // The header leaves its outermost group open and the last brace closes it. The text
        // between must be balanced, because a stray closing brace would end the document early and
        // a reader would drop what follows.
        const std::string rtf = kRtfHeader + BalanceGroups(m_strRtf.str()) + "}";
        static const UINT nRtfFormat = RegisterClipboardFormat("Rich Text Format");
        SetClipboardData(nRtfFormat, rtf.data(), DWORD(rtf.size()));
    }
    CString strText = Trimmed(m_strPlain.str());
    // A word picked by the right button has no selection rectangle, so m_strPlain is empty for it
    // and the word comes from m_strSelected.
    if (strText.IsEmpty())
        strText = Trimmed(m_strSelected.str());
    if (!strText.IsEmpty())
        SetClipboardText(strText);
    CloseClipboard();
}

// ---- the mouse ----

void CHtmlView::OnLButtonDown(UINT, CPoint point)
{
    ClearSelection();
    const int nRegion = FindRegionAt(point);
    // A borrowed pointer, kept until the button is released: the click counts only when the
    // release is over this same region.
    m_pPressed = nRegion >= 0 ? m_clickRegions[size_t(nRegion)].get() : nullptr;
    if (m_pPressed)
        m_nHovered = -1;
    m_bButtonDown = TRUE;
    const LONG nScrollY = CScrollView::GetScrollPosition().y;
    // The vertical position is kept in document coordinates, so the start stays on its line of the
    // page while the view scrolls under the mouse.
    m_ptDragStart = m_ptDragCurrent = CPoint(point.x, point.y + nScrollY);
    m_rcDragClient = GetClientArea();
    m_pDragDC = std::make_unique<CClientDC>(this);
    m_pDragDC->SetBkMode(TRANSPARENT);
    // With the capture, moves outside the window still arrive here; scrolling past the edges
    // depends on them.
    SetCapture();
}

void CHtmlView::OnLButtonUp(UINT, CPoint point)
{
    ReleaseCapture();
    m_pDragDC.reset();
    m_bButtonDown = FALSE;
    StopAutoScroll();
    CClickAction* pRegion = m_pPressed;
    // Cleared before the click is carried out, so no pressed region is left over whichever way
    // this method returns.
    m_pPressed = nullptr;
    if (!pRegion)
        return;
    const CPoint pos = CScrollView::GetScrollPosition();
    if (!RegionHit(*pRegion, pos.x, pos.y, point))
        return;
    m_rcSelection = CRect(0, 0, 0, 0);
    ::SetCursor(LoadStandardCursor(IDC_ARROW));
    // The region is given the point relative to its own corner: with a scroll position of 1000 and
    // a region top of 1200, a click at 230 becomes 30.
    const CPoint ptRegion(point.x - pRegion->m_rect.left, point.y + pos.y - pRegion->m_rect.top);
    const LPCTSTR pszText = pRegion->GetStatusText();
    if (pszText && pszText[0] == '#') {
        // A place on this page: nothing is fetched.
        CurrentURL().m_fragment = CSharedString(pszText + 1);
        JumpToFragment();
        return;
    }
    if (pRegion->Click(ptRegion) == 1) {
        // A new page is on its way; this one is gone.
        m_nTopElement = -1;
        SetScrollPosition(0, 0);
        if (GetSafeHwnd()) {
            CClientDC dc(this);
            const CRect rc = GetClientArea();
            dc.FillSolidRect(&rc, 0xC0C0C0);
        }
    }
}

void CHtmlView::OnMouseMove(UINT, CPoint point)
{
    const int nRegion = FindRegionAt(point);
    // The status line is written only when the region changes, not on each move. Setting
    // m_nHovered to -1 elsewhere makes the next move over a link write it again.
    if (nRegion != m_nHovered) {
        LPCTSTR pszText = nRegion >= 0 ? m_clickRegions[size_t(nRegion)]->GetStatusText() : nullptr;
        SetStatusText(pszText ? pszText : "");
        m_nHovered = nRegion;
    }
    if (!m_bButtonDown)
        return;
    CHtmlDocument* pDoc = GetHtmlDocument();
    if (!pDoc || pDoc->GetElementList().GetCount() == 0)
        return;
    if (point.y < m_rcDragClient.top || point.y > m_rcDragClient.bottom)
        StartAutoScroll(point.y > m_rcDragClient.bottom);
    else
        StopAutoScroll();
    const LONG nScrollY = CScrollView::GetScrollPosition().y;
    m_ptDragCurrent = CPoint(point.x, point.y + nScrollY);
    CRect rc(m_ptDragStart, m_ptDragCurrent);
    // A drag up or to the left gives negative sizes, which the other methods would take for no
    // selection. From (200,500) to (80,450) the rectangle becomes (80,450,200,500).
    rc.NormalizeRect();
    m_rcSelection = rc;
    DrawSelection();
}

BOOL CHtmlView::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (m_nHovered >= 0) {
        // When the cursor cannot be loaded, the base class chooses one as it does away from links.
        if (HCURSOR hHand = LoadCursorResource(IDC_HTML_LINK_CURSOR)) {
            ::SetCursor(hHand);
            return TRUE;
        }
    }
    return CScrollView::OnSetCursor(pWnd, nHitTest, message);
}

void CHtmlView::StartAutoScroll(BOOL bDown)
{
    // Set before the test for a running timer, so a mouse that goes from one edge to the other
    // turns the scrolling round without a restart.
    g_bScrollDown = bDown;
    if (m_bAutoScroll)
        return;
    m_bAutoScroll = TRUE;
    if (CTimerTable* pTable = GetFrameTimerTable()) {
        pTable->AddTimer(this, kBrowserAutoScrollTimer, kAutoScrollTicks, FALSE);
        m_bFrameTimer = TRUE;
    } else {
        // No main frame (a window on its own): the same pace on a timer
        // of the window.
        SetTimer(kBrowserAutoScrollTimer, UINT(kAutoScrollTicks * 50));
        m_bFrameTimer = FALSE;
    }
}

void CHtmlView::StopAutoScroll()
{
    if (!m_bAutoScroll)
        return;
    m_bAutoScroll = FALSE;
    // m_bFrameTimer remembers which kind of timer was started, so the same kind is stopped even if
    // a main frame has appeared or gone since.
    if (m_bFrameTimer) {
        if (CTimerTable* pTable = GetFrameTimerTable())
            pTable->RemoveTimer(this, kBrowserAutoScrollTimer);
    } else if (GetSafeHwnd()) {
        KillTimer(kBrowserAutoScrollTimer);
    }
}

void CHtmlView::OnTimer(UINT_PTR nIDEvent)
{
    // A tick already queued when scrolling stopped is ignored, and so is one that arrives while
    // ScrollBy is still at work.
    if (nIDEvent != kBrowserAutoScrollTimer || !m_bAutoScroll || g_bInAutoScroll)
        return;
    g_bInAutoScroll = true;
    ScrollBy(0, g_bScrollDown ? kAutoScrollStep : -kAutoScrollStep);
    g_bInAutoScroll = false;
}

void CHtmlView::OnRButtonDown(UINT, CPoint point)
{
    CHtmlDocument* pDoc = GetHtmlDocument();
    if (!pDoc)
        return;
    const CPoint pos = CScrollView::GetScrollPosition();
    const CPoint ptDoc(point.x, point.y + pos.y);
    Element* p = ElementAt(ptDoc);
    if (p && m_nHovered >= 0) {
        ::SetCursor(LoadStandardCursor(IDC_ARROW));
        m_nHovered = -1;
    }
    if (!p) {
        ShowContextMenu(IDR_HTML_DOCUMENT_POPUP);
        return;
    }
    // Tested before the link style, so a picture inside a link gets the picture's menu.
    if (p->GetFlags() & EF_IMAGE) {
        g_ptContext = ptDoc;
        g_strContext = static_cast<Element_IMG*>(p)->m_strSource;
        ShowContextMenu(IDR_HTML_IMAGE_POPUP);
        return;
    }
    if (p->m_dwStyle & SW_LINK) {
        const int nRegion = FindRegionAt(point);
        LPCTSTR pszText = nRegion >= 0 ? m_clickRegions[size_t(nRegion)]->GetStatusText() : nullptr;
        g_strContext = pszText ? pszText : "";
        ShowContextMenu(IDR_HTML_LINK_POPUP);
        return;
    }
    if ((p->GetFlags() & EF_TEXT) && p->GetType() == TAG_TEXT) {
        // A click inside the selection keeps it, so that the menu's commands apply to it. A click
        // outside replaces it with the word under the mouse.
        if (m_rcSelection.Width() <= 0 || !m_rcSelection.PtInRect(ptDoc)) {
            ClearSelection();
            if (!m_strSelected.IsEmpty()) {
                // The word picked before goes.
                m_strSelected.Empty();
                ResetSelectionMarks();
                Invalidate(TRUE);
            }
            CString strWord;
            CClientDC dc(this);
            dc.SetBkMode(TRANSPARENT);
            auto* pRun = static_cast<Element_TEXT*>(p);
            if (PickWordAt(pRun, &dc, ptDoc, strWord)) {
                DrawElement(&dc, pRun);
                m_strSelected = strWord;
                g_strContext = strWord;
            }
        }
        ShowContextMenu(IDR_HTML_MARKED_POPUP);
    }
}

BOOL PickWordAt(Element_TEXT* pRun, CDC* pDC, CPoint ptDoc, CString& strWord)
{
    strWord.Empty();
    const char* pText = pRun->GetText();
    const int nLength = pRun->GetText().GetLength();
    // pOld must end up as the font the context came with. When the run has a font of its own, the
    // second SelectObject returns that one, so its result is used only if pOld is still null.
    CFont* pOld = pRun->m_pFont ? pDC->SelectObject(pRun->m_pFont) : nullptr;
    LOGFONT lf;
    CFont made;
    if (pRun->m_dwStyle) {
        pRun->MakeLogFont(lf);
        made.CreateFontIndirect(&lf);
        CFont* pPrev = pDC->SelectObject(&made);
        if (!pOld)
            pOld = pPrev;
    }
    BOOL bFound = FALSE;
    for (CLineBox* b = pRun->m_pLineBoxes; b && !bFound; b = b->m_pNext) {
        const CRect rc(b->m_nLeft, b->m_nTop + pRun->m_nOriginY, b->m_nRight, b->m_nBottom + pRun->m_nOriginY);
        b->m_nSelStart = b->m_nSelLength = 0;
        if (!rc.PtInRect(ptDoc))
            continue;
        // Both values are clamped to the text's real length, so the measuring and the word search
        // below cannot read past its end.
        const int nStart = std::clamp(b->m_nTextStart, 0, nLength);
        const int nCount = std::clamp(b->m_nTextLength, 0, nLength - nStart);
        int nChar = 0;
        // Stops at the first character whose right edge reaches the point. With letters 10 wide
        // from 100 on, a point at 125 passes 110 and 120 and stops at index 2.
        while (nChar < nCount && rc.left + pDC->GetTextExtent(pText + nStart, nChar + 1).cx < ptDoc.x)
            ++nChar;
        if (nChar >= nCount || IsWordDelimiter(pText[nStart + nChar]))
            break;  // a blank under the point: no word
        int nFrom = nChar, nTo = nChar;
        // In "say hello, you" a click at index 6 widens to 4 and 9, which gives "hello". The
        // search stays inside this line box.
        while (nFrom > 0 && !IsWordDelimiter(pText[nStart + nFrom - 1]))
            --nFrom;
        while (nTo < nCount && !IsWordDelimiter(pText[nStart + nTo]))
            ++nTo;
        if (nTo > nFrom) {
            // The mark counts from the start of the run's text, not of the line box, hence the
            // added nStart.
            b->m_nSelStart = nStart + nFrom;
            b->m_nSelLength = nTo - nFrom;
            strWord = CString(pText + nStart + nFrom, nTo - nFrom);
            bFound = TRUE;
        }
    }
    // The old font must be back before this method returns, because the local font is destroyed
    // then and may not still be selected.
    if (pOld)
        pDC->SelectObject(pOld);
    return bFound;
}

void CHtmlView::ShowContextMenu(UINT nIDMenu)
{
    // The menu's commands go to the frame, which gives the view its own.
    CFrameWnd* pFrame = GetParentFrame();
    ::ShowPopupMenu(pFrame ? static_cast<CWnd*>(pFrame) : this, nIDMenu);
}

Element_IMG* CHtmlView::ContextImage() const
{
    // The picture is looked up again by its place and no pointer to it is kept, so the result is
    // null when there is no picture at that place any more.
    Element* p = ElementAt(g_ptContext);
    return p && (p->GetFlags() & EF_IMAGE) ? static_cast<Element_IMG*>(p) : nullptr;
}

// ---- commands ----

void CHtmlView::OnEditCopy()
{
    // A picked word has no rectangle and is not copied by this command; the menu's OnCopySelection
    // makes no such test and copies it.
    if (m_rcSelection.Width() > 0 || m_rcSelection.Height() > 0) {
        CopySelectionAsRtf();
        return;
    }
    PassToFocus(ID_EDIT_COPY);
}

void CHtmlView::PassToFocus(UINT nID)
{
    // A form field with the focus takes the edit commands itself.
    CWnd* pFocus = CWnd::GetFocus();
    // The view itself is left out, because a command posted back to it would arrive here again
    // without end.
    if (pFocus && pFocus != this)
        pFocus->PostMessage(WM_COMMAND, nID, 0);
}

void CHtmlView::OnEditCut() { PassToFocus(ID_EDIT_CUT); }
void CHtmlView::OnEditPaste() { PassToFocus(ID_EDIT_PASTE); }
void CHtmlView::OnEditUndo() { PassToFocus(ID_EDIT_UNDO); }

void CHtmlView::OnCopySelection() { CopySelectionAsRtf(); }

void CHtmlView::OnSelectAll() { SelectAll(); }

void CHtmlView::OnCopyImage()
{
    Element_IMG* pImage = ContextImage();
    if (pImage && pImage->m_pImage)
        pImage->m_pImage->CopyToClipboard(this);
}

void CHtmlView::OnSaveImageAs()
{
    CHtmlDocument* pDoc = GetHtmlDocument();
    CString strLocal;
    if (!pDoc || !pDoc->GetLocalCopyPath(strLocal, g_strContext))
        return;
    CString strPath;
    if (!AskDownloadFileName(g_strContext, strPath, this))
        return;
    // The error is read straight after the failed copy, before another call can change it.
    // ERROR_OWN_FILE is passed over without a message.
    if (!CopyFetchedFile(strLocal, strPath) && GetLastError() != ERROR_OWN_FILE)
        AfxMessageBox("The picture could not be saved to " + strPath + ".", MB_OK | MB_ICONEXCLAMATION);
}

void CHtmlView::OnRateContext() { RateURL(this, g_strContext); }

void CHtmlView::OnRatePage()
{
    // Replaces the text of the last context menu with the page's address; without a document the
    // former text is rated.
    if (CHtmlDocument* pDoc = GetHtmlDocument())
        g_strContext = pDoc->GetURLText();
    RateURL(this, g_strContext);
}

void CHtmlView::OnIgnoredCommand() {}

void CHtmlView::OnUpdateRating(CCmdUI* pCmdUI) { pCmdUI->Enable(CanChangeInstallation()); }

void CHtmlView::OnUpdateSaveImageAs(CCmdUI* pCmdUI)
{
    BOOL bEnable = CanChangeInstallation();
    if (bEnable) {
        const URL url(g_strContext, CurrentURL());
        // The picture's source may be relative, so it is resolved against the current page first.
        // The command is off while the cache entry is being written, since the file would be
        // incomplete; having no entry does not turn it off.
        if (const CCacheEntry* pEntry = FindCacheEntryForURL(url, TRUE); pEntry && IsCacheEntryBeingWritten(pEntry))
            bEnable = FALSE;
    }
    pCmdUI->Enable(bEnable);
}
