// The print preview: pages drawn by the previewed view's printing
// operations onto a picture of the printer's page, shown inside the frame.
#include <algorithm>

#include <QImage>
#include <QPainter>

#include "platform/draw/dc_p.h"
#include "platform/ui/afxres.h"
#include "platform/ui/app.h"
#include "platform/ui/wndtable.h"
#include "platform/ui/cmdtarget.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/ctrlbar.h"
#include "platform/ui/frame.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/print.h"
#include "platform/ui/uimsg.h"
#include "platform/ui/windowdc_p.h"

namespace {

// Pages are drawn at this many dots per inch for each zoom step.
constexpr int kPreviewDpi[] = {96, 144, 192};
// The last index of kPreviewDpi; the two must change together.
constexpr int kMaxZoom = 2;
// The grey desk around the page.
constexpr LONG kDeskMargin = 12;

}  // namespace

IMPLEMENT_DYNCREATE(CPreviewView, CScrollView)

BEGIN_MESSAGE_MAP(CPreviewView, CScrollView)
    ON_COMMAND(AFX_ID_PREVIEW_CLOSE, OnPreviewClose)
    ON_COMMAND(AFX_ID_PREVIEW_PRINT, OnPreviewPrint)
    ON_COMMAND(AFX_ID_PREVIEW_NEXT, OnNextPage)
    ON_COMMAND(AFX_ID_PREVIEW_PREV, OnPrevPage)
    ON_COMMAND(AFX_ID_PREVIEW_ZOOMIN, OnZoomIn)
    ON_COMMAND(AFX_ID_PREVIEW_ZOOMOUT, OnZoomOut)
    ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_NEXT, OnUpdateNextPage)
    ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_PREV, OnUpdatePrevPage)
    ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_ZOOMIN, OnUpdateZoomIn)
    ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_ZOOMOUT, OnUpdateZoomOut)
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CPreviewView::CPreviewView() = default;

// The window may have gone before the bar object, so it is tested first; the object itself is
// freed here in either case.
CPreviewView::~CPreviewView()
{
    if (m_pToolBar && ::IsWindow(m_pToolBar->GetSafeHwnd()))
        m_pToolBar->DestroyWindow();
    delete m_pToolBar;
    delete m_pPreviewState;
}

// Asks the view to prepare, with m_bPreview already set so that it can tell a preview from a print
// job. On a refusal m_pPrintView is cleared again, which makes RenderPage fail and ClosePreview
// take its short way.
BOOL CPreviewView::SetPrintView(CView* pPrintView)
{
    m_pPrintView = pPrintView;
    m_pPreviewInfo = std::make_unique<CPrintInfo>();
    m_pPreviewInfo->m_bPreview = TRUE;
    if (!pPrintView || !pPrintView->OnPreparePrinting(m_pPreviewInfo.get())) {
        m_pPrintView = nullptr;
        return FALSE;
    }
    m_nCurrentPage = std::max<UINT>(m_pPreviewInfo->GetMinPage(), 1);
    // The page count is known once a page has been prepared.
    QImage first;
    // The picture is thrown away, and a failed render does not refuse the preview; OnDraw renders
    // the page again.
    RenderPage(m_nCurrentPage, &first);
    return TRUE;
}

// Draws one page at the current zoom's resolution into the QImage behind pImage. The caller's
// image is assigned only on success, so it stays as it was on every FALSE.
BOOL CPreviewView::RenderPage(UINT nPage, void* pImage)
{
    auto* out = static_cast<QImage*>(pImage);
    if (!m_pPrintView || !m_pPreviewInfo || !out)
        return FALSE;
    const int dpi = kPreviewDpi[std::clamp(m_nZoom, 0, kMaxZoom)];
    const CRect rcPage = m_pPreviewInfo->m_pPD->GetPrintableRect(dpi, dpi);
    if (rcPage.Width() <= 0 || rcPage.Height() <= 0)
        return FALSE;
    QImage image(rcPage.Width(), rcPage.Height(), QImage::Format_RGB32);
    // QImage holds its resolution in dots per metre; the 0.5 rounds to nearest, so 96 dpi becomes
    // 3780.
    const int dpm = int(dpi / 0.0254 + 0.5);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    {
        CDC dc;
        if (!AttachDevice(dc, &image))
            return FALSE;
        dc.m_bPrinting = TRUE;
        // OnBeginPrinting runs once for this window, on the first page rendered, while OnPrepareDC
        // and OnPrint run for every render. The page number is set before those two because they
        // receive it only through the print info.
        if (!m_bPrinterMetricsKnown) {
            m_pPrintView->OnBeginPrinting(&dc, m_pPreviewInfo.get());
            m_bPrinterMetricsKnown = TRUE;
        }
        m_pPreviewInfo->m_nCurPage = nPage;
        m_pPrintView->OnPrepareDC(&dc, m_pPreviewInfo.get());
        m_pPrintView->OnPrint(&dc, m_pPreviewInfo.get());
        dc.Detach();
    }
    *out = image;
    return TRUE;
}

// Each paint renders the page anew, so the previewed view's OnPrint must bear being called
// repeatedly for the same page.
void CPreviewView::OnDraw(CDC* pDC)
{
    QPainter* painter = GetPainter(*pDC);
    if (!painter)
        return;
    CRect rc;
    GetClientRect(&rc);
    painter->fillRect(QRect(0, 0, rc.Width(), rc.Height()), QColor(0x80, 0x80, 0x80));
    QImage page;
    if (!RenderPage(m_nCurrentPage, &page))
        return;
    // Zoom 0 fits the page into the window; the larger steps scroll.
    QSize size = page.size();
    // With a page of 800 by 1000 in a client area of 624 by 524, the room is 600 by 500 and the
    // page shrinks to 400 by 500. It is then drawn at x = 112, centred, and y = 12.
    if (m_nZoom == 0) {
        const QSize room(std::max<LONG>(rc.Width() - 2 * kDeskMargin, 16),
                         std::max<LONG>(rc.Height() - 2 * kDeskMargin, 16));
        size = page.size().scaled(room, Qt::KeepAspectRatio);
    }
    const CPoint pos = GetScrollPosition();
    const int x = std::max<int>(int(kDeskMargin), (int(rc.Width()) - size.width()) / 2) - pos.x;
    const int y = int(kDeskMargin) - pos.y;
    painter->fillRect(QRect(x + 3, y + 3, size.width(), size.height()), Qt::black);
    painter->drawImage(QRect(QPoint(x, y), size), page);
    const CSize total(size.width() + 2 * kDeskMargin, size.height() + 2 * kDeskMargin);
    // The scroll range follows from the rendered page's size, so it is set here, and only when it
    // differs from m_total. At zoom 0 it is left alone; OnZoomOut has reset it.
    if ((total.cx != m_total.cx || total.cy != m_total.cy) && m_nZoom > 0)
        SetScrollSizes(MM_TEXT, total);
}

void CPreviewView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
    CScrollView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

void CPreviewView::PostNcDestroy() { CScrollView::PostNcDestroy(); }

// Close, Escape, Print and a refused SetPrintView all end here. The window may be destroyed by the
// call, so a caller must not touch its members afterwards.
void CPreviewView::ClosePreview()
{
    CView* pView = m_pPrintView;
    CPrintInfo* pInfo = m_pPreviewInfo.get();
    if (!pView) {
        // Nothing was previewed: only the frame is put back.
        CView::OnEndPrintPreview(nullptr, pInfo, POINT{0, 0}, this);
        return;
    }
    // No page is drawn at this point: the view gets a context marked as printing but with no image
    // attached.
    CDC dc;
    dc.m_bPrinting = TRUE;
    pView->OnEndPrintPreview(&dc, pInfo, POINT{0, 0}, this);
}

void CPreviewView::OnPreviewClose() { ClosePreview(); }

void CPreviewView::OnPreviewPrint()
{
    // Copied first, because m_pPrintView may be gone with this window once ClosePreview returns.
    // The print command goes to the previewed view only after the frame has been put back.
    CView* pView = m_pPrintView;
    ClosePreview();
    if (pView && ::IsWindow(pView->GetSafeHwnd()))
        pView->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
}

void CPreviewView::OnNextPage()
{
    // The limit is tested here as well as in the update handler, because the Page Down key calls
    // this without regard to the button's state.
    if (m_pPreviewInfo && m_nCurrentPage < m_pPreviewInfo->GetMaxPage()) {
        ++m_nCurrentPage;
        Invalidate(TRUE);
    }
}

void CPreviewView::OnPrevPage()
{
    if (m_pPreviewInfo && m_nCurrentPage > m_pPreviewInfo->GetMinPage()) {
        --m_nCurrentPage;
        Invalidate(TRUE);
    }
}

void CPreviewView::OnZoomIn()
{
    if (m_nZoom < kMaxZoom) {
        ++m_nZoom;
        Invalidate(TRUE);
    }
}

void CPreviewView::OnZoomOut()
{
    if (m_nZoom > 0) {
        --m_nZoom;
        // OnDraw sets no scroll sizes at zoom 0, so the range of the larger page would stay; a
        // total of 1 by 1 leaves nothing to scroll.
        if (m_nZoom == 0)
            SetScrollSizes(MM_TEXT, CSize(1, 1));
        Invalidate(TRUE);
    }
}

void CPreviewView::OnUpdateNextPage(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pPreviewInfo && m_nCurrentPage < m_pPreviewInfo->GetMaxPage());
}

void CPreviewView::OnUpdatePrevPage(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pPreviewInfo && m_nCurrentPage > m_pPreviewInfo->GetMinPage());
}

void CPreviewView::OnUpdateZoomIn(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nZoom < kMaxZoom); }
void CPreviewView::OnUpdateZoomOut(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nZoom > 0); }

void CPreviewView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    switch (nChar) {
    case VK_ESCAPE: ClosePreview(); break;
    case VK_NEXT: OnNextPage(); break;
    case VK_PRIOR: OnPrevPage(); break;
    default: CScrollView::OnKeyDown(nChar, nRepCnt, nFlags); break;
    }
}

// Builds the preview inside the view's frame. Until pState is handed to the new view it stays the
// caller's, so a FALSE return means the caller still owns it; after TRUE the preview does.
BOOL CView::DoPrintPreview(UINT, CView* pPrintView, CRuntimeClass* pPreviewViewClass, CPrintPreviewState* pState)
{
    CFrameWnd* pFrame = GetParentFrame();
    CObject* pObject = pPreviewViewClass ? pPreviewViewClass->CreateObject() : nullptr;
    // A class that is not a CPreviewView gives null here, and the object is then deleted through
    // pObject.
    auto* pView = dynamic_cast<CPreviewView*>(pObject);
    if (!pFrame || !pView || !pState) {
        delete pObject;
        AfxMessageBox(AFX_IDP_COMMAND_FAILURE);
        return FALSE;
    }
    // Noted before the frame changes mode, so that the state names the view that was active before
    // the preview.
    pState->pViewActiveOld = pFrame->GetActiveView();
    pFrame->OnSetPreviewMode(TRUE, pState);
    auto* pBar = new CToolBar;
    static const UINT kButtons[] = {AFX_ID_PREVIEW_PRINT, AFX_ID_PREVIEW_NEXT,   AFX_ID_PREVIEW_PREV,
                                    ID_SEPARATOR,         AFX_ID_PREVIEW_ZOOMIN, AFX_ID_PREVIEW_ZOOMOUT,
                                    ID_SEPARATOR,         AFX_ID_PREVIEW_CLOSE};
    const BOOL bBar = pBar->Create(pFrame, WS_CHILD | WS_VISIBLE | CBRS_TOP, AFX_IDW_PREVIEW_BAR) &&
                      pBar->SetButtons(kButtons, int(std::size(kButtons)));
    CRect rc;
    pFrame->GetClientRect(&rc);
    // A failed bar skips the view's creation, so the cleanup below can meet a view with no window.
    const BOOL bView =
        bBar && pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, rc, pFrame, AFX_IDW_PANE_FIRST);
    if (!bView) {
        pFrame->OnSetPreviewMode(FALSE, pState);
        if (::IsWindow(pBar->GetSafeHwnd()))
            pBar->DestroyWindow();
        delete pBar;
        // A view that has a window is ended through that window; one without has to be deleted
        // directly.
        if (::IsWindow(pView->GetSafeHwnd()))
            pView->DestroyWindow();
        else
            delete pView;
        AfxMessageBox(AFX_IDP_COMMAND_FAILURE);
        return FALSE;
    }
    // From here the view's destructor frees both the bar and the state.
    pView->m_pToolBar = pBar;
    pView->m_pPreviewState = pState;
    if (!pView->SetPrintView(pPrintView)) {
        // Still TRUE although nothing is shown: the preview already owns the state, and the caller
        // must not free it too.
        pView->ClosePreview();
        return TRUE;
    }
    // Hidden only once the preview has been accepted, so a refusal never hides it.
    if (pState->pViewActiveOld)
        pState->pViewActiveOld->ShowWindow(SW_HIDE);
    // The frame passes commands to its active view, so the preview is made active before the bar
    // asks which buttons to enable.
    pFrame->SetActiveView(pView);
    pBar->OnUpdateCmdUI(pFrame, FALSE);
    pFrame->RecalcLayout();
    pFrame->UpdateWindow();
    return TRUE;
}
