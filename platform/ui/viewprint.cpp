// A view's printing: the standard print command loop and the start and end
// of its print preview.
#include <algorithm>

#include "platform/ui/afxres.h"
#include "platform/ui/app.h"
#include "platform/ui/wndtable.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/doc.h"
#include "platform/ui/frame.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/print.h"
#include "platform/ui/printingdlg.h"
#include "platform/ui/uimsg.h"

// The limits start as 1 to 0xFFFF, the largest page number the dialog's WORD fields hold; a view
// that knows its length narrows them through SetMinPage and SetMaxPage.
CPrintInfo::CPrintInfo()
    : m_pPD(std::make_unique<CPrintDialog>(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION))
{
    m_pPD->m_pd.nMinPage = 1;
    m_pPD->m_pd.nMaxPage = 0xFFFF;
}

CPrintInfo::~CPrintInfo() = default;

void CPrintInfo::SetMinPage(UINT nMinPage) { m_pPD->m_pd.nMinPage = WORD(nMinPage); }
// Clamped before the cast, because WORD would wrap: 70000 becomes 65535 here, not 4464.
void CPrintInfo::SetMaxPage(UINT nMaxPage) { m_pPD->m_pd.nMaxPage = WORD(std::min<UINT>(nMaxPage, 0xFFFF)); }
UINT CPrintInfo::GetMinPage() const { return m_pPD->m_pd.nMinPage; }
UINT CPrintInfo::GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }

UINT CPrintInfo::GetFromPage() const
{
    // A range that starts before the first page is moved up to it: from page 2 with a minimum of 5
    // gives 5.
    return m_pPD->PrintRange() ? std::max<UINT>(m_pPD->m_pd.nFromPage, GetMinPage()) : GetMinPage();
}

// Without a chosen range this sets no limit of its own; OnFilePrint takes the smaller of this and
// GetMaxPage.
UINT CPrintInfo::GetToPage() const { return m_pPD->PrintRange() ? m_pPD->m_pd.nToPage : 0xFFFF; }

BOOL CView::OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }
void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}
void CView::OnPrint(CDC* pDC, CPrintInfo*) { OnDraw(pDC); }
void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo)
{
    CPrintDialog* pDlg = pInfo->m_pPD.get();
    if (pInfo->m_bPreview || pInfo->m_bDirect) {
        // The default printer's page, without asking.
        pDlg->m_pd.Flags |= PD_RETURNDEFAULT;
        const BOOL bOk = pDlg->DoModal() == IDOK;
        // The flag comes off again, or a later DoModal on this dialog would also return the
        // default printer without asking.
        pDlg->m_pd.Flags &= ~PD_RETURNDEFAULT;
        return bOk;
    }
    // The dialog must not get a reversed range: minimum 5 with maximum 3 becomes 5 to 5.
    if (pDlg->m_pd.nMinPage > pDlg->m_pd.nMaxPage)
        pDlg->m_pd.nMaxPage = pDlg->m_pd.nMinPage;
    pDlg->m_pParentWnd = this;
    return pDlg->DoModal() == IDOK;
}

void CView::OnFilePrint()
{
    CPrintInfo info;
    if (!OnPreparePrinting(&info))
        return;  // cancelled: nothing printed
    CDC dc;
    if (!info.m_pPD->CreatePrinterDC(dc)) {
        AfxMessageBox(AFX_IDP_FAILED_TO_START_PRINT);
        // OnBeginPrinting has not run on this path, so an override of OnEndPrinting must not count
        // on anything made there.
        OnEndPrinting(&dc, &info);
        return;
    }
    OnBeginPrinting(&dc, &info);
    if (dc.StartDoc(GetDocument() ? GetDocument()->GetTitle() : CString()) <= 0) {
        dc.AbortDoc();
        info.m_pPD->EndPrinting(FALSE);
        AfxMessageBox(AFX_IDP_FAILED_TO_START_PRINT);
        OnEndPrinting(&dc, &info);
        return;
    }
    // While the job runs, the printing dialog stands over the view's window,
    // which takes no input; its Cancel ends the job between pages.
    CPrintingDialog dlgPrinting;
    const BOOL bDialog = dlgPrinting.Create(GetTopLevelParent(), GetDocument() ? GetDocument()->GetTitle() : CString(),
                                            info.m_pPD->GetDeviceName(), info.m_pPD->GetPortName());
    // The last page is known once the first is prepared.
    const UINT nFrom = info.GetFromPage(), nTo = info.GetToPage();
    BOOL bError = FALSE;
    // GetMaxPage is read again on each pass, since the view may set it while pages are prepared.
    // With nTo at 0xFFFF and a maximum set to 3 during page 1, pages 1 to 3 are printed.
    for (info.m_nCurPage = nFrom; info.m_nCurPage <= std::min(nTo, info.GetMaxPage()) && info.m_bContinuePrinting;
         ++info.m_nCurPage) {
        OnPrepareDC(&dc, &info);
        // OnPrepareDC may have ended the job or lowered the maximum below this page; leaving
        // before StartPage avoids an extra empty page.
        if (!info.m_bContinuePrinting || info.m_nCurPage > info.GetMaxPage())
            break;
        if (bDialog) {
            CString strPage;
            strPage.Format(info.m_strPageDesc, info.m_nCurPage);
            dlgPrinting.SetPageText(strPage);
            if (dlgPrinting.CheckAborted()) {
                bError = TRUE;
                break;
            }
        }
        if (dc.StartPage() <= 0) {
            bError = TRUE;
            break;
        }
        OnPrint(&dc, &info);
        if (dc.EndPage() <= 0) {
            bError = TRUE;
            break;
        }
    }
    // A Cancel during the last page is seen here, as the loop makes no further pass to check it.
    if (bDialog && !bError && dlgPrinting.CheckAborted())
        bError = TRUE;
    // A job cancelled or failed leaves no file that looks whole.
    const CString strFile = info.m_pPD->PrintToFile() ? info.m_pPD->GetPortName() : CString();
    // Stays FALSE for an aborted job, so EndPrinting learns that no whole output exists.
    BOOL bDone = FALSE;
    if (bError)
        dc.AbortDoc();
    else
        bDone = dc.EndDoc() > 0;
    const BOOL bPlaced = info.m_pPD->EndPrinting(bDone);
    if (bDialog)
        dlgPrinting.DestroyWindow();
    OnEndPrinting(&dc, &info);
    // A cancelled job gives no message unless EndPrinting itself failed; a failed EndDoc is
    // reported here only when printing to a file.
    if (!bPlaced || (!bError && !bDone && !strFile.IsEmpty()))
        AfxMessageBox("The printed pages could not be saved to " + strFile + ".", MB_OK | MB_ICONEXCLAMATION);
}

void CView::OnFilePrintPreview()
{
    auto* pState = new CPrintPreviewState;
    // On success the state must outlive this call, because OnEndPrintPreview reads it from the
    // preview view; it is deleted here only on failure.
    if (!DoPrintPreview(AFX_IDD_PREVIEW_TOOLBAR, this, RUNTIME_CLASS(CPreviewView), pState))
        delete pState;
}

void CView::OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT, CPreviewView* pView)
{
    if (pView->GetPrintView())
        OnEndPrinting(pDC, pInfo);
    CFrameWnd* pFrame = GetParentFrame();
    if (!pFrame) {
        pView->DestroyWindow();
        return;
    }
    CPrintPreviewState* pState = pView->m_pPreviewState;
    pFrame->OnSetPreviewMode(FALSE, pState);
    CView* pOld = pState ? pState->pViewActiveOld : nullptr;
    // The view that was active before may have been destroyed during the preview, so its window is
    // checked first.
    if (pOld && ::IsWindow(pOld->GetSafeHwnd())) {
        pOld->ShowWindow(SW_SHOW);
        pFrame->SetActiveView(pOld);
    }
    if (pView->m_pToolBar && ::IsWindow(pView->m_pToolBar->GetSafeHwnd()))
        pView->m_pToolBar->DestroyWindow();
    // The last use of pView, which may delete itself as its window goes. The layout follows, so
    // that the frame shares its space among the windows that remain.
    pView->DestroyWindow();
    pFrame->RecalcLayout();
    pFrame->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
    pFrame->Invalidate(TRUE);
}
