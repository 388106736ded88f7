// The class library's printing architecture: the record a print job
// carries through a view's printing operations, and the print preview that
// shows the pages those operations draw inside the view's own frame.
#pragma once
#include <memory>
#include <vector>

#include "platform/ui/view.h"

class CPrintDialog;

struct CPrintInfo {
    CPrintInfo();
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;

    void SetMinPage(UINT nMinPage);
    void SetMaxPage(UINT nMaxPage);
    UINT GetMinPage() const;
    UINT GetMaxPage() const;
    // The pages chosen in the print dialog; all of them without a range.
    UINT GetFromPage() const;
    UINT GetToPage() const;

    std::unique_ptr<CPrintDialog> m_pPD;  // the dialog, which holds the printer
    BOOL m_bDirect = FALSE;               // no dialog: the default printer
    BOOL m_bPreview = FALSE;
    BOOL m_bContinuePrinting = TRUE;
    UINT m_nCurPage = 1;
    UINT m_nNumPreviewPages = 1;
    CString m_strPageDesc = "Page %u";
    void* m_lpUserData = nullptr;
    CRect m_rectDraw;  // the page's drawing rectangle, in logical units
};

// What a frame keeps while it shows a preview: the view that was active and
// the bars it hid.
struct CPrintPreviewState {
    CView* pViewActiveOld = nullptr;
    std::vector<HWND> hiddenBars;
};

// The preview window: the previewed view's pages, one at a time, on a grey
// desk, with a tool bar of Print, Next Page, Prev Page, Zoom In, Zoom Out
// and Close.
class CPreviewView : public CScrollView {
    DECLARE_DYNCREATE(CPreviewView)
public:
    CPreviewView();
    ~CPreviewView() override;

    // FALSE when the view cannot be previewed (its OnPreparePrinting said no).
    BOOL SetPrintView(CView* pPrintView);
    CView* GetPrintView() const { return m_pPrintView; }
    CPrintInfo* GetPrintInfo() const { return m_pPreviewInfo.get(); }
    UINT GetCurrentPage() const { return m_nCurrentPage; }
    // The page as drawn now, for tests and the window's painting.
    BOOL RenderPage(UINT nPage, void* pImage);

    CPrintPreviewState* m_pPreviewState = nullptr;  // the frame's, owned by the preview
    CWnd* m_pToolBar = nullptr;                     // the preview's bar, owned (made by DoPrintPreview)

    // Ends the preview: the previewed view's OnEndPrintPreview restores the
    // frame and destroys this window.
    void ClosePreview();

protected:
    void OnDraw(CDC* pDC) override;
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    void PostNcDestroy() override;

    afx_msg void OnPreviewClose();
    afx_msg void OnPreviewPrint();
    afx_msg void OnNextPage();
    afx_msg void OnPrevPage();
    afx_msg void OnZoomIn();
    afx_msg void OnZoomOut();
    afx_msg void OnUpdateNextPage(CCmdUI* pCmdUI);
    afx_msg void OnUpdatePrevPage(CCmdUI* pCmdUI);
    afx_msg void OnUpdateZoomIn(CCmdUI* pCmdUI);
    afx_msg void OnUpdateZoomOut(CCmdUI* pCmdUI);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    DECLARE_MESSAGE_MAP()

    CView* m_pPrintView = nullptr;
    std::unique_ptr<CPrintInfo> m_pPreviewInfo;
    UINT m_nCurrentPage = 1;
    int m_nZoom = 0;  // 0 the page fits the window; 1, 2 larger
    BOOL m_bPrinterMetricsKnown = FALSE;
};
