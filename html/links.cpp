// Links and inline images: link colours and click regions, and the layout
// and drawing of images with their placeholders and floats.
#include <algorithm>

#include "html/elements.h"
#include "html/flowcontext.h"
#include "platform/base/registered.h"
#include "platform/draw/dc.h"
#include "scene/clickaction.h"
#include "scene/dib.h"
#include "scene/dibpalette.h"

namespace {

// A COLORREF holds its bytes as 0x00BBGGRR, so 0xFF0000 is blue and 0xFF00FF magenta.
COLORREF g_crDefaultLink = 0xFF0000;
COLORREF g_crDefaultVisited = 0xFF00FF;
BOOL g_bLoadImages = TRUE;

// A link shown in the FTP window: the browser itself does not navigate.
class CFtpLinkClickAction : public CClickAction {
public:
    CFtpLinkClickAction(const RECT& rc, const CString& strHref, int32_t nOwner)
        : CClickAction(rc, nOwner), m_strHref(strHref)
    {}
    int Click(POINT) override
    {
        PageLinks().OpenFtpLink(m_strHref);
        return 0;
    }
    // The pointer leads into m_strHref and is good only while this action lives.
    LPCTSTR GetStatusText() override { return m_strHref; }

private:
    CString m_strHref;
};

// Placeholder label margins: the label sits 6 pixels in, the frame 2.
constexpr LONG kLabelInset = 6;

}  // namespace

// These colours hold until Layout copies the page's own from the flow.
Element_A::Element_A() : Element(TAG_A), m_crLink(g_crDefaultLink), m_crVisited(g_crDefaultVisited) {}

IPageLinks& PageLinks() { return RegisteredOrDefault<IPageLinks>(); }
void RegisterPageLinks(IPageLinks* pLinks) { Registered<IPageLinks>() = pLinks; }

CString ResolveLinkAddress(const CString& strHref) { return PageLinks().ResolveAddress(strHref); }

// Moves neither the pen nor the line, so CPageLayout::Run leaves FLOW_BREAKOK as it was: a link
// that begins inside a word adds no place to break it.
void Element_A::Layout(CDC*, CFlowContext& flow)
{
    m_crLink = flow.m_crLink;
    m_crVisited = flow.m_crVisitedLink;
}

CClickAction* Element_A::MakeClickAction(const CRect& rc, LONG nOriginY) const
{
    // An anchor without an address gives null, at which EndLine stops asking for regions.
    // Otherwise the result is a new action that EndLine hands to the site, its owner.
    if (!m_bHasHref)
        return nullptr;
    if (m_bFtpLink)
        return new CFtpLinkClickAction(rc, m_strHref, int32_t(nOriginY));
    return new CIsmapClickAction(rc, m_strHref, int32_t(nOriginY));
}

void Element_IMG::SetLoadImages(BOOL bLoad) { g_bLoadImages = bLoad; }

Element_IMG::Element_IMG() : BoxElement(TAG_IMG)
{
    m_dwFlags |= EF_IMAGE;
    // The switch is read when the element is made, so a later SetLoadImages does not reach images
    // that already exist.
    if (!g_bLoadImages)
        m_dwFlags |= EF_PLACEHOLDER;
}

CClickAction* Element_TEXT::CreateClickAction(Element_A* pLink, const CRect& rc)
{
    return pLink ? pLink->MakeClickAction(rc, m_nOriginY) : nullptr;
}

CClickAction* Element_IMG::CreateClickAction(Element_A* pLink, const CRect& rc)
{
    // A form's image button submits its form, link or no link.
    if (m_pInput)
        return new CImageSubmitClickAction(rc, m_pInput, int32_t(m_nOriginY));
    if (!pLink || !(m_dwStyle & SW_LINK))
        return nullptr;
    // The corner moves in past the margin but not past the border: a box at (15, 40) with spaces
    // of 5 and 3 gives a region that starts at (20, 43).
    CRect rcIn = rc;
    rcIn.left += m_nHSpace;
    rcIn.top += m_nVSpace;
    CClickAction* pAction = pLink->MakeClickAction(rcIn, m_nOriginY);
    if (pAction && (m_dwFlags & EF_ISMAP))
        pAction->m_dwFlags |= CClickAction::ServerSideMap;
    return pAction;
}

// Chooses the label and returns the size of the box for it. Text is measured in the font
// DrawPlaceholder draws with; the two must stay the same. Without a declared size, a label of 90
// by 13 gives a box of 102 by 25.
CSize Element_IMG::MakePlaceholder(CDC* pDC)
{
    CGdiObject* pOld = pDC->SelectStockObject(ANSI_VAR_FONT);
    auto extent = [pDC](const CString& s) { return pDC->GetTextExtent(s); };
    m_strLabel = "Image: " + (m_strAlt.IsEmpty() ? m_strSource : m_strAlt);
    CSize size = extent(m_strLabel);
    size.cx += 2 * kLabelInset;
    size.cy += 2 * kLabelInset;
    if (HasSize()) {
        // The label is cut to what the declared width holds. The page's own
        // text for the image stays when it is too wide: it is what the
        // reader needs of a missing image, drawn cut at the box's edge
        // rather than replaced by the file's name or "Img".
        const CString labels[] = {m_strAlt, m_strSource, CString("Img")};
        // Each turn tests the label chosen by the turn before. With a width of 60 and the text
        // "Logo", an "Image: Logo" 70 pixels wide fails and "Logo" ends the search. Without such
        // text the source is tried, then "Img", which is not measured here; DrawPlaceholder leaves
        // it out if it does not fit.
        for (const CString& s : labels) {
            if (extent(m_strLabel).cx + 2 * kLabelInset <= m_nWidth || m_strLabel == m_strAlt)
                break;
            if (!s.IsEmpty())
                m_strLabel = s;
        }
        size = CSize(m_nWidth, m_nHeight);
    }
    if (pOld)
        pDC->SelectObject(pOld);
    m_sizePlaceholder = size;
    // EF_PLACEHOLDERFINAL keeps Layout on the placeholder branch even if m_pImage is set.
    if (m_dwFlags & EF_PLACEHOLDER) {
        // Images are not loaded: the placeholder is what the page shows.
        m_dwFlags |= EF_HASSIZE | EF_PLACEHOLDERFINAL;
        m_nWidth = size.cx;
        m_nHeight = size.cy;
        m_nLoadState = 2;
    }
    return size;
}

void Element_IMG::Layout(CDC* pDC, CFlowContext& flow)
{
    // A float placed earlier may have pushed the left margin past the pen.
    if (flow.m_nPenX < flow.m_left.GetX())
        flow.m_nPenX = flow.m_left.GetX();
    m_nOriginY = flow.m_nOrigin;
    // An element can be laid out repeatedly, so the boxes and alignment flags of the last time go
    // before new ones are made.
    FreeLineBoxes();
    m_nPendingFirst = m_nPendingCount = 0;
    m_dwFlags &= ~DWORD(EF_FLOATLEFT | EF_FLOATRIGHT | EF_ALIGNTOP | EF_ALIGNMIDDLE | EF_ALIGNBOTTOM);
    m_crLink = flow.m_crLink;

    // The picture: the decoded image, else a placeholder of the declared
    // size or of its label's.
    LONG w, h;
    if (m_pImage && !(m_dwFlags & EF_PLACEHOLDERFINAL)) {
        w = HasSize() ? m_nWidth : m_pImage->GetWidth();
        h = HasSize() ? m_nHeight : m_pImage->GetHeight();
        m_bPlaceholder = FALSE;
    } else {
        // A declared size with a label already chosen needs no new measuring.
        if (m_strLabel.IsEmpty() || !HasSize())
            MakePlaceholder(pDC);
        w = HasSize() ? m_nWidth : m_sizePlaceholder.cx;
        h = HasSize() ? m_nHeight : m_sizePlaceholder.cy;
        m_bPlaceholder = TRUE;
    }
    if ((m_dwStyle & SW_LINK) && !m_bHasBorder)
        m_nBorder = 1;

    // The full box: a picture of 100 by 50 with a border of 1 and spaces of 5 and 3 takes 112 by
    // 58.
    const LONG W = w + 2 * m_nHSpace + 2 * m_nBorder;
    const LONG H = h + 2 * m_nBorder + 2 * m_nVSpace;
    const LONG nBottomBefore = flow.m_nLineBottom;
    const BOOL bLineEmpty = flow.m_nPenX <= flow.m_left.GetX();

    // Floats never wrap; inline images go to the next line when they do
    // not fit.
    if (!bLineEmpty && m_nAlign >= 2 && flow.m_nPenX + W > flow.m_right.GetX()) {
        // No box is made: EndLine closes the line at the element before and starts the next one
        // here. An image too wide for an empty line is placed all the same, since restarting it
        // would gain nothing.
        flow.m_nContinuation = CONT_RESTART;
        flow.NewLine(2);
        return;
    }
    flow.m_nContinuation = CONT_FINISHED;
    auto* pBox = new CLineBox;
    switch (m_nAlign) {
    case 0: {
        const BOOL bEmpty = flow.m_left.GetX() == flow.m_nItemX;
        // With items already on the line the float hangs below them: an ascent of 13 and a descent
        // of 3 put it 16 lower.
        const LONG nOffset = bEmpty ? 0 : flow.m_nLineAscent + flow.m_nLineDescent;
        const LONG x = flow.m_left.GetX();
        *pBox = CLineBox{x, flow.m_nLineTop + nOffset, x + W, flow.m_nLineTop + nOffset + H};
        if (bEmpty || !m_pPrev || m_pPrev->GetType() != TAG_TEXT) {
            flow.m_left.PushFor(W, H);
            flow.m_nItemX = flow.m_nPenX = flow.m_left.GetX();
            flow.m_nLineTop = flow.m_nLineBottom = nBottomBefore;
        } else {
            flow.m_left.PushFor(W, H + nOffset);
        }
        // Run gives an element with neither ascent nor descent its box's full height; 1 keeps a
        // float from stretching the line.
        flow.m_nElemAscent = 1;
        m_dwFlags |= EF_FLOATLEFT;
        break;
    }
    case 1: {
        // The margin is read before it is pushed: at 600, a box 112 wide spans 488 to 600.
        const LONG x = flow.m_right.GetX();
        *pBox = CLineBox{x - W, flow.m_nLineTop, x, flow.m_nLineTop + H};
        flow.m_right.PushFor(-W, H);
        flow.m_nElemAscent = 1;
        m_dwFlags |= EF_FLOATRIGHT;
        break;
    }
    default: {
        *pBox = CLineBox{flow.m_nPenX, flow.m_nLineTop, flow.m_nPenX + W, flow.m_nLineTop + H};
        flow.m_nItemX = pBox->m_nLeft;
        flow.m_nPenX = pBox->m_nRight;
        // Splits the height at the baseline. For H = 58, top alignment gives 16 above and 42
        // below, middle 37 and 21. AlignToLine repeats the 16 and the H / 2 + 8, so change them
        // together.
        if (m_nAlign == 2) {
            flow.m_nElemAscent = 16;
            m_dwFlags |= EF_ALIGNTOP;
        } else if (m_nAlign == 3) {
            flow.m_nElemAscent = H / 2 + 8;
            m_dwFlags |= EF_ALIGNMIDDLE;
        } else {
            flow.m_nElemAscent = H - m_nVSpace;
            m_dwFlags |= EF_ALIGNBOTTOM;
        }
        flow.m_nElemDescent = H - flow.m_nElemAscent;
        flow.m_nLineBottom = flow.m_nLineTop;
        break;
    }
    }
    m_nDescent = flow.m_nElemDescent;
    AddLineBox(pBox);
    flow.m_nLineBottom = std::max(flow.m_nLineBottom, nBottomBefore);
}

// EndLine calls this once the line's ascent is final. The top is worked out from the baseline, not
// from the old top, so a second call does no harm. Floats carry none of the three flags and stay
// where Layout put them.
void Element_IMG::AlignToLine(const CFlowContext& flow)
{
    CLineBox* p = m_pLineBoxes;
    if (!p)
        return;
    const LONG H = p->m_nBottom - p->m_nTop;
    // Relative to the element's origin, which is the line's.
    const LONG nBase = flow.m_nOrigin - m_nOriginY + flow.m_nLineAscent;
    LONG nTop;
    if (m_dwFlags & EF_ALIGNMIDDLE)
        nTop = nBase - H / 2 - 8;
    else if (m_dwFlags & EF_ALIGNTOP)
        nTop = nBase - 16;
    else if (m_dwFlags & EF_ALIGNBOTTOM)
        nTop = nBase - H;
    else
        return;
    p->m_nTop = nTop;
    p->m_nBottom = nTop + H;
}

void Element_IMG::DrawPlaceholder(CDC* pDC, const CRect& rc)
{
    pDC->FillSolidRect(&rc, 0xC0C0C0);
    // Framed like a table cell, 2 pixels in.
    const CRect f(rc.left + 2, rc.top + 2, rc.right - 2, rc.bottom - 2);
    if (f.Width() > 1 && f.Height() > 1) {
        pDC->FillSolidRect(f.left, f.top, f.Width(), 1, 0xFFFFFF);
        pDC->FillSolidRect(f.left, f.top, 1, f.Height(), 0xFFFFFF);
        pDC->FillSolidRect(f.left, f.bottom - 1, f.Width(), 1, RGB(66, 66, 66));
        pDC->FillSolidRect(f.right - 1, f.top, 1, f.Height(), RGB(66, 66, 66));
    }
    if (m_strLabel.IsEmpty())
        return;
    CGdiObject* pOld = pDC->SelectStockObject(ANSI_VAR_FONT);
    // A label that does not fit the box is left out rather than drawn over
    // the page beside it; the image's own text is drawn cut at the frame.
    const CSize size = pDC->GetTextExtent(m_strLabel);
    // The inset counts on the left and top only: a label 80 wide needs a box of 86.
    const BOOL bFits = size.cx + kLabelInset <= rc.Width() && size.cy + kLabelInset <= rc.Height();
    const BOOL bCut = !bFits && !m_strAlt.IsEmpty() && m_strLabel == m_strAlt && f.Width() > 2 && f.Height() > 2;
    if (bFits || bCut) {
        // The saved state takes the clip off again, so that later drawing is not cut to this
        // frame.
        const int nSaved = bCut ? pDC->SaveDC() : 0;
        if (bCut)
            pDC->IntersectClipRect(f.left + 1, f.top + 1, f.right - 1, f.bottom - 1);
        const int nOldMode = pDC->SetBkMode(TRANSPARENT);
        const COLORREF crOld = pDC->SetTextColor(0x000000);
        pDC->ExtTextOut(rc.left + kLabelInset, rc.top + kLabelInset, 0, nullptr, m_strLabel,
                        UINT(m_strLabel.GetLength()), nullptr);
        pDC->SetTextColor(crOld);
        pDC->SetBkMode(nOldMode);
        if (bCut)
            pDC->RestoreDC(nSaved);
    }
    if (pOld)
        pDC->SelectObject(pOld);
}

void Element_IMG::Draw(CDC* pDC, int nScrollX, int nScrollY, const CRect& rcClip)
{
    if (!m_pLineBoxes)
        return;
    CRect rc = GetLineRect(2);
    // The scroll offsets are not used after this call; the rectangle is drawn as the call leaves
    // it.
    if (!IntersectsView(nScrollX, nScrollY, rcClip, rc))
        return;
    rc.DeflateRect(m_nHSpace, m_nVSpace);
    if (m_nBorder > 0 && !m_bPlaceholder) {
        const COLORREF cr = (m_dwStyle & SW_LINK) ? m_crLink : 0x000000;
        pDC->FillSolidRect(&rc, 0xC0C0C0);
        // At most half the shorter side, so opposite edges cannot overlap: a border of 10 in a box
        // 12 high is drawn 6 thick.
        const LONG b = std::min<LONG>(m_nBorder, std::max<LONG>(std::min(rc.Width(), rc.Height()) / 2, 0));
        pDC->FillSolidRect(rc.left, rc.top, rc.Width(), b, cr);
        pDC->FillSolidRect(rc.left, rc.bottom - b, rc.Width(), b, cr);
        pDC->FillSolidRect(rc.left, rc.top, b, rc.Height(), cr);
        pDC->FillSolidRect(rc.right - b, rc.top, b, rc.Height(), cr);
    }
    // A placeholder shows no border but keeps its room, as Layout counted it in the box.
    rc.DeflateRect(m_nBorder, m_nBorder);
    if (rc.Width() <= 0 || rc.Height() <= 0)
        return;
    // Goes by what Layout decided, not by m_pImage, so what is drawn matches the size that was
    // laid out.
    if (m_bPlaceholder) {
        DrawPlaceholder(pDC, rc);
        return;
    }
    if (m_pImage && (m_dwFlags & EF_HASSIZE || HasSize()))
        m_pImage->DrawTransparent(pDC, rc.left, rc.top, rc.Width(), rc.Height(), m_pPalette);
}
