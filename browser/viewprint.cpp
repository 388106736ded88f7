// Printing the browser view: the whole page laid out again on the printer
// at 96 units per inch inside the paper's margins, lines that would cross a
// page's bottom margin moved to the next page; and the print preview inside
// the view's own frame.
#include <algorithm>

#include "browser/htmlpreview.h"
#include "browser/htmlview.h"
#include "platform/ui/afxres.h"
#include "platform/ui/print.h"
#include "platform/ui/uimsg.h"
#include "platform/ui/wndtable.h"

namespace {

// How tall a printed page is guessed to be on the screen, before the
// printer says.
constexpr LONG kScreenPageEstimate = 874;
// Paper margins in printer units: left and right, and at the top of the
// first page (a page break leaves the same above and below).
constexpr LONG kPrintSideMargin = 45;
constexpr LONG kPrintTopMargin = 75;
// Printer units per inch.
constexpr int kPrintUnitsPerInch = 96;

}  // namespace

IMPLEMENT_DYNCREATE(CHtmlPreview, CPreviewView)

BEGIN_MESSAGE_MAP(CHtmlPreview, CPreviewView)
    ON_COMMAND(AFX_ID_PREVIEW_PRINT, OnPrintFromPreview)
END_MESSAGE_MAP()

void CHtmlPreview::OnPrintFromPreview()
{
    CView* pView = m_pPrintView;
    ClosePreview();
    if (pView && ::IsWindow(pView->GetSafeHwnd()))
        pView->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
}

BOOL CHtmlView::OnPreparePrinting(CPrintInfo* pInfo)
{
    pInfo->SetMinPage(1);
    const LONG nHeight = m_layout.GetTotalHeight();
    pInfo->SetMaxPage(UINT(std::max<LONG>((nHeight + kScreenPageEstimate - 1) / kScreenPageEstimate, 1)));
    return DoPreparePrinting(pInfo);
}

void CHtmlView::OnBeginPrinting(CDC*, CPrintInfo*) { m_nPageCount = 0; }

void CHtmlView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    m_nCurrentPage = int(pInfo->m_nCurPage);
    CScrollView::OnPrint(pDC, pInfo);
}

void CHtmlView::OnEndPrinting(CDC*, CPrintInfo*)
{
    m_nPageCount = 0;
    m_layout.m_nPageHeight = 0;
    // The screen's layout again, for the window's width, in turns.
    if (CHtmlDocument* pDoc = GetHtmlDocument(); pDoc && pDoc->GetPageView() == this)
        pDoc->RelayoutInTurns(TRUE, nullptr);
    else
        ResetLayout(TRUE);
}

void CHtmlView::OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT point, CPreviewView* pView)
{
    CScrollView::OnEndPrintPreview(pDC, pInfo, point, pView);
}

void CHtmlView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    if (!pInfo || !pDC->IsPrinting()) {
        CView::OnPrepareDC(pDC, pInfo);
        return;
    }
    // The printable area at 96 units per inch, whatever the printer's
    // resolution in either direction.
    const int nDevX = pDC->GetDeviceCaps(HORZRES), nDevY = pDC->GetDeviceCaps(VERTRES);
    const int nDpiX = std::max(pDC->GetDeviceCaps(LOGPIXELSX), 1), nDpiY = std::max(pDC->GetDeviceCaps(LOGPIXELSY), 1);
    const CSize page(nDevX * kPrintUnitsPerInch / nDpiX, nDevY * kPrintUnitsPerInch / nDpiY);
    pDC->SetMapMode(MM_ANISOTROPIC);
    pDC->SetViewportExt(nDevX, nDevY);
    pDC->SetWindowExt(page.cx, page.cy);
    pInfo->m_rectDraw = CRect(0, 0, page.cx, page.cy);
    if (page.cx <= 2 * kPrintSideMargin || page.cy <= 2 * kPrintTopMargin) {
        pInfo->m_bContinuePrinting = FALSE;
        return;
    }

    // The whole page is laid out once per job (again only when the screen
    // took the layout back meanwhile).
    CHtmlDocument* pDoc = GetHtmlDocument();
    if (m_nPageCount == 0 || m_layout.m_nPageHeight != page.cy) {
        if (pDoc)
            m_layout.Reset(pDC, page.cx, pDoc->GetTextColor(), pDoc->GetLinkColor(), pDoc->GetActiveLinkColor(),
                           pDoc->GetVisitedLinkColor());
        else
            m_layout.Reset(pDC, page.cx, 0x000000, GetDefaultLinkColor(), 0xFF0000, GetDefaultVisitedLinkColor());
        CFlowContext& flow = m_layout.m_flow;
        flow.m_left.Reset(kPrintSideMargin);
        flow.m_right.Reset(page.cx - kPrintSideMargin);
        flow.m_nItemX = flow.m_nPenX = kPrintSideMargin;
        flow.m_nOrigin = kPrintTopMargin;
        m_layout.m_lineStart = flow;
        m_layout.m_nPageHeight = page.cy;
        m_layout.m_nPage = 1;
        if (pDoc)
            LayoutPass(pDC, 0, pDoc->GetElementList().GetCount(), pInfo->m_rectDraw, FALSE, nullptr);
        const LONG nHeight = m_layout.GetTotalHeight();
        m_nPageCount = int(std::max<LONG>((nHeight + page.cy - 1) / page.cy, 1));
        pInfo->SetMaxPage(UINT(m_nPageCount));
    }
    if (pInfo->m_nCurPage > UINT(m_nPageCount))
        pInfo->m_bContinuePrinting = FALSE;
}

void CHtmlView::OnFilePrintPreview()
{
    auto* pState = new CPrintPreviewState;
    if (!DoPrintPreview(AFX_IDD_PREVIEW_TOOLBAR, this, RUNTIME_CLASS(CHtmlPreview), pState))
        delete pState;
}
