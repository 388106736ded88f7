// Views: the windows that show a document inside a frame; scroll views.
#pragma once
#include "platform/draw/dc.h"
#include "platform/ui/wnd.h"

class CDocument;
class CFrameWnd;
class CPreviewView;
struct CRuntimeClass;
struct CPrintInfo;
struct CPrintPreviewState;

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView();
    ~CView() override;
    CDocument* GetDocument() const { return m_pDocument; }
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    virtual void OnDraw(CDC* pDC) = 0;
    // pInfo is the print job's record while printing or previewing.
    virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);

    // Printing (viewprint.cpp): the print command runs the print dialog
    // (OnPreparePrinting, usually through DoPreparePrinting), then
    // OnBeginPrinting, per page OnPrepareDC and OnPrint, then OnEndPrinting.
    virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
    // The preview ends: the frame as it was before it, the preview window gone.
    virtual void OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT point, CPreviewView* pView);
    BOOL DoPreparePrinting(CPrintInfo* pInfo);
    // Shows pPrintView's pages in a preview window of the class given, in
    // this view's frame; FALSE (the user told) when it could not be made.
    BOOL DoPrintPreview(UINT nIDResource, CView* pPrintView, CRuntimeClass* pPreviewViewClass,
                        CPrintPreviewState* pState);
    // The print and print preview commands, for views' message maps.
    afx_msg void OnFilePrint();
    afx_msg void OnFilePrintPreview();
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    CDocument* m_pDocument = nullptr;

protected:
    void PostNcDestroy() override;
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg LRESULT OnInitialUpdateMsg(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
    friend class CDocument;
};

constexpr UINT SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3, SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5,
               SB_TOP = 6, SB_BOTTOM = 7, SB_ENDSCROLL = 8;

class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)
public:
    static const SIZE sizeDefault;
    void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault,
                        const SIZE& sizeLine = sizeDefault);
    CPoint GetScrollPosition() const { return m_pos; }
    // Resizes the parent frame so the view is as large as its scroll size;
    // with bShrinkOnly the frame only gets smaller.
    void ResizeParentToFit(BOOL bShrinkOnly = TRUE);
    void ScrollToPosition(POINT pt);
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;

protected:
    HWIDGET CreateWidget(HWIDGET hParent, const CREATESTRUCT& cs) override;
    void UpdateBars();
    // The whole place of the thumb of bar 0 (horizontal) or 1 (vertical)
    // whose low 16 bits a scroll message carries.
    int TrackPosition(int nBar, UINT nPos) const;
    // After the scroll position may have changed.
    virtual void OnScrollPositionChanged() {}
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    CSize m_total, m_page, m_line;
    CPoint m_pos;
    HWIDGET m_bars[2] = {nullptr, nullptr};  // horizontal, vertical
    DECLARE_MESSAGE_MAP()
};

// A view made from a dialog template: the template's controls fill it, and
// data exchange runs as in a dialog (UpdateData, DoDataExchange).
class CFormView : public CScrollView {
    DECLARE_DYNAMIC(CFormView)
public:
    explicit CFormView(UINT nIDTemplate);
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, LPVOID lpParam = nullptr) override;
    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;

protected:
    void OnScrollPositionChanged() override;
    UINT m_nIDTemplate;
    CSize m_sizeTemplate;
    CPoint m_ptControlsAt;  // the scroll position the controls are placed for
};
